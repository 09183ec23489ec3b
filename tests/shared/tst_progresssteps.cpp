// The steps a progress bar shows of a long walk: few enough that the bar is not painted for
// every item or every turn of the event loop, and always its first and its last position.
#include "shared/ProgressSteps.h"

#include <QtTest>

class TestProgressSteps : public QObject {
    Q_OBJECT

private slots:
    // A walk of `items` at `msPerItem`: the positions shown.
    void pacedWalk_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<double>("msPerItem");
        QTest::addColumn<int>("mostShown");
        // Fast as on loopback: 40 ms in all, so the first, the last and one between.
        QTest::newRow("2,000 in 40 ms") << 2000 << 0.02 << 3;
        // Slow as over a busy network: every step of the count is worth a paint.
        QTest::newRow("2,000 in 20 s") << 2000 << 10.0 << ProgressSteps::MostSteps + 1;
        QTest::newRow("all at once") << 2000 << 0.0 << 2;
        // A short walk moves with every item, however fast.
        QTest::newRow("100 at once") << 100 << 0.0 << 100;
    }
    void pacedWalk()
    {
        QFETCH(int, items);
        QFETCH(double, msPerItem);
        QFETCH(int, mostShown);
        ProgressSteps::Pacer pacer;
        QList<int> shown;
        for (int position = 1; position <= items; ++position)
            if (pacer.shows(position, items, qint64(position * msPerItem)))
                shown << position;
        QVERIFY2(shown.size() <= mostShown, qPrintable(QString::number(shown.size())));
        QCOMPARE(shown.first(), 1);
        QCOMPARE(shown.last(), items);
        if (items <= ProgressSteps::MostSteps) {
            QCOMPARE(shown.size(), items);
            return;
        }
        // Never two shown steps closer than the shortest step, the last aside.
        for (qsizetype i = 1; i + 1 < shown.size(); ++i)
            QVERIFY(qint64(shown.at(i) * msPerItem) - qint64(shown.at(i - 1) * msPerItem) >=
                    ProgressSteps::ShortestStepMs);
    }
};

QTEST_APPLESS_MAIN(TestProgressSteps)
#include "tst_progresssteps.moc"
