// The evaluation desk's rules: the table of modes, the selectors with "Alle", titles and places,
// and the cells of a printed row.
#include "manager/core/evaluation/EvaluationRules.h"
#include "manager/core/evaluation/ResultListRules.h"

#include <QtTest>

using namespace EvaluationRules;

// Pins the rules behind the evaluation desk on plain values, with no tournament file or PDF
// involved. setupFor() turns a mode, the tournament's name, its days and the two selectors into
// one ModeSetup, whose order, filter, headings and title are compared part by part. The other
// tests feed small functions directly: places from sorted keys, cells and format of a row, the
// note on implausible points, and the split of the text columns. The metatype declarations let
// these types stand in QTest's data tables.
Q_DECLARE_METATYPE(EvaluationRules::Mode)
Q_DECLARE_METATYPE(EvaluationRules::PlatzAction)
Q_DECLARE_METATYPE(ArcherOrder)
Q_DECLARE_METATYPE(ArcherFilter)

namespace {
// Builds an expected condition in the form setupFor() returns, so that whole filters can be
// compared.
ArcherCondition eq(const char *column, const QString &value)
{
    return {QString::fromUtf8(column), ArcherCondition::Op::Equal, value};
}
ArcherCondition above1(const char *column)
{
    return {QString::fromUtf8(column), ArcherCondition::Op::Greater, 1};
}
} // namespace

class TestEvaluationRules : public QObject {
    Q_OBJECT
private slots:
    void modes_data();
    void modes();
    void selectors_data();
    void selectors();
    void titles_data();
    void titles();
    void places_data();
    void places();
    void printedRow_data();
    void printedRow();
    void implausibleNote_data();
    void implausibleNote();
    void textColumns_data();
    void textColumns();
};

// The number of days matters for the filter of the Scheibenschoner: two days demand more than one
// point on each, one day asks for Punkte1 alone. Values are streamed in the order of the columns,
// so a new column needs its value at the same position in each row.
void TestEvaluationRules::modes_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<int>("dauer");
    QTest::addColumn<ArcherOrder>("order");
    QTest::addColumn<ArcherFilter>("filter");
    QTest::addColumn<PlatzAction>("platz");
    QTest::addColumn<bool>("platzColumn");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("classLine");
    QTest::addColumn<bool>("placeAndKill");
    QTest::addColumn<bool>("firstPageOnly");
    QTest::addColumn<QString>("title");

    // The selectors stand on "Damen" and "LB" in every row: only a ranking may use them.
    QTest::newRow("overview") << Mode::Overview << 2 << ArcherOrder::ByName << ArcherFilter{}
                              << PlatzAction::Empty << false << "Punkteübersicht Sommer 3D"
                              << "" << false << false << "Auswertung (Punkteübersicht)";
    // The two choices appear in two forms: joined by a dash in the printed class line, by a blank
    // in the title.
    QTest::newRow("ranking") << Mode::Ranking << 2 << ArcherOrder::ByWertung
                             << ArcherFilter{eq("Klasse", "Damen"), eq("Bogen", "LB")}
                             << PlatzAction::Number << true << "Ergebnis Sommer 3D"
                             << "Damen – LB" << true << false << "Auswertung (Damen LB)";
    QTest::newRow("Scheibenschoner, two days")
        << Mode::Schoner << 2 << ArcherOrder::BySchoner
        << ArcherFilter{above1("Punkte1"), above1("Punkte2")} << PlatzAction::Keep << false
        << "Scheibenschoner Sommer 3D"
        << "" << false << true << "Auswertung (Scheibenschonerliste)";
    QTest::newRow("Scheibenschoner, one day")
        << Mode::Schoner << 1 << ArcherOrder::BySchoner << ArcherFilter{above1("Punkte1")}
        << PlatzAction::Keep << false << "Scheibenschoner Sommer 3D"
        << "" << false << true << "Auswertung (Scheibenschonerliste)";
}

void TestEvaluationRules::modes()
{
    QFETCH(Mode, mode);
    QFETCH(int, dauer);
    // Indexes 2 and 3 are real choices, so an overview or Scheibenschoner that took over a class
    // or bow condition would fail the filter comparison.
    const ModeSetup s = setupFor(mode, QStringLiteral("Sommer 3D"), dauer, {2, "Damen"}, {3, "LB"});
    QCOMPARE(s.mode, mode);
    QTEST(s.order, "order");
    QTEST(s.filter, "filter");
    QTEST(s.platz, "platz");
    QTEST(s.platzColumn, "platzColumn");
    QTEST(s.heading, "heading");
    QTEST(s.classLine, "classLine");
    QTEST(s.placeAndKill, "placeAndKill");
    QTEST(s.firstPageOnly, "firstPageOnly");
    QTEST(title(s.titleText, false), "title");
}

// Index -1 (nothing selected) and 0 ("Alle") both add no condition and no part of the class line.
// The title takes the texts as they are: two empty ones joined by a blank give "Auswertung ( )".
void TestEvaluationRules::selectors_data()
{
    QTest::addColumn<int>("klasseIndex");
    QTest::addColumn<QString>("klasseText");
    QTest::addColumn<int>("bogenIndex");
    QTest::addColumn<QString>("bogenText");
    QTest::addColumn<ArcherFilter>("filter");
    QTest::addColumn<QString>("classLine"); // only what was chosen
    QTest::addColumn<QString>("title");

    QTest::newRow("nothing selected: everybody") << -1 << "" << -1 << "" << ArcherFilter{} << ""
                                                 << "Auswertung ( )";
    QTest::newRow("Alle, Alle: everybody") << 0 << "Alle" << 0 << "Alle" << ArcherFilter{} << ""
                                           << "Auswertung (Alle Alle)";
    QTest::newRow("class only") << 1 << "Herren" << 0 << "Alle"
                                << ArcherFilter{eq("Klasse", "Herren")} << "Herren"
                                << "Auswertung (Herren Alle)";
    QTest::newRow("bow only, class unselected")
        << -1 << "" << 2 << "BOS" << ArcherFilter{eq("Bogen", "BOS")} << "BOS"
        << "Auswertung ( BOS)";
    QTest::newRow("both") << 3 << "Jugend" << 1 << "LB"
                          << ArcherFilter{eq("Klasse", "Jugend"), eq("Bogen", "LB")}
                          << "Jugend – LB"
                          << "Auswertung (Jugend LB)";
    QTest::newRow("quotes are a value, not syntax")
        << 1 << "Herren \"A\"" << 0 << "Alle" << ArcherFilter{eq("Klasse", "Herren \"A\"")}
        << "Herren \"A\""
        << "Auswertung (Herren \"A\" Alle)";
    // Archers keep their class without surrounding blanks; the list entry may have them.
    QTest::newRow("entry with blanks")
        << 1 << " Senioren " << 0 << "Alle" << ArcherFilter{eq("Klasse", "Senioren")} << "Senioren"
        << "Auswertung ( Senioren  Alle)";
}

// An entry such as " Senioren " is trimmed for the filter and the class line but not for the
// title, where its trailing blank and the joining one make two before "Alle".
void TestEvaluationRules::selectors()
{
    QFETCH(int, klasseIndex);
    QFETCH(QString, klasseText);
    QFETCH(int, bogenIndex);
    QFETCH(QString, bogenText);
    const ModeSetup s =
        setupFor(Mode::Ranking, "T", 2, {klasseIndex, klasseText}, {bogenIndex, bogenText});
    QTEST(s.filter, "filter");
    QTEST(s.classLine, "classLine");
    QTEST(title(s.titleText, false), "title");
    // "Alle" has to come first because setupFor() reads index 0 as no restriction; the real
    // entries count from 1.
    QCOMPARE(selectorItems({"Damen", "Herren"}), (QStringList{"Alle", "Damen", "Herren"}));
}

void TestEvaluationRules::titles_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QString>("title");
    QTest::newRow("overview") << Mode::Overview << false << "Auswertung (Punkteübersicht)";
    QTest::newRow("overview, preview") << Mode::Overview << true << "Vorschau (Punkteübersicht)";
    QTest::newRow("ranking, preview") << Mode::Ranking << true << "Vorschau (Damen Alle)";
    QTest::newRow("Scheibenschoner, preview")
        << Mode::Schoner << true << "Vorschau (Scheibenschonerliste)";
}

void TestEvaluationRules::titles()
{
    QFETCH(Mode, mode);
    QFETCH(bool, preview);
    const ModeSetup s = setupFor(mode, "T", 1, {1, "Damen"}, {0, "Alle"});
    QTEST(title(s.titleText, preview), "title");
}

// Keys come best first. Equal keys share a place, and the next different key takes its position in
// the list: 250, 240, 240, 230 gives 1, 2, 2, 4, so place 3 is skipped.
void TestEvaluationRules::places_data()
{
    QTest::addColumn<QList<double>>("keys");
    QTest::addColumn<QList<int>>("places");
    QTest::newRow("shared second place")
        << QList<double>{250, 240, 240, 230} << QList<int>{1, 2, 2, 4};
    QTest::newRow("shared first place")
        << QList<double>{300.02, 300.02, 299} << QList<int>{1, 1, 3};
    // Both keys have 300 before the decimal point and the fraction decides, so places must not be
    // computed from rounded points.
    QTest::newRow("kills apart") << QList<double>{300.02, 300.0109} << QList<int>{1, 2};
    // A key that differs in its last bit is a different result.
    QTest::newRow("exact comparison")
        << QList<double>{240.0312, std::nextafter(240.0312, 0.0)} << QList<int>{1, 2};
    // Archers without points get a shared number here too, although a printed row shows "-" for
    // them.
    QTest::newRow("no points share the last place")
        << QList<double>{251, 0, 0, 0} << QList<int>{1, 2, 2, 2};
    QTest::newRow("nobody scored") << QList<double>{0, 0} << QList<int>{1, 1};
    QTest::newRow("one archer") << QList<double>{12} << QList<int>{1};
    QTest::newRow("empty view") << QList<double>{} << QList<int>{};
}

void TestEvaluationRules::places()
{
    QFETCH(QList<double>, keys);
    // The qualified name is needed: inside the class, plain places would find the test slot, which
    // hides the function of the namespace.
    QTEST(EvaluationRules::places(keys), "places");
}

// A zero prints as "0" while the archer has points on the other day and as a blank if there are
// none at all: 100 and 0 give "0", 0 and 0 give "". In a ranking, places 1 to 3 get 14 points,
// bold, in 30 pixels; the other rows get 12 points in 27.
void TestEvaluationRules::printedRow_data()
{
    QTest::addColumn<ArcherOrder>("order");
    QTest::addColumn<int>("platz"); // 0: empty
    QTest::addColumn<int>("punkte1");
    QTest::addColumn<int>("punkte2");
    QTest::addColumn<QStringList>("cells"); // name, place, day 1, day 2, total, kills
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("heightPixels");

    const auto ranking = ArcherOrder::ByWertung;
    QTest::newRow("winner") << ranking << 1 << 120 << 130
                            << QStringList{"Ast, Bea", "1", "120", "130", "250", "7"} << 14 << true
                            << 30;
    QTest::newRow("third") << ranking << 3 << 100 << 0
                           << QStringList{"Ast, Bea", "3", "100", "0", "100", "7"} << 14 << true
                           << 30;
    QTest::newRow("fourth") << ranking << 4 << 100 << 0
                            << QStringList{"Ast, Bea", "4", "100", "0", "100", "7"} << 12 << false
                            << 27;
    QTest::newRow("no points") << ranking << 9 << 0 << 0
                               << QStringList{"Ast, Bea", "-", "", "", "", ""} << 12 << false << 27;
    // The kills cell reads "7" although an overview prints no kills column: pointsCell() is not
    // told the order, so leaving the column out is not its task.
    QTest::newRow("overview: bow, design format")
        << ArcherOrder::ByName << 0 << 120 << 130
        << QStringList{"Ast, Bea (LB)", "", "120", "130", "250", "7"} << 12 << false << 27;
    // A place left over from an earlier ranking does not make an overview row larger.
    QTest::newRow("overview after a ranking")
        << ArcherOrder::ByName << 1 << 120 << 130
        << QStringList{"Ast, Bea (LB)", "", "120", "130", "250", "7"} << 12 << false << 27;
    QTest::newRow("Scheibenschoner: class")
        << ArcherOrder::BySchoner << 0 << 20 << 30
        << QStringList{"Ast, Bea (Damen)", "", "20", "30", "50", "7"} << 12 << false << 27;
}

void TestEvaluationRules::printedRow()
{
    QFETCH(ArcherOrder, order);
    QFETCH(int, platz);
    QFETCH(int, punkte1);
    QFETCH(int, punkte2);
    Archer a;
    a.name = QStringLiteral("Ast, Bea");
    a.klasse = QStringLiteral("Damen");
    a.bogen = QStringLiteral("LB");
    // platz and punkteGes are set only for non-zero input, so a 0 in the table leaves the field as
    // a new Archer has it. That is how the case without points comes to have no total.
    if (platz)
        a.platz = platz;
    a.punkte1 = punkte1;
    a.punkte2 = punkte2;
    a.kill = 7;
    if (punkte1 + punkte2)
        a.punkteGes = punkte1 + punkte2;
    using namespace ResultListRules;
    // Lists without places print no place cell; the column holds "" for them.
    const QString place = order == ArcherOrder::ByWertung ? placeCell(a) : QString();
    QTEST((QStringList{nameCell(a, order), place, pointsCell(a, a.punkte1),
                       pointsCell(a, a.punkte2), totalCell(a), pointsCell(a, a.kill)}),
          "cells");
    // The second argument tells whether places count in this list. With false, a platz of 1 must
    // still give the 12-point format.
    const RowFormat f = rowFormat(a, order == ArcherOrder::ByWertung);
    QTEST(f.pointSize, "pointSize");
    QTEST(f.placeAndNameBold, "bold");
    QCOMPARE(f.totalBold, f.placeAndNameBold);
    QTEST(f.heightPixels, "heightPixels");
}

// One name takes the singular, and at most three names are written out: five give the full count,
// three names and "…". The semicolon keeps names apart that contain a comma themselves, as in
// "Ast, Bea".
void TestEvaluationRules::implausibleNote_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("note");
    QTest::newRow("nobody") << QStringList{} << QString();
    QTest::newRow("one") << QStringList{"Ast, Bea"} << "Unplausible Punkte: 1 Schütze (Ast, Bea)";
    QTest::newRow("three") << QStringList{"A", "B", "C"}
                           << "Unplausible Punkte: 3 Schützen (A; B; C)";
    QTest::newRow("more than three")
        << QStringList{"A", "B", "C", "D", "E"} << "Unplausible Punkte: 5 Schützen (A; B; C; …)";
}

void TestEvaluationRules::implausibleNote()
{
    QFETCH(QStringList, names);
    QFETCH(QString, note);
    QCOMPARE(EvaluationRules::implausibleNote(names), note);
}

// The gap comes off first: 115.4 - 1.6 = 113.8 to share, and name and club add up to that in every
// row. If both needs fit, the design split of 60.6 and 53.2 stands or shifts just enough, so a
// club needing 70 leaves the name 43.8. If they don't, the half of 56.9 decides: a need below it
// is met in full and the other column gets the rest, as 50 leaves 63.8; two needs above it get
// 56.9 each.
void TestEvaluationRules::textColumns_data()
{
    // A room of 115.4 mm with a gap of 1.6 mm; the name's design width is 60.6 mm.
    QTest::addColumn<qreal>("nameNeeds");
    QTest::addColumn<qreal>("clubNeeds");
    QTest::addColumn<qreal>("name");
    QTest::addColumn<qreal>("club");
    QTest::newRow("both fit the design") << 40.0 << 50.0 << 60.6 << 53.2;
    QTest::newRow("a long club takes the names' spare room") << 30.0 << 70.0 << 43.8 << 70.0;
    QTest::newRow("a long name takes the clubs' spare room") << 80.0 << 20.0 << 80.0 << 33.8;
    QTest::newRow("both too long: the one that fits half stays whole")
        << 50.0 << 90.0 << 50.0 << 63.8;
    QTest::newRow("both too long: a long name against a short half")
        << 90.0 << 40.0 << 73.8 << 40.0;
    QTest::newRow("both far too long: halves") << 100.0 << 100.0 << 56.9 << 56.9;
}

void TestEvaluationRules::textColumns()
{
    QFETCH(qreal, nameNeeds);
    QFETCH(qreal, clubNeeds);
    const ResultListRules::TextColumns c =
        ResultListRules::textColumns(115.4, 1.6, 60.6, nameNeeds, clubNeeds);
    QFETCH(qreal, name);
    QFETCH(qreal, club);
    // These widths have no exact binary form, so they are compared with a relative tolerance,
    // which works because no expected width is zero.
    QVERIFY2(qFuzzyCompare(c.name, name), qPrintable(QString::number(c.name)));
    QVERIFY2(qFuzzyCompare(c.club, club), qPrintable(QString::number(c.club)));
}

// Runs without an application object, since the rules need neither an event loop nor fonts.
QTEST_APPLESS_MAIN(TestEvaluationRules)
#include "tst_evaluation_rules.moc"
