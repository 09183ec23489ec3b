// Korvane --print-list: each list into a PDF without a window, composed as the desk composes it
// (a ranking numbers its places) while the file is only read; errors as one line on stderr, a
// non-zero exit and no PDF.
#include "tests/manager/core/evaluation/EvaluationFixture.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

using namespace EvaluationFixture;

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run korvane(const QStringList &arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the export must choose offscreen itself
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(TestSupport::binFolder() + QStringLiteral("/Korvane"), arguments);
    if (!p.waitForFinished(60000))
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QList<Row> tournament()
{
    return {in(scored("Ast, Bea", 120, 130, 7), "Damen", "LB"),
            in(scored("Birke, Cora", 100, 100, 1), "Damen", "BOS"),
            in(scored("Linde, Hans", 150, 150, 9), "Herren", "LB")};
}

} // namespace

class TestEvaluationExport : public QObject {
    Q_OBJECT
private slots:
    void lists_data();
    void lists();
    void errors_data();
    void errors();
};

void TestEvaluationExport::lists_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("lines"); // texts the PDF holds, places included

    QTest::newRow("overview") << QStringList{"--list", "overview"}
                              << QStringList{"Punkteübersicht Sommer 3D", "Ast, Bea (LB)",
                                             "Linde, Hans (LB)"};
    QTest::newRow("ranking of all") << QStringList{"--list", "ranking"}
                                    << QStringList{"Ergebnis Sommer 3D", "Alle    Alle",
                                                   "1 Linde, Hans", "2 Ast, Bea", "3 Birke, Cora"};
    QTest::newRow("ranking of a class and bow")
        << QStringList{"--list", "ranking", "--class", "Damen", "--bow", "LB"}
        << QStringList{"Ergebnis Sommer 3D", "Damen    LB", "1 Ast, Bea"};
    QTest::newRow("Scheibenschoner")
        << QStringList{"--list", "schoner"}
        << QStringList{"Scheibenschoner Sommer 3D", "Birke, Cora (Damen)"};
}

void TestEvaluationExport::lists()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, lines);
    Fixture fx(tournament());
    fx.file.reset(); // the export opens the file itself
    const QByteArray before = TestSupport::fileHash(fx.path);
    const QString pdf = fx.dir.filePath(QStringLiteral("liste.pdf"));
    const Run run = korvane(QStringList{"--print-list", fx.path, "--pdf", pdf} + options);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, QString());
    QCOMPARE(run.exitCode, 0);
    const QString text = pdfText(pdf);
    // Blanks between words as the text extraction sees them.
    for (const QString &line : lines)
        QVERIFY2(text.simplified().contains(line.simplified()),
                 qPrintable(line + QStringLiteral(" not in:\n") + text));
    // The places are the list's; the file is as it was.
    QCOMPARE(TestSupport::fileHash(fx.path), before);
}

void TestEvaluationExport::errors_data()
{
    QTest::addColumn<QStringList>("options"); // %T: the tournament, %P: the PDF
    QTest::addColumn<QString>("message");     // part of the one line on stderr

    QTest::newRow("unknown class names the known ones")
        << QStringList{"--print-list", "%T",      "--pdf",   "%P",
                       "--list",       "ranking", "--class", "Kinder"}
        << "„Kinder“ gibt es in diesem Turnier nicht; bekannt sind: „Damen“, „Herren“.";
    QTest::newRow("unknown bow names the known ones")
        << QStringList{"--print-list", "%T", "--pdf", "%P", "--list", "ranking", "--bow", "CU"}
        << "„CU“ gibt es in diesem Turnier nicht; bekannt sind: „BOS“, „LB“.";
    QTest::newRow("unknown list") << QStringList{"--print-list", "%T",     "--pdf",
                                                 "%P",           "--list", "sieger"}
                                  << "sieger";
    QTest::newRow("no list") << QStringList{"--print-list", "%T", "--pdf", "%P"} << "--list";
    QTest::newRow("class outside a ranking")
        << QStringList{"--print-list", "%T",       "--pdf",   "%P",
                       "--list",       "overview", "--class", "Damen"}
        << "--list ranking";
    QTest::newRow("no PDF named") << QStringList{"--print-list", "%T", "--list", "overview"}
                                  << "--pdf";
    QTest::newRow("missing tournament")
        << QStringList{"--print-list", "%T.fehlt", "--pdf", "%P", "--list", "overview"}
        << "gibt es nicht";
    QTest::newRow("PDF folder missing")
        << QStringList{"--print-list", "%T", "--pdf", "%P.d/x/liste.pdf", "--list", "overview"}
        << "kann nicht geschrieben werden";
}

void TestEvaluationExport::errors()
{
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    Fixture fx(tournament());
    fx.file.reset();
    const QString pdf = fx.dir.filePath(QStringLiteral("liste.pdf"));
    for (QString &o : options)
        o.replace(QStringLiteral("%T"), fx.path).replace(QStringLiteral("%P"), pdf);
    const Run run = korvane(options);
    QVERIFY(run.exitCode != 0);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(run.err.trimmed().count(QLatin1Char('\n')), 0);
    QVERIFY(!QFile::exists(pdf));
    // Nothing but the PDF's own folder may appear beside the tournament.
    QCOMPARE(QDir(fx.dir.path()).entryList(QDir::Files), QStringList{"t.tm3"});
}

QTEST_GUILESS_MAIN(TestEvaluationExport)
#include "tst_evaluation_export.moc"
