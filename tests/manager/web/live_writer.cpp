// The browser tests' hand at the desk: makes their tournaments, saves day totals through the
// core's one points writer, as the results desk does, and renews the groups' scoring links, as
// the live-results dialog does.
//   live_writer create TEMPLATE FILE
//   live_writer course TEMPLATE FILE
//   live_writer points FILE NAME DAY1
//   live_writer renew FILE
#include "manager/core/phone/GroupAccesses.h"
#include "manager/store/StoreError.h"
#include "manager/store/TournamentFile.h"

#include <QCoreApplication>
#include <cstdio>

namespace {
// A club's tournament on a course of 28 targets.
TournamentSettings settings(const QString &name, int dauer, const QStringList &klassen)
{
    TournamentSettings s;
    s.name = name;
    s.veranstalter = QStringLiteral("BSC Waldhausen");
    s.dauer = dauer;
    s.klassen = klassen;
    s.bogen = {QStringLiteral("BOS"), QStringLiteral("LB")};
    s.anzZiele = 28;
    return s;
}

// Fills the new file inside the callback of createFromTemplate(), settings first, then the
// archers. The 26 numbered archers rise evenly, from "Herr Nummer 01" with 150 and 140 points to
// "Herr Nummer 26" with 150 + 100 = 250 and 140 + 75 = 215, so their order by points is known
// beforehand.
void create(const QString &templatePath, const QString &target)
{
    TournamentFile::createFromTemplate(templatePath, target, [](TournamentFile &f) {
        f.saveSettings(settings(
            QStringLiteral("Herbst 3D"), 2,
            {QStringLiteral("Damen"), QStringLiteral("Herren"), QStringLiteral("Jugend")}));
        const auto add = [&](const QString &name, const QString &verein, const QString &klasse,
                             const QString &bogen, int p1, int p2) {
            Archer a;
            a.name = name;
            a.verein = verein;
            a.klasse = klasse;
            a.bogen = bogen;
            a.anwTage = 12;
            // Points are a second step because writePoints() needs the ID that insertArcher()
            // returns.
            const ArcherId id = f.insertArcher(a);
            // An archer with 0 and 0 gets no points written at all, as Berta Brandl shows. For the
            // others kill and koerper are derived from p1, so they are the same in every run: 260
            // gives 260 % 7 = 1 and 260 % 11 = 7.
            if (p1 || p2)
                f.writePoints(id,
                              PointsWrite().punkte1(p1).punkte2(p2).kill(p1 % 7).koerper(p1 % 11));
        };
        // Name and club are markup, so a page that inserted them as HTML instead of text would
        // show it on this archer.
        add(QStringLiteral("<img src=x onerror=alert(1)>"), QStringLiteral("<b>Verein</b>"),
            QStringLiteral("Damen"), QStringLiteral("BOS"), 250, 240);
        add(QStringLiteral("Anna Auer"), QStringLiteral("SV Tann"), QStringLiteral("Damen"),
            QStringLiteral("BOS"), 260, 255);
        add(QStringLiteral("Berta Brandl"), QStringLiteral("BSC Waldhausen"),
            QStringLiteral("Damen"), QStringLiteral("BOS"), 0, 0);
        // A long list, so that the big screen has more than one screenful.
        for (int i = 0; i < 26; ++i)
            add(QStringLiteral("Herr Nummer %1").arg(i + 1, 2, 10, QLatin1Char('0')),
                QStringLiteral("Bogenfreunde Oberfeld-Unterberg"), QStringLiteral("Herren"),
                QStringLiteral("LB"), 150 + 4 * i, 140 + 3 * i);
        add(QStringLiteral("Jonas Jung"), QStringLiteral("SV Tann"), QStringLiteral("Jugend"),
            QStringLiteral("LB"), 180, 170);
    });
}

// One day on a course of 28 named targets, the archers in groups: group 1 has three, one of
// them with a name that is markup.
void course(const QString &templatePath, const QString &target)
{
    TournamentFile::createFromTemplate(templatePath, target, [](TournamentFile &f) {
        // The loop below appends 28 names, as many as the anzZiele that settings() puts in; keep
        // the two equal when changing the course.
        TournamentSettings s = settings(QStringLiteral("Waldlauf 3D"), 1,
                                        {QStringLiteral("Damen"), QStringLiteral("Herren")});
        // Some names hold umlauts as UTF-8 bytes, hence fromUtf8() and not a Latin-1 conversion.
        for (const char *animal :
             {"Hirsch",   "Reh",      "Wildschwein", "Bär",       "Fuchs",      "Dachs",
              "Luchs",    "Wolf",     "Gams",        "Steinbock", "Murmeltier", "Biber",
              "Hase",     "Fasan",    "Truthahn",    "Elch",      "Bison",      "Puma",
              "Keiler",   "Waschbär", "Otter",       "Marder",    "Auerhahn",   "Uhu",
              "Krokodil", "Känguru",  "Alligator",   "Schneehase"})
            s.ziele.append(QString::fromUtf8(animal));
        f.saveSettings(s);
        // No points are written in this tournament; the archers only get their group, 1 or 2.
        const auto add = [&](const QString &name, const QString &klasse, const QString &bogen,
                             int gruppe) {
            Archer a;
            a.name = name;
            a.verein = QStringLiteral("SV Tann");
            a.klasse = klasse;
            a.bogen = bogen;
            a.anwTage = 1;
            a.gruppe = gruppe;
            a.szDruck1 = true;
            f.insertArcher(a);
        };
        add(QStringLiteral("Anna Auer"), QStringLiteral("Damen"), QStringLiteral("BOS"), 1);
        add(QStringLiteral("<img src=x onerror=alert(1)>"), QStringLiteral("Damen"),
            QStringLiteral("BOS"), 1);
        add(QStringLiteral("Bernd Berger"), QStringLiteral("Herren"), QStringLiteral("LB"), 1);
        add(QStringLiteral("Clara Christ"), QStringLiteral("Damen"), QStringLiteral("BOS"), 2);
        add(QStringLiteral("Dieter Dorn"), QStringLiteral("Herren"), QStringLiteral("LB"), 2);
    });
}

void renew(const QString &path)
{
    // The settings handed to renewAll() are those stored in the opened file. Tokens given out
    // before stop being valid, so a page opened with an old link can no longer store entries.
    auto file = TournamentFile::open(path);
    GroupAccesses::renewAll(*file, file->settings());
}

void points(const QString &path, const QString &name, int day1)
{
    // Writes to every archer with that name. If no name matches, nothing is written and the
    // program still ends with 0. The PointsWrite sets punkte1 only.
    auto file = TournamentFile::open(path);
    for (const Archer &a : file->archers())
        if (a.name == name)
            file->writePoints(a.id, PointsWrite().punkte1(day1));
}
} // namespace

// Exit codes: 0 after the command ran, 1 for a StoreError, whose message goes to stderr, 2 for a
// command line that fits no form.
int main(int argc, char **argv)
{
    // Created before any file is opened, since Qt loads its database drivers as plugins and needs
    // the application object for that.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        // The program name counts as the first argument, so create with its two operands gives
        // size 4.
        if (args.size() == 4 && args.at(1) == QLatin1String("create"))
            create(args.at(2), args.at(3));
        else if (args.size() == 4 && args.at(1) == QLatin1String("course"))
            course(args.at(2), args.at(3));
        else if (args.size() == 3 && args.at(1) == QLatin1String("renew"))
            renew(args.at(2));
        else if (args.size() == 5 && args.at(1) == QLatin1String("points"))
            points(args.at(2), args.at(3), args.at(4).toInt());
        else {
            std::fputs(
                "live_writer create|course TEMPLATE FILE | points FILE NAME DAY1 | renew FILE\n",
                stderr);
            return 2;
        }
    } catch (const StoreError &e) {
        std::fprintf(stderr, "live_writer: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
