#include "manager/results/TRechnerFRM.h"

#include "manager/core/results/DayTotals.h"
#include "manager/core/results/ResultsRules.h"
#include "manager/core/results/ResultsStore.h"
#include "manager/results/PlausibilityGate.h"
#include "manager/results/PointsCellDelegate.h"
#include "manager/results/PointsGrid.h"
#include "manager/results/TargetPointsModel.h"
#include "manager/ui/Dialogs.h"
#include "manager/ui/Look.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

namespace {
bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
} // namespace

TRechnerFRM::TRechnerFRM(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("RechnerFRM"));
    setWindowTitle(QStringLiteral("Punkterechner"));
    setFont(Look::arial(13));
    setFixedSize(244, 527);

    m_model = new TargetPointsModel(this);
    m_grid = new PointsGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setGeometry(0, 0, 244, 527 - 69);
    m_grid->setColumnWidth(TargetPointsModel::ScheibeColumn, 60);
    m_grid->setColumnWidth(TargetPointsModel::Tag1Column, 64);
    m_grid->setColumnWidth(TargetPointsModel::Tag2Column, 64);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *delegate = new PointsCellDelegate(ResultsRules::kTargetDigits, false, m_grid);
    m_grid->setItemDelegateForColumn(TargetPointsModel::Tag1Column, delegate);
    m_grid->setItemDelegateForColumn(TargetPointsModel::Tag2Column, delegate);
    m_grid->setKeyHandler([this](QKeyEvent *key) { return handleKey(key); });

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(0, 527 - 69, 244, 69);
    auto *label2 = new QLabel(QStringLiteral("Gesamtpunkte:"), panel);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setFont(Look::arial(16, true));
    label2->move(31, 6);
    m_total = new QLabel(QStringLiteral("0"), panel);
    m_total->setObjectName(QStringLiteral("Label1"));
    m_total->setFont(Look::arial(16, true));
    m_total->setGeometry(154, 6, 80, 22);
    auto *abbrechen = new QPushButton(QStringLiteral("Abbrechen"), panel);
    abbrechen->setObjectName(QStringLiteral("Button2"));
    abbrechen->setGeometry(8, 38, 75, 25);
    abbrechen->setAutoDefault(false);
    auto *uebernehmen = new QPushButton(QStringLiteral("Übernehmen"), panel);
    uebernehmen->setObjectName(QStringLiteral("Button1"));
    uebernehmen->setGeometry(135, 38, 99, 25);
    uebernehmen->setAutoDefault(false);
    connect(abbrechen, &QPushButton::clicked, this, &TRechnerFRM::Button2Click);
    connect(uebernehmen, &QPushButton::clicked, this, &TRechnerFRM::Button1Click);
    // A card is entered and taken over without the mouse: Ctrl+Enter takes over from any cell,
    // Escape cancels, and Tab from the last column leads to the buttons.
    Look::addKey(uebernehmen,
                 {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
                 QStringLiteral("Strg+Enter"));
    abbrechen->setToolTip(QStringLiteral("Abbrechen (Esc)"));
    m_uebernehmen = uebernehmen;
    setTabOrder(m_grid, uebernehmen);
    setTabOrder(uebernehmen, abbrechen);

    connect(m_model, &TargetPointsModel::sumsChanged, this, &TRechnerFRM::showTotal);
    // A value that cannot be on a score card is asked about first; "Nein" gives it back to its
    // cell.
    m_model->setAsk([this](const QString &why, int value) {
        return PlausibilityGate::askUser(this, why, value);
    });
    connect(m_model, &TargetPointsModel::refused, this,
            [this](int row, int column, const QString &text) {
                m_refused = Refused{row, column, text};
                QTimer::singleShot(0, this, &TRechnerFRM::returnToRefused);
            });
    connect(m_model, &TargetPointsModel::saveFailed, this, [this](const QString &message) {
        Dialogs::error(this, QStringLiteral("Fehler"), message);
    });
    // The target number is never edited: entering it moves on to "Tag 1".
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && current.column() == TargetPointsModel::ScheibeColumn)
                    m_grid->setCurrentIndex(
                        m_model->index(current.row(), TargetPointsModel::Tag1Column));
            });
}

TRechnerFRM::~TRechnerFRM() = default;

void TRechnerFRM::load(TournamentFile &file, ArcherId archerId, int anzZiele, int openedDay)
{
    m_file = &file;
    m_openedDay = openedDay;
    m_takenOver.reset();
    m_scanning = false;
    m_refused.reset();
    m_model->releaseRefused();
    m_model->setRows({});
    m_model->setSaver(
        [this](const TargetPoints &row) { ResultsStore::saveTargetRow(*m_file, row); });
    m_model->setRows(ResultsStore::openTargetRows(file, archerId, anzZiele));
    showTotal();
    if (m_model->rowCount() == 0)
        return;
    const bool day1Started = m_model->rows().first().tag1.has_value();
    m_grid->setCurrentIndex(m_model->index(0, day1Started ? TargetPointsModel::Tag2Column
                                                          : TargetPointsModel::Tag1Column));
    m_grid->scrollToTop();
}

EnteredDays TRechnerFRM::takenDays() const
{
    return DayTotals::takenDays(m_openedDay, m_model->changedDays(),
                                EnteredDays::of(m_model->rows()));
}

void TRechnerFRM::showTotal()
{
    m_total->setText(QString::number(m_model->sums().total));
}

void TRechnerFRM::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (parentWidget()) {
        const QWidget *over = parentWidget()->window();
        move(over->geometry().center() - rect().center());
    }
    m_grid->focusCurrentCell();
}

bool TRechnerFRM::handleKey(QKeyEvent *key)
{
    // A scanned card never lands in a cell: from "$" on every key up to the Enter is dropped.
    if (m_scanning) {
        if (isEnter(key->key()))
            m_scanning = false;
        return true;
    }
    if (key->text() == QLatin1String("$")) {
        m_scanning = true;
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        // Escape cancels the dialog, not only the cell.
        reject();
        return true;
    }
    if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier &&
        m_grid->currentIndex().column() == TargetPointsModel::Tag2Column) {
        m_grid->commitCurrentEditor();
        m_uebernehmen->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (isEnter(key->key())) {
        // A value refused before is settled by this commit, one way or the other; refused now,
        // it stays in its cell.
        m_refused.reset();
        m_grid->commitCurrentEditor();
        if (m_refused)
            return true;
        const int row = m_grid->currentIndex().row();
        m_grid->goToRow(qMin(row + 1, m_model->rowCount() - 1));
        return true;
    }
    return false;
}

void TRechnerFRM::keyPressEvent(QKeyEvent *event)
{
    // Enter on a focused button presses it, as Space does.
    if (isEnter(event->key()) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
        if (auto *button = qobject_cast<QPushButton *>(focusWidget())) {
            button->click();
            return;
        }
    QDialog::keyPressEvent(event);
}

void TRechnerFRM::Button1Click()
{
    // Nothing is taken over while a refused value waits for its correction.
    m_refused.reset();
    m_grid->commitCurrentEditor();
    if (m_refused)
        return;
    m_takenOver = m_model->sums();
    accept();
}

void TRechnerFRM::Button2Click()
{
    reject();
}

void TRechnerFRM::reject()
{
    // A value typed into the current cell is kept, like the ones before it; one refused as
    // implausible goes with the dialog.
    m_grid->commitCurrentEditor();
    m_refused.reset();
    m_model->releaseRefused();
    m_takenOver.reset();
    QDialog::reject();
}

void TRechnerFRM::returnToRefused()
{
    if (!m_refused)
        return;
    const Refused refused = *m_refused;
    m_refused.reset();
    if (isVisible())
        m_grid->returnToCell(m_model->index(refused.row, refused.column), refused.text);
    m_model->releaseRefused();
}
