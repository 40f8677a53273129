#pragma once

#include "common/session/zvInit.h"
#include "imaging/server/zvrImaging.h"
#include "imaging/server/zvuImaging.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/host/FakeHost.h"
#include "testkit/host/ImagingAnswers.h"
#include "testkit/host/VisitFixture.h"

#include <gtest/gtest.h>

// The fake host with the imaging server's answers, and the imaging caches fresh for each test.
class ImagingHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        reset();
        host.patient()->setDFN(42);
        host.user()->setHandle(9);
    }
    void TearDown() override { reset(); }

    static void reset()
    {
        zv::ReleaseAll();
        zvImaging70::ResetImagingCaches();
        zvImaging70::ResetSpecialties();
    }

    zv::testkit::FakeHost host;
    zv::testkit::VisitFixture visit{*host.session()};
    zv::testkit::ImagingAnswers imaging{visit};
    zv::testkit::ScriptedPrompts prompts;
};
