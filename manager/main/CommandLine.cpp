#include "manager/main/CommandLine.h"

#include <QCommandLineParser>

namespace {

struct Options {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Zeigt diese Hilfe.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Zeigt Programmname und Version.")};
    QCommandLineOption demo{
        QStringLiteral("demo"),
        QStringLiteral("Legt ein Demo-Turnier an (in DATEI, sonst „Demo-Turnier.tm3“ im "
                       "Datenordner) und öffnet es.")};
    QCommandLineOption seed{QStringLiteral("seed"),
                            QStringLiteral("Startwert des Demo-Turniers: derselbe Wert gibt "
                                           "dasselbe Turnier."),
                            QStringLiteral("N")};

    void addTo(QCommandLineParser &parser) const
    {
        parser.setApplicationDescription(
            QStringLiteral("Korvane – Turnierverwaltung für 3D-Bogenturniere"));
        parser.addOptions({help, version, demo, seed});
        parser.addPositionalArgument(QStringLiteral("DATEI"),
                                     QStringLiteral("Turnierdatei (*.tm3), die beim Start "
                                                    "geöffnet wird."),
                                     QStringLiteral("[DATEI]"));
    }
};

CommandLine invalid(const QString &error)
{
    CommandLine line;
    line.mode = CommandLine::Mode::Invalid;
    line.error = error;
    return line;
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    const Options options;
    QCommandLineParser parser;
    options.addTo(parser);
    if (!parser.parse(arguments))
        return invalid(parser.errorText());

    CommandLine line;
    // Only the first file counts, as it always has; further ones are ignored.
    line.file = parser.positionalArguments().value(0);

    if (parser.isSet(options.seed)) {
        if (!parser.isSet(options.demo))
            return invalid(QStringLiteral("--seed gilt nur zusammen mit --demo."));
        bool ok = false;
        line.seed = parser.value(options.seed).toUInt(&ok);
        if (!ok)
            return invalid(QStringLiteral("--seed braucht eine ganze Zahl ab 0, nicht „%1“.")
                               .arg(parser.value(options.seed)));
    }

    if (parser.isSet(options.help))
        line.mode = Mode::Help;
    else if (parser.isSet(options.version))
        line.mode = Mode::Version;
    else if (parser.isSet(options.demo))
        line.mode = Mode::Demo;
    return line;
}

QString CommandLine::helpText()
{
    const Options options;
    QCommandLineParser parser;
    options.addTo(parser);
    return parser.helpText();
}

bool CommandLine::needsWindow() const
{
    return mode == Mode::Window || mode == Mode::Demo;
}
