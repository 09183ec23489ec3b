// The stand-in station as a program of its own, for a test host in another network namespace.
// It answers discovery requests with this computer's station address, listens on the real
// ports, prints every record it receives as "record<TAB>command<TAB>id<TAB>text<TAB>value" and
// sends a group record for each line "group ID VALUE" on its standard input. It ends when its
// standard input closes.
#include "shared/Discovery.h"
#include "shared/WireConstants.h"
#include "tests/manager/link/StationStandIn.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    StationStandIn station;
    station.setReply(Discovery::stationAddress().toLatin1());
    if (!station.listen(QHostAddress(QHostAddress::AnyIPv4), Wire::DiscoveryPort,
                        Wire::StationPort)) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    QObject::connect(&station, &StationStandIn::recordReceived, [](const StationRecord &r) {
        std::printf("record\t%s\t%d\t%s\t%d\n", qPrintable(r.command), r.id, qPrintable(r.text),
                    r.value);
        std::fflush(stdout);
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            app.quit();
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = pending.left(end).simplified().split(' ');
            pending.remove(0, end + 1);
            if (words.size() == 3 && words[0] == "group")
                station.send(StationRecord::group(words[1].toInt(), QStringLiteral("Stand-in"),
                                                  words[2].toInt()));
        }
    });

    std::printf("ready\t%s\n", Discovery::stationAddress().toLatin1().constData());
    std::fflush(stdout);
    return app.exec();
}
