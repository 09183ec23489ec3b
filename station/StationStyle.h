#pragma once

#include <QPalette>

class QApplication;
class QStyle;

// The station's look: Qt's Fusion style with a warm, sandy palette of our own. The group boxes
// set their own colours on top of it.
namespace StationStyle {
QPalette warmPalette();
// Fusion, as the station uses it: it paints as Fusion does and loads no image-format plugin.
QStyle *create();
void apply(QApplication &app);
} // namespace StationStyle
