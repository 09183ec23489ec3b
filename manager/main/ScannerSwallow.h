#pragma once

#include <QString>

// Swallows a score card's barcode typed by a scanner ("$", the archer number, Enter) so that it
// never lands in an entry box. A typed "$" raises the flag; while it is up every typed character is
// discarded, and the Enter that ends the scan is discarded too and lowers the flag. The plain
// rule; ScannerFilter applies it to the key presses of watched fields.
class ScannerSwallow {
public:
    // Feeds one typed key (Qt::Key and its text); true when the key must be discarded.
    bool swallows(int key, const QString &text);
    bool active() const { return m_active; }
    void reset() { m_active = false; }

private:
    bool m_active = false;
};
