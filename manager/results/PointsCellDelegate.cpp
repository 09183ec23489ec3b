/*
 * Opens, fills and reads back the line edit of a points cell. The text comes from the model's edit
 * role and returns through setData, where the line edit's modified flag separates a value typed
 * again from a mere repeated commit. Key presses are offered to the grid before the editor acts on
 * them.
 */
#include "manager/results/PointsCellDelegate.h"

#include "manager/core/results/PointsValidator.h"
#include "manager/core/results/ResultsRules.h"
#include "manager/results/PointsGrid.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPersistentModelIndex>

namespace {

QIcon ellipsisIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int x : {3, 8, 13})
        p.drawEllipse(QPointF(x, 11), 1.3, 1.3);
    return QIcon(pm);
}

} // namespace

PointsCellDelegate::PointsCellDelegate(int maxDigits, bool withCalculatorButton, QObject *parent)
    : QStyledItemDelegate(parent), m_maxDigits(maxDigits), m_withButton(withCalculatorButton)
{
}

QWidget *PointsCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                          const QModelIndex &index) const
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("PunkteEditor"));
    edit->setAlignment(Qt::AlignCenter);
    edit->setFrame(false);
    edit->setValidator(new PointsValidator(m_maxDigits, edit));
    if (m_withButton) {
        QAction *button = edit->addAction(ellipsisIcon(), QLineEdit::TrailingPosition);
        button->setObjectName(QStringLiteral("Punkterechner1"));
        button->setToolTip(QStringLiteral("Punkterechner"));
        // The editor can outlive a change of rows; a persistent index follows its cell and turns
        // invalid when the cell is removed.
        const QPersistentModelIndex at(index);
        connect(button, &QAction::triggered, this, [this, at] {
            if (at.isValid())
                emit calculatorRequested(at);
        });
    }
    return edit;
}

void PointsCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = static_cast<QLineEdit *>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    // setText would also clear the modified flag that setModelData reads, so equal text is left
    // alone.
    if (edit->text() != text)
        edit->setText(text);
    // Typing replaces what the cell holds, as in a fresh cell.
    edit->selectAll();
}

void PointsCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                      const QModelIndex &index) const
{
    auto *edit = static_cast<QLineEdit *>(editor);
    const QString text = edit->text();
    // Views hand an editor over more than once on the way to another cell: only the first
    // hand-over after typing is a confirmation.
    const bool retyped =
        edit->isModified() && text.trimmed() == index.data(Qt::EditRole).toString();
    // Cleared once read, so the next hand-over counts as a plain edit. Typing 45 over 45 sends
    // ConfirmRole once, then EditRole; typing 46 over 45 sends EditRole.
    edit->setModified(false);
    model->setData(index, text, retyped ? ConfirmRole : int(Qt::EditRole));
}

bool PointsCellDelegate::eventFilter(QObject *object, QEvent *event)
{
    // A key the grid takes stops here, so neither the line edit nor the base class's Tab, Enter
    // and Escape handling sees it.
    if (event->type() == QEvent::KeyPress)
        if (auto *grid = qobject_cast<PointsGrid *>(parent()))
            if (grid->offerKey(static_cast<QKeyEvent *>(event)))
                return true;
    return QStyledItemDelegate::eventFilter(object, event);
}
