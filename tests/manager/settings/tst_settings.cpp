// The tournament settings window: its rules, the list editing, scanner input, saving a new and an
// open tournament, the defaults and the failures of making a new file.
#include "manager/core/settings/SettingsRules.h"
#include "manager/link/StationLink.h"
#include "manager/settings/TEinstellungenFRM.h"
#include "manager/store/ConfigDb.h"
#include "manager/ui/ScannerInput.h"
#include "tests/support/MainFormFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

using Opt = std::optional<int>;
// The data tables pass an optional number as a test column, and QtTest takes just those types that
// Qt's meta-type system knows. The declaration has to stand at global scope, ahead of the first
// addColumn<Opt>; the QList<Opt> columns further down build on it as well.
Q_DECLARE_METATYPE(Opt)

namespace {

// Reads the texts row by row, so a comparison with the result checks the order of the list and not
// just its content. An empty list gives an empty QStringList.
QStringList listEntries(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Counts from 1 while list rows count from 0: numbered("Ziel", 3) gives "Ziel 1", "Ziel 2", "Ziel
// 3", and "Ziel 5" stands in row 4. A count of 0 gives an empty list.
QStringList numbered(const QString &prefix, int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("%1 %2").arg(prefix).arg(i);
    return out;
}

// The number of targets and the number of target names are set apart from each other, since their
// difference is what many tests turn on: sample(28, 12) leaves 16 targets free, sample(28, 28)
// leaves none. The callers keep names at or below targets. Classes and bows are given in sorted
// order, so loading them into the window does not move them.
TournamentSettings sample(int targets, int names)
{
    TournamentSettings s;
    s.name = QStringLiteral("Herbstturnier");
    s.veranstalter = QStringLiteral("BSC Korvane");
    s.dauer = 2;
    s.klassen = {QStringLiteral("Damen"), QStringLiteral("Herren")};
    s.bogen = {QStringLiteral("BOS"), QStringLiteral("LB")};
    s.anzZiele = targets;
    s.ziele = numbered(QStringLiteral("Ziel"), names);
    return s;
}

// The settings window and its controls.
struct Window {
    // The settings window has to be open already, either because the fixture opened a tournament
    // or because the "FileNew1" action was triggered. This is a lookup and opens nothing itself.
    explicit Window(MainFormFixture &fx) : w(fx.child<TEinstellungenFRM>(ChildKind::Einstellungen))
    {
        QVERIFY2(w, "settings window not open");
    }
    // Finds a control by its object name and its widget class together, so the right name with the
    // wrong class counts as not found.
    template <typename T> T *get(const char *name) const
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        // Ends the whole test program instead of handing back null, because the callers use the
        // result at once without a check.
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    // Short forms of get() that fix the widget class. They share its rule: edit("AnzahlScheiben")
    // would end the run, since that control is a spin box.
    QLineEdit *edit(const char *name) const { return get<QLineEdit>(name); }
    QListWidget *list(const char *name) const { return get<QListWidget>(name); }
    QPushButton *button(const char *name) const { return get<QPushButton>(name); }
    QSpinBox *anzahl() const { return get<QSpinBox>("AnzahlScheiben"); }
    QString targetsCaption() const { return get<QGroupBox>("GroupBox3")->title(); }

    // Types into a field as the keyboard (or a scanner) does.
    void type(const char *field, const QString &keys, bool enter = false) const
    {
        // Looked up as a plain QWidget, so the same method types into line edits and into the spin
        // box "AnzahlScheiben".
        QWidget *f = w->findChild<QWidget *>(QString::fromLatin1(field));
        // Focus alone selects nothing here, so the keys go in at the cursor next to any text
        // already there. A test that wants to replace the text selects it before calling type().
        f->setFocus();
        for (const QChar c : keys) {
            // In "Frühjahrsturnier" the "r" goes out as an ordinary key click, while "ü" (U+00FC,
            // above 0x7F) is sent as an event that carries the character as its text and no known
            // key code. An edit field inserts the text of the event, so both arrive alike.
            if (c.unicode() < 0x80)
                QTest::keyClick(f, char(c.unicode()));
            else // keyClick knows ASCII only
                QTest::sendKeyEvent(QTest::Click, f, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        // With empty keys and enter set, the call does no more than focus the field and press
        // Return, which is how a test reaches the default button from a field.
        if (enter)
            QTest::keyClick(f, Qt::Key_Return);
    }
    // Picks a row with a real mouse click, so the window's own reactions to a selection run as
    // they do for a user. Rows count from 0. visualItemRect() answers in viewport coordinates,
    // hence the click goes to the viewport and not to the list; the row has to lie in the visible
    // part of it.
    void select(const char *listName, int row) const
    {
        QListWidget *l = list(listName);
        l->setFocus();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {},
                          l->visualItemRect(l->item(row)).center());
    }
    void doubleClick(const char *listName, int row) const
    {
        QListWidget *l = list(listName);
        const QPoint at = l->visualItemRect(l->item(row)).center();
        // An item view accepts a double click just on the row that was pressed before it, so a
        // single click at the same point comes first. Without it the view would treat the double
        // click as a mere press.
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
    }

    // Not owned by this helper. After a tournament is closed and another window opened, a test
    // makes a new Window instead of going on with this pointer.
    TEinstellungenFRM *w;
};

} // namespace

// Checks the settings window from its plain rules up to the files it writes. Tests that use the
// window build their own MainFormFixture first, then open a tournament or trigger "FileNew1", and
// then look the window up through Window, so nothing carries over between them. Dialogs are
// scripted: the answer goes into fx.script.answers before the click that needs it, and
// fx.script.shown records what appeared. A function ending in _data supplies the rows for the test
// of the same name, which runs once for each row.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this once before the first test. From then on QStandardPaths answers with test
    // locations, so the run does not touch the settings of the user who starts it.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // ---- rules --------------------------------------------------------------------------------

    void proposedFileName_data()
    {
        // The fallback name with the year comes in when the name is empty or consists of blanks.
        // Blanks around real text are a different case and stay in the proposal, as the last row
        // shows.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("named") << "Frühjahrsturnier"
                               << "Frühjahrsturnier.tm3";
        QTest::newRow("empty") << ""
                               << "Turnier 2026.tm3";
        QTest::newRow("blank") << "   "
                               << "Turnier 2026.tm3";
        QTest::newRow("untrimmed") << " Herbst "
                                   << " Herbst .tm3";
    }
    void proposedFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, proposed);
        // The year is handed in and not taken from the clock, so the expected texts hold in
        // whatever year the test runs.
        QCOMPARE(SettingsRules::proposedFileName(name, 2026), proposed);
    }

    void targetCount_data()
    {
        // An empty typed value stands for an emptied field. The other inputs and results are:
        // names, the targets already named; value, the count that applies; zielEnabled, whether
        // another name may be added; rewrite, whether the field's text has to be replaced; and
        // selectText, whether that text is then selected.
        QTest::addColumn<Opt>("typed");
        QTest::addColumn<int>("names");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("zielEnabled");
        QTest::addColumn<bool>("rewrite");
        QTest::addColumn<bool>("selectText");
        // 20 is below the 24 names, so the count becomes 24. No target is free then, which closes
        // the name field, and the typed 20 differs from 24, so the field is rewritten.
        QTest::newRow("28 to 20 with 24 names") << Opt(20) << 24 << 24 << false << true << false;
        QTest::newRow("as many names") << Opt(28) << 28 << 28 << false << false << false;
        // 28 targets against 27 names leave one free, which is just enough to keep the name field
        // open; the row before, with 28 names, is the other side of that limit.
        QTest::newRow("one name free") << Opt(28) << 27 << 28 << true << false << false;
        // 56 is the upper limit. Going above it is the case that also selects the text: 70 and 57
        // do so, whereas being raised to the number of names does not.
        QTest::newRow("above the most") << Opt(70) << 0 << 56 << true << true << true;
        QTest::newRow("above the most, full") << Opt(57) << 56 << 56 << false << true << true;
        // Without names the lowest count is 1, yet the field is not rewritten for it, neither when
        // it is empty nor when it holds 0. With 3 names, as in the row between, the field is
        // rewritten to 3. What the window shows for an emptied field is checked in
        // numberFieldLimits.
        QTest::newRow("empty, no names") << Opt() << 0 << 1 << true << false << false;
        QTest::newRow("empty with names") << Opt() << 3 << 3 << false << true << false;
        QTest::newRow("zero, no names") << Opt(0) << 0 << 1 << true << false << false;
    }
    void targetCount()
    {
        QFETCH(Opt, typed);
        QFETCH(int, names);
        const SettingsRules::TargetCount r = SettingsRules::applyTargetCount(typed, names);
        // QTEST compares with the column of the given name in the current row, so these expected
        // values need no QFETCH.
        QTEST(r.value, "value");
        QTEST(r.zielEnabled, "zielEnabled");
        QTEST(r.rewrite, "rewrite");
        QTEST(r.selectText, "selectText");
    }

    // The sentence is built from two separate choices. The number of archers decides verb and
    // noun, "verliert 1 Schütze seine Gruppe" against "verlieren 12 Schützen ihre Gruppe"; the
    // number of targets decides the opening, "Mit einem Ziel" against "Mit 20 Zielen".
    void groupLossQuestion_data()
    {
        QTest::addColumn<int>("losing");
        QTest::addColumn<int>("targets");
        QTest::addColumn<QString>("question");
        QTest::newRow("one archer") << 1 << 20
                                    << "Mit 20 Zielen verliert 1 Schütze seine Gruppe. Trotzdem "
                                       "speichern?";
        QTest::newRow("several") << 12 << 20
                                 << "Mit 20 Zielen verlieren 12 Schützen ihre Gruppe. Trotzdem "
                                    "speichern?";
        QTest::newRow("one target") << 3 << 1
                                    << "Mit einem Ziel verlieren 3 Schützen ihre Gruppe. Trotzdem "
                                       "speichern?";
    }
    void groupLossQuestion()
    {
        QFETCH(int, losing);
        QFETCH(int, targets);
        QTEST(SettingsRules::groupLossQuestion(losing, targets), "question");
    }

    // feed() answers true when the key is swallowed and must not reach the field. A "$" starts the
    // swallowing and is itself swallowed. Backspace passes through without ending the mode, as the
    // swallowed Enter after it shows.
    void scannerRule()
    {
        ScannerInput f;
        QVERIFY(!f.feed(Qt::Key_A, "a"));
        QVERIFY(f.feed(Qt::Key_Dollar, "$"));
        QVERIFY(f.isSwallowing());
        QVERIFY(f.feed(Qt::Key_1, "1"));
        QVERIFY(!f.feed(Qt::Key_Backspace, "\b")); // the field can still be corrected
        // The Enter that ends a scan belongs to the scan and is swallowed too, and the mode goes
        // off with it. The next one passes to the field again. The two calls use the keypad's
        // Enter and the main Return, which are different key codes in Qt.
        QVERIFY(f.feed(Qt::Key_Enter, "\r"));
        QVERIFY(!f.isSwallowing());
        QVERIFY(!f.feed(Qt::Key_Return, "\r"));
    }

    // ---- loading ------------------------------------------------------------------------------

    void loadFromDbShowsTheRow()
    {
        MainFormFixture fx;
        TournamentSettings s = sample(28, 12);
        s.klassen = {QStringLiteral("Herren"), QStringLiteral("Damen")}; // stored unsorted
        // The settings are written to a file first and read back by opening it, so what the window
        // shows has gone through the store.
        fx.openTournament(fx.makeTournament("herbst.tm3", s));
        Window win(fx);
        QCOMPARE(win.w->caption(), QStringLiteral("Turniereinstellungen"));
        QCOMPARE(win.edit("Edit1")->text(), s.name);
        QCOMPARE(win.edit("Edit2")->text(), s.veranstalter);
        QVERIFY(win.get<QRadioButton>("Dauer2")->isChecked());
        QCOMPARE(listEntries(win.list("Klassen")), (QStringList{"Damen", "Herren"}));
        QCOMPARE(listEntries(win.list("Boegen")), s.bogen);
        QCOMPARE(listEntries(win.list("Ziele")), s.ziele);
        QCOMPARE(win.anzahl()->value(), 28);
        // With no target selected the caption counts names against the number of targets. 12 of 28
        // are used, so the name field is open, and "Button8" stays off because loading is not a
        // change.
        QCOMPARE(win.targetsCaption(), QStringLiteral("Ziele: (12 von max. 28)"));
        QVERIFY(win.edit("Ziel")->isEnabled());
        QVERIFY(!win.button("Button8")->isEnabled());

        // With a selection the caption changes its meaning: row 2 is the third name, counted
        // against the 12 names and not against the 28 targets. Selecting a row is no change to
        // save either.
        win.select("Ziele", 2);
        QCOMPARE(win.targetsCaption(), QStringLiteral("Ziel: 3 von 12"));
        QVERIFY(win.button("ScheibeMinus")->isEnabled());
        QVERIFY(!win.button("Button8")->isEnabled());
    }

    // ---- the number of targets ----------------------------------------------------------------

    void loweringSnapsBackToTheNames()
    {
        MainFormFixture fx;
        fx.openTournament(fx.makeTournament("t.tm3", sample(28, 24)));
        Window win(fx);
        // A value that is set, not typed, is limited at once: 20 is below the 24 names and becomes
        // 24. That is still less than the stored 28, so there is something to save.
        win.anzahl()->setValue(20);
        QCOMPARE(win.anzahl()->value(), 24);
        QCOMPARE(win.targetsCaption(), QStringLiteral("Ziele: (24 von max. 24)"));
        QVERIFY(!win.edit("Ziel")->isEnabled());
        QVERIFY(win.button("Button8")->isEnabled());
        QCOMPARE(win.w->currentSettings().anzZiele, 24);

        // A lower number typed snaps back when the typing ends, not at the first digit.
        win.anzahl()->setFocus();
        // The selection lets the typed digit replace the 24 instead of being added to it. The test
        // reads cleanText() because the text under way is what matters here; Return then ends the
        // typing and brings the limit.
        win.anzahl()->selectAll();
        QTest::keyClicks(win.anzahl(), "1");
        QCOMPARE(win.anzahl()->cleanText(), QStringLiteral("1"));
        QTest::keyClick(win.anzahl(), Qt::Key_Return);
        QCOMPARE(win.anzahl()->value(), 24);
    }

    void fullTargetsDisableZiel()
    {
        MainFormFixture fx;
        fx.openTournament(fx.makeTournament("t.tm3", sample(28, 28)));
        Window win(fx);
        QVERIFY(!win.edit("Ziel")->isEnabled());

        // Row 4 holds "Ziel 5", the name that has to be missing afterwards. Removing it frees one
        // target, and that opens the name field again.
        win.select("Ziele", 4);
        QTest::mouseClick(win.button("ScheibeMinus"), Qt::LeftButton);
        QCOMPARE(win.list("Ziele")->count(), 27);
        QVERIFY(!win.list("Ziele")->findItems("Ziel 5", Qt::MatchExactly).size());
        QVERIFY(win.edit("Ziel")->isEnabled());
        QCOMPARE(win.targetsCaption(), QStringLiteral("Ziele: (27 von max. 28)"));

        // Enter in Ziel adds at the end of the course; the last free target closes the field.
        win.type("Ziel", "Bär", true);
        // Row 27 is the last of 28. The new name stands there although "Ziel 5" left its gap in
        // the middle, since targets are kept in course order and not sorted.
        QCOMPARE(win.list("Ziele")->item(27)->text(), QStringLiteral("Bär"));
        QVERIFY(!win.edit("Ziel")->isEnabled());
        QCOMPARE(win.targetsCaption(), QStringLiteral("Ziele: (28 von max. 28)"));
    }

    void numberFieldLimits_data()
    {
        QTest::addColumn<int>("targets");
        QTest::addColumn<int>("names");
        QTest::addColumn<QString>("keys"); // typed over the selected field, then Enter
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("zielEnabled");
        QTest::newRow("above 56") << 28 << 0 << "70"
                                  << "56"
                                  << "Ziele: (0 von max. 56)" << true;
        // An emptied field takes back the number it had; it never counts as 1.
        QTest::newRow("emptied, no names") << 28 << 0 << ""
                                           << "28"
                                           << "Ziele: (0 von max. 28)" << true;
        QTest::newRow("emptied with names") << 28 << 3 << ""
                                            << "28"
                                            << "Ziele: (3 von max. 28)" << true;
        // Zero is treated like an emptied field: it gives back the earlier 28 and is not raised to
        // the 3 names.
        QTest::newRow("zero") << 28 << 3 << "0"
                              << "28"
                              << "Ziele: (3 von max. 28)" << true;
        // The lower limit comes when the typing ends: "30" over "24" with 24 names.
        QTest::newRow("larger than the names") << 24 << 24 << "30"
                                               << "30"
                                               << "Ziele: (24 von max. 30)" << true;
        // 20 is a real number, but below the 24 names, so it becomes 24 and not the earlier 28.
        // All targets are named then, and the name field closes.
        QTest::newRow("below the names") << 28 << 24 << "20"
                                         << "24"
                                         << "Ziele: (24 von max. 24)" << false;
    }
    void numberFieldLimits()
    {
        QFETCH(int, targets);
        QFETCH(int, names);
        QFETCH(QString, keys);
        MainFormFixture fx;
        fx.openTournament(fx.makeTournament("t.tm3", sample(targets, names)));
        Window win(fx);
        QSpinBox *field = win.anzahl();
        field->setFocus();
        field->selectAll();
        // keyClicks() with an empty text would send nothing and leave the old number in place. One
        // Backspace on the selected text empties the field.
        if (keys.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, keys);
        QTest::keyClick(field, Qt::Key_Return);
        QTEST(field->cleanText(), "shown");
        QTEST(win.targetsCaption(), "caption");
        QTEST(win.edit("Ziel")->isEnabled(), "zielEnabled");
        // Whatever number is typed, the names themselves stay as they were; the number gives way
        // to them.
        QCOMPARE(listEntries(win.list("Ziele")).size(), names);
    }

    // ---- list editing -------------------------------------------------------------------------

    void classesStaySorted()
    {
        MainFormFixture fx;
        fx.find<QAction>("FileNew1")->trigger();
        Window win(fx);
        for (const char *c : {"Compound", "bos", "Ärger", "armbrust", "BOS"})
            win.type("Bogen", QString::fromUtf8(c), true);
        // The order ignores case and places "Ä" with "A": "Ärger" comes before "armbrust" because
        // "g" sorts before "m". "bos" and "BOS" differ in case alone and stay in the order they
        // were typed.
        QCOMPARE(listEntries(win.list("Boegen")),
                 (QStringList{"Ärger", "armbrust", "bos", "BOS", "Compound"}));
        QVERIFY(win.edit("Bogen")->text().isEmpty());

        // Edit an entry: it moves to its sorted place; the list's "+" reads "ok" meanwhile.
        win.doubleClick("Boegen", 4);
        QCOMPARE(win.button("BogenPlus")->text(), QStringLiteral("ok"));
        QCOMPARE(win.edit("Bogen")->text(), QStringLiteral("Compound"));
        QVERIFY(!win.button("BogenMinus")->isEnabled());
        win.edit("Bogen")->setText("Armbrust 2");
        QTest::mouseClick(win.button("BogenPlus"), Qt::LeftButton);
        // "Compound" is replaced and not joined by a sixth entry, and the new text goes where
        // sorting puts it, right behind "armbrust".
        QCOMPARE(listEntries(win.list("Boegen")),
                 (QStringList{"Ärger", "armbrust", "Armbrust 2", "bos", "BOS"}));
        QCOMPARE(win.button("BogenPlus")->text(), QStringLiteral("+"));

        // Blank text adds nothing, but counts as a change.
        win.type("Klasse", "   ", true);
        QCOMPARE(win.list("Klassen")->count(), 0);
        QVERIFY(win.button("Button8")->isEnabled());

        win.select("Boegen", 0);
        QVERIFY(win.button("BogenMinus")->isEnabled());
        QTest::mouseClick(win.button("BogenMinus"), Qt::LeftButton);
        QCOMPARE(win.list("Boegen")->count(), 4);
        // Removing an entry leaves the minus button off, so a second click does not take the next
        // row by accident.
        QVERIFY(!win.button("BogenMinus")->isEnabled());
    }

    void sortedAsInsertedOneByOne_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("empty") << QStringList{};
        QTest::newRow("in order") << QStringList{"Damen", "Herren", "Jugend"};
        QTest::newRow("reversed") << QStringList{"Schüler", "Jugend", "Herren", "Damen"};
        QTest::newRow("case and umlauts")
            << QStringList{"Compound", "bos", "Ärger", "armbrust", "BOS", "Bos"};
        QTest::newRow("equal entries keep their order")
            << QStringList{"BOS", "LB", "bos", "lb", "Bos"};
        QTest::newRow("blanks and empty entries") << QStringList{" LB", "", "LB ", "", "A"};
    }
    // Compares two ways to the same order: sorted() for a whole list at once, and sortedPosition()
    // for one entry at a time, as when a user types them in. If only one of them is changed, a
    // list would come out differently after loading than after typing. The order itself is pinned
    // down in classesStaySorted.
    void sortedAsInsertedOneByOne()
    {
        QFETCH(QStringList, entries);
        QStringList oneByOne;
        // Each position is worked out against the entries placed so far, so the partial list is in
        // order before every insertion.
        for (const QString &e : entries)
            oneByOne.insert(SettingsRules::sortedPosition(oneByOne, e), e);
        QCOMPARE(SettingsRules::sorted(entries), oneByOne);
    }

    void hugeListsLoad()
    {
        // A tournament row with 100,000 classes and bows: the window shows them at once
        // instead of sorting them in for minutes.
        constexpr int Entries = 100000;
        TournamentSettings s = sample(28, 12);
        s.klassen.clear();
        s.bogen.clear();
        // The classes go in from last to first, so loading really has to sort them, whereas the
        // bows are in order already. Six digits with leading zeros make the order of the texts
        // that of the numbers; without them "Klasse 10" would come before "Klasse 2".
        for (int i = Entries; i >= 1; --i)
            s.klassen << QStringLiteral("Klasse %1").arg(i, 6, 10, QChar(u'0'));
        for (int i = 1; i <= Entries; ++i)
            s.bogen << QStringLiteral("Bogen %1").arg(i, 6, 10, QChar(u'0'));
        MainFormFixture fx;
        fx.openTournament(fx.makeTournament("riesig.tm3", s));
        Window win(fx);
        const QListWidget *klassen = win.list("Klassen");
        QCOMPARE(klassen->count(), Entries);
        QCOMPARE(klassen->item(0)->text(), QStringLiteral("Klasse 000001"));
        QCOMPARE(klassen->item(Entries - 1)->text(), QStringLiteral("Klasse 100000"));
        QCOMPARE(listEntries(win.list("Boegen")), s.bogen);
    }

    void targetEditKeepsCourseOrder()
    {
        MainFormFixture fx;
        fx.openTournament(fx.makeTournament("t.tm3", sample(3, 3)));
        Window win(fx);
        QVERIFY(!win.edit("Ziel")->isEnabled());
        // With 3 of 3 targets named the field is closed for new names. Editing needs no free
        // target, so the double click opens it, and it closes again once the edit is taken over.
        win.doubleClick("Ziele", 1);
        QVERIFY(win.edit("Ziel")->isEnabled());
        QCOMPARE(win.button("ScheibePlus")->text(), QStringLiteral("ok"));
        QCOMPARE(win.targetsCaption(), QStringLiteral("Ziel: 2 von 3"));
        // Typing adds at the cursor, so the text taken over from the row is selected for the keys
        // to replace it.
        win.edit("Ziel")->selectAll();
        win.type("Ziel", "Auerhahn", true);
        // The edited name stays in row 1. Sorted like classes and bows, "Auerhahn" would have
        // moved to the top.
        QCOMPARE(listEntries(win.list("Ziele")), (QStringList{"Ziel 1", "Auerhahn", "Ziel 3"}));
        QVERIFY(!win.edit("Ziel")->isEnabled());
        QCOMPARE(win.button("ScheibePlus")->text(), QStringLiteral("+"));
    }

    void blankTargetDoesNothing()
    {
        MainFormFixture fx;
        fx.openTournament(fx.makeTournament("t.tm3", sample(10, 2)));
        Window win(fx);
        // Blank input differs by field. In "Ziel" it stays where it is and does not count as a
        // change, while a blank class does count as one, as classesStaySorted shows.
        win.type("Ziel", "   ", true);
        QCOMPARE(win.list("Ziele")->count(), 2);
        QCOMPARE(win.edit("Ziel")->text(), QStringLiteral("   "));
        QVERIFY(!win.button("Button8")->isEnabled());
    }

    // ---- scanner ------------------------------------------------------------------------------

    void scanIsSwallowed_data()
    {
        QTest::addColumn<QString>("field");
        // The rows take in the spin box as well as the line edits, because a scan goes to
        // whichever control has the focus. Without the swallowing, "$17" could end up in the
        // tournament's name or in its number of targets.
        for (const char *f : {"Edit1", "Edit2", "AnzahlScheiben", "Klasse", "Bogen", "Ziel"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }
    void scanIsSwallowed()
    {
        QFETCH(QString, field);
        MainFormFixture fx;
        fx.openTournament(fx.makeTournament("t.tm3", sample(28, 3)));
        Window win(fx);
        const TournamentSettings before = win.w->currentSettings();
        win.type(field.toLatin1().constData(), "$17", true);
        const TournamentSettings after = win.w->currentSettings();
        QCOMPARE(after.name, before.name);
        QCOMPARE(after.veranstalter, before.veranstalter);
        QCOMPARE(after.anzZiele, before.anzZiele);
        QCOMPARE(after.klassen, before.klassen);
        QCOMPARE(after.bogen, before.bogen);
        QCOMPARE(after.ziele, before.ziele);
        // Text waiting in these three fields is not part of the settings until it is added to a
        // list, so the comparison above would not notice it.
        for (const char *e : {"Klasse", "Bogen", "Ziel"})
            QVERIFY(win.edit(e)->text().isEmpty());
        // The scan's Enter pressed nothing either.
        QVERIFY(!win.button("Button8")->isEnabled());
        QCOMPARE(fx.script.shown.size(), 0);
    }

    void swallowModeIsShared()
    {
        MainFormFixture fx;
        fx.find<QAction>("FileNew1")->trigger();
        Window win(fx);
        // No Enter follows, so the swallowing is still on when the test moves to the next field. A
        // mode kept for each field apart would let "4711" through as a class.
        win.type("Edit1", "$");
        win.type("Klasse", "4711", true); // the rest of the scan lands in another field
        QCOMPARE(win.list("Klassen")->count(), 0);
        QVERIFY(win.edit("Edit1")->text().isEmpty());
        win.type("Klasse", "Herren", true); // the mode is off again
        QCOMPARE(listEntries(win.list("Klassen")), QStringList{"Herren"});
    }

    // ---- saving -------------------------------------------------------------------------------

    void newTournamentIsMadeAndReopened()
    {
        MainFormFixture fx;
        fx.find<QAction>("FileNew1")->trigger();
        Window win(fx);
        QCOMPARE(win.w->caption(), QStringLiteral("Neues Turnier"));
        win.type("Edit1", "Frühjahrsturnier");
        win.type("Edit2", "BSC Korvane");
        QTest::mouseClick(win.get<QRadioButton>("Dauer2"), Qt::LeftButton);
        for (const char *k : {"Herren", "Damen", "Jugend"})
            win.type("Klasse", QString::fromUtf8(k), true);
        for (const char *b : {"LB", "BOS"})
            win.type("Bogen", QString::fromUtf8(b), true);
        // The number of targets comes before the names, since names can be added just as long as a
        // target is free.
        win.anzahl()->setValue(28);
        // The names are deliberately out of alphabetical order: if they come back as "Hirsch",
        // "Bär", "Wildschwein", the course order has survived saving and loading.
        for (const char *z : {"Hirsch", "Bär", "Wildschwein"})
            win.type("Ziel", QString::fromUtf8(z), true);
        // Taken before saving, so that the reopened window is compared with what was typed and not
        // with what saving may have made of it.
        const TournamentSettings typed = win.w->currentSettings();

        const QString path = fx.folders().data + "Frühjahrsturnier.tm3";
        fx.script.answers << path;
        win.type("Edit1", "", true); // Enter presses the default button
        QCOMPARE(fx.script.shown.size(), 1);
        QCOMPARE(fx.script.shown[0].kind, Dialogs::Kind::SaveFile);
        QCOMPARE(fx.script.shown[0].title, QStringLiteral("Turnier Speichern"));
        // The text of the recorded dialog is the path it proposed: the data folder plus the name
        // of the tournament. It equals the scripted answer here, as if the user had accepted the
        // proposal.
        QCOMPARE(fx.script.shown[0].text, path);

        // Saving a new tournament also opens it. The main window therefore has to switch over:
        // title, button texts, which buttons are on, and the running timer of the station link.
        QVERIFY(fx.session->tournament());
        QCOMPARE(fx.session->tournament()->path(), path);
        QCOMPARE(fx.form->windowTitle(), QStringLiteral("Korvane - Frühjahrsturnier"));
        QCOMPARE(fx.button("TurnierNeuBTN")->text(), QStringLiteral("Turniereinstellungen"));
        QVERIFY(fx.button("AnmeldungBTN")->isEnabled());
        QVERIFY(!fx.button("OeffnenBTN")->isEnabled());
        QVERIFY(fx.session->link().timer()->isActive());
        QVERIFY(!win.button("Button8")->isEnabled());
        // The name starts with a dot, which makes the file a hidden one on Unix. Without
        // QDir::Hidden the list would leave it out and the check would pass even with the file
        // there.
        QVERIFY(!QDir(fx.folders().data)
                     .entryList(QDir::Hidden | QDir::Files)
                     .contains(".Frühjahrsturnier.tm3.neu"));

        fx.form->SchliessenBTNClick();
        MainFormFixture::settle();
        QVERIFY(!fx.session->tournament());
        fx.openTournament(path);
        Window again(fx);
        const TournamentSettings reopened = again.w->currentSettings();
        QCOMPARE(reopened.name, typed.name);
        QCOMPARE(reopened.veranstalter, typed.veranstalter);
        QCOMPARE(reopened.dauer, 2);
        // Typed as "Herren", "Damen", "Jugend", the classes come back sorted.
        QCOMPARE(reopened.klassen, (QStringList{"Damen", "Herren", "Jugend"}));
        QCOMPARE(reopened.bogen, (QStringList{"BOS", "LB"}));
        QCOMPARE(reopened.anzZiele, 28);
        QCOMPARE(reopened.ziele, (QStringList{"Hirsch", "Bär", "Wildschwein"}));
    }

    void cancelledDialogSavesNothing()
    {
        MainFormFixture fx;
        fx.find<QAction>("FileNew1")->trigger();
        Window win(fx);
        win.type("Edit1", "Sommer");
        QTest::mouseClick(win.button("Button8"), Qt::LeftButton); // no answer: cancelled
        QCOMPARE(fx.script.shown.size(), 1);
        QCOMPARE(fx.script.shown[0].text, fx.folders().data + "Sommer.tm3");
        QVERIFY(!fx.session->tournament());
        // An empty data folder shows that opening the window and asking for a name create nothing
        // on disk. "Button8" stays on, so the user can try again with what was typed.
        QVERIFY(QDir(fx.folders().data).isEmpty());
        QVERIFY(win.button("Button8")->isEnabled());
    }

    void failedNewFileLeavesNothing_data()
    {
        // The three rows fail at different points: the file to copy from is missing, the place to
        // write to is missing, or the writing of the defaults fails. The outcome has to be the
        // same each time, with no file, no open tournament and the input still in the window.
        QTest::addColumn<QString>("failure");
        QTest::newRow("template missing") << "template";
        QTest::newRow("folder not writable") << "folder";
        QTest::newRow("row not written") << "row";
    }
    void failedNewFileLeavesNothing()
    {
        QFETCH(QString, failure);
        // A program folder of its own, so its template can be taken away.
        QTemporaryDir program;
        const QString bin = TestSupport::binFolder() + "/";
        QVERIFY(QFile::copy(bin + "Korvane.cfg", program.filePath("Korvane.cfg")));
        if (failure != "template")
            QVERIFY(QFile::copy(bin + "Korvane.abs", program.filePath("Korvane.abs")));
        MainFormFixture fx(program.path() + "/");
        fx.find<QAction>("FileNew1")->trigger();
        Window win(fx);
        win.type("Edit1", "Pfingstturnier");
        win.type("Klasse", "Herren", true);
        // Saving then writes the defaults too. The "row" case depends on it, because the closed
        // configuration makes that write fail.
        win.get<QCheckBox>("Vorgabe")->setChecked(true);

        QString target = fx.folders().data + "Pfingstturnier.tm3";
        // The folder "fehlt" does not exist, so no file can be created in it.
        if (failure == "folder")
            target = fx.folders().data + "fehlt/Pfingstturnier.tm3";
        if (failure == "row")
            fx.session->config().close(); // the defaults cannot be written
        fx.script.answers << target;
        QTest::mouseClick(win.button("Button8"), Qt::LeftButton);

        // Two dialogs: the one asking for the file name and, after it, the error. The error has to
        // name the file concerned, the template in one case and the new tournament in the other;
        // for "row" its text is left open.
        QCOMPARE(fx.script.shown.size(), 2);
        QCOMPARE(fx.script.shown[1].kind, Dialogs::Kind::Error);
        if (failure != "row")
            QVERIFY2(fx.script.shown[1].text.contains(failure == "template" ? "Korvane.abs"
                                                                            : "Pfingstturnier"),
                     qPrintable(fx.script.shown[1].text));
        QVERIFY(!fx.session->tournament());
        QCOMPARE(fx.form->windowTitle(), QStringLiteral("Korvane"));
        QCOMPARE(fx.button("TurnierNeuBTN")->text(), QStringLiteral("Neues Turnier"));
        QVERIFY(!fx.button("AnmeldungBTN")->isEnabled());
        // Hidden files are listed as well, so a temporary file with a leading dot would be found.
        QCOMPARE(QDir(fx.folders().data).entryList(QDir::Files | QDir::Hidden), QStringList{});
        QCOMPARE(win.edit("Edit1")->text(), QStringLiteral("Pfingstturnier"));
        QCOMPARE(listEntries(win.list("Klassen")), QStringList{"Herren"});
        QVERIFY(win.button("Button8")->isEnabled());

        if (failure == "template") {
            // With the template back, saving again works.
            QVERIFY(QFile::copy(bin + "Korvane.abs", program.filePath("Korvane.abs")));
            // The first attempt used up its answer, so the second one needs an answer of its own.
            fx.script.answers << fx.folders().data + "Pfingstturnier.tm3";
            QTest::mouseClick(win.button("Button8"), Qt::LeftButton);
            QVERIFY(fx.session->tournament());
            QCOMPARE(fx.session->tournament()->settings().klassen, QStringList{"Herren"});
        }
    }

    void openTournamentSave()
    {
        MainFormFixture fx;
        fx.openTournament(fx.makeTournament("t.tm3", sample(28, 3)));
        QCOMPARE(fx.form->windowTitle(), QStringLiteral("Korvane - Herbstturnier"));
        Window win(fx);
        win.edit("Edit1")->setText("Herbstturnier 2026");
        // Stopped before saving, so that the active timer checked below speaks for the save and
        // not for the earlier opening of the tournament.
        fx.session->link().stopDiscovery();
        QTest::mouseClick(win.button("Button8"), Qt::LeftButton);
        QCOMPARE(fx.script.shown.size(), 0); // no dialog for an open tournament
        QCOMPARE(fx.session->tournament()->settings().name, QStringLiteral("Herbstturnier 2026"));
        // The title keeps the old name until the tournament is opened again.
        QCOMPARE(fx.form->windowTitle(), QStringLiteral("Korvane - Herbstturnier"));
        QVERIFY(fx.session->link().timer()->isActive());
        QVERIFY(!win.button("Button8")->isEnabled());

        // Closing saves the window's state as maximised under "Neu".
        win.w->close();
        MainFormFixture::settle();
        QCOMPARE(fx.session->config().geometry("Neu").state, 2);
    }

    void groupLimitCleanup_data()
    {
        QTest::addColumn<int>("targets");
        QTest::addColumn<QList<Opt>>("groups");
        const QList<Opt> before{Opt(1), Opt(20), Opt(21), Opt(30), Opt(), Opt(0)};
        QTest::newRow("30 to 40") << 40 << before;
        // The limit includes the last target: with 20 targets group 20 stays, while 21 and 30 are
        // emptied. An archer without a group and one in group 0 keep what they have, and 0 is not
        // turned into an empty value.
        QTest::newRow("30 to 20") << 20 << QList<Opt>{Opt(1), Opt(20), Opt(), Opt(), Opt(), Opt(0)};
    }
    void groupLimitCleanup()
    {
        QFETCH(int, targets);
        QFETCH(QList<Opt>, groups);
        MainFormFixture fx;
        QList<Archer> archers;
        for (Opt g : {Opt(1), Opt(20), Opt(21), Opt(30), Opt(), Opt(0)}) {
            Archer a;
            a.name = QStringLiteral("Schütze %1").arg(archers.size());
            a.anwTage = 12;
            a.gruppe = g;
            archers << a;
        }
        fx.openTournament(fx.makeTournament("t.tm3", sample(30, 0), archers));
        Window win(fx);
        win.anzahl()->setValue(targets);
        // With 40 targets no group is lost and no question comes, so the answer is simply left
        // over.
        fx.script.answers << int(QMessageBox::Yes); // asked when groups are lost
        QTest::mouseClick(win.button("Button8"), Qt::LeftButton);
        // Read back from the tournament's store. The comparison goes by position, so it also
        // relies on the archers coming back in the order they were made.
        QList<Opt> after;
        for (const Archer &a : fx.session->tournament()->archers())
            after << a.gruppe;
        QCOMPARE(after, groups);
        QCOMPARE(fx.session->tournament()->settings().anzZiele, targets);
    }

    void groupLossIsAskedFirst_data()
    {
        QTest::addColumn<QString>("typed"); // over the number of targets, 30
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("targets"); // stored afterwards
        QTest::addColumn<QList<Opt>>("groups");
        const QList<Opt> before{Opt(1), Opt(20), Opt(21), Opt(30), Opt()};
        QTest::newRow("Nein") << "20" << int(QMessageBox::No) << 30 << before;
        QTest::newRow("Ja") << "20" << int(QMessageBox::Yes) << 20
                            << QList<Opt>{Opt(1), Opt(20), Opt(), Opt(), Opt()};
        // An emptied field is no number of its own: nothing is lost and nothing asked.
        QTest::newRow("emptied") << "" << int(QMessageBox::Yes) << 30 << before;
    }
    void groupLossIsAskedFirst()
    {
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QList<Archer> archers;
        for (Opt g : {Opt(1), Opt(20), Opt(21), Opt(30), Opt()}) {
            Archer a;
            a.name = QStringLiteral("Schütze %1").arg(archers.size());
            a.anwTage = 12;
            a.gruppe = g;
            archers << a;
        }
        MainFormFixture fx;
        fx.openTournament(fx.makeTournament("t.tm3", sample(30, 0), archers));
        Window win(fx);
        fx.script.answers << answer;
        win.anzahl()->setFocus();
        win.anzahl()->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(win.anzahl(), Qt::Key_Backspace);
        else
            QTest::keyClicks(win.anzahl(), typed);
        // No Return is pressed before, so the click on the button has to deal with a number still
        // being typed: "20" must count, and an emptied field must not.
        QTest::mouseClick(win.button("Button8"), Qt::LeftButton);

        QList<Opt> after;
        for (const Archer &a : fx.session->tournament()->archers())
            after << a.gruppe;
        QTEST(after, "groups");
        QTEST(fx.session->tournament()->settings().anzZiele, "targets");
        if (typed.isEmpty()) {
            QCOMPARE(fx.script.shown.size(), 0);
            return;
        }
        QCOMPARE(fx.script.shown.size(), 1);
        QCOMPARE(fx.script.shown[0].kind, Dialogs::Kind::Question);
        // Two archers lose their group, those in 21 and 30, which gives "Mit 20 Zielen verlieren 2
        // Schützen ihre Gruppe".
        QCOMPARE(fx.script.shown[0].text, SettingsRules::groupLossQuestion(2, 20));
        // After "Nein" what was typed can still be saved.
        QCOMPARE(win.button("Button8")->isEnabled(), answer == QMessageBox::No);
    }

    void failedDefaultsSaveNothing()
    {
        QList<Archer> archers;
        // With 20 targets the archer in group 25 would lose it, so the save has two changes that
        // must not go through alone: the number of targets and this group.
        for (Opt g : {Opt(5), Opt(25)}) {
            Archer a;
            a.name = QStringLiteral("Schütze %1").arg(archers.size());
            a.anwTage = 12;
            a.gruppe = g;
            archers << a;
        }
        MainFormFixture fx;
        fx.openTournament(fx.makeTournament("t.tm3", sample(30, 0), archers));
        Window win(fx);
        win.anzahl()->setValue(20);
        win.get<QCheckBox>("Vorgabe")->setChecked(true);
        fx.session->config().close(); // the defaults cannot be written
        // The question about the lost group has to be answered with yes, otherwise saving would
        // end there and never get to the defaults.
        fx.script.answers << int(QMessageBox::Yes);
        QTest::mouseClick(win.button("Button8"), Qt::LeftButton);

        // The last dialog is looked at because the question was shown before the error.
        QCOMPARE(fx.script.shown.last().kind, Dialogs::Kind::Error);
        // The tournament's row and its archers' groups are as they were: one outcome.
        QCOMPARE(fx.session->tournament()->settings().anzZiele, 30);
        QCOMPARE(fx.session->tournament()->archers().last().gruppe, Opt(25));
        QVERIFY(win.button("Button8")->isEnabled());
    }

    void bareFileNameGetsTheExtension()
    {
        MainFormFixture fx;
        fx.find<QAction>("FileNew1")->trigger();
        Window win(fx);
        win.type("Edit1", "Sommer");
        fx.script.answers << fx.folders().data + "Sommerturnier";
        QTest::mouseClick(win.button("Button8"), Qt::LeftButton);
        QVERIFY(fx.session->tournament());
        QCOMPARE(fx.session->tournament()->path(), fx.folders().data + "Sommerturnier.tm3");
        QCOMPARE(QDir(fx.folders().data).entryList({"*.tm3"}, QDir::Files),
                 QStringList{"Sommerturnier.tm3"});
    }

    void replacedFileSurvivesAFailure()
    {
        MainFormFixture fx;
        // This tournament has 3 names and a title of its own, by which the file is recognised
        // again after the failed save over it.
        const QString path = fx.makeTournament("alt.tm3", sample(12, 3));
        fx.find<QAction>("FileNew1")->trigger();
        Window win(fx);
        win.type("Edit1", "Neu");
        win.get<QCheckBox>("Vorgabe")->setChecked(true);
        fx.session->config().close(); // the defaults cannot be written
        fx.script.answers << path;    // the dialog asked and the user chose to replace it
        QTest::mouseClick(win.button("Button8"), Qt::LeftButton);
        QCOMPARE(fx.script.shown.last().kind, Dialogs::Kind::Error);
        QVERIFY(!fx.session->tournament());
        // The old tournament is still there, whole.
        auto old = TournamentFile::open(path);
        QCOMPARE(old->settings().name, QStringLiteral("Herbstturnier"));
        QCOMPARE(old->settings().ziele.size(), 3);
        QCOMPARE(QDir(fx.folders().data).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"alt.tm3"});
    }

    void classAndBowFitTheirColumns_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("list");
        QTest::newRow("class") << "Klasse"
                               << "Klassen";
        QTest::newRow("bow") << "Bogen"
                             << "Boegen";
    }
    void classAndBowFitTheirColumns()
    {
        QFETCH(QString, field);
        QFETCH(QString, list);
        MainFormFixture fx;
        fx.find<QAction>("FileNew1")->trigger();
        Window win(fx);
        // 27 characters long; the first 20 are "Traditionell Langbog". The field's own limit drops
        // the remaining keys, so the user sees the cut while typing and not after saving.
        const QString tooLong = QStringLiteral("Traditionell Langbogen Holz");
        win.type(field.toLatin1().constData(), tooLong, true);
        // An archer's class and bow hold 20 characters; the entry stops there.
        QCOMPARE(listEntries(win.list(list.toLatin1().constData())), QStringList{tooLong.left(20)});
        QCOMPARE(win.edit(field.toLatin1().constData())->maxLength(), 20);
    }

    void defaultsRoundTrip()
    {
        MainFormFixture fx;
        fx.find<QAction>("FileNew1")->trigger();
        Window win(fx);
        win.type("Edit1", "Vereinsmeisterschaft");
        win.type("Edit2", "BSC Korvane");
        QTest::mouseClick(win.get<QRadioButton>("Dauer2"), Qt::LeftButton);
        win.type("Klasse", "Herren", true);
        win.type("Bogen", "LB", true);
        win.anzahl()->setValue(24);
        win.type("Ziel", "Hirsch", true);
        QTest::mouseClick(win.get<QCheckBox>("Vorgabe"), Qt::LeftButton);
        fx.script.answers << fx.folders().data + "vm.tm3";
        QTest::mouseClick(win.button("Button8"), Qt::LeftButton);
        QVERIFY(fx.session->tournament());
        // The target names are stored with the defaults, but a new tournament does not take them
        // over: the window opened below starts with no names and an empty title, and has
        // organiser, duration, classes, bows and the number 24 filled in.
        QCOMPARE(fx.session->config().defaults().ziele, QStringList{"Hirsch"});

        fx.form->SchliessenBTNClick();
        MainFormFixture::settle();
        fx.find<QAction>("FileNew1")->trigger();
        Window next(fx);
        QCOMPARE(next.w->caption(), QStringLiteral("Neues Turnier"));
        // The tick holds for one save. Were it still set, the next new tournament would overwrite
        // the defaults unasked.
        QVERIFY(!next.get<QCheckBox>("Vorgabe")->isChecked());
        const TournamentSettings s = next.w->currentSettings();
        QCOMPARE(s.name, QString());
        QCOMPARE(s.veranstalter, QStringLiteral("BSC Korvane"));
        QCOMPARE(s.dauer, 2);
        QCOMPARE(s.klassen, QStringList{"Herren"});
        QCOMPARE(s.bogen, QStringList{"LB"});
        QCOMPARE(s.anzZiele, 24);
        QCOMPARE(s.ziele, QStringList{});
        QCOMPARE(next.targetsCaption(), QStringLiteral("Ziele: (0 von max. 24)"));
        // Values filled in from the defaults are no change by the user, so there is nothing to
        // save yet.
        QVERIFY(!next.button("Button8")->isEnabled());
    }

    void textsAreStoredVerbatim()
    {
        MainFormFixture fx;
        fx.openTournament(fx.makeTournament("t.tm3", sample(10, 0)));
        Window win(fx);
        const QString longName = QString(60, QChar('N'));
        // Within the 20 characters a class may have.
        const QString sqlClass = QStringLiteral("\";DROP TABLE Schütze");
        const QString quoted = QStringLiteral("\"BOS\"; 'LB'");
        const QString target = QStringLiteral("Reh' OR '1'='1");
        // The field accepts all 60 characters. The cut to 50 happens on the way to the store, so
        // the saved name and the window's text differ afterwards.
        win.edit("Edit1")->setText(longName);
        win.edit("Edit2")->setText(longName);
        win.type("Klasse", sqlClass, true);
        win.type("Bogen", quoted, true);
        win.type("Ziel", target, true);
        QTest::mouseClick(win.button("Button8"), Qt::LeftButton);

        const TournamentSettings s = fx.session->tournament()->settings();
        QCOMPARE(s.name, longName.left(50));
        QCOMPARE(s.veranstalter, longName.left(50));
        // The sample brings classes and bows of its own, so these lists are searched for the new
        // entry; the targets started empty and can be compared whole.
        QVERIFY(s.klassen.contains(sqlClass));
        QVERIFY(s.bogen.contains(quoted));
        QCOMPARE(s.ziele, QStringList{target});
        QCOMPARE(fx.session->tournament()->archerCount(), 0); // the table is still there
        QCOMPARE(win.edit("Edit1")->text(), longName);        // the window keeps what was typed
    }
};

// The tests create real widgets, so this main function sets up a QApplication. The include below
// it brings in the meta-object code of the test class, which is needed because the class is
// declared in a source file and not in a header.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
