#include "station/StationStyle.h"

#include <QApplication>
#include <QStyleFactory>

namespace StationStyle {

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

void apply(QApplication &app)
{
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    app.setPalette(warmPalette());
}

} // namespace StationStyle
