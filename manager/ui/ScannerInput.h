#pragma once

#include <QObject>
#include <QString>

class QWidget;

// Barcode-scanner input in a window's fields. A scanner types a start character ("$", or "/" on
// some cards), the archer number and Enter as keystrokes. A start character typed into any
// watched field begins a scan that all fields watched by this object share: every typed
// character up to and including the Enter is discarded, and the Enter reports what was scanned.
// Keys that type nothing (arrows, Tab, Backspace …) pass, so a field can still be left.
class ScannerInput : public QObject {
    Q_OBJECT
public:
    // Each character of `startCharacters` begins a scan.
    explicit ScannerInput(QObject *parent = nullptr,
                          const QString &startCharacters = QStringLiteral("$"));

    // Watches the key presses sent to `field` (a line edit, a spin box, a button …).
    void watch(QWidget *field);
    bool isSwallowing() const { return m_active; }
    // Forgets a scan that has begun.
    void reset();

    // The rule itself: one key press with its Qt::Key and text. True when the key is to be
    // discarded.
    bool feed(int key, const QString &text);

signals:
    // A scan ended with Enter: what was typed from the start character on, e.g. "$17".
    void scanned(const QString &code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_startCharacters;
    QString m_code;
    bool m_active = false;
};
