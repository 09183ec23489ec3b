#pragma once

#include "manager/main/ChildKind.h"

class ChildWindow;
class TMainForm;

// Makes the window of a function button. The one place that knows every window class.
ChildWindow *createChildWindow(TMainForm *mainForm, ChildKind kind);
// Fills the settings window with the tournament's row (`ownRow`) or with the defaults.
void loadSettingsWindow(ChildWindow *window, bool ownRow);
