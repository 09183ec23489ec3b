#pragma once

#include "manager/main/ScannerSwallow.h"

#include <QObject>

class QWidget;

// Keeps barcode-scanner input out of ordinary input fields. A scanner types "$", the archer
// number and Enter as keystrokes. A typed "$" in any watched field switches on a swallow mode
// that all fields watched by this filter share: while it is on, every typed character is
// discarded, and an Enter discards itself and switches the mode off. Keys that type nothing
// (arrows, Tab, Backspace …) pass, so the field can still be left.
class ScannerFilter : public QObject {
    Q_OBJECT
public:
    explicit ScannerFilter(QObject *parent = nullptr);

    // Watches the key presses sent to `field` (a line edit, a spin box …).
    void watch(QWidget *field);
    bool isSwallowing() const { return m_rule.active(); }

    // The rule itself: returns true when a key press with `text` and `key` is to be discarded,
    // and updates the mode.
    bool swallow(int key, const QString &text) { return m_rule.swallows(key, text); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ScannerSwallow m_rule;
};
