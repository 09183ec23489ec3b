// The score-card printing desk offscreen: what it opens with, the selections and the day rule in
// print runs to a recording sink (which archers get a card, how many copies, whose mark goes),
// the progress while a run goes card by card, the reset, scans that must change nothing, a
// printer failing mid-run, a run cut off by closing the desk, and the PDF file with its dialog.
#include "manager/cards/TKartenFRM.h"
#include "manager/core/phone/GroupAccesses.h"
#include "manager/link/StationLink.h"
#include "manager/print/PrintSink.h"
#include "manager/store/PhoneScoringTables.h"
#include "manager/store/TournamentFile.h"
#include "manager/ui/PagePreview.h"
#include "manager/ui/Printers.h"
#include "tests/support/ForeignWrite.h"
#include "tests/support/MainFormFixture.h"
#include "tests/support/PdfReadback.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>

using CardRules::Selection;
Q_DECLARE_METATYPE(CardRules::Selection)

namespace {

Archer archer(const QString &name, std::optional<int> gruppe, int anwTage = 12, bool neu = true,
              int punkte1 = 0)
{
    Archer a;
    a.name = name;
    a.bogen = QStringLiteral("BOS");
    a.klasse = QStringLiteral("Herren");
    a.gruppe = gruppe;
    a.anwTage = anwTage;
    a.szDruck1 = neu;
    a.punkte1 = punkte1;
    return a;
}

TournamentSettings course(int dauer, int targets = 10)
{
    TournamentSettings s;
    s.name = QStringLiteral("Hirschberg");
    s.dauer = dauer;
    s.anzZiele = targets;
    for (int i = 1; i <= targets; ++i)
        s.ziele << QStringLiteral("Tier %1").arg(i);
    return s;
}

// `total` archers named "S01" …; the first `grouped` of them in groups 1 … 10 in turn.
QList<Archer> many(int total, int grouped)
{
    QList<Archer> out;
    for (int i = 1; i <= total; ++i)
        out << archer(QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')),
                      i <= grouped ? std::optional<int>((i - 1) % 10 + 1) : std::nullopt);
    return out;
}

// A two-day course: days, groups and marks mixed.
QList<Archer> mixed()
{
    return {
        archer(QStringLiteral("Adler"), 1, 12, true),  archer(QStringLiteral("Bär"), 1, 2, true),
        archer(QStringLiteral("Dachs"), 2, 1, false),  archer(QStringLiteral("Elch"), 2, 2, true),
        archer(QStringLiteral("Fuchs"), {}, 12, true), archer(QStringLiteral("Gams"), 3, 12, false),
        archer(QStringLiteral("Hirsch"), 0, 2, true),  archer(QStringLiteral("Igel"), 3, 1, false),
    };
}

// Stands in for the printers: records every job, and fails the job numbered `failAt` (0-based).
struct Recorder {
    struct Job {
        int id = 0; // the archer of the card by its barcode; 0 for a card without one
        int copies = 0;
        int firstTarget = 0;
        QString heading; // Label2 while the card went out
        bool previewHidden = false;
        QString link; // of the card's QR code
    };
    QList<Job> jobs;
    int failAt = -1;
    std::function<void()> onJob;
    TKartenFRM *desk = nullptr;
};

int cardId(const Print::Page &page)
{
    for (const Print::Item &item : page.items)
        if (const auto *code = std::get_if<Print::BarcodeBox>(&item))
            return code->data.mid(1).toInt(); // "$17"
    return 0;
}

// The link in a card's QR code; "" for a card without one.
QString phoneLink(const Print::Page &page)
{
    for (const Print::Item &item : page.items)
        if (const auto *code = std::get_if<Print::QrBox>(&item))
            return code->data;
    return {};
}

class RecordingSink : public Print::PrintSink {
public:
    explicit RecordingSink(Recorder &r) : m_r(r) {}
    bool printJob(const QList<Print::Page> &pages, int copies, QString *error) override
    {
        if (m_r.jobs.size() == m_r.failAt) {
            *error = QStringLiteral("Papierstau");
            return false;
        }
        Recorder::Job job;
        job.id = cardId(pages.value(0));
        job.copies = copies;
        const auto &cells = m_r.desk->card().cells();
        job.firstTarget = cells.isEmpty() ? 0 : cells.first().number;
        job.heading = m_r.desk->findChild<QLabel *>(QStringLiteral("Label2"))->text();
        job.previewHidden = m_r.desk->findChild<QWidget *>(QStringLiteral("Preview"))->isHidden();
        job.link = phoneLink(pages.value(0));
        m_r.jobs << job;
        if (m_r.onJob)
            m_r.onJob();
        return true;
    }
    bool finish(QString *) override { return true; }

private:
    Recorder &m_r;
};

// A PDF file whose folder goes away after the first card: the cards are written, but the file
// cannot be put in its place when the run finishes.
class VanishingFolderPdfSink : public Print::PdfSink {
public:
    VanishingFolderPdfSink(const QString &path, const QString &title)
        : PdfSink(path, title), m_folder(QFileInfo(path).absolutePath())
    {
    }
    bool printJob(const QList<Print::Page> &pages, int copies, QString *error) override
    {
        const bool ok = PdfSink::printJob(pages, copies, error);
        QDir(m_folder).removeRecursively();
        return ok;
    }

private:
    QString m_folder;
};

// A tournament with the desk open on it, printing to a recorder.
struct Desk {
    // `foreignTargets`: the file's target count as another program may have written it (our own
    // files refuse a count beyond the course's bound).
    Desk(const TournamentSettings &settings, const QList<Archer> &archers,
         std::optional<int> foreignTargets = {})
    {
        const QString path = fx.makeTournament(QStringLiteral("karten.tm3"), settings, archers);
        if (foreignTargets)
            TestSupport::writeAsAnotherProgram(
                path, QStringLiteral("UPDATE \"Turnier\" SET \"AnzZiele\" = ?"), {*foreignTargets});
        fx.openTournament(path);
        fx.form->ShowChildWindow(ChildKind::Karten);
        MainFormFixture::settle();
        w = fx.child<TKartenFRM>(ChildKind::Karten);
        if (!w)
            qFatal("desk not open");
        recorder.desk = w;
        w->setOutputFactory([this](const QString &) {
            return std::optional<TKartenFRM::Output>(TKartenFRM::Output{
                std::make_unique<RecordingSink>(recorder), CardPrintRun::Marks::EachCard});
        });
    }
    template <typename T> T *get(const char *name) const
    {
        T *child = w->findChild<T *>(QString::fromLatin1(name));
        if (!child)
            qFatal("no control %s", name);
        return child;
    }
    QRadioButton *rb(const char *name) const { return get<QRadioButton>(name); }
    void choose(Selection s, int group = 0) const
    {
        static const char *const names[] = {"RB1", "RB5", "RB2", "RB3", "RB4"};
        rb(names[int(s)])->click();
        if (s == Selection::Group) {
            auto *list = get<QComboBox>("Gruppen");
            list->setCurrentIndex(list->findText(QString::number(group)));
        }
    }
    // Starts a run and waits for its end; the run's result.
    bool print() const
    {
        QSignalSpy done(w, &TKartenFRM::printRunFinished);
        w->DruckenClick();
        if (!w->isPrinting() && done.isEmpty())
            return false;
        if (done.isEmpty() && !done.wait(20000))
            return false;
        return done.first().first().toBool();
    }
    TournamentFile &file() const { return *fx.session->tournament(); }
    QString nameOf(int id) const { return id ? file().archer(id)->name : QString(); }
    ArcherId idOf(const QString &name) const
    {
        for (const Archer &a : file().archers())
            if (a.name == name)
                return a.id;
        return 0;
    }
    // The link of the QR code on the card the preview shows.
    QString previewLink() const
    {
        const QList<Print::Page> &pages = get<Print::PagePreview>("Preview")->pages();
        return pages.isEmpty() ? QString() : phoneLink(pages.first());
    }
    QStringList printedLinks() const
    {
        QStringList out;
        for (const Recorder::Job &j : recorder.jobs)
            out << j.link;
        return out;
    }
    QStringList printedNames() const
    {
        QStringList out;
        for (const Recorder::Job &j : recorder.jobs)
            out << nameOf(j.id);
        return out;
    }
    QStringList marked() const
    {
        QStringList out;
        for (const Archer &a : file().archers(ArcherOrder::ByName))
            if (a.szDruck1)
                out << a.name;
        return out;
    }
    // The desk looks as it does between runs.
    bool atRest() const
    {
        return !w->isPrinting() && get<QLabel>("Label2")->text() == QStringLiteral("Drucker:") &&
               get<QProgressBar>("Drucke")->isHidden() && !get<QWidget>("Preview")->isHidden() &&
               !get<QSpinBox>("VorschauSeite")->isHidden() &&
               get<QPushButton>("Drucken")->isEnabled();
    }

    MainFormFixture fx;
    TKartenFRM *w = nullptr;
    Recorder recorder;
};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestKartenFRM : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void opensOnGroupedAndPrintsThem()
    {
        Desk d(course(1), many(30, 24));
        QVERIFY(!d.fx.session->link().timer()->isActive()); // no station search while shown
        QVERIFY(d.rb("RB5")->isChecked());
        QCOMPARE(d.rb("RB5")->text(), QStringLiteral("Nur in Gruppen eingeteilte Schützen (24)"));
        QCOMPARE(d.rb("RB1")->text(), QStringLiteral("Alle (30)"));
        QCOMPARE(d.rb("RB4")->text(), QStringLiteral("Neu hinzugefügte (30)"));
        QCOMPARE(d.get<QSpinBox>("VorschauSeite")->maximum(), 24);
        QCOMPARE(d.w->pageMaximum(), 24);
        QCOMPARE(d.get<QComboBox>("Gruppen")->count(), 10);
        QVERIFY(!d.get<QComboBox>("Gruppen")->isEnabled());
        // One day: no day choice, printed for the first day.
        QVERIFY(d.get<QComboBox>("Tag")->isHidden());
        QCOMPARE(d.get<QLabel>("Panel1")->text(), QStringLiteral("Schießkarten für ersten Tag"));
        QCOMPARE(d.get<QComboBox>("Drucker")->itemText(d.get<QComboBox>("Drucker")->count() - 1),
                 Print::Printers::pdfFile());

        // Card by card from the event loop, the heading counting.
        QSignalSpy done(d.w, &TKartenFRM::printRunFinished);
        d.w->DruckenClick();
        QVERIFY(d.w->isPrinting());
        QVERIFY(d.recorder.jobs.isEmpty());
        QVERIFY(done.wait(20000));
        QCOMPARE(d.recorder.jobs.size(), 24);
        for (int i = 0; i < 24; ++i) {
            QCOMPARE(d.recorder.jobs[i].heading,
                     QStringLiteral("Drucke Seite %1 von 24").arg(i + 1));
            QVERIFY(d.recorder.jobs[i].previewHidden);
            QCOMPARE(d.recorder.jobs[i].copies, 1);
        }
        // In the order the groups stand: group 1 first, a card starting at its group's target.
        QCOMPARE(d.printedNames().mid(0, 3), (QStringList{"S01", "S11", "S21"}));
        QCOMPARE(d.recorder.jobs[3].firstTarget, 2);
        QVERIFY(d.atRest());
        QCOMPARE(d.marked(), (QStringList{"S25", "S26", "S27", "S28", "S29", "S30"}));
        QCOMPARE(d.rb("RB4")->text(), QStringLiteral("Neu hinzugefügte (6)"));
    }

    void runs_data()
    {
        QTest::addColumn<Selection>("selection");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("day");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QStringList>("unmarked"); // whose mark the run cleared

        const QStringList all{"Adler", "Bär", "Dachs", "Elch", "Fuchs", "Gams", "Hirsch", "Igel"};
        const QStringList neu{"Adler", "Bär", "Elch", "Fuchs", "Hirsch"};
        QTest::newRow("Alle, ersten Tag")
            << Selection::All << 0 << 1 << QStringList{"Adler", "Dachs", "Fuchs", "Gams", "Igel"}
            << neu;
        QTest::newRow("Alle, zweiten Tag")
            << Selection::All << 0 << 2
            << QStringList{"Adler", "Bär", "Elch", "Fuchs", "Gams", "Hirsch"} << neu;
        QTest::newRow("Alle, beide Tage") << Selection::All << 0 << 3 << all << neu;
        // The day applies to "Alle" only.
        QTest::newRow("in Gruppen, ersten Tag")
            << Selection::Grouped << 0 << 1
            << QStringList{"Adler", "Bär", "Dachs", "Elch", "Gams", "Igel"}
            << QStringList{"Adler", "Bär", "Elch"};
        QTest::newRow("Gruppe 2, ersten Tag")
            << Selection::Group << 2 << 1 << QStringList{"Dachs", "Elch"} << QStringList{"Elch"};
        QTest::newRow("Neu hinzugefügte, ersten Tag") << Selection::New << 0 << 1 << neu << neu;
    }
    void runs()
    {
        QFETCH(Selection, selection);
        QFETCH(int, group);
        QFETCH(int, day);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, unmarked);
        Desk d(course(2), mixed());
        QVERIFY(d.get<QComboBox>("Tag")->isVisible());
        d.choose(selection, group);
        d.get<QComboBox>("Tag")->setCurrentIndex(day - 1);
        QCOMPARE(d.w->day(), day);
        QVERIFY(d.print());
        QCOMPARE(sorted(d.printedNames()), printed);
        QStringList stillMarked{"Adler", "Bär", "Elch", "Fuchs", "Hirsch"};
        for (const QString &name : unmarked)
            stillMarked.removeAll(name);
        QCOMPARE(d.marked(), stillMarked);
        QVERIFY(d.atRest());
    }

    // Everything on the side panel is reached by Tab, top to bottom, and Ctrl+P prints the
    // chosen cards as the button does.
    void byKeyboard()
    {
        Desk d(course(2), mixed());
        QVERIFY(d.fx.activate());
        QCOMPARE(d.get<QPushButton>("Drucken")->toolTip(),
                 QStringLiteral("Auswahl Drucken (Strg+P)"));
        QCOMPARE(MainFormFixture::tabChain(d.get<QPushButton>("Drucken"), 8),
                 (QStringList{"Exemplare", "NoName", "Drucker", "RB1", "Reset", "VorschauSeite",
                              "Tag", "Preview"}));
        QSignalSpy done(d.w, &TKartenFRM::printRunFinished);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
        QVERIFY(done.wait(20000));
        QCOMPARE(sorted(d.printedNames()),
                 (QStringList{"Adler", "Bär", "Dachs", "Elch", "Gams", "Igel"}));
    }

    // A target count beyond the course's bound prints nothing and says why.
    void targetCountOutOfBounds_data()
    {
        QTest::addColumn<int>("targets");
        QTest::addColumn<bool>("printed");
        QTest::newRow("0") << 0 << false;
        QTest::newRow("56") << 56 << true;
        QTest::newRow("57") << 57 << false;
        QTest::newRow("10000") << 10000 << false;
    }
    void targetCountOutOfBounds()
    {
        QFETCH(int, targets);
        QFETCH(bool, printed);
        Desk d(course(1), many(3, 3), targets);
        const QStringList marksBefore = d.marked();
        QCOMPARE(d.print(), printed);
        QCOMPARE(d.recorder.jobs.isEmpty(), !printed);
        if (printed)
            return;
        QCOMPARE(d.marked(), marksBefore);
        QVERIFY(!d.fx.script.shown.isEmpty());
        QCOMPARE(d.fx.script.shown.last().kind, Dialogs::Kind::Error);
        QVERIFY2(d.fx.script.shown.last().text.contains(QString::number(targets)),
                 qPrintable(d.fx.script.shown.last().text));
    }

    void singleCards_data()
    {
        QTest::addColumn<bool>("noName");
        QTest::newRow("Aktuelle Seite") << false;
        QTest::newRow("Ohne Namen") << true;
    }
    void singleCards()
    {
        QFETCH(bool, noName);
        Desk d(course(2), mixed());
        d.choose(Selection::All);
        d.get<QSpinBox>("Exemplare")->setValue(2);
        // An archer whose card does not start at target 1.
        auto *page = d.get<QSpinBox>("VorschauSeite");
        int shownPage = 1;
        while (d.w->currentArcher()->gruppeOrZero() < 2)
            page->setValue(++shownPage);
        const Archer shown = *d.w->currentArcher();
        if (noName) {
            d.get<QCheckBox>("NoName")->setChecked(true);
            QVERIFY(!page->isEnabled());
        } else {
            d.choose(Selection::Current);
            QCOMPARE(page->value(), shownPage); // the archer shown stays on show
            QCOMPARE(page->maximum(), 8);
        }
        QVERIFY(d.print());
        QCOMPARE(d.recorder.jobs.size(), 1);
        QCOMPARE(d.recorder.jobs[0].copies, 2);
        // A blank card has no barcode and starts at target 1.
        QCOMPARE(d.recorder.jobs[0].id, noName ? 0 : shown.id);
        QCOMPARE(d.recorder.jobs[0].firstTarget, noName ? 1 : shown.gruppeOrZero());
        QCOMPARE(d.marked(), (QStringList{"Adler", "Bär", "Elch", "Fuchs", "Hirsch"}));
    }

    void copiesGoWithEveryJob()
    {
        Desk d(course(1), many(10, 0));
        QVERIFY(d.rb("RB1")->isChecked()); // nobody in a group
        QVERIFY(!d.rb("RB5")->isEnabled());
        QVERIFY(!d.rb("RB3")->isEnabled());
        d.get<QSpinBox>("Exemplare")->setValue(3);
        QVERIFY(d.print());
        QCOMPARE(d.recorder.jobs.size(), 10);
        for (const Recorder::Job &j : d.recorder.jobs)
            QCOMPARE(j.copies, 3);
    }

    void newRunEmptiesItsButton()
    {
        Desk d(course(2), mixed());
        d.choose(Selection::New);
        QCOMPARE(d.w->pageMaximum(), 5);
        QVERIFY(d.print());
        QCOMPARE(d.recorder.jobs.size(), 5);
        QCOMPARE(d.rb("RB4")->text(), QStringLiteral("Neu hinzugefügte (0)"));
        QVERIFY(!d.rb("RB4")->isEnabled());
        QVERIFY(d.rb("RB1")->isChecked());
        QCOMPARE(d.w->pageMaximum(), 8);
        QVERIFY(d.marked().isEmpty());

        // The reset marks everybody again; the count follows.
        d.get<QToolButton>("Reset")->click();
        QCOMPARE(d.rb("RB4")->text(), QStringLiteral("Neu hinzugefügte (8)"));
        QVERIFY(d.rb("RB4")->isEnabled());
        QCOMPARE(d.marked().size(), 8);
    }

    void activationReadsTheFileAgain()
    {
        Desk d(course(1), many(4, 2));
        d.choose(Selection::Group, 2);
        QCOMPARE(d.rb("RB3")->text(), QStringLiteral("Gruppe               (1)"));
        QVERIFY(d.get<QComboBox>("Gruppen")->isEnabled());
        // Someone else registers and groups archers meanwhile.
        d.file().insertArcher(archer(QStringLiteral("Neu"), 2));
        d.file().insertArcher(archer(QStringLiteral("Neu2"), 7));
        d.w->setActive(false);
        d.w->setActive(true);
        QCOMPARE(d.rb("RB1")->text(), QStringLiteral("Alle (6)"));
        QCOMPARE(d.rb("RB5")->text(), QStringLiteral("Nur in Gruppen eingeteilte Schützen (4)"));
        QCOMPARE(d.rb("RB4")->text(), QStringLiteral("Neu hinzugefügte (6)"));
        QVERIFY(d.rb("RB3")->isChecked());
        QCOMPARE(d.get<QComboBox>("Gruppen")->currentText(), QStringLiteral("2"));
        QCOMPARE(d.w->pageMaximum(), 2);
        QCOMPARE(d.get<QComboBox>("Gruppen")->count(), 3);
    }

    // The station moves archers while the desk is shown; the desk stores nothing itself.
    void deskFollowsGroupMoves()
    {
        Desk d(course(1), many(12, 12)); // S01 and S11 in group 1, S02 and S12 in group 2 …
        d.choose(Selection::Group, 2);
        QCOMPARE(d.rb("RB3")->text(), QStringLiteral("Gruppe               (2)"));
        d.file().setGruppe(d.idOf("S12"), 5);
        QCOMPARE(d.rb("RB3")->text(), QStringLiteral("Gruppe               (1)"));
        QCOMPARE(d.w->pageMaximum(), 1);
        QCOMPARE(d.w->currentArcher()->name, QStringLiteral("S02"));

        // The archer on show moves: the preview shows his new group and start target.
        d.choose(Selection::Grouped);
        QCOMPARE(d.w->currentArcher()->name, QStringLiteral("S01"));
        d.file().setGruppe(d.idOf("S01"), 6);
        QCOMPARE(d.w->currentArcher()->name, QStringLiteral("S01"));
        QCOMPARE(d.w->currentArcher()->gruppe, std::optional<int>(6));
        QCOMPARE(d.w->card().cells().first().number, 6);
        QCOMPARE(d.rb("RB5")->text(), QStringLiteral("Nur in Gruppen eingeteilte Schützen (12)"));

        d.choose(Selection::Group, 2);
        QVERIFY(d.print());
        QCOMPARE(d.printedNames(), (QStringList{"S02"}));
    }

    void runPrintsTheStoredGroup()
    {
        Desk d(course(1), many(12, 12));
        d.choose(Selection::Grouped);
        // S11 moves to group 9 after the first card of the run (S01) went out.
        d.recorder.onJob = [&d] {
            if (d.recorder.jobs.size() == 1)
                d.file().setGruppe(d.idOf("S11"), 9);
        };
        QVERIFY(d.print());
        QCOMPARE(d.printedNames().mid(0, 2), (QStringList{"S01", "S11"}));
        QCOMPARE(d.recorder.jobs[0].firstTarget, 1);
        QCOMPARE(d.recorder.jobs[1].firstTarget, 9);
    }

    void openingDay_data()
    {
        QTest::addColumn<int>("dauer");
        QTest::addColumn<int>("punkte1");
        QTest::addColumn<QString>("title");
        QTest::newRow("one day, points") << 1 << 50 << "Schießkarten für ersten Tag";
        QTest::newRow("two days, none yet") << 2 << 0 << "Schießkarten für ersten Tag";
        QTest::newRow("two days, day 1 shot") << 2 << 50 << "Schießkarten für zweiten Tag";
    }
    void openingDay()
    {
        QFETCH(int, dauer);
        QFETCH(int, punkte1);
        QFETCH(QString, title);
        Desk d(course(dauer), {archer("A", 1), archer("B", 2, 12, true, punkte1)});
        QCOMPARE(d.get<QLabel>("Panel1")->text(), title);
        QCOMPARE(d.w->day(), title.endsWith("zweiten Tag") ? 2 : 1);
    }

    void scanChangesNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("code");
        QTest::newRow("page, $") << "VorschauSeite"
                                 << "$3";
        QTest::newRow("page, /D") << "VorschauSeite"
                                  << "/D3";
        QTest::newRow("groups, $") << "Gruppen"
                                   << "$3";
    }
    void scanChangesNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, code);
        Desk d(course(1), many(12, 12));
        d.choose(Selection::Group, 1);
        if (field == "VorschauSeite")
            d.choose(Selection::Grouped);
        auto *page = d.get<QSpinBox>("VorschauSeite");
        auto *groups = d.get<QComboBox>("Gruppen");
        if (field == "VorschauSeite")
            page->setValue(2);
        const int id = d.w->currentArcher()->id;
        QWidget *target = d.w->findChild<QWidget *>(field);
        target->setFocus();
        // As after tabbing into the field: its text selected, so a digit would replace it.
        if (field == "VorschauSeite")
            page->selectAll();
        QTest::keyClicks(target, code);
        QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(d.w->currentArcher()->id, id);
        QCOMPARE(page->value(), field == "VorschauSeite" ? 2 : 1);
        QCOMPARE(groups->currentText(), QStringLiteral("1"));
        // Typed by hand, a digit still works.
        if (field == "VorschauSeite") {
            page->selectAll();
            QTest::keyClick(target, Qt::Key_5);
            QCOMPARE(page->value(), 5);
        }
    }

    void printerFailsMidRun()
    {
        Desk d(course(1), many(10, 10));
        d.recorder.failAt = 3;
        QVERIFY(!d.print());
        QCOMPARE(d.recorder.jobs.size(), 3);
        QVERIFY(d.atRest());
        const Dialogs::Shown box = d.fx.script.shown.last();
        QCOMPARE(box.kind, Dialogs::Kind::Error);
        QVERIFY2(box.text.contains(
                     QStringLiteral("„%1“").arg(d.get<QComboBox>("Drucker")->currentText())),
                 qPrintable(box.text));
        QVERIFY2(box.text.contains("Karte 4 von 10") && box.text.contains("Papierstau"),
                 qPrintable(box.text));
        // The cards that went out lost their mark, the others kept it.
        for (const QString &name : d.printedNames())
            QVERIFY(!d.marked().contains(name));
        QCOMPARE(d.marked().size(), 7);
        // The desk prints again.
        d.recorder.failAt = -1;
        d.recorder.jobs.clear();
        QVERIFY(d.print());
        QCOMPARE(d.recorder.jobs.size(), 10);
    }

    void closingStopsTheRun()
    {
        Desk d(course(1), many(10, 10));
        d.recorder.onJob = [&d] {
            if (d.recorder.jobs.size() == 2)
                QMetaObject::invokeMethod(
                    d.fx.form.get(), [&d] { d.fx.form->ShowChildWindow(ChildKind::Anmeldung); },
                    Qt::QueuedConnection);
        };
        d.w->DruckenClick();
        QTRY_VERIFY(!d.fx.child<TKartenFRM>(ChildKind::Karten));
        QTest::qWait(50);
        QVERIFY(d.recorder.jobs.size() <= 3);
        QCOMPARE(d.marked().size(), 10 - int(d.recorder.jobs.size()));
    }

    // The PDF file of a run cannot be completed: the run fails, no file is left, and every
    // archer keeps his mark, as no card of the run reached anybody.
    void unfinishedPdfKeepsTheMarks()
    {
        Desk d(course(1), many(3, 3));
        const QString folder = d.fx.tempPath(QStringLiteral("Karten"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/karten.pdf");
        d.w->setOutputFactory([&path](const QString &) {
            return std::optional<TKartenFRM::Output>(TKartenFRM::Output{
                std::make_unique<VanishingFolderPdfSink>(path, TKReportFRM::title()),
                CardPrintRun::Marks::AtTheEnd});
        });
        QVERIFY(!d.print());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(d.marked(), (QStringList{"S01", "S02", "S03"}));
        QCOMPARE(d.rb("RB4")->text(), QStringLiteral("Neu hinzugefügte (3)"));
        const Dialogs::Shown box = d.fx.script.shown.last();
        QCOMPARE(box.kind, Dialogs::Kind::Error);
        QVERIFY(d.atRest());
    }

    // The preview shows the card as it prints, the QR code of its group's scoring page
    // included, before any card was printed; the run's cards carry the links the preview showed
    // (made for the preview, written with the cards), and after the run the preview shows its
    // own archer's link, not that of the card printed last.
    void previewShowsThePhoneLink()
    {
        qputenv("KORVANE_LIVE_PORT", "8089");
        const auto off = qScopeGuard([] { qunsetenv("KORVANE_LIVE_PORT"); });
        Desk d(course(2), mixed());
        d.choose(Selection::Group, 2); // Dachs shoots on day 1, Elch on day 2
        const QString dachs = d.previewLink();
        QVERIFY2(dachs.startsWith(QStringLiteral("http://127.0.0.1:8089/g/")), qPrintable(dachs));
        QVERIFY(!PhoneScoringTables::exist(d.file().db()));
        d.get<QSpinBox>("VorschauSeite")->setValue(2);
        const QString elch = d.previewLink();
        QVERIFY2(elch.startsWith(QStringLiteral("http://127.0.0.1:8089/g/")), qPrintable(elch));
        QVERIFY(elch != dachs);

        QVERIFY(d.print());
        QCOMPARE(d.printedLinks(), (QStringList{dachs, elch}));
        QStringList stored;
        for (const GroupAccess &a : PhoneScoringTables::accesses(d.file().db()))
            stored << GroupAccesses::link(QStringLiteral("127.0.0.1"), 8089, a.token);
        QCOMPARE(sorted(stored), sorted({dachs, elch}));
        QCOMPARE(d.get<QSpinBox>("VorschauSeite")->value(), 1);
        QCOMPARE(d.previewLink(), dachs);
        QCOMPARE(d.fx.form->statusBar()->currentMessage(), QString());

        // A blank card carries no link, in the preview as on paper.
        d.get<QCheckBox>("NoName")->click();
        QCOMPARE(d.previewLink(), QString());
    }

    // Cards that go out without their QR code because live results are off say so, and why.
    void cardsWithoutLinksAreSaidSo()
    {
        Desk d(course(1), many(3, 3));
        QCOMPARE(d.previewLink(), QString());
        QVERIFY(d.print());
        QCOMPARE(d.printedLinks(), (QStringList{"", "", ""}));
        const QString said = d.fx.form->statusBar()->currentMessage();
        QVERIFY2(said.startsWith(QStringLiteral("Die Schießkarten werden ohne QR-Code gedruckt, "
                                                "weil die Live-Ergebnisse aus sind")),
                 qPrintable(said));
    }

    void pdfFile_data()
    {
        QTest::addColumn<QString>("answer"); // "" cancels; %T is the open tournament
        QTest::newRow("saved") << "karten.pdf";
        QTest::newRow("cancelled") << "";
        // The save dialog refuses the tournament file, however it is named, with an error box.
        QTest::newRow("onto the tournament") << "%T";
        QTest::newRow("onto a link to the tournament") << "verweis.pdf";
    }
    void pdfFile()
    {
        QFETCH(QString, answer);
        Desk d(course(1), many(3, 3));
        d.w->setOutputFactory({}); // the real outputs
        auto *printer = d.get<QComboBox>("Drucker");
        printer->setCurrentIndex(printer->findText(Print::Printers::pdfFile()));
        d.get<QSpinBox>("Exemplare")->setValue(2);
        const QString tournament = d.fx.session->tournament()->path();
        QVERIFY(QFile::link(tournament, d.fx.tempPath(QStringLiteral("verweis.pdf"))));
        const QByteArray before = TestSupport::fileHash(tournament);
        const QString path = answer == QLatin1String("%T") ? tournament : d.fx.tempPath(answer);
        const bool cancel = answer.isEmpty();
        const bool refused = !cancel && answer != QLatin1String("karten.pdf");
        if (!cancel)
            d.fx.script.answers << path;
        QCOMPARE(d.print(), !cancel && !refused);
        const Dialogs::Shown &asked = d.fx.script.shown.first();
        QCOMPARE(asked.kind, Dialogs::Kind::SaveFile);
        QCOMPARE(asked.text, d.fx.folders().data + QStringLiteral("Schießkarten Hirschberg.pdf"));
        QCOMPARE(d.fx.script.shown.size(), refused ? 2 : 1);
        QVERIFY(d.atRest());
        if (refused) {
            QCOMPARE(d.fx.script.shown.last().kind, Dialogs::Kind::Error);
            QVERIFY2(d.fx.script.shown.last().text.contains(QStringLiteral("nicht überschrieben")),
                     qPrintable(d.fx.script.shown.last().text));
        }
        if (cancel || refused) {
            QVERIFY(!QFile::exists(d.fx.tempPath(QStringLiteral("karten.pdf"))));
            QCOMPARE(TestSupport::fileHash(tournament), before);
            QCOMPARE(d.marked().size(), 3);
            return;
        }
        QVERIFY(d.marked().isEmpty());
        const QList<QStringList> codes = PdfReadback::barcodes(path);
        QCOMPARE(codes.size(), 6); // three cards, two copies each
        for (int page = 0; page < 6; ++page)
            QVERIFY2(codes[page].contains(QStringLiteral("/D%1").arg(page / 2 + 1)) ||
                         codes[page].contains(QStringLiteral("$%1").arg(page / 2 + 1)),
                     qPrintable(codes[page].join(',')));
    }
};

QTEST_MAIN(TestKartenFRM)
#include "tst_kartenfrm.moc"
