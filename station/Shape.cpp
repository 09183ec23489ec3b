/*
 * Paints an outlined shape filling the widget; the setters store the new look and schedule the
 * repaint through update().
 */
#include "station/Shape.h"

#include <QPainter>

Shape::Shape(Kind kind, QWidget *parent) : QWidget(parent), m_kind(kind) {}

void Shape::setBrushColor(const QColor &colour)
{
    if (colour == m_brush)
        return;
    m_brush = colour;
    update();
}

void Shape::setPen(const QColor &colour, int width)
{
    m_pen = colour;
    m_penWidth = width;
    update();
}

void Shape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, m_kind == Kind::Circle);
    // The pen is centred on its path, so a width of 4 needs an inset of 2 per side.
    const qreal half = m_penWidth / 2.0;
    const QRectF inside = QRectF(rect()).adjusted(half, half, -half, -half);
    p.setPen(QPen(m_pen, m_penWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(m_brush);
    if (m_kind == Kind::Circle)
        p.drawEllipse(inside);
    else
        p.drawRect(inside);
}
