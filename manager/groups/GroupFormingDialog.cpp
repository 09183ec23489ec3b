/*
 * Lets the user try out rules for forming groups and shows the outcome beside them. Each change of
 * a control leads to preview, which reads all controls through options, forms the groups from the
 * dialog's own copies of course and entrants, and refills the texts, the list of archers left out
 * and the boxes. Group members and skipped archers are indexes into m_entrants, so that list must
 * stay unchanged as long as m_result is in use. A change of width only rearranges the existing
 * boxes and forms nothing.
 */
#include "manager/groups/GroupFormingDialog.h"

#include "board/BoardBoxes.h"
#include "manager/core/groups/GroupFormingText.h"
#include "shared/GroupBoardRules.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <limits>

namespace {
// The fixed width serves two sums: how many columns fit in placeBoxes, and how much of a name fits
// in makeBox.
constexpr int kBoxWidth = 210;
constexpr int kBoxListHeight = 110;

// One answer of a rule: its caption in UTF-8 and the object name of its button in Latin-1.
struct Named {
    const char *text;
    const char *name;
};

// A rule of two answers side by side in a box titled `title`.
QGroupBox *choice(const QString &title, Named first, Named second, bool firstOn,
                  QRadioButton **firstButton, QRadioButton **secondButton)
{
    // Each rule needs a box of its own: radio buttons exclude one another among the children of
    // one parent, so two rules in one box would share a single choice. The box gets its parent
    // when the caller adds it to a layout.
    auto *box = new QGroupBox(title);
    auto *row = new QHBoxLayout(box);
    // The pairs are copies, but they carry the addresses of the caller's pointers, so the
    // assignment through button fills the dialog's members.
    for (auto [answer, button] : {std::pair{first, firstButton}, std::pair{second, secondButton}}) {
        *button = new QRadioButton(QString::fromUtf8(answer.text), box);
        (*button)->setObjectName(QString::fromLatin1(answer.name));
        row->addWidget(*button);
    }
    (firstOn ? *firstButton : *secondButton)->setChecked(true);
    return box;
}

QCheckBox *check(const QString &text, const char *name, bool on, QWidget *parent)
{
    auto *b = new QCheckBox(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setChecked(on);
    return b;
}
} // namespace

GroupFormingDialog::GroupFormingDialog(const GroupForming::Course &course,
                                       const QList<GroupForming::Entrant> &entrants,
                                       const GroupForming::Options &options, QWidget *parent)
    : QDialog(parent), m_course(course), m_entrants(entrants)
{
    setObjectName(QStringLiteral("GruppenBilden"));
    setWindowTitle(QStringLiteral("Gruppen bilden"));
    resize(1180, 720);
    // The controls must all exist before preview reads them. Their signals are connected at the
    // end of buildControls, so setting the first values does not start a preview on a half-built
    // dialog.
    buildControls(options);
    preview();
}

void GroupFormingDialog::buildControls(const GroupForming::Options &options)
{
    auto *root = new QHBoxLayout(this);

    // The rules on the left.
    auto *rules = new QVBoxLayout;
    root->addLayout(rules);

    auto *size = new QGroupBox(QStringLiteral("Größe"), this);
    auto *sizeRow = new QHBoxLayout(size);
    m_min = new QSpinBox(size);
    m_min->setObjectName(QStringLiteral("GroesseVon"));
    m_max = new QSpinBox(size);
    m_max->setObjectName(QStringLiteral("GroesseBis"));
    // The range comes before the values, because a spin box cuts a value to the range it has at
    // that moment. The two boxes do not limit each other; the pair goes to GroupForming::form as
    // entered.
    for (QSpinBox *s : {m_min, m_max})
        s->setRange(1, GroupForming::kLargestSize);
    m_min->setValue(options.minSize);
    m_max->setValue(options.maxSize);
    sizeRow->addWidget(m_min);
    sizeRow->addWidget(new QLabel(QStringLiteral("bis"), size));
    sizeRow->addWidget(m_max);
    sizeRow->addWidget(new QLabel(QStringLiteral("Schützen"), size));
    rules->addWidget(size);

    rules->addWidget(choice(
        QStringLiteral("Vereine"), {"mischen", "VereineMischen"}, {"zusammen", "VereineZusammen"},
        options.clubs == GroupForming::Clubs::Mix, &m_clubsMix, &m_clubsTogether));
    rules->addWidget(choice(QStringLiteral("Bogenklassen"), {"getrennt", "BogenGetrennt"},
                            {"gemischt", "BogenGemischt"},
                            options.bows == GroupForming::Bows::Apart, &m_bowsApart, &m_bowsMixed));

    m_families =
        check(QStringLiteral("Familien zusammen"), "FamilienZusammen", options.families, this);
    m_families->setToolTip(QStringLiteral("Schützen eines Vereins mit demselben Nachnamen in "
                                          "eine Gruppe, soweit die größte Gruppe sie fasst"));
    m_keep = check(QStringLiteral("Vorhandene behalten"), "VorhandeneBehalten", options.keep, this);
    m_keep->setToolTip(QStringLiteral("Schützen, die schon in einer Gruppe sind, bleiben dort; "
                                      "sonst werden alle Gruppen neu gebildet"));
    m_spread = check(QStringLiteral("Start verteilt"), "StartVerteilt", options.spread, this);
    m_spread->setToolTip(QStringLiteral("Weniger Gruppen als Scheiben starten gleichmäßig über "
                                        "den Parcours verteilt"));
    for (QCheckBox *c : {m_families, m_keep, m_spread})
        rules->addWidget(c);

    auto *seedRow = new QHBoxLayout;
    seedRow->addWidget(new QLabel(QStringLiteral("Startwert"), this));
    m_seed = new QSpinBox(this);
    m_seed->setObjectName(QStringLiteral("Startwert"));
    m_seed->setRange(0, std::numeric_limits<int>::max());
    // The seed has 32 bits without a sign, the spin box only the positive ints: a seed of
    // 3000000000 is shown, and later returned by options, as 2147483647.
    m_seed->setValue(int(std::min<quint32>(options.seed, std::numeric_limits<int>::max())));
    seedRow->addWidget(m_seed);
    auto *shuffle = new QPushButton(QStringLiteral("Neu mischen"), this);
    shuffle->setObjectName(QStringLiteral("NeuMischen"));
    shuffle->setToolTip(QStringLiteral("Eine andere, gleich gute Einteilung"));
    connect(shuffle, &QPushButton::clicked, this, &GroupFormingDialog::NeuMischenClick);
    seedRow->addWidget(shuffle);
    rules->addLayout(seedRow);

    rules->addWidget(new QLabel(QStringLiteral("Nicht eingeteilt:"), this));
    m_left = new QListWidget(this);
    m_left->setObjectName(QStringLiteral("NichtEingeteilt"));
    m_left->setFixedWidth(300);
    rules->addWidget(m_left, 1);

    // The preview on the right.
    auto *right = new QVBoxLayout;
    root->addLayout(right, 1);
    m_sizes = new QLabel(this);
    m_sizes->setObjectName(QStringLiteral("Groessen"));
    right->addWidget(m_sizes);
    m_quality = new QLabel(this);
    m_quality->setObjectName(QStringLiteral("Qualitaet"));
    m_quality->setWordWrap(true);
    QFont bold = m_quality->font();
    bold.setBold(true);
    m_quality->setFont(bold);
    right->addWidget(m_quality);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("Vorschau"));
    // The content takes the width of the viewport, so the viewport's width decides the number of
    // columns and not the other way round.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the bar always there, the viewport keeps its width when the boxes grow beyond its
    // height. A bar that came and went would resize the viewport and could change the columns each
    // time.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_boxes = new QWidget;
    m_boxes->setObjectName(QStringLiteral("VorschauInhalt"));
    m_grid = new QGridLayout(m_boxes);
    // Without the alignment a few boxes would be spread over the whole preview instead of standing
    // together at the top left.
    m_grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_scroll->setWidget(m_boxes);
    m_scroll->viewport()->installEventFilter(this);
    right->addWidget(m_scroll, 1);

    auto *buttons = new QDialogButtonBox(this);
    m_apply = buttons->addButton(QStringLiteral("Übernehmen"), QDialogButtonBox::AcceptRole);
    m_apply->setObjectName(QStringLiteral("Uebernehmen"));
    QPushButton *cancel =
        buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    right->addWidget(buttons);

    // Every change of a rule shows its groups at once.
    for (QSpinBox *s : {m_min, m_max, m_seed})
        connect(s, &QSpinBox::valueChanged, this, &GroupFormingDialog::preview);
    // One button of each pair is enough: it toggles whichever answer is picked. Connecting both
    // would form the groups twice per click.
    for (QRadioButton *r : {m_clubsMix, m_bowsApart})
        connect(r, &QRadioButton::toggled, this, &GroupFormingDialog::preview);
    for (QCheckBox *c : {m_families, m_keep, m_spread})
        connect(c, &QCheckBox::toggled, this, &GroupFormingDialog::preview);
}

// Reads the controls at the time of the call, so the caller can still fetch the accepted options
// after exec, as long as the dialog object lives.
GroupForming::Options GroupFormingDialog::options() const
{
    GroupForming::Options o;
    o.minSize = m_min->value();
    o.maxSize = m_max->value();
    o.clubs = m_clubsMix->isChecked() ? GroupForming::Clubs::Mix : GroupForming::Clubs::Together;
    o.bows = m_bowsApart->isChecked() ? GroupForming::Bows::Apart : GroupForming::Bows::Mixed;
    o.families = m_families->isChecked();
    o.keep = m_keep->isChecked();
    o.spread = m_spread->isChecked();
    o.seed = quint32(m_seed->value());
    return o;
}

// After the largest seed comes 0. Adding 1 there would be cut back to the same value, and a spin
// box whose value stays the same sends no signal, so no new preview would appear.
void GroupFormingDialog::NeuMischenClick()
{
    // The spin box's change forms the groups anew.
    m_seed->setValue(m_seed->value() == m_seed->maximum() ? 0 : m_seed->value() + 1);
}

void GroupFormingDialog::preview()
{
    const GroupForming::Options o = options();
    // Stored before anything is shown, since showBoxes and result read m_result.
    m_result = GroupForming::form(m_course, m_entrants, o);
    // Only a result without an error can be accepted.
    m_apply->setEnabled(m_result.ok());
    // The normal colour comes from the dialog's palette and not from the label's, which may still
    // be red from the preview before.
    QPalette pal = m_quality->palette();
    pal.setColor(QPalette::WindowText,
                 m_result.ok() ? palette().color(QPalette::WindowText) : QColor(0xC0, 0x00, 0x00));
    m_quality->setPalette(pal);
    if (m_result.ok()) {
        m_sizes->setText(GroupFormingText::sizes(m_result) + QStringLiteral("; ") +
                         GroupFormingText::counts(m_result));
        m_quality->setText(GroupFormingText::quality(m_result.quality, o));
    } else {
        m_sizes->clear();
        m_quality->setText(m_result.error);
    }
    m_left->clear();
    for (const GroupForming::Skipped &s : m_result.skipped)
        m_left->addItem(QStringLiteral("%1 – %2").arg(m_entrants.at(s.entrant).name,
                                                      GroupFormingText::skipReason(s, m_entrants)));
    showBoxes();
}

void GroupFormingDialog::showBoxes()
{
    // Made anew for every preview: a few dozen boxes cost little.
    while (QLayoutItem *item = m_grid->takeAt(0))
        delete item;
    // Deleting a layout item leaves its widget alive, so the boxes need a deletion of their own.
    // The list is emptied with them, or placeBoxes would lay out deleted widgets.
    qDeleteAll(m_boxWidgets);
    m_boxWidgets.clear();
    for (const GroupForming::Group &g : m_result.used)
        m_boxWidgets << makeBox(g, m_boxes);
    // placeBoxes returns early when the number of columns is unchanged. It computes at least 1, so
    // 0 makes sure that the new boxes are placed.
    m_columns = 0;
    placeBoxes();
}

void GroupFormingDialog::placeBoxes()
{
    // Example: with a spacing of 6 and margins of 9, a viewport of 850 pixels gives (850 - 18) /
    // 216 = 3 columns. A viewport too narrow for one box still gets one column.
    const int pitch = kBoxWidth + m_grid->horizontalSpacing();
    const QMargins margins = m_grid->contentsMargins();
    const int columns = std::max(
        1, (m_scroll->viewport()->width() - margins.left() - margins.right()) / std::max(1, pitch));
    if (columns == m_columns)
        return;
    m_columns = columns;
    while (QLayoutItem *item = m_grid->takeAt(0))
        delete item;
    // Fills row by row: with 3 columns, box 7 goes to row 2, column 1, all counted from 0.
    for (int i = 0; i < m_boxWidgets.size(); ++i)
        m_grid->addWidget(m_boxWidgets.at(i), i / columns, i % columns);
}

bool GroupFormingDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The preview's own width, known only once the dialog is laid out.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        placeBoxes();
    // The event is passed on, as the viewport still has to handle its own resize.
    return QDialog::eventFilter(watched, event);
}

// The box belongs to parent, and showBoxes deletes it at the next preview. Its object names carry
// the group's number, which tells the boxes apart.
QWidget *GroupFormingDialog::makeBox(const GroupForming::Group &group, QWidget *parent) const
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("Box%1").arg(group.number));
    box->setFixedWidth(kBoxWidth);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The strip as the board will show it.
    const GroupBoardRules::StripLook look =
        GroupBoardRules::fillColour(group.number, int(group.members.size()));
    auto *strip = new QLabel(look.text, box);
    strip->setObjectName(QStringLiteral("Strip%1").arg(group.number));
    strip->setAlignment(Qt::AlignCenter);
    strip->setFixedHeight(GroupBoardRules::StripHeight);
    strip->setAutoFillBackground(true);
    QFont bold = strip->font();
    bold.setBold(true);
    strip->setFont(bold);
    BoardBoxes::colourStrip(strip, look.colour);
    layout->addWidget(strip);

    auto *heads = new QLabel(GroupFormingText::heads(group, m_course.days), box);
    heads->setObjectName(QStringLiteral("Koepfe%1").arg(group.number));
    heads->setAlignment(Qt::AlignCenter);
    layout->addWidget(heads);

    auto *list = new QListWidget(box);
    list->setObjectName(QStringLiteral("Liste%1").arg(group.number));
    list->setFixedHeight(kBoxListHeight);
    // The lists only show: no selection and no focus, and a longer group scrolls within the fixed
    // height.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Long names are cut at their end, so that the bow stays in sight.
    const QFontMetrics metrics(list->font());
    // The scroll bar's width is set aside even for short lists. With a frame of 1 and a bar of 16
    // pixels, 210 - 2 - 8 - 16 leaves 184; a bow text 60 wide then leaves 124 for the name.
    const int room = kBoxWidth - 2 * list->frameWidth() - 8 -
                     list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int i : group.members) {
        const GroupForming::Entrant &e = m_entrants.at(i);
        const QString bow = QStringLiteral(" · ") + e.bogen;
        const QString name =
            metrics.elidedText(e.name, Qt::ElideRight, room - metrics.horizontalAdvance(bow));
        auto *item = new QListWidgetItem(name + bow, list);
        // The tooltip gives the name in full, as the row may have cut it. Passing all values in
        // one arg call keeps a "%2" inside a name from being taken for a placeholder.
        item->setToolTip(
            QStringLiteral("%1 – %2, %3, %4").arg(e.name, e.verein, e.klasse, e.bogen));
        item->setData(Qt::UserRole, e.id);
    }
    layout->addWidget(list);
    return box;
}
