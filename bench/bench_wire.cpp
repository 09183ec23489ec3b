/*
 * Measures packing one station record into bytes, unpacking it, and cutting a long byte stream
 * back into records. The same sample archer, with umlauts in the name, feeds the three benchmarks.
 * Each of them builds its input before the timed loop and reports its speed as records per second.
 */
#include "shared/RecordStream.h"
#include "shared/StationRecord.h"

#include <benchmark/benchmark.h>

namespace {

StationRecord typicalArcher(int id)
{
    return StationRecord::archerForTransfer(id, QStringLiteral("Müller-Lüdenscheidt, Jürgen"), 1,
                                            id % 56 + 1);
}

void encode(benchmark::State &state)
{
    const StationRecord record = typicalArcher(1234);
    for (auto _ : state)
        benchmark::DoNotOptimize(record.encode());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(encode);

void decode(benchmark::State &state)
{
    const QByteArray bytes = typicalArcher(1234).encode();
    for (auto _ : state)
        benchmark::DoNotOptimize(StationRecord::decode(bytes.constData()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(decode);

// 10,000 records as a socket might deliver them, in reads of the given size.
void streamInPieces(benchmark::State &state)
{
    constexpr int Count = 10000;
    QByteArray bytes;
    bytes.reserve(Count * Wire::RecordSize);
    for (int i = 0; i < Count; ++i)
        bytes += typicalArcher(i).encode();
    const qsizetype piece = state.range(0);
    for (auto _ : state) {
        // A fresh reader for each pass, so that no leftover bytes of the last pass shift the
        // record boundaries.
        RecordStream reader;
        qsizetype records = 0;
        // The last read is cut to what is left, as sliced() must not reach past the end.
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            records +=
                reader.feed(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)))
                    .size();
        if (records != Count)
            state.SkipWithError("records lost");
    }
    state.SetItemsProcessed(state.iterations() * Count);
}
BENCHMARK(streamInPieces)->Arg(1)->Arg(7)->Arg(333)->Arg(1021)->Arg(65536);

} // namespace

BENCHMARK_MAIN();
