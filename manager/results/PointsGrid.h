#pragma once

#include <QTableView>
#include <functional>

class QKeyEvent;

// The grid of the results window and of the calculator: the current cell's editor is always
// open, and every key press, in the grid or in a cell editor, is first offered to the window's
// key handler (scanner input, Enter, letters).
class PointsGrid : public QTableView {
    Q_OBJECT
public:
    explicit PointsGrid(QWidget *parent = nullptr);

    // Returns true when the key is taken; it then reaches neither the grid nor the editor.
    using KeyHandler = std::function<bool(QKeyEvent *)>;
    void setKeyHandler(KeyHandler handler) { m_keyHandler = std::move(handler); }
    bool offerKey(QKeyEvent *key) { return m_keyHandler && m_keyHandler(key); }

    // Hands the text in the current cell's editor to the model now.
    void commitCurrentEditor();
    // The same, and the editor closes: before the rows are replaced under it.
    void closeCurrentEditor();
    // Moves to `row` in the current column (or the first one), opening its editor.
    void goToRow(int row);
    // Puts the keyboard focus into the current cell's editor, or into the grid.
    void focusCurrentCell();
    // Makes `cell` current with its editor holding `text`, selected, and the focus in it: a
    // refused value back in its cell for correction.
    void returnToCell(const QModelIndex &cell, const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // The focus given to the grid goes on into the open editor, where typing lands.
    void focusInEvent(QFocusEvent *event) override;

private:
    KeyHandler m_keyHandler;
};
