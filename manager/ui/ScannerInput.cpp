/*
 * Filters key presses of the watched fields through feed(), a small state machine: idle until a
 * start character arrives, then collecting until Enter. A key that feed() takes never reaches the
 * field; the others go on as usual.
 */
#include "manager/ui/ScannerInput.h"

#include <QKeyEvent>
#include <QWidget>

ScannerInput::ScannerInput(QObject *parent, const QString &startCharacters)
    : QObject(parent), m_startCharacters(startCharacters)
{
}

void ScannerInput::watch(QWidget *field)
{
    field->installEventFilter(this);
}

void ScannerInput::reset()
{
    m_active = false;
    m_code.clear();
}

bool ScannerInput::feed(int key, const QString &text)
{
    if (m_active) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Copied and reset before the signal, so a slot already finds the scan over and may
            // start afresh.
            const QString code = m_code;
            reset();
            emit scanned(code);
            return true;
        }
        // Keys that type nothing pass, so the field can be left.
        if (text.isEmpty() || !text.at(0).isPrint())
            return false;
        // A further start character inside a scan is collected like any other and does not restart
        // it.
        m_code += text;
        return true;
    }
    if (text.size() == 1 && m_startCharacters.contains(text.at(0))) {
        m_active = true;
        m_code = text;
        return true;
    }
    return false;
}

bool ScannerInput::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (feed(key->key(), key->text()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
