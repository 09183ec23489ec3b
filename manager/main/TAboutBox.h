/*
 * Declares the modal Info box, which keeps its version label for showEvent to fill.
 */
#pragma once

#include <QDialog>

class QLabel;

// "Info": product name and version.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_version;
};
