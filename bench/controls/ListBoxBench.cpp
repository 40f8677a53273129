// 100,000 records into a sorted TzvListBox showing pieces 2 and 3 on a tab stop, beside a
// plain loop that builds the same display texts and sorts them with the same comparison;
// and one incremental search, in the sorted list and (every item read) in an unsorted one. The
// fills run at 1,000, 10,000 and 100,000 records; the goal is the list within twice the loop
// at each.
//
// Measured on four cores (taskset), three runs of each build taken in turn, three repetitions
// each, at a load of 17 to 28 (CPU time, the ratio taken in each run, median [least-most]):
// before, 1.02 [0.86-1.58], 3.64 [2.43-4.29] and 2.07 [1.90-2.99] times: each list freed its
// record blocks and the C library handed them (and the texts freed around them) back to the
// system, the next fill faulting every page in again (GLIBC_TUNABLES=
// glibc.malloc.trim_threshold=1000000000 took that out: 1.6 and 1.3 times). With the blocks
// kept for the next list: 0.75 [0.72-1.54], 1.25 [0.64-1.30] and 0.96 [0.96-1.68] times; by
// wall time 0.81, 1.08 and 0.79. Met. Per record the list costs 0.25, 0.46 and 1.01 us (the
// loop 0.28, 0.43 and 0.85): a sort's n log n comparisons and the caches it outgrows, which
// the loop pays alike, so the cost per record is not the same at every length.
//
// On an otherwise idle 8-core machine, in one run pinned (taskset) to four cores and to two
// (medians of three repetitions; CPU time within 1% of wall time): 1.01, 0.89 and 1.09 times the
// loop at 1,000, 10,000 and 100,000 records on four cores, 1.03, 0.92 and 1.18 on two: met. Per
// record 0.29, 0.39 and 0.84 us on four cores (the loop 0.28, 0.44 and 0.77), 0.27, 0.37 and
// 0.78 on two (the loop 0.26, 0.40 and 0.66): the sort's share grows alike in both.

#include "controls/lists/ControlSingletons.h"
#include "controls/lists/TzvListBox.h"
#include "platform/text/AsciiCase.h"

#include <QApplication>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int kRecords = 100000;

// Records as a drug file lookup returns them: "IEN^NAME^FORM^STATUS", in no order.
const QStringList &records()
{
    static const QStringList list = [] {
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> letter(0, 25);
        std::uniform_int_distribution<int> length(4, 14);
        const char *const forms[] = {"TAB", "CAP", "INJ", "SOLN", "CREAM", "SUSP"};
        QStringList out;
        out.reserve(kRecords);
        for (int i = 0; i < kRecords; ++i) {
            QString name;
            const int n = length(rng);
            for (int k = 0; k < n; ++k)
                name += QChar(u'A' + letter(rng));
            out << QStringLiteral("%1^%2 %3MG^%4^A").arg(i + 1).arg(name).arg(i % 500).arg(QLatin1String(forms[i % 6]));
        }
        return out;
    }();
    return list;
}

// The lengths a fill is measured at: its cost per item should not depend on it.
void sizes(benchmark::internal::Benchmark *b)
{
    for (int n : {1000, 10000, kRecords})
        b->Arg(n);
}

void BM_ListBoxFillSorted(benchmark::State &state)
{
    const QStringList fill = records().mid(0, state.range(0));
    for (auto _ : state) {
        zv::TzvListBox box;
        box.SetPieces(QStringLiteral("2,3"));
        box.SetTabPositions(QStringLiteral("30"));
        box.SetSorted(true);
        box.AddStrings(fill);
        benchmark::DoNotOptimize(box.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListBoxFillSorted)->Apply(sizes)->Unit(benchmark::kMillisecond);

// The same display texts built by hand and sorted, without a list box.
void BM_PlainLoopBuildAndSort(benchmark::State &state)
{
    const QStringList fill = records().mid(0, state.range(0));
    for (auto _ : state) {
        std::vector<QString> shown;
        shown.reserve(size_t(fill.size()));
        for (const QString &r : fill) {
            const qsizetype a = r.indexOf(u'^');
            const qsizetype b = r.indexOf(u'^', a + 1);
            const qsizetype c = r.indexOf(u'^', b + 1);
            shown.push_back(r.mid(a + 1, b - a - 1) + u'\t' + r.mid(b + 1, c - b - 1));
        }
        std::sort(shown.begin(), shown.end(),
                         [](const QString &x, const QString &y) { return zv::text::asciiCompareNoCase(x, y) < 0; });
        benchmark::DoNotOptimize(shown.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainLoopBuildAndSort)->Apply(sizes)->Unit(benchmark::kMillisecond);

// One typed search that finds nothing in an unsorted list, so it runs over every item.
void BM_UnsortedListBoxSearchMiss(benchmark::State &state)
{
    zv::TzvListBox box;
    box.SetPieces(QStringLiteral("2,3"));
    box.SetTabPositions(QStringLiteral("30"));
    box.AddStrings(records());
    for (auto _ : state)
        benchmark::DoNotOptimize(box.SelectString(QStringLiteral("zzzzzzzzzzzzzzzz")));
}
BENCHMARK(BM_UnsortedListBoxSearchMiss)->Unit(benchmark::kMillisecond);

// One typed search in the sorted list, for a text near its end.
void BM_ListBoxSearchNearEnd(benchmark::State &state)
{
    zv::TzvListBox box;
    box.SetPieces(QStringLiteral("2,3"));
    box.SetTabPositions(QStringLiteral("30"));
    box.SetSorted(true);
    box.AddStrings(records());
    const QString target = box.GetDisplayText(box.Count() - 5).left(6).toLower();
    for (auto _ : state)
        benchmark::DoNotOptimize(box.SelectString(target));
}
BENCHMARK(BM_ListBoxSearchNearEnd)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    zv::ResetControlSingletons();
    return 0;
}
