/*
 * Surrounds each test with its own acquisition and release of modShared's global objects. SetUp
 * and TearDown both run resetState, so the count, keys and messages it clears do not pass from one
 * test to the next, and the last reset runs while host still exists.
 */
#pragma once

#include "Objects/shared/modShared.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/host/FakeHost.h"

#include <gtest/gtest.h>

// A fake host with this test binary's copy of the shared services acquired on it.
class SharedFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetState();
        modShared::InitObjects(true);
        ASSERT_TRUE(modShared::HostSession);
    }

    void TearDown() override
    {
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(QStringLiteral(" | ")).toStdString();
        resetState();
    }

    static void resetState()
    {
        // A test may leave several acquisitions open; each release takes one off the count.
        while (modShared::ObjectRefCount > 0)
            modShared::ReleaseObjects();
        modShared::ReleaseObjects();
        modShared::SecurityMessage.clear();
        modShared::HasCACKey = modShared::HasProviderKey = modShared::IsViewOnly = false;
        modShared::HasEditKey = modShared::IsParamDisabled = modShared::SecurityChecked = false;
        modShared::UserClassName.clear();
    }

    zv::testkit::FakeSession &session() { return *host.session(); }

    zv::testkit::FakeHost host;
    zv::testkit::ScriptedPrompts prompts;
};
