/*
 * Builds the settings window and carries its values between the controls and the session. fill()
 * puts the settings of the open tournament or the defaults into the controls, and
 * currentSettings() reads them back when Button8Click() saves, either into the open tournament or
 * into a new file. The class and bow lists share one set of sorted-list functions, while the
 * target names keep their order and are limited by the number of targets. Edits go through
 * changed(), which sets m_unsaved and switches the save button on; loading, showing, closing and a
 * successful save clear that mark.
 */
#include "manager/settings/TEinstellungenFRM.h"

#include "manager/core/settings/SettingsRules.h"
#include "manager/session/Session.h"
#include "manager/store/Schema.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"
#include "manager/ui/Dialogs.h"
#include "manager/ui/Look.h"
#include "manager/ui/ScannerInput.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
using Look::arial;
using Look::setHint;

const QString kPlus = QStringLiteral("+");
// Stands on a "+" button while an entry of its list is being edited. The click handlers compare
// the button's text with it, so this caption is the mode itself and not mere decoration: anything
// that ends an edit has to put kPlus back.
const QString kOk = QStringLiteral("ok");
const QString kTurniereinstellungen = QStringLiteral("Turniereinstellungen");

// Hands the same pointer back, so a control can be made, named and assigned in one expression.
template <typename W> W *named(W *w, const char *objectName)
{
    w->setObjectName(QString::fromLatin1(objectName));
    return w;
}

// The hints come as UTF-8 because they contain umlauts; the object name goes through named() as
// Latin-1 and is kept to plain letters and digits.
QLineEdit *makeEdit(QWidget *parent, const char *name, const char *hint, const char *textHint)
{
    auto *e = named(new QLineEdit(parent), name);
    setHint(e, QString::fromUtf8(hint));
    e->setPlaceholderText(QString::fromUtf8(textHint));
    return e;
}

QPushButton *makeSmallButton(QWidget *parent, const char *name, const QString &text,
                             const char *hint)
{
    auto *b = named(new QPushButton(text, parent), name);
    setHint(b, QString::fromUtf8(hint));
    b->setFixedSize(28, 24);
    b->setAutoDefault(true); // Enter on the focused button presses it
    return b;
}

QListWidget *makeList(QWidget *parent, const char *name, const char *hint)
{
    auto *l = named(new QListWidget(parent), name);
    setHint(l, QString::fromUtf8(hint));
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    return l;
}

QLabel *makeLabel(QWidget *parent, const char *name, const char *text)
{
    auto *l = named(new QLabel(QString::fromUtf8(text), parent), name);
    l->setFont(arial(13, true));
    return l;
}

// The edit over the whole width, so its text hint can be read at the least window size; the
// list below it with "+" and "-" at its side.
QLayout *listLayout(QLineEdit *edit, QPushButton *plus, QPushButton *minus, QListWidget *list)
{
    auto *grid = new QGridLayout;
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(6);
    grid->addWidget(edit, 0, 0, 1, 2);
    grid->addWidget(list, 1, 0);
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(plus);
    buttons->addWidget(minus);
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 1);
    // Spare height goes to the list, not to the edit above it.
    grid->setRowStretch(1, 1);
    return grid;
}

// A group with a bold caption around controls in the normal font.
QGroupBox *makeGroup(QWidget *parent, const char *name, const QString &title, QLayout *inner)
{
    auto *g = named(new QGroupBox(title, parent), name);
    g->setFont(arial(13, true));
    // setLayout() makes the controls children of the group. Only then does the loop below find
    // them and give them the normal font; before that they belong to the window, and the group's
    // bold font would reach them by inheritance.
    g->setLayout(inner);
    for (QWidget *child : g->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setFont(arial(13));
    return g;
}

// The texts from top to bottom. For the targets this order is also the order in which they are
// saved.
QStringList entries(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Goes by the selection, not by the current row. Without a selection it gives null, which callers
// may pass straight to delete.
QListWidgetItem *selected(const QListWidget *list)
{
    const QList<QListWidgetItem *> items = list->selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

// The position is worked out against the entries now in the list, so the list must already be
// sorted, as fillSorted() leaves it.
void insertSorted(QListWidget *list, const QString &text)
{
    list->insertItem(SettingsRules::sortedPosition(entries(list), text), text);
}

void fillSorted(QListWidget *list, const QStringList &texts)
{
    list->clear();
    list->addItems(SettingsRules::sorted(texts));
}

// Selection and current item are separate in Qt. Resetting the current item as well makes the row
// -1, which the currentRowChanged handlers ignore, and lets a later move to the same entry count
// as a change again.
void clearSelection(QListWidget *list)
{
    list->clearSelection();
    list->setCurrentItem(nullptr);
}
} // namespace

TEinstellungenFRM::TEinstellungenFRM(Session &session, MainServices &services, QWidget *parent)
    : ChildWindow(session, ChildKind::Einstellungen, services, parent)
{
    setFont(arial(13));
    m_scanner = new ScannerInput(this);
    // Creates the fields that the scanner is told to watch and that the focus proxy points to, so
    // it has to come before both.
    buildControls();
    for (QWidget *field :
         {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(Edit2),
          static_cast<QWidget *>(AnzahlScheiben), static_cast<QWidget *>(m_klassen.edit),
          static_cast<QWidget *>(m_boegen.edit), static_cast<QWidget *>(Ziel)})
        m_scanner->watch(field);
    setFocusProxy(Edit1);
}

// ---- controls ---------------------------------------------------------------------------------

void TEinstellungenFRM::buildControls()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    Panel1 = Look::makeHeader(this, QStringLiteral("Einstellungen"));
    root->addWidget(Panel1);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(10, 10, 10, 10);
    body->setSpacing(8);
    root->addLayout(body, 1);

    // Name, organiser, duration and number of targets in one form.
    auto *form = new QGridLayout;
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(6);
    Edit1 = makeEdit(this, "Edit1", "Name des Turniers", "Name des Turniers");
    Edit2 = makeEdit(this, "Edit2", "Turnierveranstalter", "Vereinsname");
    Edit1->setMaximumWidth(420);
    Edit2->setMaximumWidth(420);
    form->addWidget(makeLabel(this, "Label1", "Turniername:"), 0, 0);
    form->addWidget(Edit1, 0, 1);
    form->addWidget(makeLabel(this, "Label2", "Veranstalter:"), 1, 0);
    form->addWidget(Edit2, 1, 1);

    // Both buttons have the window as parent and so exclude each other. One is checked from the
    // start, which currentSettings() relies on: it reads "not Dauer1" as two days.
    Dauer1 = named(new QRadioButton(QStringLiteral("Einen Tag"), this), "Dauer1");
    Dauer2 = named(new QRadioButton(QStringLiteral("Zwei Tage"), this), "Dauer2");
    setHint(Dauer1, QStringLiteral("Turnierdauer: einen Tag"));
    setHint(Dauer2, QStringLiteral("Turnierdauer: zwei Tage"));
    Dauer1->setChecked(true);
    auto *dauer = new QHBoxLayout;
    dauer->setSpacing(16);
    dauer->addWidget(Dauer1);
    dauer->addWidget(Dauer2);
    dauer->addStretch(1);
    form->addWidget(makeLabel(this, "Label3", "Turnierdauer:"), 2, 0);
    form->addLayout(dauer, 2, 1);

    // Two digits may be typed; a number above the most is set back by the change handler. The
    // limits apply when the typing ends (Enter, leaving the field, "Speichern"), so "30" can be
    // typed over "24" digit by digit; an emptied field returns to the number it had.
    AnzahlScheiben = named(new QSpinBox(this), "AnzahlScheiben");
    AnzahlScheiben->setRange(1, 99);
    AnzahlScheiben->setValue(1);
    AnzahlScheiben->setKeyboardTracking(false);
    AnzahlScheiben->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    AnzahlScheiben->setFixedWidth(64);
    form->addWidget(makeLabel(this, "Label4", "Anzahl Ziele:"), 3, 0);
    form->addWidget(AnzahlScheiben, 3, 1, Qt::AlignLeft);
    form->setColumnStretch(1, 1);
    body->addLayout(form);

    auto *lists = new QHBoxLayout;
    lists->setSpacing(8);
    lists->addWidget(buildSortedList(m_klassen, "GroupBox1", "Schützenklassen:", "Klasse",
                                     "Schützenklasse eingeben", "Schützenklasse (z.B. Herren)",
                                     "KlassePlus", "Schützenklasse hinzufügen", "KlasseMinus",
                                     "Schützenklasse entfernen", "Klassen", "Schützenklassen"),
                     1);
    lists->addWidget(buildSortedList(m_boegen, "GroupBox2", "Bogenklassen:", "Bogen",
                                     "Bogenklasse eingeben", "Bogenklasse (z.B. BOS)", "BogenPlus",
                                     "Bogenklasse hinzufügen", "BogenMinus",
                                     "Bogenklasse entfernen", "Boegen", "Bogenklassen"),
                     1);
    lists->addWidget(buildTargets(), 1);
    body->addLayout(lists, 1);

    auto *bottom = new QHBoxLayout;
    Vorgabe = named(new QCheckBox(QStringLiteral("Als Vorgabe speichern."), this), "Vorgabe");
    setHint(Vorgabe, QStringLiteral("Einstellungen als Vorgabewerte speichern"));
    Button8 = named(new QPushButton(QStringLiteral("Speichern"), this), "Button8");
    setHint(Button8, QStringLiteral("Einstellungen speichern"));
    Button8->setDefault(true);
    Button8->setAutoDefault(true);
    Button8->setMinimumSize(110, 30);
    // Off until changed() finds something to save.
    Button8->setEnabled(false);
    bottom->addWidget(Vorgabe);
    bottom->addStretch(1);
    bottom->addWidget(Button8);
    body->addLayout(bottom);

    // Connected last, when the controls exist and hold their starting values, so building the
    // window does not count as a change.
    connectSortedList(m_klassen);
    connectSortedList(m_boegen);
    connect(m_klassen.plus, &QPushButton::clicked, this, &TEinstellungenFRM::KlassePlusClick);
    connect(m_klassen.minus, &QPushButton::clicked, this, &TEinstellungenFRM::KlasseMinusClick);
    connect(m_boegen.plus, &QPushButton::clicked, this, &TEinstellungenFRM::BogenPlusClick);
    connect(m_boegen.minus, &QPushButton::clicked, this, &TEinstellungenFRM::BogenMinusClick);

    connect(ScheibePlus, &QPushButton::clicked, this, &TEinstellungenFRM::ScheibePlusClick);
    connect(ScheibeMinus, &QPushButton::clicked, this, &TEinstellungenFRM::ScheibeMinusClick);
    connect(Ziele, &QListWidget::itemClicked, this, &TEinstellungenFRM::ZieleClick);
    connect(Ziele, &QListWidget::itemDoubleClicked, this, &TEinstellungenFRM::ZieleDblClick);
    // Moving through the list with the keyboard selects as a click does.
    connect(Ziele, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row also changes when code fills the list or deletes an entry. Asking for the focus
        // keeps those cases out, and -1 means that no row is current.
        if (row >= 0 && Ziele->hasFocus())
            ZieleClick();
    });

    connect(AnzahlScheiben, &QSpinBox::valueChanged, this,
            &TEinstellungenFRM::AnzahlScheibenChange);
    // Typing a number counts as a change at once, before its value is taken.
    if (auto *inner = AnzahlScheiben->findChild<QLineEdit *>())
        connect(inner, &QLineEdit::textEdited, this, &TEinstellungenFRM::changed);

    // textChanged also fires when code sets the text, which is why fill() blocks the signals of
    // these two edits.
    connect(Edit1, &QLineEdit::textChanged, this, &TEinstellungenFRM::changed);
    connect(Edit2, &QLineEdit::textChanged, this, &TEinstellungenFRM::changed);
    // clicked comes only from the user, not from setChecked(), so fill() and FormClose() can set
    // these buttons without marking a change.
    for (QAbstractButton *b :
         {static_cast<QAbstractButton *>(Dauer1), static_cast<QAbstractButton *>(Dauer2),
          static_cast<QAbstractButton *>(Vorgabe)})
        connect(b, &QAbstractButton::clicked, this, &TEinstellungenFRM::changed);
    connect(Button8, &QPushButton::clicked, this, &TEinstellungenFRM::Button8Click);
}

// Makes the controls of one sorted list and stores them in `l`; the caller passes the names and
// texts in which the two lists differ. connectSortedList() has to follow, since nothing is
// connected here.
QGroupBox *TEinstellungenFRM::buildSortedList(SortedList &l, const char *group, const char *title,
                                              const char *edit, const char *editHint,
                                              const char *textHint, const char *plus,
                                              const char *plusHint, const char *minus,
                                              const char *minusHint, const char *list,
                                              const char *listHint)
{
    // `edit` serves twice: as the object name and as the column looked up in the table "Schütze".
    // Renaming the edit therefore means looking up another column, and that column must exist
    // because its width is read directly.
    l.edit = makeEdit(this, edit, editHint, textHint);
    // An archer's class and bow hold this many characters; a longer entry could never be
    // chosen for an archer.
    l.edit->setMaxLength(Schema::table(Schema::Kind::Tournament, QStringLiteral("Schütze"))
                             .column(QString::fromUtf8(edit))
                             ->width);
    l.plus = makeSmallButton(this, plus, kPlus, plusHint);
    l.minus = makeSmallButton(this, minus, QStringLiteral("-"), minusHint);
    l.minus->setEnabled(false);
    l.list = makeList(this, list, listHint);
    return makeGroup(this, group, QString::fromUtf8(title),
                     listLayout(l.edit, l.plus, l.minus, l.list));
}

QGroupBox *TEinstellungenFRM::buildTargets()
{
    Ziel = makeEdit(this, "Ziel", "Bezeichnung des Ziels eingeben", "Scheibe (z.B. Hirsche)");
    ScheibePlus = makeSmallButton(this, "ScheibePlus", kPlus, "Ziel hinzufügen");
    ScheibeMinus = makeSmallButton(this, "ScheibeMinus", QStringLiteral("-"), "Ziel entfernen");
    ScheibeMinus->setEnabled(false);
    Ziele = makeList(this, "Ziele", "Scheibenbezeichnung");
    // The caption fits the state at the start, an empty list and a spin box at 1; from then on
    // writeCountForm() and writePositionForm() replace it.
    GroupBox3 = makeGroup(this, "GroupBox3", QStringLiteral("Scheibe: (0 von max. 1)"),
                          listLayout(Ziel, ScheibePlus, ScheibeMinus, Ziele));
    return GroupBox3;
}

void TEinstellungenFRM::connectSortedList(SortedList &l)
{
    // The handlers keep this pointer, so `l` must live as long as the connections do. Both lists
    // passed in are members of the window.
    SortedList *p = &l;
    connect(l.list, &QListWidget::itemClicked, this, [this, p] { sortedListClick(*p); });
    connect(l.list, &QListWidget::itemDoubleClicked, this,
            [this, p] { sortedListDoubleClick(*p); });
    connect(l.list, &QListWidget::currentRowChanged, this, [this, p](int row) {
        // As for the targets, only a move made with the focus in the list counts as a choice.
        if (row >= 0 && p->list->hasFocus())
            sortedListClick(*p);
    });
}

// ---- show, activate, close --------------------------------------------------------------------

void TEinstellungenFRM::FormShow()
{
    // The discovery was switched on by the base class; the window always fills the work area.
    m_unsaved = false;
    // Button and m_unsaved go together: FormActivate() sets the button from the flag, so resetting
    // only one of them would not last.
    Button8->setEnabled(false);
}

void TEinstellungenFRM::FormActivate()
{
    // Coming back after a message box (a failed save, a "Nein") must not take away the saving
    // of what was typed; with nothing typed since the last load or save "Speichern" is off.
    Button8->setEnabled(m_unsaved);
}

// The tick for the defaults goes as well, so overwriting them has to be chosen anew after the
// window was closed.
void TEinstellungenFRM::FormClose()
{
    // Unsaved changes are dropped without a question.
    Vorgabe->setChecked(false);
    Button8->setEnabled(false);
    m_unsaved = false;
}

// ---- loading ----------------------------------------------------------------------------------

void TEinstellungenFRM::fill(const TournamentSettings &s, bool withNameAndTargets)
{
    {
        // With the signals on, setText() would reach changed(), and setValue() would reach
        // AnzahlScheibenChange() while Ziele still holds the old names. The blocks end with the
        // inner braces.
        const QSignalBlocker blockName(Edit1), blockOrganiser(Edit2);
        const QSignalBlocker blockCount(AnzahlScheiben);
        Edit2->setText(s.veranstalter);
        // False for the defaults: Edit1 then keeps its text and Ziele ends up empty. The durations
        // are read differently too: a 3 shows as two days from a tournament, but as one day from
        // the defaults.
        if (withNameAndTargets) {
            Edit1->setText(s.name);
            (s.dauer > 1 ? Dauer2 : Dauer1)->setChecked(true);
        } else {
            // Only 1 and 2 are durations; anything else leaves the design's "Einen Tag".
            if (s.dauer == 2)
                Dauer2->setChecked(true);
            else
                Dauer1->setChecked(true);
        }
        fillSorted(m_klassen.list, s.klassen);
        fillSorted(m_boegen.list, s.bogen);
        AnzahlScheiben->setValue(SettingsRules::effectiveTargets(s.anzZiele));
        Ziele->clear();
        if (withNameAndTargets)
            Ziele->addItems(s.ziele);
    }
    // Caption and edit depend on both the target count and the list, so they follow once both are
    // filled. Since the spin box was blocked, its handler has not done this.
    writeCountForm();
    updateZielEnabled();
    // What was just loaded counts as saved.
    m_unsaved = false;
    Button8->setEnabled(false);
}

void TEinstellungenFRM::LoadDefault()
{
    try {
        // The defaults are read before fill() begins, so a failed read leaves the controls as they
        // were.
        fill(session().config().defaults(), false);
    } catch (const StoreError &e) {
        showError(e.message());
    }
}

void TEinstellungenFRM::LoadFromDB()
{
    // Without an open tournament nothing is loaded and the controls stay unchanged.
    TournamentFile *file = session().tournament();
    if (!file)
        return;
    try {
        fill(file->settings(), true);
    } catch (const StoreError &e) {
        showError(e.message());
    }
}

// ---- the two sorted lists ---------------------------------------------------------------------

void TEinstellungenFRM::sortedListClick(SortedList &l)
{
    // "-" is on only after an entry was chosen; "+", "-" and a double click switch it off again.
    l.minus->setEnabled(true);
}

// Starts the editing of an entry. The item stays in the list and stays selected, because
// sortedPlusClick() replaces the selected one; until then nothing is lost if the edit is given up.
void TEinstellungenFRM::sortedListDoubleClick(SortedList &l)
{
    QListWidgetItem *item = selected(l.list);
    if (!item)
        return;
    l.minus->setEnabled(false);
    l.plus->setText(kOk);
    l.edit->setText(item->text());
    l.edit->setFocus();
}

// Adds the text or, when the button says "ok", puts it in place of the selected entry. A blank
// text during an edit leaves the old entry as it was, and in every case the list returns to
// adding.
void TEinstellungenFRM::sortedPlusClick(SortedList &l)
{
    changed();
    const QString text = l.edit->text();
    // A blank text never becomes an entry: neither added nor put in place of one.
    if (!SettingsRules::isBlank(text)) {
        if (l.plus->text() == kOk)
            delete selected(l.list); // replaced by the edited text at its sorted place
        // After the delete, so that the position is counted among the entries that remain. Counted
        // with the old entry still there, it would be one too high whenever that entry sorts
        // before the new text.
        insertSorted(l.list, text);
    }
    clearSelection(l.list);
    l.plus->setText(kPlus);
    l.minus->setEnabled(false);
    l.edit->clear();
    l.edit->setFocus();
}

void TEinstellungenFRM::sortedMinusClick(SortedList &l)
{
    changed();
    // Deleting an item also takes it out of its list; with nothing selected this does nothing.
    delete selected(l.list);
    clearSelection(l.list);
    // Removing an entry also ends an edit that was under way, as the entry to replace may be gone.
    l.plus->setText(kPlus);
    l.minus->setEnabled(false);
    l.edit->setFocus();
}

// Also called by keyPressEvent() for Enter in the edit, as are BogenPlusClick() and
// ScheibePlusClick().
void TEinstellungenFRM::KlassePlusClick()
{
    sortedPlusClick(m_klassen);
}

void TEinstellungenFRM::KlasseMinusClick()
{
    sortedMinusClick(m_klassen);
}

void TEinstellungenFRM::BogenPlusClick()
{
    sortedPlusClick(m_boegen);
}

void TEinstellungenFRM::BogenMinusClick()
{
    sortedMinusClick(m_boegen);
}

// ---- the targets ------------------------------------------------------------------------------

void TEinstellungenFRM::writeCountForm()
{
    // The caption while no target is chosen: names entered against the number of targets.
    GroupBox3->setTitle(SettingsRules::countCaption(Ziele->count(), anzahlScheiben()));
}

void TEinstellungenFRM::writePositionForm()
{
    // Rows count from 0, the caption from 1: the third of five names gives 3 and 5.
    GroupBox3->setTitle(SettingsRules::positionCaption(Ziele->currentRow() + 1, Ziele->count()));
}

void TEinstellungenFRM::updateZielEnabled()
{
    // With 24 targets the edit is open up to 23 names; the 24th closes it until a name is removed,
    // the number is raised or a name is double-clicked.
    Ziel->setEnabled(Ziele->count() < anzahlScheiben());
}

void TEinstellungenFRM::ZieleClick()
{
    if (!selected(Ziele))
        return;
    ScheibeMinus->setEnabled(true);
    writePositionForm();
}

void TEinstellungenFRM::ZieleDblClick()
{
    QListWidgetItem *item = selected(Ziele);
    if (!item)
        return;
    ScheibeMinus->setEnabled(false);
    // Open even when all the names are entered: replacing a name adds none.
    Ziel->setEnabled(true);
    writePositionForm();
    ScheibePlus->setText(kOk);
    Ziel->setText(item->text());
    Ziel->setFocus();
}

void TEinstellungenFRM::ScheibePlusClick()
{
    const QString text = Ziel->text();
    // A blank text changes nothing at all here; an edit under way stays under way, unlike in the
    // sorted lists.
    if (SettingsRules::isBlank(text))
        return;
    changed();
    // Read before clearSelection() below. An edited name is changed in place and keeps its
    // position, since this list is not sorted; "ok" without a selected entry falls through to
    // adding.
    QListWidgetItem *item = selected(Ziele);
    if (ScheibePlus->text() == kOk && item)
        item->setText(text);
    else if (Ziele->count() < anzahlScheiben())
        Ziele->addItem(text); // never more names than targets
    writeCountForm();
    clearSelection(Ziele);
    ScheibePlus->setText(kPlus);
    ScheibeMinus->setEnabled(false);
    Ziel->clear();
    // Counts with the new name included. With 3 targets the third name closes the edit, and a
    // disabled edit cannot take the focus, hence the question before setFocus().
    updateZielEnabled();
    if (Ziel->isEnabled())
        Ziel->setFocus();
}

void TEinstellungenFRM::ScheibeMinusClick()
{
    changed();
    delete selected(Ziele);
    clearSelection(Ziele);
    ScheibePlus->setText(kPlus);
    ScheibeMinus->setEnabled(false);
    writeCountForm();
    // Comes before setFocus(), because the edit may have been closed by a full list.
    updateZielEnabled();
    Ziel->setFocus();
}

// Caption, limit, group check and saving all take the number from here, so they agree on it even
// where the rule gives another number than the field shows.
int TEinstellungenFRM::anzahlScheiben() const
{
    return SettingsRules::effectiveTargets(AnzahlScheiben->value());
}

void TEinstellungenFRM::AnzahlScheibenChange()
{
    changed();
    // The rule gets the number and the names already entered and returns the number that holds,
    // together with what to do to the controls.
    const SettingsRules::TargetCount r =
        SettingsRules::applyTargetCount(AnzahlScheiben->value(), Ziele->count());
    if (r.rewrite) {
        // Without the block, writing the number back would call this handler again from within
        // itself.
        const QSignalBlocker block(AnzahlScheiben);
        AnzahlScheiben->setValue(r.value);
    }
    if (r.selectText)
        AnzahlScheiben->selectAll();
    // Uses the number the rule returned, which the spin box now shows as well if it had to be
    // rewritten.
    GroupBox3->setTitle(SettingsRules::countCaption(Ziele->count(), r.value));
    Ziel->setEnabled(r.zielEnabled);
}

// The one place that marks something as unsaved. Flag and button are set together, so that
// FormActivate() later gives the button the same state.
void TEinstellungenFRM::changed()
{
    m_unsaved = true;
    Button8->setEnabled(true);
}

// ---- keys -------------------------------------------------------------------------------------

void TEinstellungenFRM::keyPressEvent(QKeyEvent *event)
{
    // Enter that no control used: in a list field it adds the entry, elsewhere it presses the
    // window's default button.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        ChildWindow::keyPressEvent(event);
        return;
    }
    // Taken here in every case, even if nothing follows, so Enter does not travel on to the parent
    // widget.
    event->accept();
    QWidget *focus = focusWidget();
    // In the three list edits Enter never saves, not even with an empty field; the focus alone
    // decides.
    if (focus == m_klassen.edit)
        KlassePlusClick();
    else if (focus == m_boegen.edit)
        BogenPlusClick();
    else if (focus == Ziel)
        ScheibePlusClick();
    else if (Button8->isEnabled())
        Button8Click();
}

// ---- saving -----------------------------------------------------------------------------------

TournamentSettings TEinstellungenFRM::currentSettings() const
{
    // Built from the controls alone. A text still standing in a list's edit is not yet an entry
    // and is left out; the tick for the defaults travels separately.
    TournamentSettings s;
    s.name = Edit1->text();
    s.veranstalter = Edit2->text();
    s.dauer = Dauer1->isChecked() ? 1 : 2;
    s.klassen = entries(m_klassen.list);
    s.bogen = entries(m_boegen.list);
    s.anzZiele = anzahlScheiben();
    s.ziele = entries(Ziele);
    return s;
}

// Lets a StoreError through to saveOpenTournament(), which shows it.
void TEinstellungenFRM::SaveToDB()
{
    session().saveSettings(currentSettings(), Vorgabe->isChecked());
}

// True means the save may go on. With 20 targets the archers in groups above 20 are counted, and
// only if there are some is the user asked. If the count cannot be read, the answer is no, so
// nothing is saved without knowing the loss. Needs an open tournament.
bool TEinstellungenFRM::confirmGroupLoss(int targets)
{
    int losing = 0;
    try {
        losing = session().tournament()->archersInGroupsAbove(targets);
    } catch (const StoreError &e) {
        showError(e.message());
        return false;
    }
    if (losing == 0)
        return true;
    return Dialogs::question(this, QStringLiteral("Anzahl Ziele"),
                             SettingsRules::groupLossQuestion(losing, targets)) == QMessageBox::Yes;
}

TEinstellungenFRM::SaveResult TEinstellungenFRM::saveOpenTournament()
{
    // Archers in groups the course no longer has would lose their group: asked first.
    if (!confirmGroupLoss(anzahlScheiben()))
        return SaveResult::Cancelled;
    // Cancelled and Failed are told apart here, but Button8Click() treats them alike: the input
    // stays.
    try {
        SaveToDB();
    } catch (const StoreError &e) {
        showError(e.message());
        return SaveResult::Failed;
    }
    return SaveResult::Saved;
}

TEinstellungenFRM::SaveResult TEinstellungenFRM::saveNewTournament()
{
    const QString proposed =
        SettingsRules::proposedFileName(Edit1->text(), QDate::currentDate().year());
    // Folder and proposed name are joined without a separator, so the folder has to end with one.
    const QString path = Dialogs::saveFileName(
        this, QStringLiteral("Turnier Speichern"), session().folders().data + proposed,
        QStringLiteral("Korvane Dateien (*.tm3)"), QStringLiteral("tm3"));
    // An empty path means that the dialog was left without choosing a file.
    if (path.isEmpty())
        return SaveResult::Cancelled;
    try {
        session().createTournament(path, currentSettings(), Vorgabe->isChecked());
    } catch (const StoreError &e) {
        showError(e.message());
        return SaveResult::Failed;
    }
    // The new file is now the open tournament, so the window takes that title and the next save
    // goes through saveOpenTournament().
    setCaption(kTurniereinstellungen);
    return SaveResult::Saved;
}

void TEinstellungenFRM::Button8Click()
{
    // A number still being typed counts as it stands.
    AnzahlScheiben->interpretText();
    // After interpretText(), which can reach changed() through the spin box and switch the button
    // on again. While it is off, keyPressEvent() does not start a second save on Enter.
    Button8->setEnabled(false);
    const SaveResult result = session().isOpen() ? saveOpenTournament() : saveNewTournament();
    if (result != SaveResult::Saved) {
        // Nothing was saved: what the user typed stays and can be saved again.
        Button8->setEnabled(true);
        return;
    }
    // Cleared only after a completed save. After a cancelled or failed one the flag stays, and
    // FormActivate() keeps the button on when the window becomes active again.
    m_unsaved = false;
}
