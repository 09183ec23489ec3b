/*
 * Turns the program's arguments into one Parsed value, which carries either a mode with its
 * settings or an error text. parse declares the options, lets QCommandLineParser split the
 * arguments, answers help and version, and has chosenTask check which options may stand together.
 * The chosen task's function then reads its values into a fresh Parsed, and the first mistake
 * found replaces that result through error(). With no windowless task the result is the window or
 * the demo, with an optional file and seed. runsWithoutWindow goes through the same parse and
 * keeps only the mode.
 */
#include "manager/main/CommandLine.h"

#include <QCommandLineParser>

namespace CommandLine {

namespace {
// These names must stay above kTasks: objects at namespace scope in one source file are
// initialised from top to bottom, and kTasks copies the strings while it is built.
const QString kPrintCards = QStringLiteral("print-cards");
const QString kPdf = QStringLiteral("pdf");
const QString kSelection = QStringLiteral("selection");
const QString kDay = QStringLiteral("day");
const QString kBlank = QStringLiteral("blank");
const QString kCopies = QStringLiteral("copies");
const QString kDemo = QStringLiteral("demo");
const QString kSeed = QStringLiteral("seed");
const QString kPrintList = QStringLiteral("print-list");
const QString kList = QStringLiteral("list");
const QString kClass = QStringLiteral("class");
const QString kBow = QStringLiteral("bow");
const QString kExportResults = QStringLiteral("export-results");
const QString kCsv = QStringLiteral("csv");
const QString kServe = QStringLiteral("serve");
const QString kPort = QStringLiteral("port");
const QString kTeams = QStringLiteral("teams");
const QString kTeamSize = QStringLiteral("team-size");
const QString kMakeGroups = QStringLiteral("make-groups");
const QString kSize = QStringLiteral("size");
const QString kClubs = QStringLiteral("clubs");
const QString kBows = QStringLiteral("bows");
const QString kFamilies = QStringLiteral("families");
const QString kKeep = QStringLiteral("keep");
const QString kAll = QStringLiteral("all");
const QString kSpread = QStringLiteral("spread");
const QString kNoSpread = QStringLiteral("no-spread");

// The ways to run without a window beside the window's own demo, each with the options that
// belong to it and mean nothing on their own. At most one of them is chosen.
struct Task {
    QString option;
    QStringList options;
};
// A name may stand under several tasks, as pdf, team-size and seed do, and chosenTask then accepts
// it with either. A new dependent option belongs here and in describe: missing here, it would pass
// without its task; missing there, the parser would refuse it as unknown.
const Task kTasks[] = {
    {kPrintCards, {kPdf, kSelection, kDay, kBlank, kCopies}},
    {kPrintList, {kPdf, kList, kClass, kBow, kTeamSize}},
    {kExportResults, {kCsv, kTeams, kTeamSize}},
    {kServe, {kPort}},
    {kDemo, {kSeed}},
    {kMakeGroups, {kSize, kClubs, kBows, kFamilies, kKeep, kAll, kSpread, kNoSpread, kSeed}}};

// Declares the options that the functions below query. An entry with a value name after its
// description takes a value, one without is a plain switch. The help text lists the options in the
// order they are added.
void describe(QCommandLineParser &p)
{
    p.setApplicationDescription(
        QStringLiteral("Korvane verwaltet 3D-Bogenturniere. Ohne Optionen öffnet es sein Fenster, "
                       "mit einer Turnierdatei gleich dieses Turnier."));
    p.addPositionalArgument(QStringLiteral("Turnier.tm3"),
                            QStringLiteral("Turnierdatei, die beim Start geöffnet wird."),
                            QStringLiteral("[Turnier.tm3]"));
    p.addHelpOption();
    p.addVersionOption();
    p.addOption(
        {kPrintCards,
         QStringLiteral("Schießkarten des Turniers ohne Fenster in eine PDF-Datei "
                        "schreiben, wie ein Druck auf „PDF-Datei“ (er löscht die Markierung "
                        "„Neu hinzugefügte“ der behandelten Schützen)."),
         QStringLiteral("Turnier.tm3")});
    p.addOption({kPdf, QStringLiteral("Die PDF-Datei von --print-cards oder --print-list."),
                 QStringLiteral("Ausgabe.pdf")});
    p.addOption({kSelection,
                 QStringLiteral("Welche Schützen eine Karte bekommen: all (Alle), grouped (in "
                                "Gruppen eingeteilt), new (Neu hinzugefügte) oder group=N "
                                "(Gruppe N). Vorgabe: wie das Fenster „Schießkarten“ öffnet."),
                 QStringLiteral("all|grouped|new|group=N")});
    p.addOption({kDay,
                 QStringLiteral("Für welchen Tag (gilt für „Alle“): 1, 2 oder both. Vorgabe: wie "
                                "das Fenster „Schießkarten“ öffnet."),
                 QStringLiteral("1|2|both")});
    p.addOption({kExportResults,
                 QStringLiteral("Ergebnisse des Turniers ohne Fenster als Tabelle (CSV mit „;“, "
                                "UTF-8) schreiben, wie „Ergebnisse exportieren...“."),
                 QStringLiteral("Turnier.tm3")});
    p.addOption(
        {kCsv, QStringLiteral("Die Tabellendatei der Ergebnisse."), QStringLiteral("Ausgabe.csv")});
    p.addOption({kDemo, QStringLiteral("Legt ein Demo-Turnier an (in der Turnierdatei, sonst "
                                       "„Demo-Turnier.tm3“ im Datenordner) und öffnet es.")});
    p.addOption(
        {kSeed,
         QStringLiteral("Startwert des Demo-Turniers oder von --make-groups: derselbe Wert gibt "
                        "dasselbe Ergebnis."),
         QStringLiteral("N")});
    p.addOption({kPrintList,
                 QStringLiteral("Eine Ergebnisliste des Turniers ohne Fenster in die PDF-Datei "
                                "von --pdf schreiben, wie „Drucken“ in der Auswertung auf "
                                "„PDF-Datei“ (eine Rangliste nummeriert die Plätze in der Liste; "
                                "die Turnierdatei wird nur gelesen)."),
                 QStringLiteral("Turnier.tm3")});
    p.addOption({kList,
                 QStringLiteral("Welche Liste: overview (Punkteübersicht), ranking (Ergebnis), "
                                "schoner (Scheibenschonerliste) oder teams "
                                "(Mannschaftswertung)."),
                 QStringLiteral("overview|ranking|schoner|teams")});
    p.addOption({kClass, QStringLiteral("Schützenklasse der Rangliste (Vorgabe: Alle)."),
                 QStringLiteral("Klasse")});
    p.addOption({kBow,
                 QStringLiteral("Bogenklasse der Rangliste oder der Mannschaftswertung "
                                "(Vorgabe: Alle)."),
                 QStringLiteral("Bogen")});
    p.addOption({kServe,
                 QStringLiteral("Die Live-Ergebnisse des Turniers ohne Fenster im Netz zeigen "
                                "(Rangliste für Handys, Leinwand, /api/ranking), bis das Programm "
                                "beendet wird, und die Seiten der Gruppen zur Erfassung per "
                                "Handy. In die Turnierdatei schreibt es nur, was die Gruppen "
                                "eintragen (ihre Punkte und die Tabelle „Einträge“); eine "
                                "schreibgeschützte Datei zeigt es auch, Erfassung per Handy ist "
                                "dann aus."),
                 QStringLiteral("Turnier.tm3")});
    p.addOption({kPort,
                 QStringLiteral("Port von --serve (Vorgabe: die Einstellung LivePort, sonst "
                                "8080; 0 = ein freier)."),
                 QStringLiteral("N")});
    p.addOption({kTeams, QStringLiteral("Mit --export-results: die Mannschaften statt der "
                                        "Schützen, eine Zeile je Mannschaft.")});
    p.addOption({kTeamSize,
                 QStringLiteral("Schützen je Mannschaft, 2 bis 6 (Vorgabe 3), für --list teams "
                                "und --teams."),
                 QStringLiteral("N")});
    p.addOption({kMakeGroups,
                 QStringLiteral("Die Gruppen des Turniers ohne Fenster nach Regeln bilden und "
                                "speichern, wie „Gruppen bilden…“; eine Zeile je Gruppe."),
                 QStringLiteral("Turnier.tm3")});
    p.addOption({kSize, QStringLiteral("Kleinste und größte Gruppe (Vorgabe 3-5)."),
                 QStringLiteral("MIN-MAX")});
    p.addOption({kClubs, QStringLiteral("Vereine mischen (mix, Vorgabe) oder zusammen (together)."),
                 QStringLiteral("mix|together")});
    p.addOption({kBows,
                 QStringLiteral("Bogenklassen getrennt (apart, Vorgabe) oder gemischt (mixed)."),
                 QStringLiteral("apart|mixed")});
    p.addOption({kFamilies,
                 QStringLiteral("Familien (Verein und Nachname) zusammen (together, Vorgabe) "
                                "oder nicht beachten (ignore)."),
                 QStringLiteral("together|ignore")});
    p.addOption({kKeep, QStringLiteral("Schützen in Gruppen bleiben dort (Vorgabe).")});
    p.addOption({kAll, QStringLiteral("Alle Gruppen neu bilden.")});
    p.addOption({kSpread, QStringLiteral("Weniger Gruppen als Scheiben starten über den Parcours "
                                         "verteilt (Vorgabe).")});
    p.addOption({kNoSpread, QStringLiteral("Die Gruppen starten an den Scheiben 1, 2, 3, …")});
    p.addOption({kBlank, QStringLiteral("Eine Schießkarte ohne Namen.")});
    // The fourth part is a default: value() gives "1" without the option, while isSet stays false,
    // so the default does not count as a --copies without its task in chosenTask.
    p.addOption({kCopies, QStringLiteral("Exemplare je Karte, 1 bis 99 (Vorgabe 1)."),
                 QStringLiteral("N"), QStringLiteral("1")});
}

// Builds a new Parsed instead of changing the caller's, so values read before the mistake do not
// reach the result.
Parsed error(const QString &text)
{
    Parsed p;
    p.mode = Parsed::Mode::Error;
    p.text = text;
    return p;
}

// The team size of --team-size, the default without it; false for anything but 2 to 6.
bool teamSize(const QCommandLineParser &p, int *size)
{
    // Leaves *size alone, so the caller's default stays in force and counts as valid.
    if (!p.isSet(kTeamSize))
        return true;
    bool ok = false;
    *size = p.value(kTeamSize).toInt(&ok);
    // For text such as "abc" toInt clears ok and the range is not looked at; a number such as 7
    // converts but fails validSize.
    return ok && TeamRanking::validSize(*size);
}

QString teamSizeError(const QCommandLineParser &p)
{
    return QStringLiteral("Mannschaftsgröße „%1“: eine Zahl von %2 bis %3.")
        .arg(p.value(kTeamSize))
        .arg(TeamRanking::kMinSize)
        .arg(TeamRanking::kMaxSize);
}

// Fills the card options in place. Only options that are present are handed to the CardExport
// parsers, so a missing --selection or --day keeps what CardExport::Options starts with.
Parsed printCards(const QCommandLineParser &p)
{
    Parsed out;
    out.mode = Parsed::Mode::PrintCards;
    CardExport::Options &o = out.cards;
    o.tournament = p.value(kPrintCards);
    // The second test catches an empty value, as in --pdf= with nothing after it, which still
    // counts as set.
    if (!p.isSet(kPdf) || p.value(kPdf).isEmpty())
        return error(QStringLiteral("--print-cards braucht --pdf mit dem Namen der PDF-Datei."));
    o.pdf = p.value(kPdf);
    if (p.isSet(kSelection) && !CardExport::parseSelection(p.value(kSelection), o))
        return error(QStringLiteral("Unbekannte Auswahl „%1“: all, grouped, new oder group=N.")
                         .arg(p.value(kSelection)));
    if (p.isSet(kDay) && !CardExport::parseDay(p.value(kDay), o))
        return error(QStringLiteral("Unbekannter Tag „%1“: 1, 2 oder both.").arg(p.value(kDay)));
    o.blank = p.isSet(kBlank);
    bool ok = false;
    // Needs no isSet test because of the declared default. Without --copies this reads "1"; "0",
    // "100" and "two" all end in the error below.
    o.copies = p.value(kCopies).toInt(&ok);
    if (!ok || o.copies < 1 || o.copies > 99)
        return error(
            QStringLiteral("Exemplare „%1“: eine Zahl von 1 bis 99.").arg(p.value(kCopies)));
    return out;
}

// Reads the list kind before the options that depend on it. --pdf and --list are both required
// here, while class and bow replace the defaults of ListExport::Options only when given.
Parsed printList(const QCommandLineParser &p)
{
    Parsed out;
    out.mode = Parsed::Mode::PrintList;
    ListExport::Options &o = out.list;
    o.tournament = p.value(kPrintList);
    if (!p.isSet(kPdf) || p.value(kPdf).isEmpty())
        return error(QStringLiteral("--print-list braucht --pdf mit dem Namen der PDF-Datei."));
    o.pdf = p.value(kPdf);
    if (!p.isSet(kList))
        return error(
            QStringLiteral("--print-list braucht --list: overview, ranking, schoner oder teams."));
    if (!ListExport::parseList(p.value(kList), o))
        return error(QStringLiteral("Unbekannte Liste „%1“: overview, ranking, schoner oder teams.")
                         .arg(p.value(kList)));
    // Has to follow parseList, which gets the options to fill: o.teams tells whether the list is
    // the team one. chosenTask cannot catch this case, as it sees only that --team-size belongs to
    // --print-list, not which list was named.
    if (p.isSet(kTeamSize) && !o.teams)
        return error(QStringLiteral("--team-size gilt nur für --list teams."));
    if (!teamSize(p, &o.teamSize))
        return error(teamSizeError(p));
    if (p.isSet(kClass))
        o.klasse = p.value(kClass);
    if (p.isSet(kBow))
        o.bogen = p.value(kBow);
    return out;
}

// Takes the tournament from the task's own value and the target from --csv. Whether archers or
// teams are written depends on the --teams switch alone.
Parsed exportResults(const QCommandLineParser &p)
{
    if (!p.isSet(kCsv) || p.value(kCsv).isEmpty())
        return error(
            QStringLiteral("--export-results braucht --csv mit dem Namen der Tabellendatei."));
    Parsed out;
    out.mode = Parsed::Mode::ExportResults;
    out.file = p.value(kExportResults);
    out.csv = p.value(kCsv);
    out.teams = p.isSet(kTeams);
    // chosenTask lets --team-size through with any --export-results, so its tie to --teams is
    // checked here.
    if (p.isSet(kTeamSize) && !out.teams)
        return error(QStringLiteral("--team-size gilt mit --export-results nur zusammen mit "
                                    "--teams."));
    if (!teamSize(p, &out.teamSize))
        return error(teamSizeError(p));
    return out;
}
Parsed serve(const QCommandLineParser &p)
{
    Parsed out;
    out.mode = Parsed::Mode::Serve;
    out.file = p.value(kServe);
    // Without --port the optional stays empty, which keeps "not given" apart from an explicit 0
    // that asks for any free port.
    if (p.isSet(kPort)) {
        bool ok = false;
        const uint port = p.value(kPort).toUInt(&ok);
        // The range is tested on the wider uint before the cast. 70000 converts without complaint,
        // and quint16 would turn it into 4464; "-1" already fails in toUInt.
        if (!ok || port > 65535)
            return error(QStringLiteral("--port braucht eine Zahl von 0 bis 65535, nicht „%1“.")
                             .arg(p.value(kPort)));
        out.port = quint16(port);
    }
    return out;
}

// The seed of --seed into `seed`; false when it is no whole number from 0.
bool seed(const QCommandLineParser &p, quint32 *seed)
{
    // As in teamSize, a missing option leaves the caller's default in place and is no mistake.
    if (!p.isSet(kSeed))
        return true;
    bool ok = false;
    *seed = p.value(kSeed).toUInt(&ok);
    // toUInt clears ok for negative numbers, fractions, empty text and values above 4294967295,
    // the largest a 32-bit seed can hold.
    return ok;
}

QString seedError(const QCommandLineParser &p)
{
    return QStringLiteral("--seed braucht eine ganze Zahl ab 0, nicht „%1“.").arg(p.value(kSeed));
}

// One of two words for an option; false for anything else.
bool either(const QCommandLineParser &p, const QString &option, const QString &first,
            const QString &second, bool *isFirst)
{
    // Leaves *isFirst as the caller set it, so the caller decides beforehand which word counts as
    // the default.
    if (!p.isSet(option))
        return true;
    const QString value = p.value(option);
    // The comparison is exact and case-sensitive: "Mix" is refused where "mix" is expected.
    if (value != first && value != second)
        return false;
    *isFirst = value == first;
    return true;
}

// Overwrites the group rules one by one and stops at the first bad value. --size and --seed keep
// the defaults of GroupForming::Options when absent; the switches always set keep and spread, so
// those two do not depend on the defaults there.
Parsed makeGroups(const QCommandLineParser &p)
{
    Parsed out;
    out.mode = Parsed::Mode::MakeGroups;
    out.file = p.value(kMakeGroups);
    GroupForming::Options &o = out.groups;
    if (p.isSet(kSize)) {
        // "3-5" splits into "3" and "5". "4" gives a single part, and "-3-5" gives three with an
        // empty first one; both are refused by the size test below.
        const QStringList bounds = p.value(kSize).split(QLatin1Char('-'));
        bool okMin = false, okMax = false;
        // value() returns an empty string for a part that is not there, where an index would run
        // past the list. toInt then clears the flag.
        o.minSize = bounds.value(0).toInt(&okMin);
        o.maxSize = bounds.value(1).toInt(&okMax);
        // Both ends may be equal: "4-4" asks for groups of exactly four. "5-3" fails the last test
        // and "0-3" the one for the minimum.
        if (bounds.size() != 2 || !okMin || !okMax || o.minSize < 1 ||
            o.maxSize > GroupForming::kLargestSize || o.minSize > o.maxSize)
            return error(QStringLiteral("--size „%1“: zwei Zahlen MIN-MAX von 1 bis %2, die "
                                        "kleinere zuerst, etwa 3-5.")
                             .arg(p.value(kSize))
                             .arg(GroupForming::kLargestSize));
    }
    // Preset to true, so a missing --clubs gives Mix.
    bool first = true;
    if (!either(p, kClubs, QStringLiteral("mix"), QStringLiteral("together"), &first))
        return error(QStringLiteral("--clubs „%1“: mix oder together.").arg(p.value(kClubs)));
    o.clubs = first ? GroupForming::Clubs::Mix : GroupForming::Clubs::Together;
    // Reset because either() does not write without its option. After --clubs together, first is
    // false, and without this line a missing --bows would come out as Mixed.
    first = true;
    if (!either(p, kBows, QStringLiteral("apart"), QStringLiteral("mixed"), &first))
        return error(QStringLiteral("--bows „%1“: apart oder mixed.").arg(p.value(kBows)));
    o.bows = first ? GroupForming::Bows::Apart : GroupForming::Bows::Mixed;
    // Writes straight into the options: "together" gives true, "ignore" false, and without
    // --families the default of GroupForming::Options stays.
    if (!either(p, kFamilies, QStringLiteral("together"), QStringLiteral("ignore"), &o.families))
        return error(
            QStringLiteral("--families „%1“: together oder ignore.").arg(p.value(kFamilies)));
    if (p.isSet(kKeep) && p.isSet(kAll))
        return error(QStringLiteral("--keep und --all gehen nicht zusammen."));
    // --keep only spells out the default, so the result hangs on --all alone. The same holds for
    // --spread and --no-spread below.
    o.keep = !p.isSet(kAll);
    if (p.isSet(kSpread) && p.isSet(kNoSpread))
        return error(QStringLiteral("--spread und --no-spread gehen nicht zusammen."));
    o.spread = !p.isSet(kNoSpread);
    if (!seed(p, &o.seed))
        return error(seedError(p));
    return out;
}

// What all tasks share: one task at most, each option only with a task it belongs to, and a
// further file only for the window (an export names its tournament in its own option). Returns
// the chosen task's option ("" for none) or the mistake in `mistake`.
QString chosenTask(const QCommandLineParser &p, QString *mistake)
{
    QString chosen;
    // Goes through the whole table even after a hit, because a second task has to be found and
    // reported. With --demo and --serve together, the message names --serve first, following the
    // table and not the command line.
    for (const Task &t : kTasks) {
        if (!p.isSet(t.option))
            continue;
        if (!chosen.isEmpty()) {
            *mistake = QStringLiteral("--%1 und --%2 gehen nicht zusammen.").arg(chosen, t.option);
            return {};
        }
        chosen = t.option;
    }
    // Looks at each option that is set and collects the tasks it may go with, both for the test
    // and for the message. An option listed under two tasks is looked at twice with the same
    // outcome.
    for (const Task &t : kTasks)
        for (const QString &name : t.options) {
            if (!p.isSet(name))
                continue;
            QStringList owners;
            for (const Task &u : kTasks)
                if (u.options.contains(name))
                    owners << QStringLiteral("--") + u.option;
            // With no task chosen the text looked for is just "--", which matches no owner. So
            // --seed 5 alone is refused with a message naming --demo and --make-groups.
            if (!owners.contains(QStringLiteral("--") + chosen)) {
                *mistake = QStringLiteral("--%1 gilt nur zusammen mit %2.")
                               .arg(name, owners.join(QStringLiteral(" oder ")));
                return {};
            }
        }
    // --demo is let through because its file comes as the positional argument; the other tasks
    // carry theirs as the option's value.
    if (!chosen.isEmpty() && chosen != kDemo && !p.positionalArguments().isEmpty()) {
        *mistake = QStringLiteral("Mit --%1 ist keine weitere Datei erlaubt: „%2“.")
                       .arg(chosen, p.positionalArguments().first());
        return {};
    }
    return chosen;
}
} // namespace

// Expects the program name as the first argument, as QCommandLineParser skips that entry. The
// order of the checks decides which answer wins when several apply.
Parsed parse(const QStringList &arguments)
{
    QCommandLineParser p;
    describe(p);
    // parse() reports a mistake by its return value, whereas process() would print it and end the
    // program. An unknown option therefore becomes an Error result, even beside --help.
    if (!p.parse(arguments))
        return error(p.errorText());
    // Help and version come before chosenTask, so --help still answers when the other options do
    // not fit together.
    if (p.isSet(QStringLiteral("help"))) {
        Parsed out;
        out.mode = Parsed::Mode::Help;
        out.text = p.helpText();
        return out;
    }
    if (p.isSet(QStringLiteral("version"))) {
        Parsed out;
        out.mode = Parsed::Mode::Version;
        return out;
    }
    QString mistake;
    const QString task = chosenTask(p, &mistake);
    // The mistake text has to be tested first: chosenTask returns an empty string both for a
    // mistake and for no task.
    if (!mistake.isEmpty())
        return error(mistake);
    if (task == kPrintCards)
        return printCards(p);
    if (task == kPrintList)
        return printList(p);
    if (task == kExportResults)
        return exportResults(p);
    if (task == kServe)
        return serve(p);
    if (task == kMakeGroups)
        return makeGroups(p);
    // Reached with --demo or with no task at all, as the other tasks have returned above.
    Parsed out;
    const QStringList files = p.positionalArguments();
    if (files.size() > 1)
        return error(QStringLiteral("Nur eine Turnierdatei kann geöffnet werden."));
    // value(0) gives an empty string when no file was named, so an empty file means that no
    // tournament was given.
    out.file = files.value(0);
    // Without --demo this changes nothing, since chosenTask has already refused a --seed that
    // stands without its task.
    if (!seed(p, &out.seed))
        return error(seedError(p));
    if (p.isSet(kDemo))
        out.mode = Parsed::Mode::Demo;
    return out;
}

// Uses the full parse instead of searching for single words, so the answer cannot differ from the
// mode parse gives for the same arguments.
bool runsWithoutWindow(int argc, char **argv)
{
    QStringList arguments;
    // The arguments are converted by hand because QCoreApplication::arguments() needs an
    // application object, which does not exist yet.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const Parsed::Mode mode = parse(arguments).mode;
    // Names the two modes with a window, so a newly added mode counts as windowless until it is
    // entered here.
    return mode != Parsed::Mode::Window && mode != Parsed::Mode::Demo;
}

} // namespace CommandLine
