/*
 * Paints a filled ellipse in the colour last set, repainting when that colour changes, and maps
 * the link's light states to colours.
 */
#include "manager/ui/Led.h"

#include <QPainter>

Led::Led(QWidget *parent) : QWidget(parent)
{
    setFixedSize(16, 15);
}

void Led::setColor(const QColor &c)
{
    if (c == m_color)
        return;
    m_color = c;
    update();
}

void Led::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(m_color);
    // Inset by half the pen's width: at 16 by 15 the ellipse measures 15 by 14, so its outline
    // stays inside the widget.
    p.drawEllipse(QRectF(0.5, 0.5, width() - 1.0, height() - 1.0));
}

QColor Led::colourOf(DiscoveryCounter::Light light)
{
    switch (light) {
    case DiscoveryCounter::Light::Grey:
        return kGrey;
    case DiscoveryCounter::Light::Yellow:
        return kYellow;
    case DiscoveryCounter::Light::Red:
        return kRed;
    case DiscoveryCounter::Light::Green:
        return kGreen;
    }
    return kGrey;
}
