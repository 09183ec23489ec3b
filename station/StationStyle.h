#pragma once

#include <QPalette>

class QApplication;
class QStyle;

// The station's look: Qt's Fusion style with a warm, sandy palette of our own. The group boxes
// set their own colours on top of it.
namespace StationStyle {
QPalette warmPalette();
// The style over `base` (Fusion when null), which it takes over: it paints as `base` does, and
// paints scroll bars of equal colours with one palette, so that what `base` caches for painting
// them (it keys its pixmap cache by palette) serves every scroll bar of those colours.
QStyle *create(QStyle *base = nullptr);
void apply(QApplication &app);
} // namespace StationStyle
