#pragma once

#include "manager/link/DiscoveryCounter.h"

#include <QColor>
#include <QWidget>

// The round status light of the station link.
class Led : public QWidget {
    Q_OBJECT
public:
    static inline const QColor kGrey{0x80, 0x80, 0x80};
    static inline const QColor kYellow{0xFF, 0xFF, 0x00};
    static inline const QColor kRed{0xFF, 0x00, 0x00};
    static inline const QColor kGreen{0x00, 0xFF, 0x00};

    // The colour of each state of the station link's light.
    static QColor colourOf(DiscoveryCounter::Light light);

    explicit Led(QWidget *parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor &c);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_color = kGrey;
};
