#pragma once

#include <QColor>
#include <QWidget>

// A filled rectangle or circle with an outline: the waiting frame and the status light.
class Shape : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Rectangle, Circle };

    explicit Shape(Kind kind, QWidget *parent = nullptr);

    QColor brushColor() const { return m_brush; }
    void setBrushColor(const QColor &colour);
    // The outline is drawn inside the bounds.
    void setPen(const QColor &colour, int width);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Kind m_kind;
    QColor m_brush = Qt::white;
    QColor m_pen = Qt::black;
    int m_penWidth = 1;
};
