/*
 * Paints one page of a list, scaled to the widget, from an image kept between paints. New pages,
 * another page number or a resize drop that image, and paintEvent makes a new one when it is
 * missing or its size no longer fits. Both render() and paintEvent take their measure from
 * pageRect(); when that is empty, only the desk is drawn. m_current is a zero-based index, -1
 * without pages.
 */
#include "manager/ui/PagePreview.h"

#include <QKeyEvent>
#include <QPainter>

namespace Print {

namespace {
constexpr int kMargin = 12;  // px around the page
constexpr int kCaption = 22; // px below the page for "Seite i von n"
const QColor kDesk(0x80, 0x80, 0x80);
} // namespace

PagePreview::PagePreview(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 150);
    // Qt no longer clears the background, so paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PagePreview::setPages(const QList<Page> &pages)
{
    m_pages = pages;
    m_current = m_pages.isEmpty() ? -1 : 0;
    m_rendered = QImage();
    update();
    // Goes out for an empty list too, then with number 0 and count 0.
    emit pageChanged(pageNumber(), pageCount());
}

void PagePreview::setPageNumber(int number)
{
    if (m_pages.isEmpty())
        return;
    // Numbers out of range land on the nearest end: with 3 pages, 7 gives index 2 and 0 gives
    // index 0, so Page Up on the first page changes nothing.
    const int index = qBound(1, number, pageCount()) - 1;
    if (index == m_current)
        return;
    m_current = index;
    m_rendered = QImage();
    update();
    emit pageChanged(pageNumber(), pageCount());
}

QRectF PagePreview::pageArea() const
{
    const int caption = pageCount() > 1 ? kCaption : 0;
    return QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin - caption);
}

QRectF PagePreview::pageRect() const
{
    if (m_current < 0)
        return {};
    const QSizeF paper = m_pages.at(m_current).size;
    const QRectF area = pageArea();
    if (paper.isEmpty() || area.width() <= 0 || area.height() <= 0)
        return {};
    // A 200 × 300 paper in a 400 × 300 area keeps its size and is moved 100 to the right.
    const QSizeF fitted = paper.scaled(area.size(), Qt::KeepAspectRatio);
    const QPointF topLeft(area.left() + (area.width() - fitted.width()) / 2,
                          area.top() + (area.height() - fitted.height()) / 2);
    return QRectF(topLeft, fitted);
}

void PagePreview::render()
{
    const QRectF r = pageRect();
    if (r.isEmpty()) {
        m_rendered = QImage();
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // The image is sized in device pixels but painted in widget units, which keeps it sharp on
    // scaled screens.
    QImage image((r.size() * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    m_painter.paint(p, m_pages.at(m_current), QRectF(QPointF(0, 0), r.size()));
    p.end();
    m_rendered = image;
}

void PagePreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), kDesk);
    const QRectF r = pageRect();
    if (r.isEmpty())
        return;
    if (m_rendered.isNull() || m_rendered.deviceIndependentSize() != r.size())
        render();
    p.fillRect(r.translated(3, 3), QColor(0x40, 0x40, 0x40));
    p.drawImage(r.topLeft(), m_rendered);
    if (pageCount() > 1) {
        p.setPen(Qt::white);
        p.drawText(QRectF(0, r.bottom(), width(), kCaption + kMargin), Qt::AlignCenter,
                   QStringLiteral("Seite %1 von %2").arg(pageNumber()).arg(pageCount()));
    }
}

void PagePreview::resizeEvent(QResizeEvent *event)
{
    m_rendered = QImage();
    QWidget::resizeEvent(event);
}

void PagePreview::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_PageDown)
        setPageNumber(pageNumber() + 1);
    else if (event->key() == Qt::Key_PageUp)
        setPageNumber(pageNumber() - 1);
    else
        QWidget::keyPressEvent(event);
}

} // namespace Print
