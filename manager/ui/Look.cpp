/*
 * Builds the shared font, hints, button keys and header bar on plain Qt classes. Hints are split
 * at the first bar by shortPart() and longPart(), which setHint() and withKey() both use.
 * setHint() replaces the tool tip while addKey() extends it, so a button's hint has to be set
 * before its key is added.
 */
#include "manager/ui/Look.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QShortcut>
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

QString withKey(const QString &hint, const QString &keyName)
{
    const QString named = shortPart(hint) + QStringLiteral(" (") + keyName + QLatin1Char(')');
    // A hint without a bar gains one: Drucken with Strg+P becomes "Drucken (Strg+P)|Drucken",
    // which keeps the key out of the status text.
    return named + QLatin1Char('|') + longPart(hint);
}

void addKey(QAbstractButton *button, const QList<QKeySequence> &keys, const QString &keyName)
{
    for (const QKeySequence &key : keys) {
        // Owned by the button: a hidden or disabled button's key does nothing, as a click.
        auto *shortcut = new QShortcut(key, button);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
    }
    QString tip = button->toolTip();
    // text() returns a copy, so dropping the mnemonic mark leaves the button's label alone:
    // &Drucken gives the tip Drucken.
    if (tip.isEmpty())
        tip = button->text().remove(QLatin1Char('&'));
    button->setToolTip(tip + QStringLiteral(" (") + keyName + QLatin1Char(')'));
}

QLabel *makeHeader(QWidget *parent, const QString &text)
{
    auto *header = new QLabel(text, parent);
    header->setObjectName(QStringLiteral("Panel1"));
    header->setFixedHeight(30);
    header->setAlignment(Qt::AlignCenter);
    // A label does not fill its background by default, and the teal set below would not show.
    header->setAutoFillBackground(true);
    header->setFont(arial(16, true));
    QPalette pal = header->palette();
    pal.setColor(QPalette::Window, QColor(0x00, 0x80, 0x80));
    pal.setColor(QPalette::WindowText, Qt::white);
    header->setPalette(pal);
    return header;
}

} // namespace Look
