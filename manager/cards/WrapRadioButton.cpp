#include "manager/cards/WrapRadioButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace {
constexpr int kFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
}

WrapRadioButton::WrapRadioButton(const QString &text, QWidget *parent) : QRadioButton(text, parent)
{
    // Layouts ask for the height at the width they give only when the policy says so, and a
    // fixed height would hold the caption to one line.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrapRadioButton::indent() const
{
    return style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, this) +
           style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, this);
}

int WrapRadioButton::heightForWidth(int width) const
{
    const int textWidth = qMax(1, width - indent());
    const QRect text =
        fontMetrics().boundingRect(QRect(0, 0, textWidth, 10000), kFlags, this->text());
    const int indicator = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, this);
    return qMax(text.height(), indicator) + 4;
}

QSize WrapRadioButton::sizeHint() const
{
    // As wide as the caption in one line; a layout that gives less makes it taller.
    const int width = QRadioButton::sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize WrapRadioButton::minimumSizeHint() const
{
    const int width = indent() + fontMetrics().averageCharWidth() * 8;
    return {width, heightForWidth(width)};
}

void WrapRadioButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    p.drawControl(QStyle::CE_RadioButton, option);
    p.drawItemText(rect().adjusted(indent(), 0, 0, 0), kFlags, option.palette, isEnabled(), caption,
                   QPalette::WindowText);
}
