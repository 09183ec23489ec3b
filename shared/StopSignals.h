#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT (a desktop logout, Ctrl+C) into a Qt signal on the UI thread, so that
// the program closes through its normal close path instead of dying mid-write.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

signals:
    void stopRequested();

private:
    void readSignal();
    QSocketNotifier *m_notifier = nullptr;
};
