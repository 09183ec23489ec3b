#include "manager/ui/Look.h"

#include <QAction>
#include <QLabel>
#include <QWidget>

namespace Look {
namespace {
QString shortPart(const QString &hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}
QString longPart(const QString &hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}
} // namespace

QFont arial(int pixels, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void setHint(QWidget *widget, const QString &hint)
{
    widget->setToolTip(shortPart(hint));
    widget->setStatusTip(longPart(hint));
}

void setHint(QAction *action, const QString &hint)
{
    action->setToolTip(shortPart(hint));
    action->setStatusTip(longPart(hint));
}

QLabel *makeHeader(QWidget *parent, const QString &text)
{
    auto *header = new QLabel(text, parent);
    header->setObjectName(QStringLiteral("Panel1"));
    header->setFixedHeight(30);
    header->setAlignment(Qt::AlignCenter);
    header->setAutoFillBackground(true);
    header->setFont(arial(16, true));
    QPalette pal = header->palette();
    pal.setColor(QPalette::Window, QColor(0x00, 0x80, 0x80));
    pal.setColor(QPalette::WindowText, Qt::white);
    header->setPalette(pal);
    return header;
}

} // namespace Look
