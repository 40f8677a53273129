// 10,000 progress notes into the note dialog as opening it fills it (asked from the host,
// each entry read from its line, sorted newest first with the dialog's own comparison),
// beside a plain QTreeWidget given the same rows' texts and sorted by the same date keys as
// plain text. The goal is the first within three times the second.

#include "common/session/zvInit.h"
#include "imaging/forms/TfrmSelectNote.h"
#include "testkit/host/FakeHost.h"
#include "testkit/host/ImagingAnswers.h"
#include "testkit/host/VisitFixture.h"

#include <QApplication>
#include <QStringList>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kNotes = 10000;

// Both benchmarks call this before their timed loops, so building the list, done once on the first
// call, is never timed, and both work on the same rows.
const QStringList &notes()
{
    static const QStringList lines = [] {
        // The fixed seed makes the dates repeat from run to run.
        std::mt19937 rng(5);
        std::uniform_int_distribution<int> day(1, 28);
        std::uniform_int_distribution<int> month(1, 12);
        std::uniform_int_distribution<int> year(310, 325);
        const char *const titles[] = {"Progress Note", "admission note", "Discharge Summary", "Consult", "Wound care"};
        const char *const authors[] = {"9;PROVIDER,PAT", "77;SMITH,JOHN", "78;SMITHERS,ANN"};
        QStringList out;
        for (int i = 0; i < kNotes; ++i) {
            // Pieces not set below stay empty, but join still writes their carets, so each piece
            // keeps its position from 0 to 10.
            QStringList pieces(11);
            pieces[0] = QString::number(1000 + i);
            pieces[1] = QString::fromLatin1(titles[i % 5]) + QLatin1Char(' ') + QString::number(i);
            // A year draw of 310 gives 3010, so May 12 with i = 7 becomes "3010512.0007". Zero
            // padding keeps every date the same width.
            pieces[2] = QStringLiteral("%1%2%3.%4")
                            .arg(3000 + year(rng) - 300)
                            .arg(month(rng), 2, 10, QLatin1Char('0'))
                            .arg(day(rng), 2, 10, QLatin1Char('0'))
                            .arg(i % 2400, 4, 10, QLatin1Char('0'));
            pieces[4] = QString::fromLatin1(authors[i % 3]);
            pieces[10] = QString::number(i % 17);
            out << pieces.join(QLatin1Char('^'));
        }
        return out;
    }();
    return lines;
}

void BM_NoteDialogFilled(benchmark::State &state)
{
    zv::testkit::FakeHost host;
    host.patient()->setDFN(42);
    host.user()->setHandle(9);
    zv::testkit::VisitFixture visit(*host.session());
    zv::testkit::ImagingAnswers imaging(visit);
    imaging.notes = notes();
    zvImaging70::TfrmSelectNote dialog;
    dialog.MaxCount = 9999999;
    // The dialog is built once, outside the timing; each pass refills the same one.
    for (auto _ : state) {
        dialog.RefreshList();
        benchmark::DoNotOptimize(dialog.lvNotes->topLevelItemCount());
    }
    zv::ReleaseAll();
}
BENCHMARK(BM_NoteDialogFilled)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainTreeFilled(benchmark::State &state)
{
    struct Row
    {
        QStringList texts;
    };
    QList<Row> rows;
    // The lines are split here, ahead of the timed loop, so this side pays only for items,
    // insertion and sorting.
    for (const QString &line : notes()) {
        const QStringList pieces = line.split(QLatin1Char('^'));
        // "3010512.0007" is cut to "3010512" and "77;SMITH,JOHN" to "SMITH,JOHN".
        rows.append({{pieces.at(1), pieces.at(2).section(QLatin1Char('.'), 0, 0), pieces.at(4).section(QLatin1Char(';'), 1, 1),
                      pieces.at(10)}});
    }
    QTreeWidget tree;
    tree.setColumnCount(4);
    tree.setRootIsDecorated(false);
    tree.setUniformRowHeights(true);
    for (auto _ : state) {
        // Deletes the previous pass's items, so from the second pass on their destruction is part
        // of the time.
        tree.clear();
        QList<QTreeWidgetItem *> items;
        items.reserve(rows.size());
        for (const Row &row : rows)
            items << new QTreeWidgetItem(row.texts);
        // The items have no parent until this single batch insert, which hands them to the tree.
        tree.addTopLevelItems(items);
        // Column 1 holds seven-digit dates, so comparing them as text gives date order, and
        // descending puts the newest first.
        tree.sortItems(1, Qt::DescendingOrder);
        benchmark::DoNotOptimize(tree.topLevelItemCount());
    }
}
BENCHMARK(BM_PlainTreeFilled)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
