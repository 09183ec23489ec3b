#include "station/StationStyle.h"

#include <QApplication>
#include <QList>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace StationStyle {

namespace {

// Fusion keeps the arrows it paints for scroll bars in the pixmap cache under the identity of
// the palette they were painted with, not under its colours. Under an application palette every
// widget has a palette object of its own, and the station makes its boxes anew for every
// transfer: each new box list added arrows no other list could use, and the cache kept them up
// to its limit of several megabytes. Scroll bars are painted here with one palette object per
// set of colours, so the lists share their arrows.
class SharedScrollBarPalettes : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget) const override
    {
        const auto *bar = control == CC_ScrollBar
                              ? qstyleoption_cast<const QStyleOptionSlider *>(option)
                              : nullptr;
        if (!bar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        QStyleOptionSlider shared = *bar;
        shared.palette = sharedPalette(bar->palette);
        shared.palette.setCurrentColorGroup(bar->palette.currentColorGroup());
        QProxyStyle::drawComplexControl(control, &shared, painter, widget);
    }

private:
    const QPalette &sharedPalette(const QPalette &palette) const
    {
        // Equal means equal colours in every group; there are only a few such sets.
        for (const QPalette &known : m_palettes) {
            if (known == palette)
                return known;
        }
        m_palettes.append(palette);
        return m_palettes.last();
    }

    mutable QList<QPalette> m_palettes;
};

} // namespace

QPalette warmPalette()
{
    const QColor sand(0xEA, 0xDF, 0xC8);
    const QColor dune(0xDD, 0xCC, 0xAA);
    const QColor cream(0xFF, 0xFB, 0xF2);
    const QColor bark(0x3B, 0x2F, 0x22);
    const QColor clay(0xB0, 0x5A, 0x2A);

    QPalette p;
    p.setColor(QPalette::Window, sand);
    p.setColor(QPalette::WindowText, bark);
    p.setColor(QPalette::Base, cream);
    p.setColor(QPalette::AlternateBase, QColor(0xF4, 0xEC, 0xDC));
    p.setColor(QPalette::ToolTipBase, cream);
    p.setColor(QPalette::ToolTipText, bark);
    p.setColor(QPalette::PlaceholderText, QColor(0x8A, 0x7A, 0x66));
    p.setColor(QPalette::Text, bark);
    p.setColor(QPalette::Button, dune);
    p.setColor(QPalette::ButtonText, bark);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(0xF7, 0xF0, 0xE1));
    p.setColor(QPalette::Midlight, QColor(0xEE, 0xE4, 0xCF));
    p.setColor(QPalette::Mid, QColor(0xB8, 0xA6, 0x86));
    p.setColor(QPalette::Dark, QColor(0x8C, 0x7A, 0x5E));
    p.setColor(QPalette::Shadow, QColor(0x4A, 0x3E, 0x30));
    p.setColor(QPalette::Highlight, clay);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, clay);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, QColor(0x9A, 0x8C, 0x78));
    }
    return p;
}

QStyle *create(QStyle *base)
{
    return new SharedScrollBarPalettes(base ? base
                                            : QStyleFactory::create(QStringLiteral("Fusion")));
}

void apply(QApplication &app)
{
    QApplication::setStyle(create());
    app.setPalette(warmPalette());
}

} // namespace StationStyle
