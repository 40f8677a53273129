// 10,000 visit lines into the visits view as its load fills it (each line formatted, its
// date shown, the rows sorted by date, newest first), beside a plain loop filling a
// QTreeWidget with the same lines' pieces. The goal is the first within 1.5 times the second.
//
// Measured on four cores (taskset), in three runs of each build taken in turn, each run four
// repetitions of both at random interleaving, at a load of 19 to 28 on the shared 8-core
// machine; the ratio is taken in each run, median [least-most] over the runs. Before: 2.08
// [1.67-2.48] times by CPU time (50.2 ms against 23.0), 2.14 [1.68-2.64] by wall time: each
// row held its cells as item data and each sort key in a vector of its own (a seventh of the
// load reaching keys through the rows, a sixth the allocator freeing the previous rows). Now a
// row reads its cells from its fill's one string and keeps one column's key inline, and a load
// sorts the keys side by side: 0.72 [0.68-0.89] times by CPU time (20.5 ms against 27.2), 0.95
// [0.71-1.05] by wall time. Met.
//
// On an otherwise idle 8-core machine, in one run of both pinned (taskset) to four cores and
// to two (medians of three repetitions; CPU time within 1% of wall time): 11.0 ms against 13.8
// on four cores, 0.80 times; 15.8 against 24.0 on two, 0.66 times. Met.

#include "common/components/FrameworkClassIds.h"
#include "common/components/IzvCoverX.h"
#include "common/session/zvInit.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/OleControl.h"
#include "testkit/controls/DateControlLibraries.h"
#include "testkit/host/FakeHost.h"

#include <QApplication>
#include <QLabel>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 10000;

const QStringList &visitLines()
{
    static const QStringList lines = [] {
        QStringList out;
        for (int i = 0; i < kLines; ++i) {
            out << QStringLiteral("V%1^CLINIC %2^3%3%4%5.%6^%7")
                       .arg(i)
                       .arg(i % 40)
                       .arg(20 + i % 6)
                       .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                       .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                       .arg(8 + i % 9, 2, 10, QLatin1Char('0'))
                       .arg(QLatin1String(i % 3 ? "CHECKED OUT" : "FUTURE"));
        }
        return out;
    }();
    return lines;
}

void BM_VisitsViewLoad(benchmark::State &state)
{
    zv::ReleaseAll();
    zv::testkit::FakeHost host;
    host.patient()->setDFN(7);
    host.session()->setFallback([](const zv::testkit::FakeCall &) { return zv::testkit::FakeReply::list(visitLines()); });
    zv::testkit::registerComponentFile(QStringLiteral(ZV_JOVVISITS_FILE));
    auto view = zv::com::ClassRegistry::instance().create<zv::com::IOleControl>(zv::frameworkids::visitsProgId());
    QWidget window;
    QWidget *widget = view->controlWidget(&window);
    auto *status = widget->findChild<QLabel *>(QStringLiteral("pnlStatus"));
    auto *list = widget->findChild<QTreeWidget *>(QStringLiteral("lvItems"));
    auto loaded = [&] {
        while (status->text() == QLatin1String("Loading..."))
            QCoreApplication::processEvents();
    };
    loaded();
    for (auto _ : state) {
        zv::com::requireInterface<zv::IzvCoverX>(view)->RefreshList();
        loaded();
        benchmark::DoNotOptimize(list->topLevelItemCount());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    view->controlTerminate();
    view.reset();
    zv::ReleaseAll();
}
BENCHMARK(BM_VisitsViewLoad)->Unit(benchmark::kMillisecond);

void BM_PlainTreeWidgetFill(benchmark::State &state)
{
    QTreeWidget tree;
    tree.setColumnCount(3);
    for (auto _ : state) {
        tree.clear();
        for (const QString &line : visitLines()) {
            const QStringList pieces = line.split(QLatin1Char('^'));
            auto *item = new QTreeWidgetItem(&tree);
            item->setText(0, pieces.value(1));
            item->setText(1, pieces.value(2));
            item->setText(2, pieces.value(3));
        }
        benchmark::DoNotOptimize(tree.topLevelItemCount());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_PlainTreeWidgetFill)->Unit(benchmark::kMillisecond);

} // namespace
