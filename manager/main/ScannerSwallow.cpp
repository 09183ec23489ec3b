#include "manager/main/ScannerSwallow.h"

#include <Qt>

bool ScannerSwallow::swallows(int key, const QString &text)
{
    if (m_active) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_active = false;
            return true;
        }
        // Keys that type nothing (arrows, Tab, Backspace) pass, so the field can be left.
        return !text.isEmpty() && text.at(0).isPrint();
    }
    if (text == QLatin1String("$")) {
        m_active = true;
        return true;
    }
    return false;
}
