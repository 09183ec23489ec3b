#include "manager/main/CommandLine.h"

#include <QCommandLineParser>

namespace CommandLine {

namespace {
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

// Options that belong to an export and mean nothing on their own.
const QStringList kCardOptions{kPdf, kSelection, kDay, kBlank, kCopies};
const QStringList kListOptions{kList, kClass, kBow};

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
        {kSeed, QStringLiteral("Startwert des Demo-Turniers: derselbe Wert gibt dasselbe Turnier."),
         QStringLiteral("N")});
    p.addOption({kPrintList,
                 QStringLiteral("Eine Ergebnisliste des Turniers ohne Fenster in die PDF-Datei "
                                "von --pdf schreiben, wie „Drucken“ in der Auswertung auf "
                                "„PDF-Datei“ (eine Rangliste nummeriert die Plätze, die "
                                "Punkteübersicht leert sie)."),
                 QStringLiteral("Turnier.tm3")});
    p.addOption({kList,
                 QStringLiteral("Welche Liste: overview (Punkteübersicht), ranking (Ergebnis) "
                                "oder schoner (Scheibenschonerliste)."),
                 QStringLiteral("overview|ranking|schoner")});
    p.addOption({kClass, QStringLiteral("Schützenklasse der Rangliste (Vorgabe: Alle)."),
                 QStringLiteral("Klasse")});
    p.addOption({kBow, QStringLiteral("Bogenklasse der Rangliste (Vorgabe: Alle)."),
                 QStringLiteral("Bogen")});
    p.addOption({kBlank, QStringLiteral("Eine Schießkarte ohne Namen.")});
    p.addOption({kCopies, QStringLiteral("Exemplare je Karte, 1 bis 99 (Vorgabe 1)."),
                 QStringLiteral("N"), QStringLiteral("1")});
}

Parsed error(const QString &text)
{
    Parsed p;
    p.mode = Parsed::Mode::Error;
    p.text = text;
    return p;
}

Parsed printCards(const QCommandLineParser &p)
{
    Parsed out;
    out.mode = Parsed::Mode::PrintCards;
    CardExport::Options &o = out.cards;
    o.tournament = p.value(kPrintCards);
    if (!p.positionalArguments().isEmpty())
        return error(QStringLiteral("Mit --print-cards ist keine weitere Datei erlaubt: „%1“.")
                         .arg(p.positionalArguments().first()));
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
    o.copies = p.value(kCopies).toInt(&ok);
    if (!ok || o.copies < 1 || o.copies > 99)
        return error(
            QStringLiteral("Exemplare „%1“: eine Zahl von 1 bis 99.").arg(p.value(kCopies)));
    return out;
}

Parsed printList(const QCommandLineParser &p)
{
    Parsed out;
    out.mode = Parsed::Mode::PrintList;
    ListExport::Options &o = out.list;
    o.tournament = p.value(kPrintList);
    for (const QString &other : {kPrintCards, kExportResults})
        if (p.isSet(other))
            return error(QStringLiteral("--%1 und --print-list gehen nicht zusammen.").arg(other));
    if (p.isSet(kCsv))
        return error(QStringLiteral("--csv gilt nur zusammen mit --export-results."));
    if (!p.positionalArguments().isEmpty())
        return error(QStringLiteral("Mit --print-list ist keine weitere Datei erlaubt: „%1“.")
                         .arg(p.positionalArguments().first()));
    for (const QString &name : kCardOptions)
        if (name != kPdf && p.isSet(name))
            return error(QStringLiteral("--%1 gilt nur zusammen mit --print-cards.").arg(name));
    if (!p.isSet(kPdf) || p.value(kPdf).isEmpty())
        return error(QStringLiteral("--print-list braucht --pdf mit dem Namen der PDF-Datei."));
    o.pdf = p.value(kPdf);
    if (!p.isSet(kList))
        return error(
            QStringLiteral("--print-list braucht --list: overview, ranking oder schoner."));
    if (!ListExport::parseList(p.value(kList), o))
        return error(QStringLiteral("Unbekannte Liste „%1“: overview, ranking oder schoner.")
                         .arg(p.value(kList)));
    if (p.isSet(kClass))
        o.klasse = p.value(kClass);
    if (p.isSet(kBow))
        o.bogen = p.value(kBow);
    return out;
}

Parsed exportResults(const QCommandLineParser &p)
{
    if (p.isSet(kPrintCards))
        return error(QStringLiteral("--export-results und --print-cards gehen nicht zusammen."));
    if (!p.positionalArguments().isEmpty())
        return error(QStringLiteral("Mit --export-results ist keine weitere Datei erlaubt: „%1“.")
                         .arg(p.positionalArguments().first()));
    if (!p.isSet(kCsv) || p.value(kCsv).isEmpty())
        return error(
            QStringLiteral("--export-results braucht --csv mit dem Namen der Tabellendatei."));
    Parsed out;
    out.mode = Parsed::Mode::ExportResults;
    out.file = p.value(kExportResults);
    out.csv = p.value(kCsv);
    return out;
}
} // namespace

Parsed parse(const QStringList &arguments)
{
    QCommandLineParser p;
    describe(p);
    if (!p.parse(arguments))
        return error(p.errorText());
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
    if (p.isSet(kPrintList))
        return printList(p);
    for (const QString &name : kListOptions)
        if (p.isSet(name))
            return error(QStringLiteral("--%1 gilt nur zusammen mit --print-list.").arg(name));
    if (p.isSet(kExportResults))
        return exportResults(p);
    if (p.isSet(kPrintCards))
        return printCards(p);
    if (p.isSet(kCsv))
        return error(QStringLiteral("--csv gilt nur zusammen mit --export-results."));
    for (const QString &name : kCardOptions)
        if (p.isSet(name))
            return error(QStringLiteral("--%1 gilt nur zusammen mit --print-cards.").arg(name));
    Parsed out;
    const QStringList files = p.positionalArguments();
    if (files.size() > 1)
        return error(QStringLiteral("Nur eine Turnierdatei kann geöffnet werden."));
    out.file = files.value(0);
    if (p.isSet(kSeed)) {
        if (!p.isSet(kDemo))
            return error(QStringLiteral("--seed gilt nur zusammen mit --demo."));
        bool ok = false;
        out.seed = p.value(kSeed).toUInt(&ok);
        if (!ok)
            return error(QStringLiteral("--seed braucht eine ganze Zahl ab 0, nicht „%1“.")
                             .arg(p.value(kSeed)));
    }
    if (p.isSet(kDemo))
        out.mode = Parsed::Mode::Demo;
    return out;
}

bool runsWithoutWindow(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const Parsed::Mode mode = parse(arguments).mode;
    return mode != Parsed::Mode::Window && mode != Parsed::Mode::Demo;
}

} // namespace CommandLine
