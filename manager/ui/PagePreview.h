#pragma once

#include "manager/print/Page.h"
#include "manager/print/PagePainter.h"

#include <QImage>
#include <QList>
#include <QWidget>

namespace Print {

// Shows page descriptions one page at a time, zoomed so that the whole page fits, on a grey
// desk. Below the page it names the page and the count when there is more than one; Page Up and
// Page Down turn the pages.
class PagePreview : public QWidget {
    Q_OBJECT
public:
    explicit PagePreview(QWidget *parent = nullptr);

    void setPages(const QList<Page> &pages); // shows the first page
    void setPage(const Page &page) { setPages({page}); }
    void clear() { setPages({}); }

    int pageCount() const { return int(m_pages.size()); }
    const QList<Page> &pages() const { return m_pages; }
    int pageNumber() const { return m_current + 1; } // 1-based; 0 with no page
    void setPageNumber(int number);                  // kept within 1 … count
    // The page as shown, scaled to fit, in widget coordinates.
    QRectF pageRect() const;
    // Renders the current page now (the next paint only copies it).
    void render();

signals:
    void pageChanged(int number, int count);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRectF pageArea() const;

    QList<Page> m_pages;
    int m_current = -1;
    PagePainter m_painter;
    QImage m_rendered; // the current page at the current size; null when out of date
};

} // namespace Print
