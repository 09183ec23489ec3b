#pragma once

#include <QPalette>

class QApplication;

// The station's look: Qt's Fusion style with a warm, sandy palette of our own. The group boxes
// set their own colours on top of it.
namespace StationStyle {
QPalette warmPalette();
void apply(QApplication &app);
} // namespace StationStyle
