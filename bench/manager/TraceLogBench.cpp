// 100,000 trace messages into a trace log that holds 10,000, beside a plain loop that splits
// the same messages into class and type and keeps the newest 10,000 in a std::deque.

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
