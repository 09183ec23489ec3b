#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "Druckbild…" of the "Datei" menu: the club's logo and footer line for every printed list. A
// logo that cannot be printed is refused when it is chosen; nothing is kept before "OK".
class PrintLookDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrintLookDialog(QWidget *parent = nullptr);

    void chooseLogo();
    void removeLogo();
    // Keeps the choice; false (and said) when the logo could not be stored.
    bool keep();
    // "OK": keeps the choice and closes; stays open when it could not be kept.
    void accept() override;

private:
    void showLogo();

    QString m_logo;         // the logo chosen, "" for none
    bool m_changed = false; // the logo was chosen or removed here
    QLabel *m_preview = nullptr;
    QLineEdit *m_footer = nullptr;
    QPushButton *m_remove = nullptr;
};
