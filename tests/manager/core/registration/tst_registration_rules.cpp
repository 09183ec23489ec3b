/*
 * Table-driven checks of the registration form's rules and of the key filter that separates
 * scanned codes from typing. Each test is a pair of slots: the one ending in _data fills a table
 * of named rows, and Qt Test calls its partner once per row. The partner fetches the columns by
 * name, calls the rule and compares the outcome with the expected columns. A column renamed or
 * retyped in one slot of a pair must be changed in the other too. The slots share no members, so
 * no test depends on another having run before it.
 */
#include "manager/core/registration/RegistrationRules.h"
#include "manager/ui/ScannerInput.h"

#include <QtTest>

using namespace RegistrationRules;

// Qt Test finds the tests through the meta-object, so they must stay private slots, and a table
// must carry exactly its test's name plus _data or the test runs without its rows.
class TestRegistrationRules : public QObject {
    Q_OBJECT
private slots:
    void validationOrder_data();
    void validationOrder();
    void attendance_data();
    void attendance();
    void dayBoxes_data();
    void dayBoxes();
    void capitalize_data();
    void capitalize();
    void indexFromLast_data();
    void indexFromLast();
    void jumpLetters_data();
    void jumpLetters();
    void nearestName_data();
    void nearestName();
    void nearestNameKeepsTheWholeId_data();
    void nearestNameKeepsTheWholeId();
    void layout_data();
    void layout();
    void scanner_data();
    void scanner();
};

void TestRegistrationRules::validationOrder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hasKlasse");
    QTest::addColumn<bool>("hasBogen");
    QTest::addColumn<bool>("tag1");
    QTest::addColumn<bool>("tag2");
    QTest::addColumn<QString>("message");

    // The texts are compared literally, so rewording a message in the rules means changing it here
    // as well.
    const QString name = QStringLiteral("Der Name des Schützen fehlt.");
    const QString bow = QStringLiteral("Die Bogenklasse fehlt.");
    const QString cls = QStringLiteral("Die Schützenklasse fehlt.");
    const QString day = QStringLiteral("Es ist kein Tag für die Anmeldung angegeben.");
    // Rows with several gaps expect only the first message, which fixes the order name, bow,
    // class, day. Blanks alone do not count as a name.
    QTest::newRow("empty, nothing else") << "" << false << false << false << false << name;
    QTest::newRow("blanks only, rest complete") << "   " << true << true << true << true << name;
    QTest::newRow("no bow and no class: bow first")
        << "Max" << false << false << true << true << bow;
    QTest::newRow("no bow, no day") << "Max" << true << false << false << false << bow;
    QTest::newRow("no class") << "Max" << false << true << true << true << cls;
    QTest::newRow("no class, no day") << "Max" << false << true << false << false << cls;
    QTest::newRow("no day") << "Max" << true << true << false << false << day;
    // Blanks around a name do not make it missing, and either day alone is enough. The empty
    // message stands for an accepted entry.
    QTest::newRow("complete, day 2 only") << " Max " << true << true << false << true << "";
}

void TestRegistrationRules::validationOrder()
{
    QFETCH(QString, name);
    QFETCH(bool, hasKlasse);
    QFETCH(bool, hasBogen);
    QFETCH(bool, tag1);
    QFETCH(bool, tag2);
    QFETCH(QString, message);
    Entry e;
    e.name = name;
    // Without the assignment the field keeps its default, which means nothing was selected. The
    // rule therefore has to ask whether a value is present, not whether its text is empty.
    if (hasKlasse)
        e.klasse = QString(); // an empty entry is still a selected entry
    if (hasBogen)
        e.bogen = QStringLiteral("BOS");
    e.tag1 = tag1;
    e.tag2 = tag2;
    // An accepted entry yields no message; value_or turns that into a null QString, which compares
    // equal to the "" in the table.
    QCOMPARE(validationMessage(e).value_or(QString()), message);
}

void TestRegistrationRules::attendance_data()
{
    QTest::addColumn<bool>("tag1");
    QTest::addColumn<bool>("tag2");
    QTest::addColumn<int>("code"); // 0 = refused
    QTest::newRow("day 1") << true << false << 1;
    QTest::newRow("day 2") << false << true << 2;
    // The code writes the attended days side by side as digits, so days 1 and 2 give 12 and not
    // their sum.
    QTest::newRow("both") << true << true << 12;
    QTest::newRow("none") << false << false << 0;
}

void TestRegistrationRules::attendance()
{
    QFETCH(bool, tag1);
    QFETCH(bool, tag2);
    QFETCH(int, code);
    QCOMPARE(attendanceCode(tag1, tag2).value_or(0), code);
}

void TestRegistrationRules::dayBoxes_data()
{
    QTest::addColumn<int>("dauer");
    QTest::addColumn<int>("anwTage"); // -1: a fresh entry
    QTest::addColumn<bool>("tag1");
    QTest::addColumn<bool>("tag2");
    QTest::addColumn<bool>("oneDay");
    QTest::addColumn<int>("code");
    // A fresh entry starts with every day of the event ticked: both boxes for two days, only the
    // first for one day.
    QTest::newRow("two days, fresh") << 2 << -1 << true << true << false << 12;
    QTest::newRow("one day, fresh") << 1 << -1 << true << false << true << 1;
    QTest::newRow("two days, archer of day 2") << 2 << 2 << false << true << false << 2;
    QTest::newRow("two days, archer of day 1") << 2 << 1 << true << false << false << 1;
    QTest::newRow("two days, archer of both") << 2 << 12 << true << true << false << 12;
    // In a one-day event the stored attendance is overruled: 12 and 2 both come back as day 1
    // alone, and saving that entry would give code 1.
    QTest::newRow("one day, archer stored with 12") << 1 << 12 << true << false << true << 1;
    QTest::newRow("one day, archer stored with 2") << 1 << 2 << true << false << true << 1;
}

void TestRegistrationRules::dayBoxes()
{
    QFETCH(int, dauer);
    QFETCH(int, anwTage);
    QFETCH(bool, tag1);
    QFETCH(bool, tag2);
    QFETCH(bool, oneDay);
    QFETCH(int, code);
    // The negative marker picks the defaults for a new entry; any other value is taken as an
    // archer's stored attendance code.
    const DayBoxes boxes = anwTage < 0 ? defaultDayBoxes(dauer) : dayBoxesFor(dauer, anwTage);
    // The extra parentheses keep the commas inside the braces from being read as separators of
    // macro arguments.
    QCOMPARE(boxes, (DayBoxes{tag1, tag2, oneDay}));
    // Feeding the boxes back into attendanceCode ties the two rules together. For two days, a
    // stored 2 ticks only the second box and must become 2 again.
    QCOMPARE(attendanceCode(boxes.tag1, boxes.tag2).value_or(0), code);
}

void TestRegistrationRules::capitalize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("club");
    // The same text goes through both rules: a name gets a capital after each blank, a club only
    // at its very first character.
    QTest::newRow("two words") << "max mustermann"
                               << "Max Mustermann"
                               << "Max mustermann";
    QTest::newRow("hyphen is no blank") << "anna-lena"
                                        << "Anna-lena"
                                        << "Anna-lena";
    // Letters outside a to z stay as typed, at the start and after a blank, so replacing the rule
    // by a plain QChar::toUpper would break these rows.
    QTest::newRow("umlaut unchanged") << "ödön"
                                      << "ödön"
                                      << "ödön";
    QTest::newRow("umlaut after blank") << "hans ölberg"
                                        << "Hans ölberg"
                                        << "Hans ölberg";
    QTest::newRow("surname first") << "meier, hans"
                                   << "Meier, Hans"
                                   << "Meier, hans";
    // The club text begins with a blank, so its first character has nothing to raise and the whole
    // text stays unchanged.
    QTest::newRow("double blank, leading blank") << " a  b"
                                                 << " A  B"
                                                 << " a  b";
    // Capitals are only added, never removed: "eVa" becomes "EVa", not "Eva".
    QTest::newRow("capitals stay") << "McLEOD eVa"
                                   << "McLEOD EVa"
                                   << "McLEOD eVa";
    // Only the character directly after the blank is looked at. That is the $ here, so the x
    // behind it stays small.
    QTest::newRow("digits and signs") << "1. bsv $x"
                                      << "1. Bsv $x"
                                      << "1. bsv $x";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestRegistrationRules::capitalize()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, club);
    QCOMPARE(capitalizeName(text), name);
    QCOMPARE(capitalizeFirst(text), club);
}

void TestRegistrationRules::indexFromLast_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("trimmed");
    QTest::addColumn<int>("index");
    const QStringList bows{"BB", " LB ", "BOS", "LB"};
    QTest::newRow("exact, last of two equals") << bows << "LB" << false << 3;
    QTest::newRow("exact misses padded entry") << bows << " LB" << false << -1;
    // Trimming applies to both sides. " LB" becomes "LB" and would fit entries 1 and 3; the search
    // runs from the end, so 3 wins.
    QTest::newRow("trimmed matches from the end") << bows << " LB" << true << 3;
    QTest::newRow("trimmed only padded one") << QStringList{"BB", " LB "} << "LB" << true << 1;
    QTest::newRow("case matters") << bows << "bos" << false << -1;
    QTest::newRow("not offered") << bows << "CU" << true << -1;
    QTest::newRow("empty list") << QStringList{} << "BB" << false << -1;
}

void TestRegistrationRules::indexFromLast()
{
    QFETCH(QStringList, items);
    QFETCH(QString, value);
    QFETCH(bool, trimmed);
    QFETCH(int, index);
    // The namespace has to be spelled out because inside the class the slot of the same name hides
    // the function.
    QCOMPARE(RegistrationRules::indexFromLast(items, value, trimmed), index);
}

void TestRegistrationRules::jumpLetters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("jumps");
    // Row names are plain char strings while the column is a QString, so the umlauts are decoded
    // from UTF-8 explicitly.
    for (const char *t : {"a", "Z", "Ä", "ö", "ß", "Ü"})
        QTest::newRow(t) << QString::fromUtf8(t) << true;
    // Exactly one character is required, so "ab" and "" are refused. An accented letter such as é
    // does not jump either, although ä, ö, ü and ß belong to the accepted kind.
    for (const char *t : {"1", " ", "$", "é", "ab", "", "-"})
        QTest::newRow(t) << QString::fromUtf8(t) << false;
}

void TestRegistrationRules::jumpLetters()
{
    QFETCH(QString, text);
    QFETCH(bool, jumps);
    QCOMPARE(isJumpLetter(text), jumps);
}

void TestRegistrationRules::nearestName_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("row");
    // The list is already in the order the lookup relies on: case is ignored, and Ä and Ö sort
    // like A and O. New names must keep to that order.
    const QStringList names{"Ägidius, Anna", "Becker, Lisa", "müller, Hans",
                            "Öztürk, Ali",   "Schmidt, Eva", "Zorn, Peter"};
    QTest::newRow("a finds Ä") << names << "a" << 0;
    // No name starts with c, so the first one sorting after it is taken: Becker lies before,
    // müller in row 2 is next.
    QTest::newRow("c goes to the next name") << names << "c" << 2;
    QTest::newRow("M ignores case") << names << "M" << 2;
    QTest::newRow("ö sorts with o") << names << "ö" << 3;
    QTest::newRow("o finds Ö") << names << "o" << 3;
    QTest::newRow("s") << names << "s" << 4;
    // When every name sorts before the key, the last row is the answer; -1 is left for an empty
    // list.
    QTest::newRow("past the end goes to the last") << QStringList{"Becker", "Müller"} << "z" << 1;
    QTest::newRow("no archers") << QStringList{} << "a" << -1;
}

void TestRegistrationRules::nearestName()
{
    QFETCH(QStringList, names);
    QFETCH(QString, key);
    QFETCH(int, row);
    QCOMPARE(nearestNameRow(names, key), row);
}

void TestRegistrationRules::nearestNameKeepsTheWholeId_data()
{
    QTest::addColumn<ArcherId>("id");
    QTest::newRow("largest 32-bit number") << ArcherId(2147483647);
    QTest::newRow("just past 32 bits signed") << ArcherId(2147483653LL);
    // Cut to 32 bits this id becomes 17, which is the other archer's id, so a narrowing anywhere
    // on the way would return the wrong person instead of failing visibly.
    QTest::newRow("2^32 + 17") << ArcherId(4294967313LL);
}

void TestRegistrationRules::nearestNameKeepsTheWholeId()
{
    QFETCH(ArcherId, id);
    Archer small;
    small.id = 17;
    small.name = QStringLiteral("Becker, Lisa");
    Archer big;
    big.id = id;
    big.name = QStringLiteral("Müller, Hans");
    // "M" passes over Becker and lands on Müller, so the answer has to be the large id,
    // unshortened.
    QCOMPARE(nearestNameArcher({small, big}, QStringLiteral("M")), std::optional<ArcherId>(id));
}

void TestRegistrationRules::layout_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("expected"); // name column, name box width, verein left,
                                              // verein width, klasse, bogen, speichern, tag
    QTest::newRow("design size 807") << 807 << QList<int>{243, 236, 247, 213, 463, 566, 669, 669};
    // This is the tightest row for the width check at the end of the test: 618 - 481 leaves 137
    // for the last box, against 138 in the other two rows.
    QTest::newRow("smallest main window")
        << 618 << QList<int>{149, 142, 153, 119, 275, 378, 481, 481};
    // The expected name columns fit (width - 320) / 2 in whole numbers: 1099 gives 779 / 2 = 389,
    // with the half dropped. The columns to the right are built on that truncated value.
    QTest::newRow("odd width truncates")
        << 1099 << QList<int>{389, 382, 393, 359, 755, 858, 961, 961};
}

void TestRegistrationRules::layout()
{
    QFETCH(int, width);
    QFETCH(QList<int>, expected);
    const Layout l = layoutFor(width);
    // The fields must be listed in the order given beside the expected column, since the lists are
    // compared position by position.
    QCOMPARE((QList<int>{l.nameColumn, l.nameWidth, l.vereinLeft, l.vereinWidth, l.klasseLeft,
                         l.bogenLeft, l.speichernLeft, l.tagLeft}),
             expected);
    // Positions absent from the table are pinned by what they line up with.
    QCOMPARE(l.vereinColumn, l.nameColumn);
    QCOMPARE(l.nameLeft, kLabel1Left);
    QCOMPARE(l.abbrechenLeft, l.klasseLeft);
    QCOMPARE(l.loeschenLeft, l.bogenLeft);
    // Everything of the entry panel stays inside the window.
    QVERIFY(l.speichernLeft + kBoxWidth <= width);
}

void TestRegistrationRules::scanner_data()
{
    QTest::addColumn<QString>("starts"); // the start characters
    QTest::addColumn<QString>("typed");  // "\n" is Enter
    QTest::addColumn<QString>("passed");
    QTest::addColumn<QStringList>("scanned");
    // A start character opens a scan; everything up to and including Enter is withheld from the
    // form, and the code is reported with its start character but without the Enter.
    QTest::newRow("a scan is swallowed whole") << "$"
                                               << "$17\n"
                                               << "" << QStringList{"$17"};
    QTest::newRow("typing around a scan") << "$"
                                          << "Ma$17\nx"
                                          << "Max" << QStringList{"$17"};
    QTest::newRow("Enter without a scan passes") << "$"
                                                 << "Max\n"
                                                 << "Max\n"
                                                 << QStringList{};
    // Only Enter ends a scan, so the blank and the letters vanish too and nothing is reported.
    QTest::newRow("unfinished scan keeps swallowing") << "$"
                                                      << "$17 Max"
                                                      << "" << QStringList{};
    // Inside a scan a start character is ordinary content. After the Enter the filter is back to
    // passing keys, the next Enter included.
    QTest::newRow("second $ inside a scan") << "$"
                                            << "$1$2\nA\n"
                                            << "A\n"
                                            << QStringList{"$1$2"};
    QTest::newRow("two scans") << "$"
                               << "$1\n$2\nok"
                               << "ok" << QStringList{"$1", "$2"};
    QTest::newRow("slash is typed where only $ starts") << "$"
                                                        << "/D17\n"
                                                        << "/D17\n"
                                                        << QStringList{};
    QTest::newRow("results: either card") << "$/"
                                          << "/D17\n$4\nx"
                                          << "x" << QStringList{"/D17", "$4"};
}

void TestRegistrationRules::scanner()
{
    QFETCH(QString, starts);
    QFETCH(QString, typed);
    QFETCH(QString, passed);
    ScannerInput input(nullptr, starts);
    QStringList scanned;
    // No event loop runs during this test, so the signal has to be emitted from within feed() for
    // the code to be in the list when it is compared.
    QObject::connect(&input, &ScannerInput::scanned, [&](const QString &code) { scanned << code; });
    QString out;
    for (QChar c : typed) {
        // This imitates a key event: Qt's key codes for letters are those of the capitals, so "a"
        // arrives as Key_A with text "a", and Return carries the text "\r".
        const int key = c == QLatin1Char('\n') ? int(Qt::Key_Return) : int(c.toUpper().unicode());
        const QString text = c == QLatin1Char('\n') ? QStringLiteral("\r") : QString(c);
        // A true result means the filter took the key; only refused keys reach the output, as they
        // would reach an input field.
        if (!input.feed(key, text))
            out += c;
    }
    QCOMPARE(out, passed);
    // QTEST reads the expected column itself. A QFETCH would declare a second local variable
    // called scanned.
    QTEST(scanned, "scanned");
}

QTEST_GUILESS_MAIN(TestRegistrationRules)
#include "tst_registration_rules.moc"
