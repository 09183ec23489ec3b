#pragma once

#include <QStyledItemDelegate>

// The editor of a points cell: a line edit that takes a whole number with an optional sign and
// at most `maxDigits` digits, centred, and, when asked for, an ellipsis button inside it that
// asks for the points calculator. Its parent is the grid whose cells it edits.
class PointsCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    PointsCellDelegate(int maxDigits, bool withCalculatorButton, QObject *parent = nullptr);

    // The role a cell's value is handed over with when it was typed over the same value: the
    // model may take that as a confirmation (the paper card's total equals the one shown).
    static constexpr int ConfirmRole = Qt::UserRole + 1;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

protected:
    // Keys typed into an editor go to the grid's key handler first.
    bool eventFilter(QObject *object, QEvent *event) override;

signals:
    // The ellipsis button of the cell at `index` was pressed.
    void calculatorRequested(const QModelIndex &index) const;

private:
    int m_maxDigits;
    bool m_withButton;
};
