#include "Objects/shared/control/LoadInFlight.h"

#include <gtest/gtest.h>

#include <memory>

using modShared::LoadInFlight;

// What is asked behind a running load's box waits for its end and runs once, however often it
// was asked; a control that ended, or went, behind the load runs nothing more.
TEST(LoadInFlight, ALoadAskedForDuringOneRunsOnceAfterIt)
{
    LoadInFlight loads;
    int runs = 0;
    bool ended = false;
    const auto load = [&] {
        if (++runs == 1) {
            loads.run([&] { ADD_FAILURE() << "never inside another"; }, [] { return false; });
            loads.run([&] { ADD_FAILURE(); }, [] { return false; });
            EXPECT_TRUE(loads.isPending());
        }
    };
    loads.run(load, [&] { return ended; });
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(loads.isLoading());

    runs = 0;
    loads.run([&] {
        ++runs;
        loads.run([] {}, [] { return false; });
        ended = true;
    }, [&] { return ended; });
    EXPECT_EQ(runs, 1) << "the control ended behind it";

    auto owned = std::make_unique<LoadInFlight>();
    owned->run([&] {
        owned->run([] {}, [] { return false; });
        owned.reset(); // the control went with the load's box
    }, [] { return false; });
    EXPECT_FALSE(owned);
}
