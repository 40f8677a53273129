// A 5,000-item ICD pick list loaded into the control and refreshed as after a check (every
// record read again, each found by its item through the index), beside the same check list
// filled with the same 5,000 texts and checks, sorted, and its checks set once more (no
// records, no index). The goal is the first within three times the second.
//
// Measured by CPU time (medians of five or six interleaved repetitions, five runs on a shared
// 8-core machine): 2.09 to 2.57 times. By callgrind a load and refresh run 419 million
// instructions, 496 before the reply's records were read one at a time.

#include "Objects/shared/modShared.h"
#include "Objects/tavIcdPickList/IcdPickList.h"
#include "testkit/host/FakeHost.h"
#include "testkit/host/VisitFixture.h"

#include <QApplication>
#include <QListWidget>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

constexpr int kItems = 5000;

// ICD ien, code, name, narrative, frequency, visit diagnosis (every seventh), rank, item, description.
const QString &reply()
{
    static const QString text = [] {
        QString out;
        for (int i = 0; i < kItems; ++i) {
            out += QStringList{QString::number(100 + i), QStringLiteral("%1.%2").arg(200 + i % 700).arg(i % 10),
                               QStringLiteral("ICD NAME %1").arg(i), QStringLiteral("Narrative of item %1").arg((i * 7919) % kItems),
                               QString::number(i % 50), i % 7 ? QString() : QString::number(9000 + i),
                               QString::number(1 + i % 99), QString::number(50000 + i),
                               QStringLiteral("Description of the code of item %1").arg(i)}
                       .join(QLatin1Char('^'))
                + QStringLiteral("\r\n");
        }
        return out;
    }();
    return text;
}

void BM_IcdPickListLoadAndRefresh(benchmark::State &state)
{
    zv::testkit::FakeHost host;
    zv::testkit::VisitFixture visit{*host.session()};
    host.patient()->setDFN(7);
    host.encounter()->setVisitIEN(123);
    visit.onList(QStringLiteral("TAVICDPR GETCATS"), {QStringLiteral("BIG LIST^5")});
    visit.onText(QStringLiteral("TAVICDPR GETITEMS"), reply());
    modShared::InitObjects(true);
    KepTavIcdPickList::IcdPickList control;
    control.Initialize();
    control.Show();
    for (auto _ : state) {
        control.LoadDx(0);
        control.LoadDx(-1);
        benchmark::DoNotOptimize(control.lstItems->count());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    control.Terminate();
    modShared::ReleaseObjects();
}
BENCHMARK(BM_IcdPickListLoadAndRefresh)->Unit(benchmark::kMillisecond);

void BM_PlainCheckListFillTwice(benchmark::State &state)
{
    QListWidget list;
    list.setFlow(QListView::TopToBottom);
    list.setWrapping(true);
    list.setUniformItemSizes(true);
    QStringList texts;
    QList<bool> checks;
    for (const QString &record : reply().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QStringList pieces = record.split(QLatin1Char('^'));
        texts << pieces.value(3);
        checks << !pieces.value(5).isEmpty();
    }
    for (auto _ : state) {
        list.clear();
        for (int i = 0; i < texts.size(); ++i) {
            auto *entry = new QListWidgetItem(texts[i]);
            entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            entry->setCheckState(checks[i] ? Qt::Checked : Qt::Unchecked);
            list.addItem(entry);
        }
        list.sortItems(Qt::AscendingOrder);
        for (int row = 0; row < list.count(); ++row)
            list.item(row)->setCheckState(checks[row] ? Qt::Checked : Qt::Unchecked);
        benchmark::DoNotOptimize(list.count());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_PlainCheckListFillTwice)->Unit(benchmark::kMillisecond);

} // namespace
