/*
 * A step registered with duringPrepare runs once, inside the next Prepare of its mode, and that
 * call answers with whatever the step has set by then.
 */
#include "testkit/host/FakeEncounter.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using zv::testkit::FakeEncounter;

TEST(FakeEncounter, AStepRunsOnceInsideThePrepareOfItsModeAndMayChangeItsAnswer)
{
    FakeEncounter encounter;
    encounter.setPrepareResult(44, false);
    QStringList log;
    QObject context;
    encounter.duringPrepare(
        [&] {
            // The user picks a visit in the host; the encounter's news comes meanwhile.
            log << QStringLiteral("visit picked");
            encounter.setPrepareResult(44, true);
            EXPECT_TRUE(encounter.Prepare(12)); // a reload inside takes no step
            QMetaObject::invokeMethod(&context, [&] { log << QStringLiteral("event"); }, Qt::QueuedConnection);
        },
        44);

    EXPECT_TRUE(encounter.Prepare(12));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(encounter.Prepare(44));
    // Nothing here runs an event loop, so "event" can be logged only if Prepare itself delivers
    // queued calls after the step.
    EXPECT_EQ(log, (QStringList{QStringLiteral("visit picked"), QStringLiteral("event")}));
    EXPECT_TRUE(encounter.Prepare(44)); // once
    EXPECT_EQ(log.size(), 2);
    // The outer 44 is recorded before the nested 12, so calls are noted on entry.
    EXPECT_EQ(encounter.prepareCalls(), (QList<int>{12, 44, 12, 44}));

    encounter.duringPrepare([&] { log << QStringLiteral("any"); });
    encounter.Prepare(12);
    EXPECT_EQ(log.last(), QStringLiteral("any"));
}
