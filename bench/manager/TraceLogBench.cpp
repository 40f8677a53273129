// 100,000 trace messages into a trace log that holds 10,000, beside a plain loop that splits
// the same messages into class and type and keeps the newest 10,000 in a std::deque. The goal
// is the first within 1.5 times the second.
//
// Measured on 17 Dec 2026 on a shared 8-core virtual machine at a load of 25 to 28, pinned
// (taskset) to two cores and to four, medians of nine repetitions interleaved at random
// (--benchmark_repetitions=9 --benchmark_enable_random_interleaving=true), three runs each:
// before, 1.55 to 2.26 times by wall time, 1.66 to 2.34 by CPU time. Each message made two
// strings for its class and type, and the entries not yet shown waited in a std::deque that
// allocated a block every eight. Class and type are now positions in the message, and the
// waiting entries sit in one ring array: 0.80 to 1.11 times by wall time, 0.80 to 1.01 by CPU
// time but for one run at 1.45 (the plain loop itself took 9.3 to 18.3 ms of CPU across these
// runs). By callgrind a message costs the log 550 instructions where it cost 1,306 (the plain
// loop 935). The clock's stamp on each entry, which the plain loop does not take, costs 30 to
// 70 ns a message here, about a third of what is left.

#include "manager/TfrTraceLog.h"

#include <QApplication>
#include <QSpinBox>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <deque>

namespace {

constexpr int kMessages = 100000;
constexpr int kHeld = 10000;

const QStringList &messages()
{
    static const QStringList list = [] {
        const char *const classes[] = {"RPC", "EVENT", "CONTEXT", "TIMER", "ERROR"};
        QStringList out;
        out.reserve(kMessages);
        for (int i = 0; i < kMessages; ++i) {
            out << QStringLiteral("%1: XANQ CALL %2\r\nParams: %3^%4\r\n____Result\r\n%5 lines")
                       .arg(QLatin1String(classes[i % 5]))
                       .arg(i % 37)
                       .arg(i)
                       .arg(i * 7)
                       .arg(i % 11);
        }
        return out;
    }();
    return list;
}

void BM_TraceLogAddEntry(benchmark::State &state)
{
    messages();
    for (auto _ : state) {
        state.PauseTiming();
        zvManager::TfrTraceLog log;
        log.spnMax->setValue(kHeld);
        log.setSuspended(false);
        state.ResumeTiming();
        for (const QString &message : messages())
            log.AddEntry(message);
        log.refresh(); // the list and the shown entry brought up to date
        benchmark::DoNotOptimize(log.EntryCount());
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_TraceLogAddEntry)->Unit(benchmark::kMillisecond);

struct PlainEntry
{
    int number;
    QString traceClass;
    QString traceType;
    QString message;
};

void BM_PlainCappedDeque(benchmark::State &state)
{
    messages();
    for (auto _ : state) {
        std::deque<PlainEntry> entries;
        int number = 0;
        for (const QString &message : messages()) {
            qsizetype end = message.indexOf(QLatin1Char('\r'));
            const QStringView first = QStringView(message).left(end < 0 ? message.size() : end);
            const qsizetype colon = first.indexOf(QLatin1Char(':'));
            PlainEntry entry{++number, (colon < 0 ? first : first.left(colon)).toString(),
                             colon < 0 ? QString() : first.mid(colon + 1).trimmed().toString(), message};
            entries.push_back(std::move(entry));
            if (entries.size() > size_t(kHeld))
                entries.pop_front();
        }
        benchmark::DoNotOptimize(entries.size());
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_PlainCappedDeque)->Unit(benchmark::kMillisecond);

} // namespace
