#include "manager/main/ScannerFilter.h"

#include <QKeyEvent>
#include <QWidget>

ScannerFilter::ScannerFilter(QObject *parent) : QObject(parent) {}

void ScannerFilter::watch(QWidget *field)
{
    field->installEventFilter(this);
}

bool ScannerFilter::swallow(int key, const QString &text)
{
    if (m_swallowing) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_swallowing = false;
            return true;
        }
        return !text.isEmpty() && text.at(0).isPrint();
    }
    if (text == QStringLiteral("$")) {
        m_swallowing = true;
        return true;
    }
    return false;
}

bool ScannerFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (swallow(key->key(), key->text()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
