/*
 * Gives a table view its list look in two halves: apply() sets a palette for ordinary cells and
 * installs a Delegate that restyles the selected ones. The same Delegate holds the status
 * callback, so a change of the current row and the free showCurrent() take the same path to the
 * status bar.
 */
#include "manager/ui/GridLook.h"

#include "manager/ui/MainServices.h"

#include <QItemSelectionModel>
#include <QStyledItemDelegate>
#include <QTableView>

namespace GridLook {
namespace {

const QColor kEvenRecord(0xDD, 0xDD, 0xDD);
const QColor kSelected(0x00, 0x00, 0xFF);
const QColor kSelectedText(0xFF, 0xFF, 0x00);

// Draws the selected cells blue with yellow text and no focus frame; the other cells take the
// model's colours. It also keeps the status bar on the current row.
class Delegate : public QStyledItemDelegate {
public:
    // The grid is the parent and so deletes the delegate; `services` is kept as a reference and
    // must outlive it.
    Delegate(QTableView *grid, MainServices &services, std::function<QString(int)> statusOfRow)
        : QStyledItemDelegate(grid), m_grid(grid), m_services(services),
          m_statusOfRow(std::move(statusOfRow))
    {
    }

    void showCurrent() const
    {
        const QModelIndex current = m_grid->currentIndex();
        m_services.showStatusText(current.isValid() ? m_statusOfRow(current.row()) : QString());
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
        if (option->state & QStyle::State_Selected) {
            option->backgroundBrush = kSelected;
            option->palette.setColor(QPalette::Text, kSelectedText);
            option->palette.setColor(QPalette::HighlightedText, kSelectedText);
            // Cleared last, since the test above needs it: without the flag the style paints
            // backgroundBrush instead of its own highlight.
            option->state &= ~QStyle::State_Selected;
        }
    }

private:
    QTableView *m_grid;
    MainServices &m_services;
    std::function<QString(int)> m_statusOfRow;
};

} // namespace

QColor rowBackground(int row)
{
    // Row 0 is record 1 and stays white, row 1 is record 2 and turns grey.
    return (row + 1) % 2 == 0 ? kEvenRecord : QColor(Qt::white);
}

QColor text()
{
    return Qt::black;
}

QString statusText(const QString &name, qint64 id)
{
    return QStringLiteral("%1 (%2)").arg(name).arg(id);
}

void apply(QTableView *grid, MainServices &services, std::function<QString(int row)> statusOfRow)
{
    auto *delegate = new Delegate(grid, services, std::move(statusOfRow));
    grid->setItemDelegate(delegate);
    QPalette pal = grid->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(g, QPalette::Base, Qt::white);
        pal.setColor(g, QPalette::Text, text());
        pal.setColor(g, QPalette::Highlight, kSelected);
        pal.setColor(g, QPalette::HighlightedText, kSelectedText);
    }
    grid->setPalette(pal);
    // This selection model belongs to the model set now. A later setModel() makes a new one, so
    // apply() has to run again after it.
    if (QItemSelectionModel *selection = grid->selectionModel())
        QObject::connect(selection, &QItemSelectionModel::currentRowChanged, delegate,
                         [delegate] { delegate->showCurrent(); });
}

void showCurrent(QTableView *grid)
{
    // A grid that apply() has not run on has another kind of delegate, and nothing happens.
    if (auto *delegate = dynamic_cast<Delegate *>(grid->itemDelegate()))
        delegate->showCurrent();
}

} // namespace GridLook
