#pragma once

#include "manager/ui/ChildKind.h"

class ChildWindow;
class MainServices;
class QWidget;
class Session;

// Makes the window of a function button. The one place that knows every window class.
ChildWindow *createChildWindow(Session &session, MainServices &services, QWidget *parent,
                               ChildKind kind);
// Fills the settings window with the tournament's row (`ownRow`) or with the defaults.
void loadSettingsWindow(ChildWindow *window, bool ownRow);
