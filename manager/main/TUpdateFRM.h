#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// "Onlineupdate": the small window that shows the download of a setup file. While it is shown
// the main window is disabled; it is a window of its own (not a child of the main window) so that
// it stays usable meanwhile.
class TUpdateFRM : public QWidget {
    Q_OBJECT
public:
    explicit TUpdateFRM(QWidget *mainWindow);

    // Before the transfer: the bar's maximum is the size in bytes (a busy bar when the size is
    // unknown, -1) and Label3 reads "0 / … geladen".
    void prepare(qint64 size);
    // Progress of the transfer, in bytes so far.
    void HTTPWork(qint64 bytesSoFar);
    // The transfer has ended: the bar stands at its maximum.
    void HTTPWorkEnd();
    // "Abbrechen".
    void Button1Click();

signals:
    void cancelRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<QWidget> m_mainWindow;
    QLabel *m_label3 = nullptr;
    QProgressBar *m_fortschritt = nullptr;
    qint64 m_size = -1;
    qint64 m_unit = 1; // bytes per step of the bar, which counts in int
};
