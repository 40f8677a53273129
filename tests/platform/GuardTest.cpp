/*
 * Checks that an exception thrown inside a guarded call ends there and reaches the user as a
 * message, through a scripted prompt or an installed reporter.
 */
#include "platform/Error.h"
#include "platform/ui/Guard.h"
#include "testkit/ScriptedPrompts.h"

#include <gtest/gtest.h>

TEST(Guard, ShowsTheErrorAndStopsIt)
{
    zv::testkit::ScriptedPrompts prompts;
    prompts.answer(zv::ui::IDOK, QStringLiteral("disk full"));
    const bool ok = zv::ui::guard([] { throw zv::Error(QStringLiteral("disk full"), 5); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(prompts.unused().isEmpty());
}

TEST(Guard, UsesTheInstalledReporter)
{
    QString seen;
    auto previous = zv::ui::setErrorReporter([&](const QString &m) { seen = m; });
    auto slot = zv::ui::guarded([](int x) { throw std::runtime_error("bad " + std::to_string(x)); });
    slot(7);
    // The installed lambda writes to the local seen, so the previous reporter must return before
    // seen goes out of scope.
    zv::ui::setErrorReporter(previous);
    EXPECT_EQ(seen, QStringLiteral("bad 7"));
}
