// The grid filled with 1,000, 10,000 and 100,000 records of 22 columns from one reply text,
// beside a bare QStandardItemModel filled with the same data, and its columns sized to their
// contents; and one header-click sort, beside std::sort over the same keys with the same text
// comparison.
//
// Sizing six columns, measured on four cores (taskset), two runs of each build taken in turn,
// three repetitions each at a load of 17 to 28 (CPU time, medians): before, 17.2 ms at 1,000
// rows (every cell's text shaped up to 2,000 rows), 5.1 at 10,000 and 47 at 100,000; by the
// 64 longest texts of a column at every length, 1.4, 5.4 and 54 ms: the 384 texts measured
// cost 1.1 ms at any length, the rest is finding the longest, 0.5 us a row. The fill itself
// costs 0.70, 0.45 and 0.34 us a row (a grid made anew each time, which the shorter fill
// feels most), against the bare model's 14, 16 and 74.
//
// On an otherwise idle 8-core machine, in one run pinned (taskset) to four cores and to two
// (medians of three repetitions; CPU time within 1% of wall time): sizing 1.58, 4.91 and 45.0 ms
// at 1,000, 10,000 and 100,000 rows on four cores, 1.59, 5.02 and 45.2 on two: 0.49 and 0.45 us a
// row at the two longer lengths, with the sample's fixed 1.1 ms making the shortest 1.6 us a
// row. The fill 0.65, 0.30 and 0.26 us a row on four cores (0.68, 0.31 and 0.27 on two) against
// the bare model's 8.1, 12.5 and 13.2 us.

#include "platform/grid/Grid.h"
#include "platform/text/AsciiCase.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 22;

const char *const kWords[] = {"DIET", "EXERCISE", "MEDICATIONS", "DIABETES", "HYPERTENSION", "ASTHMA",
                              "NUTRITION", "SMOKING", "CESSATION", "WOUND", "CARE", "FOLLOW-UP",
                              "DISEASE", "PROCESS", "COMPLICATIONS", "LIFESTYLE", "ADAPTATION", "SAFETY"};

// A reply as the education list sends it: 23 pieces per record, each record ended by CR LF.
const QString &reply()
{
    static const QString text = [] {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> word(0, int(std::size(kWords)) - 1);
        std::uniform_int_distribution<int> day(1, 28);
        std::uniform_int_distribution<int> month(1, 12);
        std::uniform_int_distribution<int> year(1995, 2025);
        QString out;
        out.reserve(kRows * 200);
        for (int i = 0; i < kRows; ++i) {
            out += QLatin1String(kWords[word(rng)]) + u'-' + QLatin1String(kWords[word(rng)]) + u' '
                   + QLatin1String(kWords[word(rng)]);
            out += QStringLiteral("^%1/%2/%3").arg(month(rng), 2, 10, QChar(u'0')).arg(day(rng), 2, 10, QChar(u'0')).arg(year(rng));
            out += QStringLiteral("^GOOD^SMITH,JOHN^INDIVIDUAL^15^^comment text^^GOAL SET^objective^0^CLINIC");
            out += QStringLiteral("^%1^%2^%3^12^34^A^DIABETES MELLITUS^1^56^78\r\n").arg(i + 1).arg(i * 3).arg(i % 500);
        }
        return out;
    }();
    return text;
}

// Column c shows piece pieceOfCol[c]: the education grid's mapping.
const std::vector<int> &mapping()
{
    static const std::vector<int> map = {2, 1, 3, 10, 11, 8, 4, 6, 5, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 7, 12};
    return map;
}

// The first count records of the reply.
QString replyOf(int count)
{
    qsizetype end = 0;
    for (int i = 0; i < count; ++i)
        end = reply().indexOf(QStringLiteral("\r\n"), end) + 2;
    return reply().left(end);
}

// The lengths a fill is measured at: its cost per row should not depend on it.
void sizes(benchmark::internal::Benchmark *b)
{
    for (int n : {1000, 10000, kRows})
        b->Arg(n);
}

void fillGrid(zv::grid::Grid &grid, const QString &text = reply())
{
    grid.setRedraw(false);
    grid.setRows(1);
    grid.setCols(kCols);
    grid.fillFromText(text, mapping(), 14);
    grid.setRedraw(true);
}

void BM_GridFill(benchmark::State &state)
{
    const QString text = replyOf(int(state.range(0)));
    for (auto _ : state) {
        zv::grid::Grid grid;
        fillGrid(grid, text);
        benchmark::DoNotOptimize(grid.rows());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GridFill)->Apply(sizes)->Unit(benchmark::kMillisecond);

// The education grid's sizing of its columns to their contents, after a fill.
void BM_GridAutoSize(benchmark::State &state)
{
    zv::grid::Grid grid;
    fillGrid(grid, replyOf(int(state.range(0))));
    for (auto _ : state) {
        grid.autoSize(0, 5);
        benchmark::DoNotOptimize(grid.colWidth(0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GridAutoSize)->Apply(sizes)->Unit(benchmark::kMillisecond);

void BM_StandardItemModelFill(benchmark::State &state)
{
    const QString text = replyOf(int(state.range(0)));
    for (auto _ : state) {
        QStandardItemModel model(0, kCols);
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            const QStringList pieces = lines[i].split(u'^');
            QList<QStandardItem *> items;
            items.reserve(kCols);
            for (int p : mapping())
                items.append(new QStandardItem(p <= pieces.size() ? pieces[p - 1] : QString()));
            items.front()->setData(pieces.value(13), Qt::UserRole);
            model.appendRow(items);
        }
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StandardItemModelFill)->Apply(sizes)->Unit(benchmark::kMillisecond);

void BM_GridHeaderSort(benchmark::State &state)
{
    zv::grid::Grid grid;
    grid.setHeaderSort(true);
    for (auto _ : state) {
        state.PauseTiming();
        fillGrid(grid);
        state.ResumeTiming();
        Q_EMIT grid.horizontalHeader()->sectionClicked(1); // the "Education Topic" header
        benchmark::DoNotOptimize(grid.textView(1, 1));
    }
}
BENCHMARK(BM_GridHeaderSort)->Unit(benchmark::kMillisecond);

void BM_StdSortSameKeys(benchmark::State &state)
{
    zv::grid::Grid grid;
    fillGrid(grid);
    std::vector<QString> keys;
    keys.reserve(kRows);
    for (int r = 1; r < grid.rows(); ++r)
        keys.push_back(grid.textMatrix(r, 1));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<QString> work = keys;
        state.ResumeTiming();
        std::sort(work.begin(), work.end(),
                  [](const QString &a, const QString &b) { return zv::text::asciiCompareNoCase(a, b) < 0; });
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_StdSortSameKeys)->Unit(benchmark::kMillisecond);

} // namespace
