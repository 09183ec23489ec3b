// "Druckbild…": the logo is refused when it cannot be printed (not a PNG or SVG, no picture, over
// 5 MB, over 4,000 pixels on a side), kept as a file in the settings folder once "OK" is pressed,
// and the footer line kept in the settings file; the score card prints the line in its bottom
// margin without moving anything.
#include "manager/core/cards/TKReportFRM.h"
#include "manager/core/printlook/PrintLook.h"
#include "manager/main/PrintLookDialog.h"
#include "manager/ui/Dialogs.h"

#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Runs PrintLookDialog without a user: a file path is queued in m_script.answers, a button is
// clicked, and what the dialog showed is read back from m_script.shown. The outcome is then
// checked through PrintLookStore and on disk. Pictures are made in m_files, while the settings
// live in m_settings, which init() empties before each test so that no logo or line carries over.
// The last test uses no dialog and compares two pages laid out by TKReportFRM, one without and one
// with the footer line.
class TestPrintLook : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { Dialogs::install(nullptr); }
    void refusedLogos_data();
    void refusedLogos();
    void keptLogoAndLine_data();
    void keptLogoAndLine();
    void cancelKeepsNothing();
    void cardFooterLineMovesNothing();

private:
    QString write(const QString &name, const QByteArray &bytes);
    QString png(const QString &name, QSize size);
    QString settingsFolder() const { return m_settings.path() + QStringLiteral("/Korvane/"); }

    QTemporaryDir m_settings;
    QTemporaryDir m_files;
    Dialogs::Script m_script;
};

void TestPrintLook::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // The path applies to QSettings objects made later, so it has to be set before a test touches
    // the settings. User scope with "Korvane" and "Einstellungen" then resolves to
    // Korvane/Einstellungen.ini below m_settings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
}

void TestPrintLook::init()
{
    // clear() drops the values Qt may still hold in memory for this file; removing the folder then
    // takes away the ini file and a logo kept beside it.
    QSettings(QSettings::IniFormat, QSettings::UserScope, "Korvane", "Einstellungen").clear();
    QDir(settingsFolder()).removeRecursively();
    m_script = {};
    Dialogs::install(&m_script);
}

QString TestPrintLook::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_files.filePath(name);
    QFile f(path);
    // qFatal() ends the whole run, because a test macro such as QVERIFY cannot be used in a
    // function that returns a value. The file is closed when f goes out of scope, so the caller
    // finds all bytes on disk.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString TestPrintLook::png(const QString &name, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString path = m_files.filePath(name);
    if (!image.save(path, "PNG"))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestPrintLook::refusedLogos_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("a JPEG") << "logo.jpg"
                            << "muss eine PNG- oder SVG-Datei sein";
    QTest::newRow("text named .png") << "text.png"
                                     << "ist kein lesbares Bild";
    QTest::newRow("broken SVG") << "kaputt.svg"
                                << "ist kein lesbares Bild";
    QTest::newRow("too wide") << "breit.png"
                              << "größer als 4000 Pixel an einer Seite (4001 × 10)";
    QTest::newRow("over 5 MB") << "gross.png"
                               << "größer als 5 MB";
}

void TestPrintLook::refusedLogos()
{
    QFETCH(QString, file);
    QString path;
    if (file == "logo.jpg") {
        path = m_files.filePath(file);
        QImage(10, 10, QImage::Format_RGB32).save(path, "JPG");
    } else if (file == "text.png") {
        path = write(file, "kein Bild");
    } else if (file == "kaputt.svg") {
        // The ending is right, but the text stops inside the opening tag and is not well-formed
        // XML.
        path = write(file, "<svg xmlns=\"http://www.w3.org/2000/svg\"");
    } else if (file == "breit.png") {
        // One pixel over the limit on one side only; the short side must not make up for it.
        path = png(file, QSize(4001, 10));
    } else {
        // A readable picture with 5 MB of text after it.
        QFile::copy(png("klein.png", QSize(10, 10)), m_files.filePath(file));
        path = m_files.filePath(file);
        // A PNG reader stops at the end chunk, so the picture stays readable and only its size can
        // refuse it: 5,242,880 bytes come on top of the PNG itself. f closes at the end of this
        // block, before the dialog opens the file.
        QFile f(path);
        QVERIFY(f.open(QIODevice::Append));
        f.write(QByteArray(5 * 1024 * 1024, 'x'));
    }
    PrintLookDialog dialog;
    // The answer must be queued first, since click() runs the whole choice, file dialog included,
    // before it returns.
    m_script.answers << path;
    dialog.findChild<QPushButton *>("LogoWaehlen")->click();
    QCOMPARE(m_script.shown.size(), 2); // the file dialog, then the refusal
    QCOMPARE(m_script.shown.last().kind, Dialogs::Kind::Warning);
    QFETCH(QString, message);
    QVERIFY2(m_script.shown.last().text.contains(message), qPrintable(m_script.shown.last().text));
    // A refused file does not block the dialog: keep() still succeeds, and no logo is stored.
    QVERIFY(dialog.keep());
    QCOMPARE(PrintLookStore::logoPath(), QString());
}

void TestPrintLook::keptLogoAndLine_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kept");
    // This gross.png is a plain picture of 3000 × 1500 pixels, inside the 4,000 pixel limit,
    // unlike the file of that name in refusedLogos().
    QTest::newRow("PNG, large: kept whole, printed smaller") << "gross.png"
                                                             << "Vereinslogo.png";
    QTest::newRow("SVG") << "logo.svg"
                         << "Vereinslogo.svg";
}

void TestPrintLook::keptLogoAndLine()
{
    QFETCH(QString, file);
    QFETCH(QString, kept);
    const QString path =
        file.endsWith(".svg")
            ? write(file, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" "
                          "height=\"100\"><rect width=\"300\" height=\"100\" "
                          "fill=\"#080\"/></svg>")
            : png(file, QSize(3000, 1500));
    {
        PrintLookDialog dialog;
        m_script.answers << path;
        dialog.findChild<QPushButton *>("LogoWaehlen")->click();
        // The line break must come back as one space, both in the settings file and in the loaded
        // look, as the footer is a single line.
        dialog.findChild<QLineEdit *>("Fusszeile")->setText("Mit Dank an\nBogenbau Huber");
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(PrintLookStore::logoPath(), settingsFolder() + kept);
    QVERIFY(QFile::exists(settingsFolder() + kept));
    // Opened by path, to check the keys themselves: the file holds the bare name
    // "Vereinslogo.png", while logoPath() returns it with the folder in front.
    QSettings ini(settingsFolder() + "Einstellungen.ini", QSettings::IniFormat);
    QCOMPARE(ini.value("Vereinslogo").toString(), kept);
    QCOMPARE(ini.value("Fusszeile").toString(), QStringLiteral("Mit Dank an Bogenbau Huber"));

    QString problem;
    const PrintLook look = PrintLookStore::load(&problem);
    QCOMPARE(problem, QString());
    QCOMPARE(look.footerLine, QStringLiteral("Mit Dank an Bogenbau Huber"));
    // Kept at print size: the 30 × 20 mm box at 300 dpi, the aspect of the picture.
    QVERIFY(!look.logo.isNull());
    // 30 mm / 25.4 × 300 is 354.3 pixels and 20 mm is 236.2, each rounded up here.
    QVERIFY(look.logo.width() <= 355 && look.logo.height() <= 237);
    // Ten times the aspect, rounded, so that whole-pixel sizes do not matter: 3000 × 1500 gives
    // 20, the SVG's 300 × 100 gives 30.
    QCOMPARE(qRound(10.0 * look.logo.width() / look.logo.height()),
             file.endsWith(".svg") ? 30 : 20);

    // Removed again in the dialog: no logo, its file gone.
    PrintLookDialog dialog;
    dialog.findChild<QPushButton *>("LogoEntfernen")->click();
    QVERIFY(dialog.keep());
    QCOMPARE(PrintLookStore::logoPath(), QString());
    QVERIFY(!QFile::exists(settingsFolder() + kept));
}

void TestPrintLook::cancelKeepsNothing()
{
    PrintLookDialog dialog;
    // A picture that would be accepted, so nothing but reject() can keep it out of the settings.
    m_script.answers << png("logo.png", QSize(100, 50));
    dialog.findChild<QPushButton *>("LogoWaehlen")->click();
    dialog.findChild<QLineEdit *>("Fusszeile")->setText("Sponsor");
    dialog.reject();
    QCOMPARE(PrintLookStore::logoPath(), QString());
    QCOMPARE(PrintLookStore::footerLine(), QString());
    QVERIFY(!QFile::exists(settingsFolder() + "Vereinslogo.png"));
}

void TestPrintLook::cardFooterLineMovesNothing()
{
    TKReportFRM card;
    card.setTurniername("Sommer 3D");
    card.setNameLinks("Ast, Bea (LB)");
    card.setNameRechts("Ast, Bea (LB)");
    card.setBarCodeL("*$17*");
    card.setBarCodeR("*$17*");
    card.ZweiTageTurnier({28, {}, 3});
    // Both pages are made from the same card and date, so the footer line is the only difference
    // between them.
    const Print::Page plain = card.page(QDate(2026, 5, 18));
    card.setFooterLine("Mit Dank an Bogenbau Huber");
    const Print::Page withLine = card.page(QDate(2026, 5, 18));
    // Everything of the plain card is where it was, and one line more below it.
    QCOMPARE(withLine.items.size(), plain.items.size() + 1);
    qreal lowest = 0;
    for (int i = 0; i < plain.items.size(); ++i) {
        // index() tells which kind of item the variant holds. Checking it first keeps std::get
        // below from throwing when the kinds differ; the footer must therefore be appended last,
        // not inserted.
        QCOMPARE(withLine.items.at(i).index(), plain.items.at(i).index());
        if (const auto *a = std::get_if<Print::TextBox>(&plain.items.at(i))) {
            QCOMPARE(std::get<Print::TextBox>(withLine.items.at(i)).rect, a->rect);
            // y grows downwards, so the largest bottom edge is the lowest point of the plain card.
            lowest = qMax(lowest, a->rect.bottom());
        } else if (const auto *b = std::get_if<Print::BarcodeBox>(&plain.items.at(i))) {
            lowest = qMax(lowest, b->topLeft.y() + b->height);
        }
    }
    const auto &line = std::get<Print::TextBox>(withLine.items.last());
    QCOMPARE(line.text, QStringLiteral("Mit Dank an Bogenbau Huber"));
    QVERIFY(line.rect.top() > lowest);
    // A5 landscape is 148 mm high, so the line has to end above 144 mm.
    QVERIFY(line.rect.bottom() < Print::kA5Landscape.height() - 4); // printable on any printer
}

QTEST_MAIN(TestPrintLook)
#include "tst_printlook.moc"
