/*
 * Passes key presses of the watched fields to one shared ScannerSwallow and holds back those it
 * rejects.
 */
#include "manager/main/ScannerFilter.h"

#include <QKeyEvent>
#include <QWidget>

ScannerFilter::ScannerFilter(QObject *parent) : QObject(parent) {}

void ScannerFilter::watch(QWidget *field)
{
    field->installEventFilter(this);
}

bool ScannerFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Returning true ends the event here; the field never sees the key.
        if (swallow(key->key(), key->text()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
