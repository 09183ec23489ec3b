/*
 * Runs the desk that previews the shooting cards of a tournament and prints them or writes them to
 * a PDF. loadArchers() reads settings and archers from the file, applyFilter() narrows them to
 * m_selected by the chosen radio button, showPage() sets m_current within that, and
 * refreshPreview() composes m_card for it. DruckenClick() turns the same selection into steps for
 * a CardPrintRun, which reports back through runProgress() and runFinished(). While m_printing is
 * set, activation and session changes are ignored. Where code fills lists or sets page numbers,
 * signals are blocked so that the slots do not run halfway.
 */
#include "manager/cards/TKartenFRM.h"

#include "manager/cards/WrapRadioButton.h"
#include "manager/core/cards/CardComposer.h"
#include "manager/core/printlook/PrintLook.h"
#include "manager/print/PrintSink.h"
#include "manager/session/Session.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"
#include "manager/ui/Dialogs.h"
#include "manager/ui/Look.h"
#include "manager/ui/MainServices.h"
#include "manager/ui/PagePreview.h"
#include "manager/ui/PrinterSink.h"
#include "manager/ui/Printers.h"
#include "manager/ui/ScannerInput.h"
#include "shared/FileNames.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using CardRules::Selection;

namespace {

constexpr int kPanelWidth = 214;
const QColor kTeal(0x00, 0x80, 0x80);
// RB3's caption leaves room for the group list that lies over its blanks.
const QString kRb3Caption = QStringLiteral("Gruppe:             ");
// placeGruppen() measures this text up to its bracket, so the bracket and the blanks before it fix
// the right edge of the group list.
const QString kRb3Counted = QStringLiteral("Gruppe               (%1)");
const QString kTitle = QStringLiteral("Schießkarten");

// The printer the program prints on, chosen in the desk and kept while the program runs.
QString &currentPrinter()
{
    // The default printer is asked for once, at the first call; callers then change the name
    // through the returned reference, so a newly opened desk starts with the last choice.
    static QString name = Print::Printers::defaultName();
    return name;
}

QLabel *heading(QWidget *parent, const char *name, const QString &text, bool teal)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(Look::arial(13, true));
    if (teal) {
        // Without this a label does not paint its window colour.
        label->setAutoFillBackground(true);
        label->setContentsMargins(4, 1, 4, 1);
        QPalette pal = label->palette();
        pal.setColor(QPalette::Window, kTeal);
        pal.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(pal);
    }
    return label;
}

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Hands back the widget in its own type, so that making, naming and assigning it fit in one
// expression.
template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QIcon printerIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9.5, 3.5, 13, 10)); // paper going in
    p.setBrush(QColor(0x90, 0x98, 0xA0));
    p.drawRoundedRect(QRectF(3.5, 12.5, 25, 11), 2, 2); // body
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8.5, 19.5, 15, 9)); // the printed sheet
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    for (double y : {22.5, 25.5})
        p.drawLine(QPointF(11, y), QPointF(21, y));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0xB0, 0x40));
    p.drawEllipse(QPointF(24.5, 15.5), 1.3, 1.3);
    return QIcon(pm);
}

} // namespace

TKartenFRM::TKartenFRM(Session &session, MainServices &services, QWidget *parent)
    : ChildWindow(session, ChildKind::Karten, services, parent)
{
    // Set before the controls are made: buildControls() takes size hints, which depend on the
    // inherited font.
    setFont(Look::arial(13));
    buildControls();

    // A scanned card in the page selector or the group list changes nothing.
    m_scanner = new ScannerInput(this, QStringLiteral("$/"));
    for (QWidget *field :
         {static_cast<QWidget *>(VorschauSeite), static_cast<QWidget *>(Gruppen)}) {
        // The spin box holds an inner line edit, which is watched as well; a combo box that is not
        // editable has none, hence the test for null.
        m_scanner->watch(field);
        if (auto *edit = field->findChild<QLineEdit *>())
            m_scanner->watch(edit);
    }

    // A desk starts without target rows, without names switched off and at the first group.
    m_card.ClearQRLabels();
    m_card.setNoName(false);
    m_groupIndex = 0;
    fillDrucker();
    loadArchers();
    // The day is offered only when dauer is 2. With the signal blocked TagChange() does not run,
    // so m_day is set by hand.
    if (m_tournament.dauer != 2) {
        Label6->hide();
        Tag->hide();
        const QSignalBlocker block(Tag);
        Tag->setCurrentIndex(0);
        m_day = CardRules::FirstDay;
    }
    // A start state for the time before the first activation: all archers, whatever button is
    // checked. FormActivate() then applies the button.
    m_selected = m_archers;
    m_current = m_archers.isEmpty() ? -1 : 0;

    // Groups moved on the station are stored while the desk is shown: its counts, selection and
    // preview follow them.
    connect(&session, &Session::changed, this, [this](TournamentChanges what) {
        // archersChanged() ends in a new preview with new links, so the second case is not needed
        // after it.
        if (what.testFlag(TournamentChange::Archers))
            archersChanged();
        // Links renewed meanwhile ("Zugänge erneuern"): the preview shows the new ones.
        else if (what.testFlag(TournamentChange::PhoneScoring) && !m_printing && isVisible())
            refreshPreview();
    });
}

TKartenFRM::~TKartenFRM()
{
    // The run was given m_card and m_sink, so it has to go before the members do.
    abortRun();
    m_card.ClearQRLabels();
}

// ---- controls ---------------------------------------------------------------------------------

void TKartenFRM::buildControls()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    Panel1 = Look::makeHeader(this, kTitle);
    root->addWidget(Panel1);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    root->addLayout(body, 1);

    Panel2 = named(new QWidget(this), "Panel2");
    Panel2->setFixedWidth(kPanelWidth);
    auto *side = new QVBoxLayout(Panel2);
    side->setContentsMargins(8, 10, 8, 10);
    side->setSpacing(6);

    Drucken = named(new QPushButton(QStringLiteral("Drucken"), Panel2), "Drucken");
    Drucken->setIcon(printerIcon());
    Drucken->setIconSize(QSize(32, 32));
    Drucken->setMinimumHeight(46);
    Drucken->setFont(Look::arial(15, true));
    Look::setHint(Drucken, QStringLiteral("Auswahl Drucken"));
    Look::addKey(Drucken, {Look::kPrintKey}, Look::kPrintKeyName);
    side->addWidget(Drucken);
    side->addSpacing(4);

    auto *copies = new QHBoxLayout;
    Label1 = label(Panel2, "Label1", QStringLiteral("Exemplare:"));
    Exemplare = named(new QSpinBox(Panel2), "Exemplare");
    Exemplare->setRange(1, 99); // two digits at most
    Exemplare->setValue(1);
    Exemplare->setFixedWidth(56);
    Look::setHint(Exemplare, QStringLiteral("Anzahl der zu druckenden Kopien"));
    copies->addWidget(Label1);
    copies->addStretch(1);
    copies->addWidget(Exemplare);
    side->addLayout(copies);

    NoName = named(new QCheckBox(QStringLiteral("Ohne Namen:"), Panel2), "NoName");
    NoName->setLayoutDirection(Qt::RightToLeft); // caption on the left
    Look::setHint(NoName, QStringLiteral("Schießkarte ohne Namen drucken"));
    side->addWidget(NoName);
    side->addSpacing(6);

    Label2 = heading(Panel2, "Label2", QStringLiteral("Drucker:"), true);
    side->addWidget(Label2);
    // The progress bar takes the printer list's place while a run prints.
    auto *printer = new QGridLayout;
    Drucker = named(new QComboBox(Panel2), "Drucker");
    Look::setHint(Drucker, QStringLiteral("Aktuell ausgewählter Drucker"));
    Drucke = named(new QProgressBar(Panel2), "Drucke");
    Drucke->setCursor(Qt::WaitCursor);
    Drucke->setTextVisible(false);
    Drucke->setFixedHeight(Drucker->sizeHint().height());
    Drucke->hide();
    printer->addWidget(Drucker, 0, 0);
    printer->addWidget(Drucke, 0, 0);
    side->addLayout(printer);
    side->addSpacing(8);

    Label4 = heading(Panel2, "Label4", QStringLiteral("Drucken:"), false);
    side->addWidget(Label4);

    m_radios = new QButtonGroup(this);
    RB1 = named(new QRadioButton(QStringLiteral("Alle"), Panel2), "RB1");
    RB5 = named(new WrapRadioButton(QStringLiteral("Nur in Gruppen eingeteilte Schützen"), Panel2),
                "RB5");
    RB2 = named(new QRadioButton(QStringLiteral("Aktuelle Seite"), Panel2), "RB2");
    m_rb3Row = new QWidget(Panel2);
    RB3 = named(new QRadioButton(kRb3Caption, m_rb3Row), "RB3");
    Gruppen = named(new QComboBox(m_rb3Row), "Gruppen");
    Gruppen->setEnabled(false);
    // The row has no layout, as placeGruppen() sets both widgets by hand at each resize. It
    // therefore needs a height of its own, that of the taller widget.
    m_rb3Row->setFixedHeight(std::max(RB3->sizeHint().height(), Gruppen->sizeHint().height()));
    m_rb3Row->installEventFilter(this);
    RB4 = named(new QRadioButton(QStringLiteral("Neu hinzugefügte (888)"), Panel2), "RB4");
    Reset = named(new QToolButton(Panel2), "Reset");
    Reset->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    Reset->setAutoRaise(true);
    Look::setHint(Reset, QStringLiteral("Neu hinzugefügte zurüchsetzen"));
    // The button IDs are the Selection values, which lets selection() and radio() convert by a
    // plain cast.
    m_radios->addButton(RB1, int(Selection::All));
    m_radios->addButton(RB5, int(Selection::Grouped));
    m_radios->addButton(RB2, int(Selection::Current));
    m_radios->addButton(RB3, int(Selection::Group));
    m_radios->addButton(RB4, int(Selection::New));
    RB5->setChecked(true);
    side->addWidget(RB1);
    side->addWidget(RB5);
    side->addWidget(RB2);
    side->addWidget(m_rb3Row);
    auto *newRow = new QHBoxLayout;
    newRow->addWidget(RB4, 1);
    newRow->addWidget(Reset);
    side->addLayout(newRow);
    side->addSpacing(6);

    Label5 = named(new QLabel(Panel2), "Label5");
    Label5->setFixedHeight(4);
    Label5->setAutoFillBackground(true);
    QPalette teal = Label5->palette();
    teal.setColor(QPalette::Window, kTeal);
    Label5->setPalette(teal);
    side->addWidget(Label5);
    side->addSpacing(6);

    auto *page = new QHBoxLayout;
    Label3 = label(Panel2, "Label3", QStringLiteral("Vorschau Seite:"));
    VorschauSeite = named(new QSpinBox(Panel2), "VorschauSeite");
    VorschauSeite->setRange(1, 1);
    VorschauSeite->setFixedWidth(64);
    Look::setHint(VorschauSeite, QStringLiteral("Angezeigte Seite in der Vorschau"));
    page->addWidget(Label3);
    page->addStretch(1);
    page->addWidget(VorschauSeite);
    side->addLayout(page);
    side->addSpacing(6);

    Label6 = label(Panel2, "Label6", QStringLiteral("Schießkarten für"));
    Tag = named(new QComboBox(Panel2), "Tag");
    Tag->addItems({QStringLiteral("ersten Tag"), QStringLiteral("zweiten Tag"),
                   QStringLiteral("beide Tage")});
    side->addWidget(Label6);
    side->addWidget(Tag);
    side->addStretch(1);
    body->addWidget(Panel2);

    Preview = named(new Print::PagePreview(this), "Preview");
    body->addWidget(Preview, 1);
    // Holds the side panel on the left while a print run hides the preview.
    body->addStretch(0);

    // Connected last, so that filling the controls above calls no slot.
    connect(Drucken, &QPushButton::clicked, this, &TKartenFRM::DruckenClick);
    connect(NoName, &QCheckBox::toggled, this, &TKartenFRM::NoNameClick);
    connect(Drucker, &QComboBox::currentIndexChanged, this, &TKartenFRM::DruckerChange);
    // idClicked comes from clicks alone, so setChecked() in applySelection() does not lead back
    // here.
    connect(m_radios, &QButtonGroup::idClicked, this, [this](int id) { RBClick(Selection(id)); });
    connect(Gruppen, &QComboBox::currentIndexChanged, this, &TKartenFRM::GruppenChange);
    connect(Reset, &QToolButton::clicked, this, &TKartenFRM::ResetClick);
    connect(VorschauSeite, &QSpinBox::valueChanged, this, &TKartenFRM::VorschauSeiteChange);
    connect(Tag, &QComboBox::currentIndexChanged, this, &TKartenFRM::TagChange);
}

bool TKartenFRM::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_rb3Row && event->type() == QEvent::Resize)
        placeGruppen();
    return ChildWindow::eventFilter(watched, event);
}

void TKartenFRM::placeGruppen()
{
    // The list lies over the blanks after "Gruppe:", clear of the count that follows them.
    const QRect row = m_rb3Row->rect();
    RB3->setGeometry(row);
    const QFontMetrics fm(RB3->font());
    // The caption starts after the round indicator and its gap, so both ends of the list are
    // measured from there.
    const int indent = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, RB3) +
                       style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, RB3);
    const int left = indent + fm.horizontalAdvance(QStringLiteral("Gruppe:")) + 2;
    const int right = indent + fm.horizontalAdvance(kRb3Counted.left(kRb3Counted.indexOf('('))) - 2;
    // At least 40 pixels wide, even where the font leaves less room between the two ends.
    Gruppen->setGeometry(left, 0, std::max(right - left, 40), row.height());
}

QRadioButton *TKartenFRM::radio(Selection selection) const
{
    return qobject_cast<QRadioButton *>(m_radios->button(int(selection)));
}

Selection TKartenFRM::selection() const
{
    const int id = m_radios->checkedId();
    // checkedId() is -1 when no button is checked; the desk then falls back on the grouped
    // archers, its opening choice.
    return id < 0 ? Selection::Grouped : Selection(id);
}

// Returns a copy, which stays valid when m_selected is replaced; applySelection() and
// archersChanged() rely on that to find the archer again.
std::optional<Archer> TKartenFRM::currentArcher() const
{
    // m_current can be out of range between applyFilter() and the next showPage(), when the list
    // has become shorter.
    if (m_current < 0 || m_current >= m_selected.size())
        return std::nullopt;
    return m_selected.at(m_current);
}

// ---- data -------------------------------------------------------------------------------------

bool TKartenFRM::loadArchers()
{
    // Cleared first, so a missing file or a failed read leaves no archers rather than old ones.
    // The callers here ignore the result and go on with the empty list.
    m_archers.clear();
    TournamentFile *file = session().tournament();
    if (!file)
        return false;
    try {
        m_tournament = file->settings();
        m_archers = file->archers(ArcherOrder::ByGruppe);
    } catch (const StoreError &e) {
        showError(e.message());
        return false;
    }
    m_card.setTurniername(m_tournament.name);
    m_card.setFooterLine(PrintLookStore::footerLine());
    return true;
}

void TKartenFRM::fillDrucker()
{
    // Filling an empty box selects its first entry; unblocked, DruckerChange() would store that as
    // the chosen printer.
    const QSignalBlocker block(Drucker);
    Drucker->clear();
    Drucker->addItems(Print::Printers::names());
    int index = Drucker->findText(currentPrinter());
    if (index < 0) {
        // The printer went away since it was chosen.
        currentPrinter() = Print::Printers::defaultName();
        index = Drucker->findText(currentPrinter());
    }
    // If not even the default is listed, the last entry is taken; with no printers at all this
    // gives -1, no selection.
    Drucker->setCurrentIndex(index < 0 ? Drucker->count() - 1 : index);
}

void TKartenFRM::fillGruppen()
{
    {
        const QSignalBlocker block(Gruppen);
        Gruppen->clear();
        for (int group : CardRules::groups(m_archers))
            Gruppen->addItem(QString::number(group));
        // m_groupIndex is a position in the list, not a group number. With 3 groups left, a stored
        // 4 selects index 2, the last one.
        if (Gruppen->count() > 0)
            Gruppen->setCurrentIndex(std::clamp(m_groupIndex, 0, int(Gruppen->count()) - 1));
    }
    const bool any = Gruppen->count() > 0;
    RB3->setEnabled(any);
    // The list is usable only while its button is the one checked.
    Gruppen->setEnabled(any && RB3->isChecked());
}

// ---- selections -------------------------------------------------------------------------------

void TKartenFRM::RBClick(Selection selection)
{
    applySelection(selection);
}

void TKartenFRM::applySelection(Selection selection)
{
    const std::optional<Archer> shown = currentArcher();
    radio(selection)->setChecked(true);
    // If the box was checked this runs NoNameClick(), which enables the page selector again.
    NoName->setChecked(false);
    Gruppen->setEnabled(selection == Selection::Group && Gruppen->count() > 0);
    if (selection == Selection::Group) {
        // Called directly, since choosing the button changes nothing in the list and so sends no
        // signal. It filters and shows page 1 itself.
        GruppenChange(Gruppen->currentIndex());
        return;
    }
    applyFilter(selection);
    int page = 1;
    if (selection == Selection::Current && shown) {
        // The archer on show may stand elsewhere in the new list: found at index 4, he is shown as
        // page 5. If he is not in it, page 1 stays.
        const auto at = std::find_if(m_selected.cbegin(), m_selected.cend(),
                                     [&](const Archer &a) { return a.id == shown->id; });
        if (at != m_selected.cend())
            page = int(at - m_selected.cbegin()) + 1;
    }
    showPage(page);
}

void TKartenFRM::applyFilter(Selection selection)
{
    // An empty group list gives an empty text, which toInt() turns into 0.
    const int group = selection == Selection::Group ? Gruppen->currentText().toInt() : 0;
    m_selected = CardRules::select(m_archers, selection, group);
    const int n = int(m_selected.size());
    setPageMaximum(n);
    switch (selection) {
    case Selection::All:
        RB1->setText(QStringLiteral("Alle (%1)").arg(n));
        break;
    case Selection::Group:
        RB3->setText(kRb3Counted.arg(n));
        break;
    case Selection::New:
        RB4->setText(QStringLiteral("Neu hinzugefügte (%1)").arg(n));
        break;
    default:
        break;
    }
}

void TKartenFRM::GruppenChange(int index)
{
    // Index -1 means that no group is chosen; the remembered position then stays for when there
    // are groups again.
    if (index >= 0)
        m_groupIndex = index;
    applyFilter(Selection::Group);
    showPage(1);
}

void TKartenFRM::setPageMaximum(int n)
{
    m_pageMax = n;
    // Narrowing the range can change the value. The blocker keeps that from calling showPage(),
    // which comes later with the page that is wanted.
    const QSignalBlocker block(VorschauSeite);
    VorschauSeite->setRange(1, std::max(1, n));
}

void TKartenFRM::VorschauSeiteChange(int page)
{
    showPage(page);
}

void TKartenFRM::showPage(int page)
{
    // Callers may pass a page past the end: 12 of 8 becomes 8, and m_current 7. Without archers
    // the page is 1 and m_current -1, which previews a card without an archer.
    page = std::clamp(page, 1, std::max(1, m_pageMax));
    {
        const QSignalBlocker block(VorschauSeite);
        VorschauSeite->setValue(page);
    }
    m_current = m_selected.isEmpty() ? -1 : page - 1;
    refreshPreview();
}

void TKartenFRM::refreshPreview()
{
    const std::optional<Archer> archer = currentArcher();
    CardComposer::compose(m_card, m_tournament, archer ? &*archer : nullptr);
    // The card as it prints: a blank card carries no link, as in a run.
    m_card.setPhoneLink(NoName->isChecked() || !archer ? QString() : phoneLink(*archer));
    Preview->setPage(m_card.page(QDate::currentDate()));
}

// Gives the tokens for the card links, made at the first call and reloaded at later ones. Null
// when no tournament is open or the store fails; after a failure the object is dropped, so the
// next call makes a new one.
GroupAccesses::CardTokens *TKartenFRM::cardTokens()
{
    TournamentFile *file = session().tournament();
    try {
        if (!file)
            m_tokens.reset();
        else if (!m_tokens)
            m_tokens = std::make_unique<GroupAccesses::CardTokens>(GroupAccesses::Served{}, *file);
        else
            m_tokens->reload();
    } catch (const StoreError &e) {
        m_tokens.reset();
        showError(e.message());
    }
    return m_tokens.get();
}

QString TKartenFRM::phoneLink(const Archer &archer)
{
    const std::optional<GroupAccesses::Served> served = GroupAccesses::served();
    GroupAccesses::CardTokens *tokens = served ? cardTokens() : nullptr;
    if (!tokens)
        return {};
    // cardTokens() makes the object with an empty Served, so the current one has to be set before
    // linkFor() is asked.
    tokens->setServed(*served);
    const QPair<int, int> access = GroupAccesses::cardAccess(archer, m_tournament.dauer, m_day);
    return tokens->linkFor(access.first, access.second);
}

void TKartenFRM::NoNameClick(bool checked)
{
    m_card.setNoName(checked);
    // The page selector is locked while names are off; reloadSelection() applies the same rule
    // after a run.
    VorschauSeite->setEnabled(!checked);
    refreshPreview();
}

void TKartenFRM::TagChange(int index)
{
    if (index < 0)
        return;
    // Entries 0, 1 and 2 are the first day, the second and both, so m_day runs from 1 to 3.
    m_day = index + 1;
    Panel1->setText(QStringLiteral("Schießkarten für ") + Tag->itemText(index));
    // The card's link is for the day printed for.
    refreshPreview();
}

void TKartenFRM::DruckerChange(int index)
{
    if (index >= 0)
        currentPrinter() = Drucker->itemText(index);
}

void TKartenFRM::ResetClick()
{
    TournamentFile *file = session().tournament();
    if (!file || m_printing)
        return;
    int n = 0;
    try {
        n = file->markAllForPrinting();
    } catch (const StoreError &e) {
        showError(e.message());
        return;
    }
    // Set here because applyFilter() writes this caption only while the new archers are the
    // selection.
    RB4->setText(QStringLiteral("Neu hinzugefügte (%1)").arg(n));
    RB4->setEnabled(n > 0);
    // The selection keeps its button and its page; what it holds follows the new marks.
    const int page = VorschauSeite->value();
    loadArchers();
    applyFilter(selection());
    showPage(page);
}

// ---- lifecycle --------------------------------------------------------------------------------

void TKartenFRM::FormShow()
{
    // openingDay() judges by the settings and the archers, so they are read first.
    loadArchers();
    const int day = CardRules::openingDay(m_tournament.dauer, m_archers);
    {
        const QSignalBlocker block(Tag);
        Tag->setCurrentIndex(day - 1);
    }
    // The slot is called by hand, so that title, m_day and preview are set even if the index did
    // not change.
    TagChange(day - 1);
}

// Brings the desk up to date with the file at each activation and goes to page 1.
// reloadSelection() must come before showPage(), which needs the new page maximum.
void TKartenFRM::FormActivate()
{
    // A print run moves the activation about; it runs these steps itself when it ends.
    if (m_printing)
        return;
    m_card.ClearQRLabels();
    reloadSelection();
    fillDrucker();
    showPage(1);
    Preview->setFocus();
}

void TKartenFRM::archersChanged()
{
    // The run's own marks come back here too; it reads the file again when it ends.
    if (m_printing || !isVisible())
        return;
    const std::optional<Archer> shown = currentArcher();
    const int page = VorschauSeite->value();
    reloadSelection();
    // The archer on show stays on show where the selection still holds him.
    int keep = page;
    // If he has left the selection, the old page number stands and showPage() limits it to the new
    // last page.
    for (qsizetype i = 0; shown && i < m_selected.size(); ++i)
        if (m_selected.at(i).id == shown->id)
            keep = int(i) + 1;
    showPage(keep);
}

// Rereads the archers, refreshes counts and enabled states, and moves to all archers when the
// checked button has nothing left to offer. It does not settle the page on show: its callers
// finish with showPage().
void TKartenFRM::reloadSelection()
{
    loadArchers();
    VorschauSeite->setEnabled(!NoName->isChecked());

    const auto count = [this](auto rule) {
        return int(std::count_if(m_archers.cbegin(), m_archers.cend(), rule));
    };
    const int neu = count([](const Archer &a) { return a.szDruck1; });
    RB4->setText(QStringLiteral("Neu hinzugefügte (%1)").arg(neu));
    RB4->setEnabled(neu > 0);
    // The fallback also clears NoName through applySelection(). At most one of the three fallbacks
    // in this method runs, as one button is checked at a time and the first fallback checks RB1.
    if (neu == 0 && RB4->isChecked())
        applySelection(Selection::All);

    const int grouped = count(CardRules::inAGroup);
    RB5->setText(QStringLiteral("Nur in Gruppen eingeteilte Schützen (%1)").arg(grouped));
    RB5->setEnabled(grouped > 0);
    if (grouped == 0 && RB5->isChecked())
        applySelection(Selection::All);

    // Filled before its count is tested; RB3 and the list get their enabled states there as well.
    fillGruppen();
    if (Gruppen->count() == 0 && RB3->isChecked())
        applySelection(Selection::All);

    RB1->setText(QStringLiteral("Alle (%1)").arg(m_archers.size()));
    // Needed also when no fallback ran: m_selected still holds the archers as they were read
    // before.
    applyFilter(selection());
}

void TKartenFRM::FormClose()
{
    // A run that is still under way stops here: the window and its tournament go away.
    abortRun();
}

// ---- print run --------------------------------------------------------------------------------

QString TKartenFRM::proposedPdfPath() const
{
    return QDir(session().dialogFolder(DialogFolders::Kind::Pdf))
        .filePath(QStringLiteral("Schießkarten ") +
                  FileNames::fitted(m_tournament.name, QStringLiteral("Turnier")) +
                  QStringLiteral(".pdf"));
}

// Chooses where a run prints when no factory is set: a PDF file the user names, or the printer
// itself. Nothing is returned when the user cancels, and DruckenClick() then stops before the run
// is set up.
std::optional<TKartenFRM::Output> TKartenFRM::defaultOutput(const QString &printer)
{
    if (Print::Printers::isPdf(printer)) {
        const TournamentFile *file = session().tournament();
        const QString path =
            Dialogs::saveOutputFileName(this, QStringLiteral("Schießkarten speichern"),
                                        proposedPdfPath(), QStringLiteral("PDF-Dateien (*.pdf)"),
                                        QStringLiteral("pdf"), file ? file->path() : QString());
        if (path.isEmpty())
            return std::nullopt;
        session().fileChosen(DialogFolders::Kind::Pdf, path);
        // The file holds the run only once it is complete, so the marks go with it at the end.
        return Output{std::make_unique<Print::PdfSink>(path, TKReportFRM::title()),
                      CardPrintRun::Marks::AtTheEnd};
    }
    return Output{std::make_unique<Print::PrinterSink>(printer, TKReportFRM::title()),
                  CardPrintRun::Marks::EachCard};
}

// Checks first, then plans the steps, then opens the output, so that a selection without cards
// does not ask for a file name.
void TKartenFRM::DruckenClick()
{
    TournamentFile *file = session().tournament();
    if (!file || m_printing)
        return;
    if (const QString problem = CardRules::targetCountProblem(m_tournament.anzZiele);
        !problem.isEmpty()) {
        showError(problem);
        return;
    }
    CardRules::RunChoice choice;
    choice.selection = selection();
    choice.group = Gruppen->currentText().toInt();
    choice.day = m_day;
    choice.noName = NoName->isChecked();
    choice.current = currentArcher();
    // The run takes the selection as it stands: pages 1 to the last one.
    const QList<CardRules::Step> steps = CardRules::plan(m_selected, choice);
    if (steps.isEmpty())
        return;

    const QString printer = Drucker->currentText();
    std::optional<Output> output =
        m_outputFactory ? m_outputFactory(printer) : defaultOutput(printer);
    if (!output || !output->sink)
        return;

    // The run gets the sink by reference, so the desk owns it and drops it once the run has
    // finished or is deleted.
    m_sink = std::move(output->sink);
    m_runPrinter = printer;
    m_run = new CardPrintRun(*file, m_tournament, m_card, *m_sink, steps, Exemplare->value(),
                             output->marks, this);
    m_run->setPhoneLinks(choice.day, cardTokens());
    sayWhetherLinked(steps);
    connect(m_run, &CardPrintRun::progress, this, &TKartenFRM::runProgress);
    connect(m_run, &CardPrintRun::finished, this, &TKartenFRM::runFinished);
    // Set before start(): the marks the run stores come back as session changes, which
    // archersChanged() must ignore from the first card on.
    m_printing = true;
    setPrintingLook(true, int(steps.size()));
    m_run->start();
}

void TKartenFRM::sayWhetherLinked(const QList<CardRules::Step> &steps)
{
    // A card of a group without its QR code is no fault of the printer; the user should know why
    // the phones of that group have nothing to scan.
    const bool grouped = std::any_of(steps.cbegin(), steps.cend(), [](const CardRules::Step &s) {
        return s.print && s.archer && s.archer->gruppeOrZero() > 0;
    });
    const QString why = GroupAccesses::whyNoLinks();
    // An empty text is passed when there is nothing to explain, in place of the message of an
    // earlier run.
    services().showStatusText(
        grouped && !why.isEmpty()
            ? QStringLiteral("Die Schießkarten werden ohne QR-Code gedruckt, weil %1.").arg(why)
            : QString());
}

void TKartenFRM::setPrintingLook(bool printing, int cards)
{
    Preview->setVisible(!printing);
    Label3->setVisible(!printing);
    VorschauSeite->setVisible(!printing);
    Drucker->setVisible(!printing);
    Drucke->setVisible(printing);
    // A QProgressBar with the range 0 to 0 shows a busy animation, so the maximum is at least 1,
    // even for the 0 cards passed after a run.
    Drucke->setRange(0, std::max(1, cards));
    Drucke->setValue(0);
    Label2->setText(printing ? QStringLiteral("Drucke") : QStringLiteral("Drucker:"));
    // Nothing of the choice changes under a running print; the activation steps afterwards
    // give each control its own state again.
    for (QWidget *w : std::initializer_list<QWidget *>{Drucken, Exemplare, NoName, RB1, RB5, RB2,
                                                       RB3, Gruppen, RB4, Reset, Tag})
        w->setEnabled(!printing);
    if (printing)
        Drucke->setFocus();
}

void TKartenFRM::runProgress(int i, int n)
{
    Drucke->setValue(i);
    Label2->setText(QStringLiteral("Drucke Seite %1 von %2").arg(i).arg(n));
}

void TKartenFRM::runFinished(bool ok)
{
    CardPrintRun *run = m_run;
    // The results are copied first, as the run is given up below and the message comes near the
    // end.
    const QString error = run->error();
    const int done = run->done();
    const int count = run->count();
    // The run is still on the stack that emitted this; it goes once that has unwound. It sends
    // nothing after finishing, so its sink can go now.
    run->disconnect(this);
    run->deleteLater();
    m_run = nullptr;
    m_sink.reset();

    // The order matters: FormActivate() returns at once while m_printing is set, and
    // setPrintingLook() enables all the controls it had disabled, from which FormActivate() takes
    // back those with nothing to choose.
    m_printing = false;
    setPrintingLook(false, 0);
    FormActivate();
    if (!ok) {
        // With done at 4 of 10 the message names card 5; if done has reached count, no card is
        // named.
        const QString where =
            done < count
                ? QStringLiteral("ist bei Karte %1 von %2 abgebrochen").arg(done + 1).arg(count)
                : QStringLiteral("ist fehlgeschlagen");
        showError(QStringLiteral("Der Druck auf „%1“ %2:\n%3").arg(m_runPrinter, where, error));
    }
    emit printRunFinished(ok);
}

// Stops a run without any report. It is disconnected first so that its end does not reach
// runFinished(), and deleted before the sink it was given.
void TKartenFRM::abortRun()
{
    if (m_run) {
        m_run->disconnect(this);
        delete m_run;
    }
    m_sink.reset();
    m_printing = false;
}
