// Registrations from a spreadsheet: 1,000 rows read, checked and written into an empty
// tournament, preview included.
#include "bench/BenchSupport.h"
#include "manager/core/registration/RegistrationImport.h"
#include "manager/store/ConfigDb.h"
#include "manager/store/TournamentFile.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

// Builds the file in memory. Class and bow both follow i % 3, so they occur in fixed pairs, and
// every fourth row leaves the last column empty: row 4 is Herren, BOS, Abt. 4, with an x for Tag 1
// only.
QByteArray registrations(int rows)
{
    // Starts with the UTF-8 byte order mark. The club in each row is quoted because it contains
    // the separator itself.
    QByteArray file = "\xEF\xBB\xBFNachname;Vorname;Verein;Klasse;Bogen;Tag 1;Tag 2\r\n";
    for (int i = 0; i < rows; ++i)
        file +=
            QStringLiteral("Schütze-Müller %1;Anna Lena;\"BSV Öhringen; Abt. %2\";%3;%4;x;%5\r\n")
                .arg(i)
                .arg(i % 12)
                .arg(QStringList{"Damen", "Herren", "Jugend"}.at(i % 3))
                .arg(QStringList{"BB", "BOS", "LB"}.at(i % 3))
                .arg(i % 4 ? "x" : "")
                .toUtf8();
    return file;
}

void BM_Import1000(benchmark::State &state)
{
    const QByteArray file = registrations(1000);
    const Folders folders = BenchSupport::folders();
    // Prepared once without archers; each round works on a fresh copy.
    const QString empty = BenchSupport::tournamentWith(QStringLiteral("import-leer"), 0);
    {
        auto t = TournamentFile::open(empty);
        TournamentSettings s = t->settings();
        s.dauer = 2;
        // The same classes and bows that the generated rows carry.
        s.klassen = {"Damen", "Herren", "Jugend"};
        s.bogen = {"BB", "BOS", "LB"};
        t->saveSettings(s);
    }
    const QString path = folders.data + "import.tm3";
    const QString cfg = folders.config + "import.cfg";
    for (auto _ : state) {
        state.PauseTiming();
        // QFile::copy does not overwrite, so the previous round's files must go first, or its
        // 1,000 archers would still be there.
        QFile::remove(path);
        QFile::remove(cfg);
        QFile::copy(empty, path);
        QFile::copy(folders.program + "Korvane.cfg", cfg);
        // The copy inherits the source's permissions, so a read-only source would otherwise give a
        // read-only configuration.
        QFile::setPermissions(cfg, QFile::permissions(cfg) | QFile::WriteOwner);
        auto tournament = TournamentFile::open(path);
        ConfigDb config;
        config.open(cfg);
        state.ResumeTiming();

        const RegistrationImport::Preview preview =
            RegistrationImport::preview(file, tournament->settings(), tournament->archers());
        const QList<Archer> added = RegistrationImport::write(*tournament, config, preview.rows);
        if (added.size() != 1000)
            state.SkipWithError("not every row was imported");
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Import1000)->Unit(benchmark::kMillisecond);

// Times the preview alone, with settings held in memory and no archers to compare against, so no
// tournament file is involved.
void BM_Preview1000(benchmark::State &state)
{
    const QByteArray file = registrations(1000);
    TournamentSettings s;
    s.dauer = 2;
    s.klassen = {"Damen", "Herren", "Jugend"};
    s.bogen = {"BB", "BOS", "LB"};
    for (auto _ : state)
        benchmark::DoNotOptimize(RegistrationImport::preview(file, s, {}));
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Preview1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::run(argc, argv);
}
