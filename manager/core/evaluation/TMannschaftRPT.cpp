/*
 * Gathers a tournament's team list and lays it out as framed blocks on pages, for a print sink or
 * a PDF file. TeamList::read() collects the headings and the ranked teams; pages() walks those
 * teams in the order given, moves a position down the page and starts a new page when the next
 * block does not fit. Places and sums are printed as the teams carry them, so the ranking must be
 * finished, and list and look set, before pages() or a print call.
 */
#include "manager/core/evaluation/TMannschaftRPT.h"

#include "manager/core/evaluation/ListPage.h"
#include "manager/store/TournamentFile.h"

using namespace Print;
using ListPage::arial;
using ListPage::kBandLeft;
using ListPage::kBandWidth;
using TeamRanking::Team;

namespace {

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignTop;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignTop;

// Columns from the band's left edge, those of the result list where they mean the same.
constexpr qreal kPlatzLeft = 4.2, kPlatzWidth = 8.2;
constexpr qreal kClubLeft = 14.0;
constexpr qreal kMemberLeft = 20.0; // members stand indented under their club
constexpr qreal kKlasseLeft = 112.0;
constexpr qreal kPunkteLeft = 161.9, kPunkteWidth = 14.6;
constexpr qreal kKillLeft = 179.7, kKillWidth = 8.0;

constexpr qreal kBowHeight = 9.0;
constexpr qreal kTeamLine = 7.9; // the team's own line, as a line of places 1 to 3
constexpr qreal kMemberLine = 5.2;
constexpr qreal kBlockEnd = 1.2;

// This has to match what addTeam() draws, because pages() reserves and advances by it: three
// members give 7.9 + 3 * 5.2 + 1.2 = 24.7.
qreal teamHeight(const Team &t)
{
    return kTeamLine + t.members.size() * kMemberLine + kBlockEnd;
}

// `left` counts from the band's edge, while `top` is a position on the page. Text too long for its
// cell is elided, so it does not run into the next column.
TextBox cell(qreal left, qreal width, qreal top, qreal height, const QString &text,
             const Font &font, Qt::Alignment alignment = kLeft)
{
    TextBox box;
    box.rect = QRectF(kBandLeft + left, top, width, height);
    box.text = text;
    box.font = font;
    box.alignment = alignment;
    box.overflow = Overflow::Elide;
    return box;
}

void addBow(Page &page, const QString &bogen, qreal top)
{
    TextBox band;
    band.rect = QRectF(kBandLeft, top, kBandWidth, kBowHeight);
    band.frame = AllEdges;
    band.frameWidth = kDoubleLine;
    page.addText(band);
    page.addText(cell(kPlatzLeft, kBandWidth - 2 * kPlatzLeft, top + 1.8, 6,
                      QStringLiteral("Bogenklasse ") + bogen, arial(14, true)));
}

void addTeam(Page &page, const Team &t, qreal top)
{
    TextBox band;
    band.rect = QRectF(kBandLeft, top, kBandWidth, teamHeight(t));
    band.frame = AllEdges;
    page.addText(band);
    const Font bold = arial(12, true);
    const qreal line = top + 1.6;
    // An incomplete team has no place, so this cell stays empty and the word in the class column
    // tells why.
    page.addText(cell(kPlatzLeft, kPlatzWidth, line, 5.5,
                      t.place ? QString::number(*t.place) : QString(), bold, kCentre));
    page.addText(cell(kClubLeft, kKlasseLeft - kClubLeft - 2, line, 5.5, t.verein, bold));
    if (!t.complete())
        page.addText(cell(kKlasseLeft, kPunkteLeft - kKlasseLeft - 2, line, 5.5,
                          QStringLiteral("unvollständig"), arial(12)));
    page.addText(
        cell(kPunkteLeft, kPunkteWidth, line, 5.5, QString::number(t.total), bold, kCentre));
    page.addText(
        cell(kKillLeft, kKillWidth, line, 5.5, QString::number(t.kill), arial(12), kCentre));
    qreal y = top + kTeamLine;
    for (const Archer &a : t.members) {
        const Font font = arial(10);
        page.addText(
            cell(kMemberLeft, kKlasseLeft - kMemberLeft - 2, y, kMemberLine, a.name, font));
        page.addText(
            cell(kKlasseLeft, kPunkteLeft - kKlasseLeft - 2, y, kMemberLine, a.klasse, font));
        page.addText(cell(kPunkteLeft, kPunkteWidth, y, kMemberLine,
                          QString::number(a.punkteGes.value_or(0)), font, kCentre));
        page.addText(
            cell(kKillLeft, kKillWidth, y, kMemberLine, QString::number(a.kill), font, kCentre));
        y += kMemberLine;
    }
}

} // namespace

TeamList TeamList::read(TournamentFile &file, int size, const std::optional<QString> &bogen)
{
    const TournamentSettings settings = file.settings();
    TeamList list;
    list.heading = QStringLiteral("Mannschaftswertung ") + settings.name;
    list.organiser = settings.veranstalter;
    list.size = size;
    // The size is filled in before the bow is joined on, so a percent sign in a bow's name cannot
    // be taken for a placeholder. The bow " Recurve " with size 3 gives "Recurve – Mannschaften zu
    // je 3 Schützen".
    const QString teamsOf = QStringLiteral("Mannschaften zu je %1 Schützen").arg(size);
    list.classLine = bogen ? bogen->trimmed() + QStringLiteral(" – ") + teamsOf : teamsOf;
    list.teams = TeamRanking::read(file, size, bogen);
    return list;
}

QList<Page> TMannschaftRPT::pages() const
{
    QList<Page> pages;
    Page page = ListPage::newPage();
    ListPage::addTitleBand(page, m_list.heading, m_list.organiser, m_list.classLine, m_look);
    using ListPage::columnHeading;
    page.addText(columnHeading(QStringLiteral("Platz"), kPlatzLeft, 0, kLeft));
    page.addText(columnHeading(QStringLiteral("Verein / Schützen"), kClubLeft, 0, kLeft));
    page.addText(columnHeading(QStringLiteral("Klasse"), kKlasseLeft, 0, kLeft));
    page.addText(columnHeading(QStringLiteral("Punkte"), kPunkteLeft, kPunkteWidth, kCentre));
    page.addText(columnHeading(QStringLiteral("Kill"), 179.9, 0, kLeft));

    qreal top = ListPage::kMargin + ListPage::kTitleHeight;
    // Makes sure `height` fits below `top`; otherwise it closes the page and goes on with a new
    // one. The small tolerance keeps rounding in the summed heights from pushing out a block that
    // fits exactly.
    const auto room = [&](qreal height) {
        if (top + height <= ListPage::kPageBottom + 1e-6)
            return;
        pages << page;
        page = ListPage::newPage();
        top = ListPage::continuationTop(m_look);
    };
    for (qsizetype i = 0; i < m_list.teams.size(); ++i) {
        const Team &t = m_list.teams.at(i);
        // A bow that continues on a new page gets no second heading there, as only a change of
        // `bogen` from the previous team calls for one.
        const bool newBow = i == 0 || m_list.teams.at(i - 1).bogen != t.bogen;
        // A bow's heading stays with its first team.
        room((newBow ? kBowHeight : 0) + teamHeight(t));
        if (newBow) {
            addBow(page, t.bogen, top);
            top += kBowHeight;
        }
        addTeam(page, t, top);
        top += teamHeight(t);
    }
    // The last page is still open here; without teams it is the title page alone. finish() needs
    // the complete list because the footer states the number of pages.
    pages << page;
    ListPage::finish(pages, m_look);
    return pages;
}

bool TMannschaftRPT::print(PrintSink &sink, QString *error) const
{
    // finish() runs only when the job itself succeeded; a failure of either gives false.
    return sink.printJob(pages(), 1, error) && sink.finish(error);
}

bool TMannschaftRPT::printPdf(const QString &pdfPath, QString *error) const
{
    PdfSink pdf(pdfPath, m_list.heading);
    return print(pdf, error);
}
