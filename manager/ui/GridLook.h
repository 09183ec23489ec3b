#pragma once

#include <QColor>
#include <QString>
#include <functional>

class MainServices;
class QTableView;

// The look every list window of the manager shares: white cells with black text, every row with
// an even record number light grey, the selected cell blue with yellow text, and the selected
// archer's name and ID in the main window's status bar.
namespace GridLook {

// The background of a row as its model reports it (Qt::BackgroundRole): record numbers count
// from 1, so every second row from the second one is light grey ($DDDDDD).
QColor rowBackground(int row);
// Black text everywhere (Qt::ForegroundRole).
QColor text();

// "Name (ID)", the status bar's text for the selected archer.
QString statusText(const QString &name, qint64 id);

// Gives `grid` (its model already set) the colours and the drawing of the selected cell. From
// then on the status bar shows `statusOfRow(row)` for the current row, or nothing when there is
// none.
void apply(QTableView *grid, MainServices &services, std::function<QString(int row)> statusOfRow);

// Shows the status of the grid's current row again (after the rows were replaced).
void showCurrent(QTableView *grid);

} // namespace GridLook
