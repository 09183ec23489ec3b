/*
 * Runs cpack and dpkg-deb as child processes, then examines the unpacked tree and the package's
 * control fields. initTestCase has to succeed first: it fills the temporary folder and sets m_deb,
 * which the tests then only read. The tests reach files through unpacked and start programs
 * through run, which returns the standard output and reports the exit code separately. The
 * expected values stand in the _data tables, so a new case is usually just a new row.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The package is built from the programs of this build, unpacked like dpkg would, and what it
// holds must work from where it landed.
class TestPackage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void programsStart_data();
    void programsStart();
    void templatesBesideThePrograms_data();
    void templatesBesideThePrograms();
    void desktopEntries_data();
    void desktopEntries();
    void control_data();
    void control();

private:
    static QString run(const QString &program, const QStringList &arguments, int *exitCode);
    // Takes a path without a leading slash, such as usr/bin/Korvane, and does not check that it
    // exists.
    QString unpacked(const QString &path) const { return m_dir.filePath("root/" + path); }

    // Holds the built package in out/ and its contents in root/. Both are deleted with the test
    // object.
    QTemporaryDir m_dir;
    QString m_deb;
};

QString TestPackage::run(const QString &program, const QStringList &arguments, int *exitCode)
{
    QProcess p;
    // Keeps warnings on the error output out of the returned text, which programsStart compares
    // exactly.
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, arguments);
    // Four minutes, since building the package goes through here as well. After kill, the second
    // wait lets the process end before its result is read.
    if (!p.waitForFinished(240000)) {
        p.kill();
        p.waitForFinished();
    }
    // A crashed or killed program gives -1, so it cannot pass for one that returned 0.
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (p.exitCode() != 0)
        qWarning().noquote() << program << arguments << p.readAllStandardError();
    return QString::fromUtf8(p.readAllStandardOutput());
}

void TestPackage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    int code = -1;
    run("cpack",
        {"--config", QStringLiteral(KORVANE_BUILD_DIR) + "/CPackConfig.cmake", "-B",
         m_dir.filePath("out")},
        &code);
    QCOMPARE(code, 0);
    const QStringList debs = QDir(m_dir.filePath("out")).entryList({"*.deb"}, QDir::Files);
    // With more than one package it would be unclear which one the tests examine.
    QCOMPARE(debs.size(), 1);
    m_deb = m_dir.filePath("out/" + debs.first());
    // -x only extracts the files: it installs nothing, runs no package scripts and needs no root
    // rights.
    run("dpkg-deb", {"-x", m_deb, m_dir.filePath("root")}, &code);
    QCOMPARE(code, 0);
}

// The version is written out here and in control_data, so both tables have to change with a new
// release.
void TestPackage::programsStart_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Korvane by its link") << "usr/bin/Korvane"
                                         << "Korvane 2.2.20";
    QTest::newRow("Korvane in its folder") << "usr/lib/korvane/Korvane"
                                           << "Korvane 2.2.20";
    QTest::newRow("station by its link") << "usr/bin/Gruppeneinteilung"
                                         << "Gruppeneinteilung 2.2.20";
    QTest::newRow("station in its folder") << "usr/lib/korvane/Gruppeneinteilung"
                                           << "Gruppeneinteilung 2.2.20";
}

void TestPackage::programsStart()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    int code = -1;
    // Runs in the unpacked tree, so a link in usr/bin with an absolute target would lead out of
    // it.
    const QString out = run(unpacked(path), {"--version"}, &code);
    QCOMPARE(code, 0);
    QCOMPARE(out.trimmed(), expected);
}

void TestPackage::templatesBesideThePrograms_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("tournament template") << "Korvane.abs";
    QTest::newRow("shipped configuration") << "Korvane.cfg";
    QTest::newRow("station template") << "Gruppeneinteilung.abs";
}

void TestPackage::templatesBesideThePrograms()
{
    QFETCH(QString, file);
    // The link in bin/ resolves to the folder that holds the templates.
    const QString folder =
        QFileInfo(QFileInfo(unpacked("usr/bin/Korvane")).canonicalFilePath()).absolutePath();
    const QFileInfo info(folder + "/" + file);
    QVERIFY2(info.isFile(), qPrintable(info.filePath()));
    QFile f(info.filePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // An SQLite database starts with these 15 characters and a zero byte. The length is given
    // because QByteArray would otherwise stop before the zero. The shipped configuration has to be
    // such a database too.
    QCOMPARE(f.read(16), QByteArray("SQLite format 3\0", 16));
}

void TestPackage::desktopEntries_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QString>("icon");
    QTest::newRow("manager") << "korvane.desktop"
                             << "Korvane"
                             << "Korvane"
                             << "korvane";
    QTest::newRow("station") << "gruppeneinteilung.desktop"
                             << "Gruppeneinteilung"
                             << "Gruppeneinteilung"
                             << "gruppeneinteilung";
}

void TestPackage::desktopEntries()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(QString, exec);
    QFETCH(QString, icon);
    QFile f(unpacked("usr/share/applications/" + file));
    QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QMap<QString, QString> entry;
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
    for (const QString &line : lines) {
        // Splits at the first '=', so a value may contain further ones. Group headers, comments
        // without '=' and empty lines are skipped.
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            entry.insert(line.left(eq), line.mid(eq + 1));
    }
    QCOMPARE(entry.value("Type"), QStringLiteral("Application"));
    QCOMPARE(entry.value("Name"), name);
    QVERIFY(!entry.value("Comment").isEmpty());
    QVERIFY(entry.value("Categories").endsWith(';'));
    // The command the entry starts is one the package puts on the path.
    QCOMPARE(entry.value("Exec").section(' ', 0, 0), exec);
    QVERIFY(QFileInfo(unpacked("usr/bin/" + exec)).isExecutable());
    // The entry gives the bare theme name; the folder and the .svg ending come from the icon
    // theme's layout.
    QCOMPARE(entry.value("Icon"), icon);
    QVERIFY(QFileInfo(unpacked("usr/share/icons/hicolor/scalable/apps/" + icon + ".svg")).isFile());
}

void TestPackage::control_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("contains");
    QTest::newRow("name") << "Package"
                          << "korvane";
    QTest::newRow("version") << "Version"
                             << "2.2.20";
    QTest::newRow("found library: widgets") << "Depends"
                                            << "libqt6widgets6";
    QTest::newRow("found library: network") << "Depends"
                                            << "libqt6network6";
    // Qt loads its SQLite driver as a plugin at run time, so looking at the libraries the programs
    // link to would not find this dependency.
    QTest::newRow("loaded driver: SQLite") << "Depends"
                                           << "libqt6sql6-sqlite";
    QTest::newRow("German standard dialogs") << "Depends"
                                             << "qt6-translations-l10n";
}

void TestPackage::control()
{
    QFETCH(QString, field);
    QFETCH(QString, contains);
    int code = -1;
    const QString value = run("dpkg-deb", {"-f", m_deb, field}, &code);
    QCOMPARE(code, 0);
    // Looks for a part of the value only, so version conditions and the other packages in Depends
    // do not matter.
    QVERIFY2(value.contains(contains), qPrintable(field + ": " + value));
}

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
