// The tournament settings window: its rules, the list editing, scanner input, saving a new and an
// open tournament, the defaults and the failures of making a new file.
#include "manager/link/StationLink.h"
#include "manager/main/ScannerFilter.h"
#include "manager/settings/SettingsRules.h"
#include "manager/settings/TEinstellungenFRM.h"
#include "manager/store/ConfigDb.h"
#include "tests/support/MainFormFixture.h"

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
Q_DECLARE_METATYPE(Opt)

namespace {

QStringList listEntries(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QStringList numbered(const QString &prefix, int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("%1 %2").arg(prefix).arg(i);
    return out;
}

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
    explicit Window(MainFormFixture &fx) : w(fx.child<TEinstellungenFRM>(ChildKind::Einstellungen))
    {
        QVERIFY2(w, "settings window not open");
    }
    template <typename T> T *get(const char *name) const
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    QLineEdit *edit(const char *name) const { return get<QLineEdit>(name); }
    QListWidget *list(const char *name) const { return get<QListWidget>(name); }
    QPushButton *button(const char *name) const { return get<QPushButton>(name); }
    QSpinBox *anzahl() const { return get<QSpinBox>("AnzahlScheiben"); }
    QString targetsCaption() const { return get<QGroupBox>("GroupBox3")->title(); }

    // Types into a field as the keyboard (or a scanner) does.
    void type(const char *field, const QString &keys, bool enter = false) const
    {
        QWidget *f = w->findChild<QWidget *>(QString::fromLatin1(field));
        f->setFocus();
        for (const QChar c : keys) {
            if (c.unicode() < 0x80)
                QTest::keyClick(f, char(c.unicode()));
            else // keyClick knows ASCII only
                QTest::sendKeyEvent(QTest::Click, f, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        if (enter)
            QTest::keyClick(f, Qt::Key_Return);
    }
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
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
    }

    TEinstellungenFRM *w;
};

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // ---- rules --------------------------------------------------------------------------------

    void proposedFileName_data()
    {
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
        QCOMPARE(SettingsRules::proposedFileName(name, 2026), proposed);
    }

    void targetCount_data()
    {
        QTest::addColumn<Opt>("typed");
        QTest::addColumn<int>("names");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("zielEnabled");
        QTest::addColumn<bool>("rewrite");
        QTest::addColumn<bool>("selectText");
        QTest::newRow("28 to 20 with 24 names") << Opt(20) << 24 << 24 << false << true << false;
        QTest::newRow("as many names") << Opt(28) << 28 << 28 << false << false << false;
        QTest::newRow("one name free") << Opt(28) << 27 << 28 << true << false << false;
        QTest::newRow("above the most") << Opt(70) << 0 << 56 << true << true << true;
        QTest::newRow("above the most, full") << Opt(57) << 56 << 56 << false << true << true;
        QTest::newRow("empty, no names") << Opt() << 0 << 1 << true << false << false;
        QTest::newRow("empty with names") << Opt() << 3 << 3 << false << true << false;
        QTest::newRow("zero, no names") << Opt(0) << 0 << 1 << true << false << false;
    }
    void targetCount()
    {
        QFETCH(Opt, typed);
        QFETCH(int, names);
        const SettingsRules::TargetCount r = SettingsRules::applyTargetCount(typed, names);
        QTEST(r.value, "value");
        QTEST(r.zielEnabled, "zielEnabled");
        QTEST(r.rewrite, "rewrite");
        QTEST(r.selectText, "selectText");
    }

    void scannerRule()
    {
        ScannerFilter f;
        QVERIFY(!f.swallow(Qt::Key_A, "a"));
        QVERIFY(f.swallow(Qt::Key_Dollar, "$"));
        QVERIFY(f.isSwallowing());
        QVERIFY(f.swallow(Qt::Key_1, "1"));
        QVERIFY(!f.swallow(Qt::Key_Backspace, "\b")); // the field can still be corrected
        QVERIFY(f.swallow(Qt::Key_Enter, "\r"));
        QVERIFY(!f.isSwallowing());
        QVERIFY(!f.swallow(Qt::Key_Return, "\r"));
    }

    // ---- loading ------------------------------------------------------------------------------

    void loadFromDbShowsTheRow()
    {
        MainFormFixture fx;
        TournamentSettings s = sample(28, 12);
        s.klassen = {QStringLiteral("Herren"), QStringLiteral("Damen")}; // stored unsorted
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
        QCOMPARE(win.targetsCaption(), QStringLiteral("Ziele: (12 von max. 28)"));
        QVERIFY(win.edit("Ziel")->isEnabled());
        QVERIFY(!win.button("Button8")->isEnabled());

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
        win.anzahl()->setValue(20);
        QCOMPARE(win.anzahl()->value(), 24);
        QCOMPARE(win.targetsCaption(), QStringLiteral("Ziele: (24 von max. 24)"));
        QVERIFY(!win.edit("Ziel")->isEnabled());
        QVERIFY(win.button("Button8")->isEnabled());
        QCOMPARE(win.w->currentSettings().anzZiele, 24);

        // Typing a lower number snaps back at the first digit as well.
        win.anzahl()->setFocus();
        win.anzahl()->selectAll();
        QTest::keyClicks(win.anzahl(), "1");
        QCOMPARE(win.anzahl()->value(), 24);
    }

    void fullTargetsDisableZiel()
    {
        MainFormFixture fx;
        fx.openTournament(fx.makeTournament("t.tm3", sample(28, 28)));
        Window win(fx);
        QVERIFY(!win.edit("Ziel")->isEnabled());

        win.select("Ziele", 4);
        QTest::mouseClick(win.button("ScheibeMinus"), Qt::LeftButton);
        QCOMPARE(win.list("Ziele")->count(), 27);
        QVERIFY(!win.list("Ziele")->findItems("Ziel 5", Qt::MatchExactly).size());
        QVERIFY(win.edit("Ziel")->isEnabled());
        QCOMPARE(win.targetsCaption(), QStringLiteral("Ziele: (27 von max. 28)"));

        // Enter in Ziel adds at the end of the course; the last free target closes the field.
        win.type("Ziel", "Bär", true);
        QCOMPARE(win.list("Ziele")->item(27)->text(), QStringLiteral("Bär"));
        QVERIFY(!win.edit("Ziel")->isEnabled());
        QCOMPARE(win.targetsCaption(), QStringLiteral("Ziele: (28 von max. 28)"));
    }

    void numberFieldLimits_data()
    {
        QTest::addColumn<int>("names");
        QTest::addColumn<QString>("keys"); // typed over the selected field
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("zielEnabled");
        QTest::newRow("above 56") << 0 << "70"
                                  << "56"
                                  << "Ziele: (0 von max. 56)" << true;
        QTest::newRow("emptied, no names") << 0 << ""
                                           << ""
                                           << "Ziele: (0 von max. 1)" << true;
        QTest::newRow("emptied with names") << 3 << ""
                                            << "3"
                                            << "Ziele: (3 von max. 3)" << false;
    }
    void numberFieldLimits()
    {
        QFETCH(int, names);
        QFETCH(QString, keys);
        MainFormFixture fx;
        fx.openTournament(fx.makeTournament("t.tm3", sample(28, names)));
        Window win(fx);
        QSpinBox *field = win.anzahl();
        field->setFocus();
        field->selectAll();
        if (keys.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, keys);
        QTEST(field->cleanText(), "shown");
        QTEST(win.targetsCaption(), "caption");
        QTEST(win.edit("Ziel")->isEnabled(), "zielEnabled");
        QCOMPARE(listEntries(win.list("Ziele")).size(), names);
    }

    // ---- list editing -------------------------------------------------------------------------

    void classesStaySorted()
    {
        MainFormFixture fx;
        fx.form->fileNewAction()->trigger();
        Window win(fx);
        for (const char *c : {"Compound", "bos", "Ärger", "armbrust", "BOS"})
            win.type("Bogen", QString::fromUtf8(c), true);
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
    void sortedAsInsertedOneByOne()
    {
        QFETCH(QStringList, entries);
        QStringList oneByOne;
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
        win.doubleClick("Ziele", 1);
        QVERIFY(win.edit("Ziel")->isEnabled());
        QCOMPARE(win.button("ScheibePlus")->text(), QStringLiteral("ok"));
        QCOMPARE(win.targetsCaption(), QStringLiteral("Ziel: 2 von 3"));
        win.edit("Ziel")->selectAll();
        win.type("Ziel", "Auerhahn", true);
        QCOMPARE(listEntries(win.list("Ziele")), (QStringList{"Ziel 1", "Auerhahn", "Ziel 3"}));
        QVERIFY(!win.edit("Ziel")->isEnabled());
        QCOMPARE(win.button("ScheibePlus")->text(), QStringLiteral("+"));
    }

    void blankTargetDoesNothing()
    {
        MainFormFixture fx;
        fx.openTournament(fx.makeTournament("t.tm3", sample(10, 2)));
        Window win(fx);
        win.type("Ziel", "   ", true);
        QCOMPARE(win.list("Ziele")->count(), 2);
        QCOMPARE(win.edit("Ziel")->text(), QStringLiteral("   "));
        QVERIFY(!win.button("Button8")->isEnabled());
    }

    // ---- scanner ------------------------------------------------------------------------------

    void scanIsSwallowed_data()
    {
        QTest::addColumn<QString>("field");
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
        for (const char *e : {"Klasse", "Bogen", "Ziel"})
            QVERIFY(win.edit(e)->text().isEmpty());
        // The scan's Enter pressed nothing either.
        QVERIFY(!win.button("Button8")->isEnabled());
        QCOMPARE(fx.script.shown.size(), 0);
    }

    void swallowModeIsShared()
    {
        MainFormFixture fx;
        fx.form->fileNewAction()->trigger();
        Window win(fx);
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
        fx.form->fileNewAction()->trigger();
        Window win(fx);
        QCOMPARE(win.w->caption(), QStringLiteral("Neues Turnier"));
        win.type("Edit1", "Frühjahrsturnier");
        win.type("Edit2", "BSC Korvane");
        QTest::mouseClick(win.get<QRadioButton>("Dauer2"), Qt::LeftButton);
        for (const char *k : {"Herren", "Damen", "Jugend"})
            win.type("Klasse", QString::fromUtf8(k), true);
        for (const char *b : {"LB", "BOS"})
            win.type("Bogen", QString::fromUtf8(b), true);
        win.anzahl()->setValue(28);
        for (const char *z : {"Hirsch", "Bär", "Wildschwein"})
            win.type("Ziel", QString::fromUtf8(z), true);
        const TournamentSettings typed = win.w->currentSettings();

        const QString path = fx.folders().data + "Frühjahrsturnier.tm3";
        fx.script.answers << path;
        win.type("Edit1", "", true); // Enter presses the default button
        QCOMPARE(fx.script.shown.size(), 1);
        QCOMPARE(fx.script.shown[0].kind, Dialogs::Kind::SaveFile);
        QCOMPARE(fx.script.shown[0].title, QStringLiteral("Turnier Speichern"));
        QCOMPARE(fx.script.shown[0].text, path);

        QVERIFY(fx.form->tournament());
        QCOMPARE(fx.form->tournament()->path(), path);
        QCOMPARE(fx.form->windowTitle(), QStringLiteral("Korvane - Frühjahrsturnier"));
        QCOMPARE(fx.form->button("TurnierNeuBTN")->text(), QStringLiteral("Turniereinstellungen"));
        QVERIFY(fx.form->button("AnmeldungBTN")->isEnabled());
        QVERIFY(!fx.form->button("OeffnenBTN")->isEnabled());
        QVERIFY(fx.form->link().timer()->isActive());
        QVERIFY(!win.button("Button8")->isEnabled());
        QVERIFY(!QDir(fx.folders().data)
                     .entryList(QDir::Hidden | QDir::Files)
                     .contains(".Frühjahrsturnier.tm3.neu"));

        fx.form->SchliessenBTNClick();
        MainFormFixture::settle();
        QVERIFY(!fx.form->tournament());
        fx.openTournament(path);
        Window again(fx);
        const TournamentSettings reopened = again.w->currentSettings();
        QCOMPARE(reopened.name, typed.name);
        QCOMPARE(reopened.veranstalter, typed.veranstalter);
        QCOMPARE(reopened.dauer, 2);
        QCOMPARE(reopened.klassen, (QStringList{"Damen", "Herren", "Jugend"}));
        QCOMPARE(reopened.bogen, (QStringList{"BOS", "LB"}));
        QCOMPARE(reopened.anzZiele, 28);
        QCOMPARE(reopened.ziele, (QStringList{"Hirsch", "Bär", "Wildschwein"}));
    }

    void cancelledDialogSavesNothing()
    {
        MainFormFixture fx;
        fx.form->fileNewAction()->trigger();
        Window win(fx);
        win.type("Edit1", "Sommer");
        QTest::mouseClick(win.button("Button8"), Qt::LeftButton); // no answer: cancelled
        QCOMPARE(fx.script.shown.size(), 1);
        QCOMPARE(fx.script.shown[0].text, fx.folders().data + "Sommer.tm3");
        QVERIFY(!fx.form->tournament());
        QVERIFY(QDir(fx.folders().data).isEmpty());
        QVERIFY(win.button("Button8")->isEnabled());
    }

    void failedNewFileLeavesNothing_data()
    {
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
        fx.form->fileNewAction()->trigger();
        Window win(fx);
        win.type("Edit1", "Pfingstturnier");
        win.type("Klasse", "Herren", true);
        win.get<QCheckBox>("Vorgabe")->setChecked(true);

        QString target = fx.folders().data + "Pfingstturnier.tm3";
        if (failure == "folder")
            target = fx.folders().data + "fehlt/Pfingstturnier.tm3";
        if (failure == "row")
            fx.form->config().close(); // the defaults cannot be written
        fx.script.answers << target;
        QTest::mouseClick(win.button("Button8"), Qt::LeftButton);

        QCOMPARE(fx.script.shown.size(), 2);
        QCOMPARE(fx.script.shown[1].kind, Dialogs::Kind::Error);
        if (failure != "row")
            QVERIFY2(fx.script.shown[1].text.contains(failure == "template" ? "Korvane.abs"
                                                                            : "Pfingstturnier"),
                     qPrintable(fx.script.shown[1].text));
        QVERIFY(!fx.form->tournament());
        QCOMPARE(fx.form->windowTitle(), QStringLiteral("Korvane"));
        QCOMPARE(fx.form->button("TurnierNeuBTN")->text(), QStringLiteral("Neues Turnier"));
        QVERIFY(!fx.form->button("AnmeldungBTN")->isEnabled());
        QCOMPARE(QDir(fx.folders().data).entryList(QDir::Files | QDir::Hidden), QStringList{});
        QCOMPARE(win.edit("Edit1")->text(), QStringLiteral("Pfingstturnier"));
        QCOMPARE(listEntries(win.list("Klassen")), QStringList{"Herren"});
        QVERIFY(win.button("Button8")->isEnabled());

        if (failure == "template") {
            // With the template back, saving again works.
            QVERIFY(QFile::copy(bin + "Korvane.abs", program.filePath("Korvane.abs")));
            fx.script.answers << fx.folders().data + "Pfingstturnier.tm3";
            QTest::mouseClick(win.button("Button8"), Qt::LeftButton);
            QVERIFY(fx.form->tournament());
            QCOMPARE(fx.form->tournament()->settings().klassen, QStringList{"Herren"});
        }
    }

    void openTournamentSave()
    {
        MainFormFixture fx;
        fx.openTournament(fx.makeTournament("t.tm3", sample(28, 3)));
        QCOMPARE(fx.form->windowTitle(), QStringLiteral("Korvane - Herbstturnier"));
        Window win(fx);
        win.edit("Edit1")->setText("Herbstturnier 2026");
        fx.form->link().stopDiscovery();
        QTest::mouseClick(win.button("Button8"), Qt::LeftButton);
        QCOMPARE(fx.script.shown.size(), 0); // no dialog for an open tournament
        QCOMPARE(fx.form->tournament()->settings().name, QStringLiteral("Herbstturnier 2026"));
        // The title keeps the old name until the tournament is opened again.
        QCOMPARE(fx.form->windowTitle(), QStringLiteral("Korvane - Herbstturnier"));
        QVERIFY(fx.form->link().timer()->isActive());
        QVERIFY(!win.button("Button8")->isEnabled());

        // Closing saves the window's state as maximised under "Neu".
        win.w->close();
        MainFormFixture::settle();
        QCOMPARE(fx.form->config().geometry("Neu").state, 2);
    }

    void groupLimitCleanup_data()
    {
        QTest::addColumn<int>("targets");
        QTest::addColumn<QList<Opt>>("groups");
        const QList<Opt> before{Opt(1), Opt(20), Opt(21), Opt(30), Opt(), Opt(0)};
        QTest::newRow("30 to 40") << 40 << before;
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
        QTest::mouseClick(win.button("Button8"), Qt::LeftButton);
        QList<Opt> after;
        for (const Archer &a : fx.form->tournament()->archers())
            after << a.gruppe;
        QCOMPARE(after, groups);
        QCOMPARE(fx.form->tournament()->settings().anzZiele, targets);
    }

    void defaultsRoundTrip()
    {
        MainFormFixture fx;
        fx.form->fileNewAction()->trigger();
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
        QVERIFY(fx.form->tournament());
        QCOMPARE(fx.form->config().defaults().ziele, QStringList{"Hirsch"});

        fx.form->SchliessenBTNClick();
        MainFormFixture::settle();
        fx.form->fileNewAction()->trigger();
        Window next(fx);
        QCOMPARE(next.w->caption(), QStringLiteral("Neues Turnier"));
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
        QVERIFY(!next.button("Button8")->isEnabled());
    }

    void textsAreStoredVerbatim()
    {
        MainFormFixture fx;
        fx.openTournament(fx.makeTournament("t.tm3", sample(10, 0)));
        Window win(fx);
        const QString longName = QString(60, QChar('N'));
        const QString sqlClass = QStringLiteral("Herren'); DROP TABLE \"Schütze\";--");
        const QString quoted = QStringLiteral("\"BOS\"; 'LB'");
        const QString target = QStringLiteral("Reh' OR '1'='1");
        win.edit("Edit1")->setText(longName);
        win.edit("Edit2")->setText(longName);
        win.type("Klasse", sqlClass, true);
        win.type("Bogen", quoted, true);
        win.type("Ziel", target, true);
        QTest::mouseClick(win.button("Button8"), Qt::LeftButton);

        const TournamentSettings s = fx.form->tournament()->settings();
        QCOMPARE(s.name, longName.left(50));
        QCOMPARE(s.veranstalter, longName.left(50));
        QVERIFY(s.klassen.contains(sqlClass));
        QVERIFY(s.bogen.contains(quoted));
        QCOMPARE(s.ziele, QStringList{target});
        QCOMPARE(fx.form->tournament()->archerCount(), 0); // the table is still there
        QCOMPARE(win.edit("Edit1")->text(), longName);     // the window keeps what was typed
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
