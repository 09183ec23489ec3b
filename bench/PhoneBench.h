#pragma once

// A tournament of 2,000 archers in 56 groups with the tokens of day 1, for the benchmarks of
// scoring from phones, and the entries they send.
#include "bench/BenchSupport.h"
#include "manager/core/phone/GroupAccesses.h"
#include "manager/core/phone/PhoneEntry.h"
#include "manager/store/TournamentFile.h"

#include <QHash>
#include <QUuid>

namespace PhoneBench {

constexpr int kArchers = 2000;

struct Phones {
    std::unique_ptr<TournamentFile> file;
    QHash<int, QString> tokens; // group → token of day 1
    QList<Archer> archers;

    explicit Phones(const QString &name)
        : file(TournamentFile::open(BenchSupport::tournamentWith(name, kArchers)))
    {
        for (const GroupAccess &a : GroupAccesses::ensureAll(*file, file->settings()))
            if (a.tag == 1)
                tokens.insert(a.gruppe, a.token);
        archers = file->archers();
    }
    // The i-th entry a benchmark sends: an archer, a target, a value, a fresh entry id.
    PhoneEntry::Request request(int i) const
    {
        const Archer &a = archers.at(i % archers.size());
        return {QUuid::createUuid().toString(), a.id, 1, 1 + (i / 7) % 56, i % 21,
                QStringLiteral("bench")};
    }
    // The token of the i-th entry's group.
    QString token(int i) const
    {
        return tokens.value(archers.at(i % archers.size()).gruppeOrZero());
    }
    bool enter(int i) { return PhoneEntry::apply(*file, token(i), request(i)).ok(); }
};

} // namespace PhoneBench
