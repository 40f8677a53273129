// 10,000 problem records into the problem list as a load fills it (cells worked out, the
// start-up sort by priority with the list's own comparison, columns sized, "Active Only"
// applied with its stripes), beside the same grid filled with the same records and sorted by
// ID as plain text. The goal is the first within 1.3 times the second.
//
// Measured by CPU time (medians of six interleaved repetitions, five runs on a shared 8-core
// machine): 0.91 to 1.23 times, against 1.58 to 1.91 before records were read one at a time and
// hidden rows cost the row header no walk; by callgrind, LoadGrid runs 207 million
// instructions to the plain fill's 174 (700 before). Measured again beside the thumbnails'
// and the other goals (CPU time, medians of six interleaved repetitions, two runs at a load of
// 12 to 13): 85.0 ms against 76.7, and 77.4 against 72.1, 1.07 to 1.11 times: met.
// On an otherwise idle 8-core machine (medians of six interleaved repetitions, runs of one
// build): 1.24 to 1.33 times, until a proper-case word was compared with the abbreviations in
// ASCII; then 1.15 to 1.22 (32.7 ms against 27.4, 34.8 against 29.1): met.
//
// Both now run at 1,000, 10,000 and 100,000 records; the cost of a row should be the same
// within 1.5 times at each. Measured on four cores (taskset), three runs of each build taken
// in turn, three repetitions each at random interleaving, at a load of 17 to 28 (CPU time,
// medians): before, 42.7 us a row at 1,000, 5.4 at 10,000 and 7.1 at 100,000 (8 times apart):
// columns were sized by shaping every cell's text up to 2,000 rows. Sizing by the 64 longest
// texts at every length: 4.9, 6.9 and 6.4 us a row, 1.39 times apart: met. Beside the plain
// fill (whose sizing changed alike), median [least-most] over the runs: 1.34 [1.05-1.69], 1.07
// [0.96-1.96] and 1.12 [1.07-1.20] times (before 1.48, 1.17 and 1.28).
//
// On an otherwise idle 8-core machine, in one run pinned (taskset) to four cores and to two
// (medians of three repetitions; CPU time within 1% of wall time): a row costs 4.7, 4.7 and 4.1
// us at 1,000, 10,000 and 100,000 rows on four cores (1.14 times apart), 4.8, 4.7 and 5.0 on
// two (1.06 apart): met. Beside the plain fill 1.42, 1.25 and 0.71 times on four cores, 1.39,
// 1.18 and 0.87 on two.

#include "Objects/shared/modShared.h"
#include "Objects/tavProblem/ProblemRecord.h"
#include "Objects/tavProblem/tavProblem.h"
#include "platform/grid/Grid.h"
#include "testkit/host/FakeHost.h"
#include "testkit/host/FakeProblemServer.h"

#include <QApplication>
#include <QComboBox>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// The lengths a load is measured at: its cost per row should not depend on it.
constexpr int kSizes[] = {1000, 10000, 100000};

// The first count records of one reply of 100,000, ended by CR LF each.
QString reply(int count)
{
    static const QString text = [] {
        std::mt19937 rng(17);
        std::uniform_int_distribution<int> number(1, 5000);
        std::uniform_int_distribution<int> priority(0, 6);
        std::uniform_int_distribution<int> month(1, 12);
        const char *const statuses[] = {"A", "A", "I"};
        const char *const classes[] = {"", "", "", "P", "F"};
        QString out;
        for (int i = 0; i < kSizes[2]; ++i) {
            zv::testkit::FakeProblemServer::Problem p;
            p.ien = QString::number(1000 + i);
            p.id = QStringLiteral("%1-%2").arg(QLatin1String(i % 7 ? "B" : "c")).arg(number(rng));
            p.icd = QStringLiteral("401.%1").arg(i % 10);
            p.modified = QStringLiteral("%1/%2/2025").arg(month(rng), 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0'));
            p.historyClass = QString::fromLatin1(classes[i % 5]);
            p.narrative = QStringLiteral("PROBLEM NARRATIVE NUMBER %1 WITH SOME WORDS").arg(i);
            p.entered = p.modified;
            p.status = QString::fromLatin1(statuses[i % 3]);
            p.onset = i % 4 ? p.modified : QString();
            p.notes = i % 3 ? QStringLiteral("CHECK AGAIN IN THREE MONTHS") : QString();
            p.icdIen = QString::number(77 + i);
            p.icdName = QStringLiteral("401.9 - HYPERTENSION NOS");
            p.provider = QStringLiteral("SMITH,JOHN");
            p.facilityIen = QStringLiteral("500");
            const int pr = priority(rng);
            p.priority = pr >= 1 && pr <= 5 ? QString::number(pr) : QString();
            out += p.record() + QStringLiteral("\r\n");
        }
        return out;
    }();
    qsizetype end = 0;
    for (int i = 0; i < count; ++i)
        end = text.indexOf(QStringLiteral("\r\n"), end) + 2;
    return text.left(end);
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (int n : kSizes)
        b->Arg(n);
}

void BM_ProblemListLoad(benchmark::State &state)
{
    zv::testkit::FakeHost host;
    zv::testkit::FakeProblemServer server{host};
    host.patient()->setDFN(7);
    KepTavProblem::tavProblem control;
    control.Initialize();
    control.cboProblems->setCurrentIndex(KepTavProblem::ActiveOnly);
    const QString records = reply(int(state.range(0)));
    for (auto _ : state) {
        control.LoadGrid(records);
        benchmark::DoNotOptimize(control.fgData->rows());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    control.Terminate();
}
BENCHMARK(BM_ProblemListLoad)->Apply(sizes)->Unit(benchmark::kMillisecond);

// One plain fill, apart so that an instruction count can take it alone (as LoadGrid).
[[gnu::noinline]] void fillPlainGrid(zv::grid::Grid &grid, const QStringList &records)
{
    grid.setRows(1);
    grid.setRedraw(false);
    for (const QString &record : records) {
        const QStringList pieces = record.split(QLatin1Char('^'));
        QStringList cells;
        for (int piece : KepTavProblem::ProblemColumnPieces())
            cells << (piece > 0 ? pieces.value(piece - 1) : QString());
        grid.addRow(cells);
    }
    grid.sort(KepTavProblem::colID, zv::grid::SortOrder::StringAscending);
    grid.setRedraw(true);
    grid.autoSize(KepTavProblem::colID, KepTavProblem::colICD);
}

void BM_PlainGridFillSortById(benchmark::State &state)
{
    zv::grid::Grid grid;
    grid.setCols(KepTavProblem::ProblemColumnCount);
    grid.setHeaders(KepTavProblem::ProblemHeadings());
    const QStringList records = reply(int(state.range(0))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (auto _ : state) {
        fillPlainGrid(grid, records);
        benchmark::DoNotOptimize(grid.rows());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainGridFillSortById)->Apply(sizes)->Unit(benchmark::kMillisecond);

} // namespace
