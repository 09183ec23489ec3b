/*
 * Drives the registration desk window through its own widgets and checks the result in the
 * tournament file, the configuration's pool of known archers, the messages sent to the station and
 * the state of the main window. A test seeds both databases through Desk::open(), which opens the
 * window and swaps in a recording station; the test then types, clicks or calls handlers, and
 * reads back. Message boxes are scripted: answers are queued before the action that asks, and the
 * boxes shown are kept in order for checking. Widget access goes through a pointer that open()
 * sets, so open() has to succeed first. Several cases make a write fail or block it, to show that
 * archer, pool and station stay in step.
 */
#include "manager/core/registration/StationSender.h"
#include "manager/link/StationLink.h"
#include "manager/registration/ArcherTableModel.h"
#include "manager/registration/TAnmeldungFRM.h"
#include "manager/store/Folders.h"
#include "manager/store/StoreError.h"
#include "manager/ui/MainServices.h"
#include "manager/ui/ScannerInput.h"
#include "tests/support/MainFormFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// Stands in for the group station the link is connected to.
class FakeStation : public StationSender {
public:
    // One archer as it was sent. The group is a plain int here, so an archer without a group shows
    // up as 0.
    struct Record {
        int id;
        QString name;
        int gruppe;
    };
    // Tests set this to false to check that a deletion goes through without a message to the
    // station.
    bool connected = true;
    // Kept in the order of sending, so first() and last() tell which save caused a message, and
    // the size shows that a save sent exactly once.
    QList<Record> archers;
    QList<int> deletes;

    bool isConnected() const override { return connected; }
    // Records without looking at connected, so a send attempted while the station is away would
    // still be visible to a test.
    void sendArcher(ArcherId id, const QString &name, int gruppe) override
    {
        archers << Record{int(id), name, gruppe};
    }
    void sendDelete(ArcherId id) override { deletes << int(id); }
};

// Base settings for the tests. The pool test depends on "Senioren" and "CU" being absent from
// these lists, and enter() depends on the names it is given being present, because it looks them
// up by text.
TournamentSettings twoDays()
{
    TournamentSettings s;
    s.name = QStringLiteral("Herbstturnier");
    s.veranstalter = QStringLiteral("BSC Waldhausen");
    s.dauer = 2;
    s.klassen = {QStringLiteral("Damen"), QStringLiteral("Herren"), QStringLiteral("Jugend")};
    s.bogen = {QStringLiteral("BB"), QStringLiteral("BOS"), QStringLiteral("LB")};
    s.anzZiele = 28;
    return s;
}

// An archer ready for insertArcher(). The attendance 12 is the digits 1 and 2 side by side,
// meaning both days. Group, scores and print flags keep their defaults; the failed-write test
// relies on szDruck1 starting as false.
Archer archer(const QString &name, const QString &verein = QStringLiteral("SV Bergdorf"))
{
    Archer a;
    a.name = name;
    a.verein = verein;
    a.klasse = QStringLiteral("Herren");
    a.bogen = QStringLiteral("LB");
    a.anwTage = 12;
    return a;
}

// A main window with a fresh tournament and the registration desk open in it.
struct Desk {
    // Has to stay the first member: main and script below are initialised from it, and members are
    // built in the order they are declared.
    MainFormFixture fx;
    // A plain pointer to the form held by fx. It goes stale when the fixture restarts, so open()
    // fetches it again after that.
    TMainForm *main = fx.form.get();
    // The scripted message boxes: answers holds the replies to come, shown the boxes that have
    // appeared so far.
    Dialogs::Script &script = fx.script;
    FakeStation station;
    // Null until open() has found the window. The widget accessors go through it unchecked, so a
    // test has to stop when open() returns false.
    TAnmeldungFRM *frm = nullptr;
    bool readOnlyConfig = false; // the configuration database cannot be written
    // Keeps the configuration file locked for the rest of the test. As the last member it is
    // destroyed first, before the fixture.
    std::unique_ptr<TestSupport::ReadOnlyFile> configLock;

    using Seed = std::function<void(TournamentFile &, ConfigDb &)>;

    // Prepares the files, opens the tournament in the main window and clicks through to the desk.
    // It reports failure by its result because QVERIFY returns without a value and so can't be
    // used in a bool function; callers wrap the call in QVERIFY instead. Set readOnlyConfig before
    // calling, since it is read just here.
    bool open(const TournamentSettings &settings = twoDays(), const Seed &seed = {})
    {
        if (readOnlyConfig) {
            // The program ends, and starts anew on a configuration it can read but not write.
            fx.form->close();
            // Locked after the old form has closed and before the restart, so the new start is the
            // first to meet the read-only file.
            configLock = std::make_unique<TestSupport::ReadOnlyFile>(fx.folders().config +
                                                                     QStringLiteral("Korvane.cfg"));
            fx.restart();
            // The restart has put a new form in place; the earlier pointer must not be used any
            // more.
            main = fx.form.get();
        }
        const QString path = fx.makeTournament(QStringLiteral("turnier.tm3"), settings);
        // Seeding comes before openTournament(), so the desk finds the rows when it first loads.
        // The tournament is seeded through a separate handle that ends with this block, while the
        // pool rows go through the configuration the session already holds.
        if (seed) {
            auto file = TournamentFile::open(path);
            seed(*file, fx.session->config());
        }
        // Focus needs an active window: without this, hasFocus() would be false and the tests that
        // type and tab between boxes would mean nothing.
        if (!QTest::qWaitForWindowExposed(main) || !fx.activate())
            return false;
        fx.openTournament(path);
        fx.button("AnmeldungBTN")->click();
        // Looked up through the main window rather than built here, so a click that opened no desk
        // gives null and open() returns false.
        frm = fx.child<TAnmeldungFRM>(ChildKind::Anmeldung);
        if (!frm)
            return false;
        // Replaces the sender once the window exists; from here on saves and deletions are
        // recorded in station.
        frm->setStationSender(&station);
        return true;
    }

    // Finds a widget or action below the desk by object name and type. A wrong name or a type that
    // doesn't match gives null. Buttons of the main window aren't below the desk; fx.button()
    // finds those.
    template <typename T> T *w(const char *name) const
    {
        return frm->findChild<T *>(QString::fromLatin1(name));
    }
    QLineEdit *name() const { return w<QLineEdit>("Name"); }
    QLineEdit *verein() const { return w<QLineEdit>("Verein"); }
    QComboBox *klasse() const { return w<QComboBox>("Klasse"); }
    QComboBox *bogen() const { return w<QComboBox>("Bogen"); }
    QCheckBox *tag1() const { return w<QCheckBox>("Tag1"); }
    QCheckBox *tag2() const { return w<QCheckBox>("Tag2"); }
    QPushButton *speichern() const { return w<QPushButton>("Speichern"); }
    QTableView *grid() const { return w<QTableView>("DBGrid1"); }
    // The heading carries the number of registered archers, so it also shows whether the desk has
    // reloaded its list.
    QString header() const { return w<QLabel>("Panel1")->text(); }
    // The session's own open file, not a copy: writes made through it are the program's writes,
    // and triggers created in it affect the desk.
    TournamentFile &file() const { return *fx.session->tournament(); }
    ConfigDb &config() const { return fx.session->config(); }

    // Fills the entry panel as a person would and presses "Speichern".
    void enter(const QString &name, const QString &klasse = QStringLiteral("Herren"),
               const QString &bogen = QStringLiteral("LB"), const QString &verein = {})
    {
        // The parameters hide the accessors of the same name, hence this-> on these lines.
        this->name()->setText(name);
        this->verein()->setText(verein);
        // findText() gives -1 for a text that isn't offered, and setting -1 leaves the box without
        // a choice. The validation test uses this by passing "" for a missing class or bow.
        this->klasse()->setCurrentIndex(this->klasse()->findText(klasse));
        this->bogen()->setCurrentIndex(this->bogen()->findText(bogen));
        // The day boxes aren't touched above, so a test that wants other days sets them before
        // calling enter().
        speichern()->click();
    }
    // Counts in the table itself, because a lookup by name would hide a second row of the same
    // name. The value is bound, so quotes and percent signs in a name are compared literally.
    int poolRows(const QString &name) const
    {
        QSqlQuery q = config().db().exec(
            QStringLiteral("SELECT COUNT(*) FROM \"Pool\" WHERE \"Name\" = ?"), {name});
        // COUNT gives a row even when nothing matches, so -1 means the query itself failed and
        // can't be mistaken for 0.
        return q.next() ? q.value(0).toInt() : -1;
    }
    // Number of target rows stored for the archer, used to see that a deletion takes its own rows
    // and leaves those of others.
    int punkteRows(int id) const { return int(file().targetPoints(id).size()); }
    void selectArcher(int id) const
    {
        // Goes by id, so it works in whatever order the grid is sorted. The id has to be in the
        // model already; a row written behind the desk's back appears after a reload.
        const int row = frm->model()->rowOf(id);
        grid()->setCurrentIndex(frm->model()->index(row, 0));
    }
    bool buttonEnabled(const char *name) const { return fx.button(name)->isEnabled(); }
    // Texts of the boxes shown so far, oldest first; handy as the failure message of a check that
    // expected none.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const Dialogs::Shown &s : script.shown)
            texts << s.text;
        return texts;
    }
};

// Adds one row for each target from 1 to targets, with the same scores throughout. The tests count
// the rows, so addPunkte(f, id, 28) has to read back as 28 before a deletion and 0 after it.
void addPunkte(TournamentFile &file, int id, int targets)
{
    for (int nr = 1; nr <= targets; ++nr)
        file.db().exec(QStringLiteral("INSERT INTO \"Punkte\" (\"ID\", \"Nr\", \"Tag1\", "
                                      "\"Tag2\") VALUES (?, ?, ?, ?)"),
                       {id, nr, 20, 15});
}

} // namespace

// Each test builds its own Desk or fixture, so the tests share no files. A slot ending in _data
// runs first and fills a table; the slot of the same name without the ending then runs once for
// each row.
class TestRegistration : public QObject {
    Q_OBJECT
private slots:
    // Sends QStandardPaths to separate test locations, so a run doesn't touch the settings of the
    // user who starts it.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // The scanner state is static and outlives a desk. Left swallowing, it would eat the keys
    // typed in the next test, so this is checked after each test function and each data row.
    void cleanup() { QVERIFY(!TAnmeldungFRM::scanner().isSwallowing()); }

    void opensWithListAndEmptyPanel();
    void saveAddsArcherAndPoolRow();
    void validationStopsSave_data();
    void validationStopsSave();
    void dayBoxesGiveAttendance_data();
    void dayBoxesGiveAttendance();
    void oneDayTournamentRegistersDayOne();
    void leavingNameCapitalisesAndFillsFromPool();
    void poolValuesNotOfferedLeaveBoxEmpty();
    void secondSaveUpdatesPoolRow();
    void sameNameTwiceGivesTwoArchers();
    void awkwardNamesStoredVerbatim_data();
    void awkwardNamesStoredVerbatim();
    void uebernehmenRewritesSameArcher();
    void abbrechenDiscardsEdit();
    void deleteRemovesPunkteAndTellsStation();
    void deleteAskedNoKeepsArcher();
    void deletingLastArcherDisablesFunctions();
    void scanIntoNameBoxSavesNothing();
    void escapeEmptiesBoxes();
    void readOnlyConfigurationStillRegisters();
    void failedWriteLeavesNothingHalfSaved_data();
    void failedWriteLeavesNothingHalfSaved();
    void failedDeleteKeepsArcherAndPunkte();
    void gridLookAndStatusBar();
    void titleClickSorts();
    void letterJumpsToNearestName();
    void popupNamesArcher();
    void layoutLinesUp_data();
    void layoutLinesUp();
    void closeSavesState();
    void poolKeepsLongClassAndBow();
    void activationRunsAgainAfterModalDialog();
    void deskWorksWithoutMainWindow();
};

// The state right after opening: the list is loaded, the entry panel is empty with both days
// ticked, and the buttons for editing are hidden.
void TestRegistration::opensWithListAndEmptyPanel()
{
    Desk d;
    QVERIFY(d.open(twoDays(), [](TournamentFile &f, ConfigDb &c) {
        // One transaction around the 57 inserts saves a commit for each of them.
        f.db().transaction([&] {
            for (int i = 0; i < 57; ++i)
                f.insertArcher(
                    archer(QStringLiteral("Schütze %1").arg(i, 2, 10, QLatin1Char('0'))));
        });
        // Stored in reverse alphabetical order, so the suggestion check below also proves the
        // sorting.
        c.savePoolEntry({QStringLiteral("Zorn, Peter"), QStringLiteral("SV Bergdorf"),
                         QStringLiteral("Herren"), QStringLiteral("LB")});
        c.savePoolEntry({QStringLiteral("Adler, Eva"), QStringLiteral("  "),
                         QStringLiteral("Damen"), QStringLiteral("BB")});
    }));
    QCOMPARE(d.header(), QStringLiteral("Anmeldungen (57)"));
    QCOMPARE(d.frm->model()->rowCount(), 57);
    QCOMPARE(d.klasse()->count(), 3);
    // Nothing is preselected, so a class and a bow must be chosen deliberately;
    // validationStopsSave shows that a missing one stops the save.
    QCOMPARE(d.klasse()->currentIndex(), -1);
    QCOMPARE(d.bogen()->currentIndex(), -1);
    QVERIFY(d.tag1()->isChecked() && d.tag2()->isChecked() && d.tag2()->isVisible());
    QCOMPARE(d.frm->nameSuggestions(), (QStringList{"Adler, Eva", "Zorn, Peter"}));
    QCOMPARE(d.frm->vereinSuggestions(), QStringList{"SV Bergdorf"}); // blank clubs are left out
    // Deleting and cancelling belong to edit mode and stay hidden while a new archer is being
    // entered.
    QVERIFY(!d.w<QPushButton>("Loeschen")->isVisible());
    QVERIFY(!d.w<QPushButton>("Abbrechen")->isVisible());
    QCOMPARE(d.speichern()->text(), QStringLiteral("Speichern"));
    QVERIFY(d.fx.session->link().timer()->isActive()); // the desk looks for the station
}

// Follows one save to all the places it reaches: tournament file, pool, station, entry panel,
// status bar and the function buttons of the main window.
void TestRegistration::saveAddsArcherAndPoolRow()
{
    Desk d;
    QVERIFY(d.open());
    // No archers yet, so there is nothing to group. The loop at the end checks that the first save
    // changes this.
    QVERIFY(!d.buttonEnabled("GruppenBTN"));
    d.enter(QStringLiteral("Mustermann, Max"), QStringLiteral("Jugend"), QStringLiteral("BOS"),
            QStringLiteral("BSC Waldhausen"));
    QVERIFY(d.script.shown.isEmpty());

    const QList<Archer> all = d.file().archers();
    QCOMPARE(all.size(), 1);
    const Archer &a = all.first();
    QCOMPARE(a.name, QStringLiteral("Mustermann, Max"));
    QCOMPARE(a.verein, QStringLiteral("BSC Waldhausen"));
    QCOMPARE(a.klasse, QStringLiteral("Jugend"));
    QCOMPARE(a.bogen, QStringLiteral("BOS"));
    QCOMPARE(a.anwTage, 12);
    // Saving at the desk sets both flags, while a row inserted directly has them false. That
    // difference lets other tests tell whether a save took place.
    QVERIFY(a.szDruck1 && a.szDruck2);
    QVERIFY(!a.gruppe.has_value());

    // The pool is looked up by name, and the row has to carry the values just entered.
    const std::optional<PoolEntry> pool = d.config().poolEntry(a.name);
    QVERIFY(pool);
    QCOMPARE(pool->verein, QStringLiteral("BSC Waldhausen"));
    QCOMPARE(pool->klasse, QStringLiteral("Jugend"));
    QCOMPARE(pool->bogen, QStringLiteral("BOS"));

    QCOMPARE(d.station.archers.size(), 1);
    QCOMPARE(d.station.archers.first().id, a.id);
    QCOMPARE(d.station.archers.first().name, a.name);
    // The stored archer has no group at all, but the station message has no way to say so and
    // carries 0.
    QCOMPARE(d.station.archers.first().gruppe, 0);

    // Ready for the next archer of the same class and bow.
    QCOMPARE(d.header(), QStringLiteral("Anmeldungen (1)"));
    QVERIFY(d.name()->text().isEmpty() && d.verein()->text().isEmpty());
    QCOMPARE(d.klasse()->currentText(), QStringLiteral("Jugend"));
    QCOMPARE(d.bogen()->currentText(), QStringLiteral("BOS"));
    // Focus returns to the name box, so a queue of archers can be entered without the mouse.
    QVERIFY(d.name()->hasFocus());
    QVERIFY(d.frm->nameSuggestions().contains(a.name));
    QVERIFY(d.frm->vereinSuggestions().contains(a.verein));
    QCOMPARE(d.main->statusBar()->currentMessage(),
             QStringLiteral("Mustermann, Max (%1)").arg(a.id));
    // The button's name is passed as the message too, so a failure inside the loop tells which
    // button it was.
    for (const char *b : {"GruppenBTN", "KartenBTN", "ErgebnisBTN", "AuswertungBTN"})
        QVERIFY2(d.buttonEnabled(b), b);
}

void TestRegistration::validationStopsSave_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("klasse");
    QTest::addColumn<QString>("bogen");
    QTest::addColumn<bool>("tag1");
    QTest::addColumn<bool>("tag2");
    QTest::addColumn<QString>("message");
    // A name made of blanks counts as missing.
    QTest::newRow("blanks") << "   "
                            << "Herren"
                            << "LB" << true << true << "Der Name des Schützen fehlt.";
    // With both missing only the bow is reported, so the bow is checked before the class. Swapping
    // those checks in the desk would break this row.
    QTest::newRow("no bow, no class") << "Max"
                                      << ""
                                      << "" << true << true << "Die Bogenklasse fehlt.";
    QTest::newRow("no class") << "Max"
                              << ""
                              << "LB" << true << true << "Die Schützenklasse fehlt.";
    // Both days unticked would leave no attendance value to store, so the save is refused.
    QTest::newRow("no day") << "Max"
                            << "Herren"
                            << "LB" << false << false
                            << "Es ist kein Tag für die Anmeldung angegeben.";
}

void TestRegistration::validationStopsSave()
{
    QFETCH(QString, name);
    QFETCH(QString, klasse);
    QFETCH(QString, bogen);
    QFETCH(bool, tag1);
    QFETCH(bool, tag2);
    QFETCH(QString, message);
    Desk d;
    QVERIFY(d.open());
    // Set before enter(), which fills the other boxes and presses the button but leaves the days
    // as they are.
    d.tag1()->setChecked(tag1);
    d.tag2()->setChecked(tag2);
    d.enter(name, klasse, bogen, QStringLiteral("Verein"));
    // Exactly one box: the desk stops at the first mistake instead of listing several.
    QCOMPARE(d.script.shown.size(), 1);
    QCOMPARE(d.script.shown.first().kind, Dialogs::Kind::Error);
    QCOMPARE(d.script.shown.first().title, QStringLiteral("Fehler"));
    QCOMPARE(d.script.shown.first().text, message);
    // Validation runs before any write, so neither database nor the station has seen the rejected
    // entry.
    QCOMPARE(d.file().archerCount(), 0);
    QCOMPARE(d.config().poolNames().size(), 0);
    QVERIFY(d.station.archers.isEmpty());
    QCOMPARE(d.name()->text(), name); // the boxes keep what was typed
    QCOMPARE(d.verein()->text(), QStringLiteral("Verein"));
}

void TestRegistration::dayBoxesGiveAttendance_data()
{
    QTest::addColumn<bool>("tag1");
    QTest::addColumn<bool>("tag2");
    QTest::addColumn<int>("anwTage");
    // The attendance is built from the digits of the ticked days: 1 for the first, 2 for the
    // second, 12 for both. It is not a sum, so both days don't give 3.
    QTest::newRow("Tag 1") << true << false << 1;
    QTest::newRow("Tag 2") << false << true << 2;
    QTest::newRow("both") << true << true << 12;
}

void TestRegistration::dayBoxesGiveAttendance()
{
    QFETCH(bool, tag1);
    QFETCH(bool, tag2);
    QFETCH(int, anwTage);
    Desk d;
    QVERIFY(d.open());
    d.tag1()->setChecked(tag1);
    d.tag2()->setChecked(tag2);
    d.enter(QStringLiteral("Becker, Lisa"));
    // value(0) yields a default archer if nothing was saved, so the comparison fails cleanly
    // instead of reading past the end of the list.
    QCOMPARE(d.file().archers().value(0).anwTage, anwTage);
    // Back to both days for the next archer.
    QVERIFY(d.tag1()->isChecked() && d.tag2()->isChecked());
}

// With a duration of one day the second box disappears and the first is fixed, and an archer still
// carrying 12 is brought down to 1 by the next save.
void TestRegistration::oneDayTournamentRegistersDayOne()
{
    TournamentSettings s = twoDays();
    s.dauer = 1;
    Desk d;
    QVERIFY(d.open(s, [](TournamentFile &f, ConfigDb &) {
        Archer a = archer(QStringLiteral("Alt, Anna"));
        a.anwTage = 12; // registered while the tournament still had two days
        f.insertArcher(a);
    }));
    QVERIFY(!d.tag2()->isVisible());
    // Ticked and disabled at once: the day can't be removed, so the message about a missing day
    // can't come up here.
    QVERIFY(d.tag1()->isChecked() && !d.tag1()->isEnabled());
    // The box moves up beside the bow list; the 3 pixels are its offset from the top of that
    // taller control.
    QCOMPARE(d.tag1()->y(), d.bogen()->y() + 3);
    // Several saves in a row, because the panel is reset after each one and that reset must not
    // bring the second day back.
    for (const char *n : {"Erster, Eins", "Zweiter, Zwei", "Dritter, Drei"}) {
        d.enter(QString::fromUtf8(n));
        QVERIFY(!d.tag2()->isVisible());
    }
    // Picks the archer seeded with 12. The three others already have 1, so the final loop passes
    // only if this edit corrected the seeded one.
    d.selectArcher(d.file().archers(ArcherOrder::ByID).first().id);
    d.frm->DBGrid1DblClick();
    QVERIFY(d.tag1()->isChecked() && !d.tag2()->isChecked() && !d.tag2()->isVisible());
    d.speichern()->click();
    QVERIFY(d.script.shown.isEmpty());
    const QList<Archer> all = d.file().archers();
    // The seeded archer and three new ones; the edit rewrote its row and added none.
    QCOMPARE(all.size(), 4);
    for (const Archer &a : all)
        QCOMPARE(a.anwTage, 1);
}

// Leaving the name box corrects the capitals first and then looks the name up in the pool, which
// is why a name typed in small letters finds its row.
void TestRegistration::leavingNameCapitalisesAndFillsFromPool()
{
    Desk d;
    QVERIFY(d.open(twoDays(), [](TournamentFile &, ConfigDb &c) {
        c.savePoolEntry({QStringLiteral("Max Mustermann"), QStringLiteral("BSC Waldhausen"),
                         QStringLiteral("Jugend"), QStringLiteral("BOS")});
    }));
    d.name()->setFocus();
    QTest::keyClicks(d.name(), QStringLiteral("max mustermann"));
    // Tab moves the focus on, and losing the focus is what triggers the correction and the lookup.
    QTest::keyClick(d.name(), Qt::Key_Tab);
    QCOMPARE(d.name()->text(), QStringLiteral("Max Mustermann"));
    QCOMPARE(d.verein()->text(), QStringLiteral("BSC Waldhausen"));
    QCOMPARE(d.klasse()->currentText(), QStringLiteral("Jugend"));
    QCOMPARE(d.bogen()->currentText(), QStringLiteral("BOS"));

    // Leaving the club box capitalises only its first letter.
    QVERIFY(d.verein()->hasFocus());
    d.verein()->setText(QStringLiteral("ödön bsc"));
    QTest::keyClick(d.verein(), Qt::Key_Tab);
    // Unchanged for two reasons: the leading ö is not raised, and the b of the second word isn't
    // the first letter of the box.
    QCOMPARE(d.verein()->text(), QStringLiteral("ödön bsc"));
    d.verein()->setFocus();
    d.verein()->setText(QStringLiteral("bsc waldhausen"));
    QTest::keyClick(d.verein(), Qt::Key_Tab);
    QCOMPARE(d.verein()->text(), QStringLiteral("Bsc waldhausen"));

    // An unknown name is only capitalised; the other boxes stay.
    d.name()->setFocus();
    d.name()->setText(QStringLiteral("anna-lena ödön"));
    QTest::keyClick(d.name(), Qt::Key_Tab);
    // Just the first a is raised. The l after the hyphen doesn't count as the start of a word, and
    // ö stays small here as it does in the club box.
    QCOMPARE(d.name()->text(), QStringLiteral("Anna-lena ödön"));
    QCOMPARE(d.verein()->text(), QStringLiteral("Bsc waldhausen"));
    QCOMPARE(d.klasse()->currentText(), QStringLiteral("Jugend"));
}

// A pool row may name a class or bow this tournament doesn't have. The box is then emptied, so
// that the choice left over from the previous archer isn't saved by mistake.
void TestRegistration::poolValuesNotOfferedLeaveBoxEmpty()
{
    Desk d;
    QVERIFY(d.open(twoDays(), [](TournamentFile &, ConfigDb &c) {
        c.savePoolEntry({QStringLiteral("Weit, Walter"), QStringLiteral("Fernclub"),
                         QStringLiteral("Senioren"), QStringLiteral("LB")});
        c.savePoolEntry({QStringLiteral("Bogen, Bea"), QString(), QStringLiteral("Damen"),
                         QStringLiteral("CU")});
    }));
    // Both boxes get a choice first; otherwise a -1 afterwards could simply be the state from
    // opening.
    d.klasse()->setCurrentIndex(0);
    d.bogen()->setCurrentIndex(0);
    d.name()->setFocus();
    d.name()->setText(QStringLiteral("Weit, Walter"));
    QTest::keyClick(d.name(), Qt::Key_Tab);
    QCOMPARE(d.klasse()->currentIndex(), -1);
    QCOMPARE(d.bogen()->currentText(), QStringLiteral("LB"));
    d.speichern()->click();
    // The emptied box makes the save stop, so the operator has to choose a class that is offered.
    QCOMPARE(d.shownTexts(), QStringList{"Die Schützenklasse fehlt."});

    d.name()->setFocus();
    d.name()->setText(QStringLiteral("Bogen, Bea"));
    QTest::keyClick(d.name(), Qt::Key_Tab);
    QCOMPARE(d.verein()->text(), QString()); // the pool's empty club too
    QCOMPARE(d.bogen()->currentIndex(), -1);
    d.speichern()->click();
    // Here the class was filled in and the bow was not. last() is needed because the message of
    // the first attempt is still in the list.
    QCOMPARE(d.shownTexts().last(), QStringLiteral("Die Bogenklasse fehlt."));
    QCOMPARE(d.file().archerCount(), 0);
}

// The pool holds one row per name: both saves overwrite the seeded row, and the values of the
// latest one remain.
void TestRegistration::secondSaveUpdatesPoolRow()
{
    Desk d;
    QVERIFY(d.open(twoDays(), [](TournamentFile &, ConfigDb &c) {
        c.savePoolEntry({QStringLiteral("Zorn, Peter"), QStringLiteral("Altverein"),
                         QStringLiteral("Herren"), QStringLiteral("BB")});
    }));
    d.enter(QStringLiteral("Zorn, Peter"), QStringLiteral("Jugend"), QStringLiteral("LB"),
            QStringLiteral("Neuverein"));
    d.enter(QStringLiteral("Zorn, Peter"), QStringLiteral("Damen"), QStringLiteral("BOS"),
            QStringLiteral("Neuverein"));
    QCOMPARE(d.poolRows(QStringLiteral("Zorn, Peter")), 1);
    // Dereferenced without a test because the count above has just shown that the row exists.
    const PoolEntry e = *d.config().poolEntry(QStringLiteral("Zorn, Peter"));
    QCOMPARE(e.verein, QStringLiteral("Neuverein"));
    QCOMPARE(e.klasse, QStringLiteral("Damen"));
    QCOMPARE(e.bogen, QStringLiteral("BOS"));
    // The suggestion lists are refreshed after each save and must not collect a second copy of a
    // name or club.
    QCOMPARE(d.frm->nameSuggestions().count(QStringLiteral("Zorn, Peter")), 1);
    QCOMPARE(d.frm->vereinSuggestions().count(QStringLiteral("Neuverein")), 1);
}

// In the tournament the id tells archers apart and a name may occur twice; in the pool the name is
// the key, so the same two saves leave one row there.
void TestRegistration::sameNameTwiceGivesTwoArchers()
{
    Desk d;
    QVERIFY(d.open());
    d.enter(QStringLiteral("Meier, Hans"));
    d.enter(QStringLiteral("Meier, Hans"));
    const QList<Archer> all = d.file().archers(ArcherOrder::ByID);
    QCOMPARE(all.size(), 2);
    QVERIFY(all.at(0).id != all.at(1).id);
    QCOMPARE(all.at(1).name, all.at(0).name);
    QCOMPARE(d.poolRows(QStringLiteral("Meier, Hans")), 1);
    QCOMPARE(d.header(), QStringLiteral("Anmeldungen (2)"));
    // Both saves are sent, since for the station these are two archers with different ids.
    QCOMPARE(d.station.archers.size(), 2);
}

void TestRegistration::awkwardNamesStoredVerbatim_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("club");
    QTest::addColumn<QString>("stored");
    // Both kinds of quote, which would end a string or an identifier if the name were pasted into
    // a statement.
    QTest::newRow("quotes") << "O'Brien, \"Pat\""
                            << "Club 'A'"
                            << "O'Brien, \"Pat\"";
    // Statement text must be stored like any other name; the counts in the test show that the
    // tables are still there afterwards.
    QTest::newRow("sql words") << "X'); DROP TABLE \"Schütze\"; --"
                               << "1 OR 1=1; DELETE"
                               << "X'); DROP TABLE \"Schütze\"; --";
    // Percent and underscore are wildcards of LIKE, so a pool lookup by pattern would match other
    // rows as well.
    QTest::newRow("percent and underscore") << "%_%, 100%"
                                            << "%"
                                            << "%_%, 100%";
    // Blanks at the ends are kept. A name of blanks alone is refused, but that check doesn't trim
    // what gets stored.
    QTest::newRow("padded") << "  Rand, Rudi  "
                            << " Verein "
                            << "  Rand, Rudi  ";
    // 11 characters plus 49 make 60, of which the first 50 are stored.
    const QString longName = QStringLiteral("Langername-") + QString(49, QLatin1Char('x'));
    QTest::newRow("longer than the column") << longName << "Club" << longName.left(50);
}

void TestRegistration::awkwardNamesStoredVerbatim()
{
    QFETCH(QString, typed);
    QFETCH(QString, club);
    QFETCH(QString, stored);
    Desk d;
    QVERIFY(d.open(twoDays(), [](TournamentFile &f, ConfigDb &) {
        // Gives the list a second row, so the check on the current archer can fail if the desk
        // selects the wrong one. It is written straight to the tournament and leaves no pool row.
        f.insertArcher(archer(QStringLiteral("Anders, Anton")));
    }));
    d.enter(typed, QStringLiteral("Herren"), QStringLiteral("LB"), club);
    QVERIFY2(d.script.shown.isEmpty(), qPrintable(d.shownTexts().join('|')));

    QCOMPARE(d.file().archerCount(), 2);
    // After a save the new archer is the current row, which gives the test its id without
    // searching by name.
    const Archer *shown = d.frm->currentArcher();
    QVERIFY(shown);
    const std::optional<Archer> a = d.file().archer(shown->id);
    QCOMPARE(a->name, stored);
    QCOMPARE(a->verein, club);
    QCOMPARE(d.frm->model()
                 ->data(d.frm->model()->index(d.frm->model()->rowOf(a->id), 0), Qt::DisplayRole)
                 .toString(),
             stored);
    QCOMPARE(d.station.archers.last().name, stored);
    QCOMPARE(d.poolRows(stored), 1);
    // One row for the entered archer; the seeded one never went through the desk.
    QCOMPARE(d.config().poolNames().size(), 1);
    QVERIFY(d.frm->nameSuggestions().contains(stored));

    // Typing the name again finds the pool row, whatever characters it holds.
    d.verein()->clear();
    d.klasse()->setCurrentIndex(-1);
    d.name()->setFocus();
    // The text as typed, not as stored: for the overlong case the 60 characters have to lead to
    // the row kept under the first 50.
    d.name()->setText(typed);
    QTest::keyClick(d.name(), Qt::Key_Tab);
    QCOMPARE(d.verein()->text(), club);
    QCOMPARE(d.klasse()->currentText(), QStringLiteral("Herren"));
}

// Edits an archer without changing a box and checks that the same row is rewritten: the id, group
// and scores survive, while the print flags are set again.
void TestRegistration::uebernehmenRewritesSameArcher()
{
    int id = 0;
    Desk d;
    QVERIFY(d.open(twoDays(), [&](TournamentFile &f, ConfigDb &) {
        f.insertArcher(archer(QStringLiteral("Anders, Anton")));
        Archer a = archer(QStringLiteral("Becker, Lisa"), QStringLiteral("SV Bergdorf"));
        a.klasse = QStringLiteral("Damen");
        a.bogen = QStringLiteral(" BB "); // stored padded by an older version
        a.anwTage = 2;
        // Group and score aren't shown in the entry panel. A save that wrote just the panel's
        // values would lose them.
        a.gruppe = 5;
        a.punkte1 = 280;
        id = f.insertArcher(a); // cards already printed: SZ_Druck false
    }));
    d.selectArcher(id);
    // visualRect() is given in viewport coordinates, so the mouse events below go to the viewport
    // and not to the grid itself.
    const QPoint row = d.grid()->visualRect(d.grid()->currentIndex()).center();
    QTest::mouseClick(d.grid()->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(d.grid()->viewport(), Qt::LeftButton, {}, row);
    QVERIFY(d.frm->isEditMode());
    QCOMPARE(d.speichern()->text(), QStringLiteral("Übernehmen"));
    QVERIFY(d.w<QPushButton>("Loeschen")->isVisible());
    QVERIFY(d.w<QPushButton>("Abbrechen")->isVisible());
    // The grid is locked during an edit, so the current row can't move to another archer while the
    // boxes still belong to this one.
    QVERIFY(!d.grid()->isEnabled());
    QCOMPARE(d.name()->text(), QStringLiteral("Becker, Lisa"));
    QCOMPARE(d.verein()->text(), QStringLiteral("SV Bergdorf"));
    QCOMPARE(d.klasse()->currentText(), QStringLiteral("Damen"));
    // The stored " BB " has blanks around it, yet it finds the entry "BB"; the save then writes it
    // back without them.
    QCOMPARE(d.bogen()->currentText(), QStringLiteral("BB"));
    QVERIFY(!d.tag1()->isChecked() && d.tag2()->isChecked());

    d.speichern()->click();
    QVERIFY(d.script.shown.isEmpty());
    QCOMPARE(d.file().archerCount(), 2);
    const Archer a = *d.file().archer(id);
    QCOMPARE(a.name, QStringLiteral("Becker, Lisa"));
    QCOMPARE(a.bogen, QStringLiteral("BB"));
    QCOMPARE(a.anwTage, 2);
    // The flags were false after the insert, and taking over the edit sets them, even though no
    // box was changed.
    QVERIFY(a.szDruck1 && a.szDruck2);
    QCOMPARE(a.gruppe, std::optional<int>(5));
    QCOMPARE(a.punkte1, 280);
    // An edit is sent like a new archer, under the existing id and with the real group instead of
    // 0.
    QCOMPARE(d.station.archers.size(), 1);
    QCOMPARE(d.station.archers.first().id, id);
    QCOMPARE(d.station.archers.first().gruppe, 5);
    QVERIFY(!d.frm->isEditMode());
    QVERIFY(d.grid()->isEnabled());
    QCOMPARE(d.speichern()->text(), QStringLiteral("Speichern"));
    QCOMPARE(d.frm->currentArcher()->id, id);
}

// Cancelling leaves edit mode, resets the panel to its defaults and writes nothing to the file or
// the station.
void TestRegistration::abbrechenDiscardsEdit()
{
    int id = 0;
    Desk d;
    QVERIFY(d.open(twoDays(), [&](TournamentFile &f, ConfigDb &) {
        id = f.insertArcher(archer(QStringLiteral("Becker, Lisa")));
    }));
    d.selectArcher(id);
    d.frm->DBGrid1DblClick();
    // A name and a day are both changed, so the checks cover a text box as well as a tick box.
    d.name()->setText(QStringLiteral("Geändert, Gerd"));
    d.tag1()->setChecked(false);
    // Escape on the focused cancel button has to act like pressing it.
    QTest::keyClick(d.w<QPushButton>("Abbrechen"), Qt::Key_Escape);
    QVERIFY(!d.frm->isEditMode());
    QVERIFY(d.name()->text().isEmpty());
    QVERIFY(d.tag1()->isChecked() && d.tag2()->isChecked());
    QVERIFY(!d.w<QPushButton>("Abbrechen")->isVisible());
    QCOMPARE(d.file().archer(id)->name, QStringLiteral("Becker, Lisa"));
    QVERIFY(d.station.archers.isEmpty());
}

// Deletes once from edit mode with a station and once from the popup menu without one, then tries
// again on an empty list.
void TestRegistration::deleteRemovesPunkteAndTellsStation()
{
    int keep = 0, gone = 0;
    Desk d;
    QVERIFY(d.open(twoDays(), [&](TournamentFile &f, ConfigDb &) {
        keep = f.insertArcher(archer(QStringLiteral("Anders, Anton")));
        gone = f.insertArcher(archer(QStringLiteral("Becker, Lisa")));
        // Different numbers of targets for the two archers, so a deletion that took the wrong rows
        // would show in the counts.
        addPunkte(f, keep, 3);
        addPunkte(f, gone, 28);
    }));
    d.selectArcher(gone);
    d.frm->DBGrid1DblClick();
    // Queued before the click, because the question is asked and answered inside it.
    d.script.answers << int(QMessageBox::Yes);
    d.w<QPushButton>("Loeschen")->click();

    QCOMPARE(d.script.shown.size(), 1);
    QCOMPARE(d.script.shown.first().kind, Dialogs::Kind::Question);
    QCOMPARE(d.script.shown.first().title, QStringLiteral("Löschen"));
    QCOMPARE(d.script.shown.first().text,
             QStringLiteral("Teilnehmer Becker, Lisa wirklich löschen?"));
    QVERIFY(!d.file().archer(gone));
    QCOMPARE(d.punkteRows(gone), 0);
    QCOMPARE(d.punkteRows(keep), 3);
    QCOMPARE(d.station.deletes, QList<int>{gone});
    QCOMPARE(d.header(), QStringLiteral("Anmeldungen (1)"));
    QVERIFY(!d.frm->isEditMode());
    QVERIFY(d.grid()->isEnabled());
    // After a deletion the bow box is emptied, unlike after a save, which keeps class and bow for
    // the next archer.
    QCOMPARE(d.bogen()->currentIndex(), -1);

    // Without a station nothing is sent; the popup entry deletes the current row.
    d.station.connected = false;
    d.selectArcher(keep);
    d.script.answers << int(QMessageBox::Yes);
    // Does by hand what opening the menu does, so the entry refers to the current row before it is
    // triggered.
    d.frm->PopupMenu1Popup();
    d.w<QAction>("Lschen1")->trigger();
    QCOMPARE(d.file().archerCount(), 0);
    QCOMPARE(d.punkteRows(keep), 0);
    // Still just the first deletion: the second one removed the archer but sent nothing.
    QCOMPARE(d.station.deletes, QList<int>{gone});

    // Nothing left: deleting does nothing and asks nothing.
    d.frm->LoeschenClick();
    // The two questions are those of the two earlier deletions.
    QCOMPARE(d.script.shown.size(), 2);
}

// Answering No must leave the archer, the target rows and the station as they were.
void TestRegistration::deleteAskedNoKeepsArcher()
{
    int id = 0;
    Desk d;
    QVERIFY(d.open(twoDays(), [&](TournamentFile &f, ConfigDb &) {
        id = f.insertArcher(archer(QStringLiteral("Becker, Lisa")));
        addPunkte(f, id, 2);
    }));
    d.selectArcher(id);
    d.script.answers << int(QMessageBox::No);
    d.frm->LoeschenClick();
    QVERIFY(d.file().archer(id));
    QCOMPARE(d.punkteRows(id), 2);
    QVERIFY(d.station.deletes.isEmpty());
}

// The function buttons follow the number of archers in both directions: removing the last one
// disables three of them, and a new one enables them again.
void TestRegistration::deletingLastArcherDisablesFunctions()
{
    int id = 0;
    Desk d;
    QVERIFY(d.open(twoDays(), [&](TournamentFile &f, ConfigDb &) {
        id = f.insertArcher(archer(QStringLiteral("Letzter, Luis")));
    }));
    for (const char *b : {"GruppenBTN", "KartenBTN", "ErgebnisBTN", "AuswertungBTN"})
        QVERIFY2(d.buttonEnabled(b), b);
    d.selectArcher(id);
    d.script.answers << int(QMessageBox::Yes);
    d.frm->LoeschenClick();
    QCOMPARE(d.header(), QStringLiteral("Anmeldungen (0)"));
    QVERIFY(d.main->statusBar()->currentMessage().isEmpty());
    QVERIFY(!d.buttonEnabled("GruppenBTN"));
    QVERIFY(!d.buttonEnabled("ErgebnisBTN"));
    QVERIFY(!d.buttonEnabled("AuswertungBTN"));
    // The cards button stays on without archers, as does the one for the desk itself, so not every
    // button follows the rule.
    QVERIFY(d.buttonEnabled("KartenBTN"));
    QVERIFY(d.buttonEnabled("AnmeldungBTN"));

    d.enter(QStringLiteral("Neu, Nina"));
    for (const char *b : {"GruppenBTN", "KartenBTN", "ErgebnisBTN", "AuswertungBTN"})
        QVERIFY2(d.buttonEnabled(b), b);
}

// A scanner types like a keyboard: "$" starts a code and Return or Enter ends it. Everything in
// between, the closing key included, has to be swallowed, since Return in a box would otherwise
// save.
void TestRegistration::scanIntoNameBoxSavesNothing()
{
    Desk d;
    QVERIFY(d.open());
    // Class and bow are chosen so that the entry would be valid. An empty file afterwards then
    // proves that the closing Return was swallowed and not that validation stopped it.
    d.klasse()->setCurrentIndex(0);
    d.bogen()->setCurrentIndex(0);
    d.name()->setFocus();
    QTest::keyClicks(d.name(), QStringLiteral("Ab"));
    QTest::keyClicks(d.name(), QStringLiteral("$17"));
    QTest::keyClick(d.name(), Qt::Key_Return);
    // What was typed by hand before the scan stays, and none of the scanned characters are added.
    QCOMPARE(d.name()->text(), QStringLiteral("Ab"));
    QVERIFY(d.script.shown.isEmpty());
    QCOMPARE(d.file().archerCount(), 0);

    // The flag is shared: a scan into the club box is swallowed just the same.
    d.verein()->setFocus();
    QTest::keyClicks(d.verein(), QStringLiteral("$42"));
    // This is the Enter key of the number pad, which ends a scan just as Return does.
    QTest::keyClick(d.verein(), Qt::Key_Enter);
    QCOMPARE(d.verein()->text(), QString());

    // Nor does a scan while the class list has the focus save anything.
    d.klasse()->setFocus();
    QTest::keyClicks(d.klasse(), QStringLiteral("$17"));
    QTest::keyClick(d.klasse(), Qt::Key_Return);
    // A list box reacts to typed characters by jumping to an entry, so an unchanged choice shows
    // that it didn't receive them.
    QCOMPARE(d.klasse()->currentIndex(), 0);
    QVERIFY(d.script.shown.isEmpty());
    QCOMPARE(d.file().archerCount(), 0);

    // After the scan Enter saves again.
    d.name()->setFocus();
    QTest::keyClick(d.name(), Qt::Key_Return);
    QCOMPARE(d.file().archerCount(), 1);
    QCOMPARE(d.file().archers().first().name, QStringLiteral("Ab"));
}

// Escape clears the entry and puts the focus back on the name.
void TestRegistration::escapeEmptiesBoxes()
{
    Desk d;
    QVERIFY(d.open());
    d.name()->setText(QStringLiteral("Halb, Fertig"));
    d.verein()->setText(QStringLiteral("Verein"));
    // The key is pressed in the club box, so the test shows that it empties both boxes and not
    // just the one with the focus.
    d.verein()->setFocus();
    QTest::keyClick(d.verein(), Qt::Key_Escape);
    QVERIFY(d.name()->text().isEmpty());
    QVERIFY(d.verein()->text().isEmpty());
    QVERIFY(d.name()->hasFocus());
    QCOMPARE(d.file().archerCount(), 0);
}

// The pool is a convenience: when it can't be written, registering goes on and the desk points
// this out in the status bar instead of interrupting each save with a box.
void TestRegistration::readOnlyConfigurationStillRegisters()
{
    Desk d;
    // Has to be set before open(), which does the restart.
    d.readOnlyConfig = true;
    QVERIFY(d.open());
    // Some accounts can write a file whatever its permissions say; the checks below would then
    // fail without the desk being wrong.
    if (!d.configLock->isReadOnly())
        QSKIP("no way to make a file read-only here");
    // Told once, at start, naming the file.
    QCOMPARE(d.script.shown.size(), 1);
    QCOMPARE(d.script.shown.first().kind, Dialogs::Kind::Warning);
    QVERIFY2(d.script.shown.first().text.contains(d.config().db().path()),
             qPrintable(d.script.shown.first().text));
    QVERIFY(!d.config().isWritable());

    d.enter(QStringLiteral("Neu, Anna"));
    d.enter(QStringLiteral("Neu, Bert"), QStringLiteral("Herren"), QStringLiteral("LB"),
            QStringLiteral("BSC"));
    // Both archers are in the tournament and at the station although neither got a pool row.
    QCOMPARE(d.file().archerCount(), 2);
    QCOMPARE(d.station.archers.size(), 2);
    QCOMPARE(d.config().poolNames(), QStringList());
    QVERIFY2(d.main->statusBar()->currentMessage().contains(d.config().db().path()),
             qPrintable(d.main->statusBar()->currentMessage()));
    // Neither the saves nor the end of the program bring another box.
    d.main->close();
    QCOMPARE(d.script.shown.size(), 1);
}

// inPool chooses the database whose write fails, editing whether an existing archer is changed or
// a new one added.
void TestRegistration::failedWriteLeavesNothingHalfSaved_data()
{
    QTest::addColumn<bool>("inPool");
    QTest::addColumn<bool>("editing");
    QTest::newRow("pool write fails on a new archer") << true << false;
    QTest::newRow("archer write fails") << false << false;
    QTest::newRow("pool write fails on an edit") << true << true;
}

// A save touches two databases and the station. If either write fails, neither may keep its part,
// and the station must not hear of an archer who isn't stored.
void TestRegistration::failedWriteLeavesNothingHalfSaved()
{
    QFETCH(bool, inPool);
    QFETCH(bool, editing);
    int id = 0;
    Desk d;
    QVERIFY(d.open(twoDays(), [&](TournamentFile &f, ConfigDb &) {
        Archer a = archer(QStringLiteral("Alt, Anna"));
        id = f.insertArcher(a);
    }));
    // A failing device: the next write to that table fails as a full disk would.
    Database &db = inPool ? d.config().db() : d.file().db();
    // The same name serves for both triggers below; with the pool chosen the archer's own table
    // still accepts writes, so the test shows that a write there is taken back.
    const QString table = inPool ? QStringLiteral("Pool") : QStringLiteral("Schütze");
    // A save may insert or update depending on whether the row exists, so both are made to fail.
    // RAISE(ABORT) undoes the statement and hands the text back as its error.
    for (const char *op : {"INSERT", "UPDATE"})
        db.exec(QStringLiteral("CREATE TRIGGER \"fail%1\" BEFORE %1 ON \"%2\" BEGIN SELECT "
                               "RAISE(ABORT, 'database or disk is full'); END")
                    .arg(QString::fromLatin1(op), table));
    if (editing) {
        d.selectArcher(id);
        d.frm->DBGrid1DblClick();
        d.name()->setText(QStringLiteral("Neu, Name"));
        d.speichern()->click();
    } else {
        d.enter(QStringLiteral("Neu, Name"));
    }
    QCOMPARE(d.script.shown.size(), 1);
    QCOMPARE(d.script.shown.first().kind, Dialogs::Kind::Error);
    QVERIFY2(d.script.shown.first().text.contains(QStringLiteral("Datenbankfehler")),
             qPrintable(d.script.shown.first().text));
    // The seeded archer alone: a new one must not remain, even where the failing write was the one
    // to the pool.
    QCOMPARE(d.file().archerCount(), 1);
    QCOMPARE(d.file().archer(id)->name, QStringLiteral("Alt, Anna"));
    // A completed edit would have set this flag, so false shows that the row was not rewritten.
    QCOMPARE(d.file().archer(id)->szDruck1, false);
    QCOMPARE(d.config().poolNames().size(), 0);
    // Sending has to come after both writes have succeeded; sent any earlier, the message could
    // not be taken back.
    QVERIFY(d.station.archers.isEmpty());
    QVERIFY(!d.frm->nameSuggestions().contains(QStringLiteral("Neu, Name")));
    // The entry stays for another try.
    QCOMPARE(d.name()->text(), QStringLiteral("Neu, Name"));
    // A failed edit stays an edit, so pressing the button again rewrites the same archer and
    // doesn't add another.
    QCOMPARE(d.frm->isEditMode(), editing);
}

// Archer and target rows go together or not at all.
void TestRegistration::failedDeleteKeepsArcherAndPunkte()
{
    int id = 0;
    Desk d;
    QVERIFY(d.open(twoDays(), [&](TournamentFile &f, ConfigDb &) {
        id = f.insertArcher(archer(QStringLiteral("Fest, Franz")));
        addPunkte(f, id, 4);
    }));
    // Blocks the deletion of the archer but not of the target rows, so rows removed earlier in the
    // same operation have to come back.
    d.file().db().exec(QStringLiteral("CREATE TRIGGER \"fail\" BEFORE DELETE ON \"Schütze\" BEGIN "
                                      "SELECT RAISE(ABORT, 'disk I/O error'); END"));
    d.selectArcher(id);
    d.script.answers << int(QMessageBox::Yes);
    d.frm->LoeschenClick();
    // The question first, then the error.
    QCOMPARE(d.script.shown.size(), 2);
    QCOMPARE(d.script.shown.last().kind, Dialogs::Kind::Error);
    QVERIFY(d.file().archer(id));
    QCOMPARE(d.punkteRows(id), 4);
    QVERIFY(d.station.deletes.isEmpty());
    QVERIFY(d.buttonEnabled("GruppenBTN"));
}

// Checks the model's colours and titles, then grabs the drawn grid, because the colours of the
// selected row are checked in the picture and not in the model.
void TestRegistration::gridLookAndStatusBar()
{
    Desk d;
    QVERIFY(d.open(twoDays(), [](TournamentFile &f, ConfigDb &) {
        // Inserted out of order; the grid has to sort them by name.
        for (const char *n : {"Cäsar, Carl", "Anders, Anton", "Becker, Lisa"})
            f.insertArcher(archer(QString::fromUtf8(n)));
    }));
    ArcherTableModel *m = d.frm->model();
    QCOMPARE(m->data(m->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("Anders, Anton"));
    // Rows alternate by their position: 0 and 2 are white, 1 is grey.
    QCOMPARE(m->data(m->index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    QCOMPARE(m->data(m->index(1, 3), Qt::BackgroundRole).value<QColor>(), QColor(0xDD, 0xDD, 0xDD));
    QCOMPARE(m->data(m->index(2, 4), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    QCOMPARE(m->data(m->index(1, 4), Qt::DisplayRole).toInt(), 12);
    const QStringList titles{"Name", "Verein", "Klasse", "Bogen", "Anwesend"};
    // -1 stands for the two columns whose width follows the window; layoutLinesUp checks those.
    const QList<int> widths{-1, -1, 100, 100, 70};
    for (int c = 0; c < 5; ++c) {
        QCOMPARE(m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), titles.at(c));
        if (widths.at(c) > 0)
            QCOMPARE(d.grid()->columnWidth(c), widths.at(c));
    }

    // The selected row is drawn blue with yellow text.
    d.selectArcher(d.file().archers(ArcherOrder::ByName).at(1).id);
    QCOMPARE(d.main->statusBar()->currentMessage(),
             QStringLiteral("Becker, Lisa (%1)").arg(d.frm->currentArcher()->id));
    const QImage shot = d.grid()->viewport()->grab().toImage();
    const QRect cell = d.grid()->visualRect(m->index(1, 3));
    // Three pixels in from the corner, clear of the grid line and of the text.
    QCOMPARE(shot.pixelColor(cell.left() + 3, cell.top() + 3), QColor(0x00, 0x00, 0xFF));
    // The edges of letters are blended with the background, so one fixed pixel proves little. The
    // search goes through the cell until it meets one pixel of pure yellow.
    bool yellow = false;
    for (int x = cell.left(); x < cell.right() && !yellow; ++x)
        for (int y = cell.top(); y < cell.bottom() && !yellow; ++y)
            yellow = shot.pixelColor(x, y) == QColor(0xFF, 0xFF, 0x00);
    QVERIFY(yellow);
    // A row that isn't selected keeps its own colour; the point near the right edge lies away from
    // the text.
    const QRect white = d.grid()->visualRect(m->index(2, 1));
    QCOMPARE(shot.pixelColor(white.right() - 3, white.top() + 3), QColor(Qt::white));
}

void TestRegistration::titleClickSorts()
{
    Desk d;
    QVERIFY(d.open(twoDays(), [](TournamentFile &f, ConfigDb &) {
        // Clubs and names sort in opposite directions here, so sorting by club visibly swaps the
        // two rows.
        f.insertArcher(archer(QStringLiteral("Anders, Anton"), QStringLiteral("Zeltverein")));
        f.insertArcher(archer(QStringLiteral("Zorn, Peter"), QStringLiteral("Ahornclub")));
    }));
    ArcherTableModel *m = d.frm->model();
    auto titleBold = [m](int c) {
        return m->headerData(c, Qt::Horizontal, Qt::FontRole).value<QFont>().bold();
    };
    auto titleColour = [m](int c) {
        return m->headerData(c, Qt::Horizontal, Qt::ForegroundRole).value<QColor>();
    };
    QVERIFY(titleBold(0));
    QCOMPARE(titleColour(0), QColor(0, 0, 0xFF));
    const int anders = d.frm->currentArcher()->id;

    QHeaderView *header = d.grid()->horizontalHeader();
    // A real click on the second title: 10 pixels inside the section, away from the edge where
    // dragging would change the width.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    QCOMPARE(m->order(), ArcherOrder::ByVerein);
    QCOMPARE(m->archerAt(0)->name, QStringLiteral("Zorn, Peter"));
    QCOMPARE(d.frm->currentArcher()->id, anders); // the current archer stays current
    // Bold and blue mark the sorted column, and the old one has to lose both when the order
    // changes.
    QVERIFY(titleBold(1) && !titleBold(0));
    QCOMPARE(titleColour(1), QColor(0, 0, 0xFF));
    QCOMPARE(titleColour(0), QColor(Qt::black));
    for (int c = 0; c < ArcherTableModel::ColumnCount; ++c)
        QVERIFY(m->headerData(c, Qt::Horizontal, Qt::FontRole).value<QFont>().italic());

    // The position in this list is the column number, so the loop checks which order belongs to
    // each title.
    const QList<ArcherOrder> orders{ArcherOrder::ByName, ArcherOrder::ByVerein,
                                    ArcherOrder::ByKlasse, ArcherOrder::ByBogen,
                                    ArcherOrder::ByAnwTage};
    for (int c = 0; c < ArcherTableModel::ColumnCount; ++c) {
        d.frm->DBGrid1TitleClick(c);
        QCOMPARE(m->order(), orders.at(c));
    }
    // A save keeps the chosen order.
    d.frm->DBGrid1TitleClick(1);
    d.enter(QStringLiteral("Mitte, Max"), QStringLiteral("Herren"), QStringLiteral("LB"),
            QStringLiteral("Mittelverein"));
    QCOMPARE(m->order(), ArcherOrder::ByVerein);
    // The new club sorts between the two seeded ones, which puts the archer in row 1.
    QCOMPARE(m->archerAt(1)->name, QStringLiteral("Mitte, Max"));
}

// A letter typed in the grid moves to the first name at or after it. Ä counts as A and Ö is found
// under its own key.
void TestRegistration::letterJumpsToNearestName()
{
    Desk d;
    QVERIFY(d.open(twoDays(), [](TournamentFile &f, ConfigDb &) {
        for (const char *n :
             {"Ägidius, Anna", "Becker, Lisa", "Müller, Hans", "Öztürk, Ali", "Zorn, Peter"})
            f.insertArcher(archer(QString::fromUtf8(n)));
    }));
    d.grid()->setFocus();
    auto jump = [&](const QString &letter) {
        QTest::keyClicks(d.grid(), letter);
        return d.frm->currentArcher()->name;
    };
    QCOMPARE(jump(QStringLiteral("m")), QStringLiteral("Müller, Hans"));
    QCOMPARE(jump(QStringLiteral("a")), QStringLiteral("Ägidius, Anna"));
    QCOMPARE(jump(QStringLiteral("Ö")), QStringLiteral("Öztürk, Ali"));
    // No name starts with C, so the jump goes on past B to the next name that follows. The current
    // row was further down, so the search doesn't start from there.
    QCOMPARE(jump(QStringLiteral("c")), QStringLiteral("Müller, Hans"));
    // The row found by the previous jump stays current.
    QCOMPARE(jump(QStringLiteral("1")), QStringLiteral("Müller, Hans")); // not a letter
    // In another order the letter still finds the nearest name.
    d.frm->DBGrid1TitleClick(ArcherTableModel::AnwTageColumn);
    QCOMPARE(jump(QStringLiteral("z")), QStringLiteral("Zorn, Peter"));
}

// The menu entries carry the name of the current archer, which is filled in when the menu opens.
void TestRegistration::popupNamesArcher()
{
    Desk d;
    QVERIFY(d.open(twoDays(), [](TournamentFile &f, ConfigDb &) {
        f.insertArcher(archer(QStringLiteral("Becker, Lisa")));
    }));
    d.frm->PopupMenu1Popup();
    QCOMPARE(d.w<QAction>("Bearbeiten1")->text(), QStringLiteral("Becker, Lisa bearbeiten"));
    QCOMPARE(d.w<QAction>("Lschen1")->text(), QStringLiteral("Becker, Lisa löschen"));
    // Editing from the menu leads to the same state as a double click in the grid.
    d.w<QAction>("Bearbeiten1")->trigger();
    QVERIFY(d.frm->isEditMode());
    QCOMPARE(d.name()->text(), QStringLiteral("Becker, Lisa"));
}

void TestRegistration::layoutLinesUp_data()
{
    QTest::addColumn<QSize>("mainSize");
    QTest::newRow("smallest") << QSize(800, 489);
    QTest::newRow("large") << QSize(1280, 800);
}

// Labels, boxes and buttons of the entry panel have to stand under the grid's columns at each
// window size, so the expected positions are computed from the width of the desk.
void TestRegistration::layoutLinesUp()
{
    QFETCH(QSize, mainSize);
    Desk d;
    QVERIFY(d.open());
    d.main->resize(mainSize);
    // The window system may apply the new size a little later, so this waits for it before
    // anything is measured.
    QTRY_COMPARE(d.main->size(), mainSize);
    const int w = d.frm->width();
    // The two flexible columns share what is left after 320 pixels. Of these, 100 + 100 + 70 = 270
    // are the fixed columns and 50 are spare. A desk 800 wide gives (800 - 320) / 2 = 240.
    const int column = (w - 320) / 2;
    QCOMPARE(d.grid()->columnWidth(0), column);
    QCOMPARE(d.grid()->columnWidth(1), column);
    QCOMPARE(d.name()->geometry(), QRect(8, 30, column - 7, 24));
    // QRect::right() is one less than left plus width, hence the + 1; the 3 is the gap. With a
    // column of 240 the name box runs from 8 for 233 pixels, so the club box starts at 244.
    QCOMPARE(d.verein()->x(), d.name()->geometry().right() + 1 + 3);
    QCOMPARE(d.verein()->width(), column - 30);
    QCOMPARE(d.w<QLabel>("Label2")->x(), d.verein()->x());
    // Continuing with a column of 240: the club box is 210 wide from 244, so the class box starts
    // at 457, the bow box at 560 and the save button at 663.
    QCOMPARE(d.klasse()->x(), d.verein()->x() + d.verein()->width() + 3);
    QCOMPARE(d.w<QLabel>("Label3")->x(), d.klasse()->x());
    QCOMPARE(d.bogen()->x(), d.klasse()->x() + 103);
    QCOMPARE(d.w<QLabel>("Label4")->x(), d.bogen()->x());
    QCOMPARE(d.w<QPushButton>("Abbrechen")->x(), d.klasse()->x());
    QCOMPARE(d.w<QPushButton>("Loeschen")->x(), d.bogen()->x());
    QCOMPARE(d.speichern()->x(), d.bogen()->x() + 103);
    for (const char *n : {"Tag1", "Tag2", "Label5"})
        QCOMPARE(d.w<QWidget>(n)->x(), d.bogen()->x() + 103);
    // Everything fits: the grid's columns and the panel's controls end inside the window.
    int columns = 0;
    for (int c = 0; c < ArcherTableModel::ColumnCount; ++c)
        columns += d.grid()->columnWidth(c);
    // The columns add up to about 50 less than the desk's width, which has to leave the viewport
    // some room, so no horizontal scroll bar is needed.
    QVERIFY(columns < d.grid()->viewport()->width());
    QVERIFY(d.speichern()->geometry().right() < w);
    QCOMPARE(d.w<QWidget>("Panel2")->height(), 99);
    QCOMPARE(d.w<QWidget>("Panel1")->height(), 30);
}

void TestRegistration::closeSavesState()
{
    Desk d;
    QVERIFY(d.open());
    // Choosing another function closes the desk. The frm pointer is no longer used after this
    // point.
    d.fx.button("KartenBTN")->click();
    QVERIFY(!d.main->childWindow(ChildKind::Anmeldung));
    const WindowGeometry g = d.config().geometry(QStringLiteral("Anmeldung"));
    // The geometry is read back from the configuration, so it was written while the desk was
    // closing.
    QCOMPARE(g.state, 2);
    QVERIFY(!d.buttonEnabled("GruppenBTN"));
    QVERIFY(d.buttonEnabled("KartenBTN"));
}

void TestRegistration::poolKeepsLongClassAndBow()
{
    // Class and bow as long as the archer's columns take them: the pool keeps them whole, so
    // they fill in again.
    TournamentSettings settings = twoDays();
    // Both have to be offered by the tournament as well; otherwise enter() would find no entry and
    // the save would stop at validation.
    settings.klassen << QStringLiteral("Schüler männlich 12");
    settings.bogen << QStringLiteral("Traditionell");
    Desk d;
    QVERIFY(d.open(settings));
    d.enter(QStringLiteral("Lang, Lea"), QStringLiteral("Schüler männlich 12"),
            QStringLiteral("Traditionell"));
    QVERIFY(d.script.shown.isEmpty());
    const std::optional<PoolEntry> pool = d.config().poolEntry(QStringLiteral("Lang, Lea"));
    QVERIFY(pool);
    QCOMPARE(pool->klasse, QStringLiteral("Schüler männlich 12"));
    QCOMPARE(pool->bogen, QStringLiteral("Traditionell"));

    // A save leaves class and bow chosen, so they are cleared to show that the pool fills them in.
    d.klasse()->setCurrentIndex(-1);
    d.bogen()->setCurrentIndex(-1);
    d.name()->setFocus();
    d.name()->setText(QStringLiteral("Lang, Lea"));
    QTest::keyClick(d.name(), Qt::Key_Tab);
    QCOMPARE(d.klasse()->currentText(), QStringLiteral("Schüler männlich 12"));
    QCOMPARE(d.bogen()->currentText(), QStringLiteral("Traditionell"));
}

// The desk reloads its list when the main window becomes active again. A write from elsewhere
// therefore shows up after the next activation, not at once.
void TestRegistration::activationRunsAgainAfterModalDialog()
{
    Desk d;
    QVERIFY(d.open());
    d.klasse()->setCurrentIndex(d.klasse()->findText(QStringLiteral("Damen")));
    d.bogen()->setCurrentIndex(d.bogen()->findText(QStringLiteral("LB")));
    // Another window of the program registers an archer behind the desk's back.
    QSignalSpy rule(d.fx.session.get(), &Session::changed);
    d.file().insertArcher(archer(QStringLiteral("Neben, Nora")));
    // The write alone doesn't change the heading.
    QCOMPARE(d.header(), QStringLiteral("Anmeldungen (0)"));

    // A modal dialog takes the activation and gives it back.
    QDialog dialog(d.main);
    // exec() blocks until the dialog ends, so the closing has to be scheduled beforehand.
    QTimer::singleShot(200, &dialog, &QDialog::accept);
    dialog.exec();
    QVERIFY(!d.main->isActiveWindow());
    // Closing the dialog isn't enough; the reload waits for the activation.
    QCOMPARE(d.header(), QStringLiteral("Anmeldungen (0)"));
    // The window system gives the activation back (the test platform has no window manager
    // that would).
    QVERIFY(d.fx.activate());
    QTRY_COMPARE(d.header(), QStringLiteral("Anmeldungen (1)"));
    // The committed write ran the function-button rule; the buttons know the new archer.
    QVERIFY(rule.count() > 0);
    QVERIFY(d.buttonEnabled("GruppenBTN"));
    // What was chosen in the entry panel is still chosen.
    QCOMPARE(d.klasse()->currentText(), QStringLiteral("Damen"));
    QCOMPARE(d.bogen()->currentText(), QStringLiteral("LB"));

    // And once more: every return of the activation runs the steps.
    d.file().insertArcher(archer(QStringLiteral("Noch, Nils")));
    QDialog again(d.main);
    QTimer::singleShot(200, &again, &QDialog::accept);
    again.exec();
    QVERIFY(d.fx.activate());
    // Both archers written past the desk are counted now, so the reload wasn't tied to the first
    // activation alone.
    QTRY_COMPARE(d.header(), QStringLiteral("Anmeldungen (2)"));
}

// The desk has to work from the session alone, with MainServices::none() in place of a main
// window: loading, saving, sending and storing its state on closing.
void TestRegistration::deskWorksWithoutMainWindow()
{
    MainFormFixture fx(MainFormFixture::Options{{}, false});
    fx.openTournament(fx.makeTournament(QStringLiteral("t.tm3"), twoDays(),
                                        {archer(QStringLiteral("Erst, Erna"))}));
    QSignalSpy changed(fx.session.get(), &Session::changed);
    {
        // The desk lives in an inner block, so it is closed and destroyed before the stored state
        // is read.
        TAnmeldungFRM desk(*fx.session, MainServices::none());
        FakeStation station;
        desk.setStationSender(&station);
        desk.show();
        QCOMPARE(desk.findChild<QLabel *>(QStringLiteral("Panel1"))->text(),
                 QStringLiteral("Anmeldungen (1)"));
        QVERIFY(fx.session->link().timer()->isActive());
        desk.findChild<QLineEdit *>(QStringLiteral("Name"))->setText(QStringLiteral("Zweit, Zoe"));
        auto *klasse = desk.findChild<QComboBox *>(QStringLiteral("Klasse"));
        auto *bogen = desk.findChild<QComboBox *>(QStringLiteral("Bogen"));
        klasse->setCurrentIndex(klasse->findText(QStringLiteral("Damen")));
        bogen->setCurrentIndex(bogen->findText(QStringLiteral("BB")));
        // Calls the handler directly, so the save doesn't depend on the window being active or on
        // the focus.
        desk.SpeichernClick();
        QCOMPARE(fx.script.shown.size(), 0);
        QCOMPARE(fx.session->tournament()->archerCount(), 2);
        // Only the new archer is sent; the seeded one was already in the file.
        QCOMPARE(station.archers.size(), 1);
        // The session announces the change itself, so listeners hear of the save even without a
        // main window.
        QVERIFY(changed.count() > 0);
        desk.close();
    }
    QCOMPARE(fx.session->config().geometry(QStringLiteral("Anmeldung")).state, 2);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestRegistration)
#include "tst_registration.moc"
