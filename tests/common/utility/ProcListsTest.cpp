/*
 * Tests the init and release procedure lists by having small procedures add their names to g_ran
 * and comparing the order. The lists outlive a test, so the fixture empties g_ran before it and
 * runs both lists after it.
 */
#include "common/utility/ProcLists.h"

#include "platform/Error.h"
#include "testkit/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_ran;

void procA() { g_ran.push_back("A"); }
void procB() { g_ran.push_back("B"); }
void procC() { g_ran.push_back("C"); }
void registersC()
{
    g_ran.push_back("registersC");
    // Whichever list is running, procC also lands in the other one, where it waits until that list
    // is run or it is unregistered.
    zv::InitProcRegister(procC);
    zv::ReleaseProcRegister(procC);
}
void failsWithError() { throw zv::Error(QStringLiteral("Could not release the session")); }
void failsWithSomethingElse() { throw 42; }

class ProcLists : public ::testing::Test
{
protected:
    void SetUp() override { g_ran.clear(); }
    void TearDown() override
    {
        // Leave both lists empty for the next test and for the library's unload.
        zv::InitProcDoAll();
        zv::ReleaseProcDoAll();
    }
};

} // namespace

TEST_F(ProcLists, InitRunsFirstRegisteredFirstAndReleaseLastRegisteredFirst)
{
    zv::InitProcRegister(procA);
    zv::InitProcRegister(procB);
    // A second registration adds nothing and keeps the first place: A, B, A runs as A, B.
    zv::InitProcRegister(procA);
    zv::ReleaseProcRegister(procA);
    zv::ReleaseProcRegister(procB);
    zv::ReleaseProcRegister(procB);

    zv::InitProcDoAll();
    EXPECT_EQ(g_ran, (std::vector<std::string>{"A", "B"}));
    g_ran.clear();
    zv::ReleaseProcDoAll();
    EXPECT_EQ(g_ran, (std::vector<std::string>{"B", "A"}));

    // The lists are empty afterwards.
    g_ran.clear();
    zv::InitProcDoAll();
    zv::ReleaseProcDoAll();
    EXPECT_TRUE(g_ran.empty());
}

TEST_F(ProcLists, UnregisteringRunsTheProcedureOnlyWhenAskedAndListed)
{
    zv::InitProcRegister(procA);
    zv::InitProcUnregister(procA);
    zv::ReleaseProcRegister(procB);
    zv::ReleaseProcRegister(procC);
    // With false procB leaves the list without running, with true procC runs as it leaves. The
    // repeated call finds procC gone, and procA was only ever in the init list, so a single "C"
    // remains.
    zv::ReleaseProcUnregister(procB, false);
    zv::ReleaseProcUnregister(procC, true);
    zv::ReleaseProcUnregister(procC, true);
    zv::ReleaseProcUnregister(procA, true);
    EXPECT_EQ(g_ran, (std::vector<std::string>{"C"}));

    zv::InitProcDoAll();
    zv::ReleaseProcDoAll();
    EXPECT_EQ(g_ran, (std::vector<std::string>{"C"}));
}

TEST_F(ProcLists, ProceduresRegisteredWhileTheListRunsRunToo)
{
    zv::InitProcRegister(registersC);
    zv::InitProcRegister(procA);
    zv::InitProcDoAll();
    EXPECT_EQ(g_ran, (std::vector<std::string>{"registersC", "A", "C"}));
    // Takes out the entry registersC made in the release list, so that procC is a new registration
    // again below.
    zv::ReleaseProcUnregister(procC, false);

    g_ran.clear();
    zv::ReleaseProcRegister(procA);
    zv::ReleaseProcRegister(registersC);
    zv::ReleaseProcDoAll();
    // The release list takes its newest entry next, so procC, added during the run, goes before
    // the older procA.
    EXPECT_EQ(g_ran, (std::vector<std::string>{"registersC", "C", "A"}));
}

TEST_F(ProcLists, AnErrorOfAProcedureIsShownAndTheListGoesOn)
{
    zv::testkit::ScriptedPrompts prompts;
    prompts.answer(zv::ui::IDOK, QStringLiteral("Could not release the session"));
    zv::ReleaseProcRegister(procA);
    // Stands between the other two, so "A" after "B" proves that the run went on past the error.
    zv::ReleaseProcRegister(failsWithError);
    zv::ReleaseProcRegister(procB);
    zv::ReleaseProcDoAll();
    EXPECT_EQ(g_ran, (std::vector<std::string>{"B", "A"}));
    EXPECT_TRUE(prompts.unused().isEmpty());
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown().first().flags & zv::ui::MB_ICONMASK, unsigned(zv::ui::MB_ICONERROR));

    prompts.answer(zv::ui::IDOK, QStringLiteral("Could not release the session"));
    zv::ReleaseProcRegister(failsWithError);
    zv::ReleaseProcUnregister(failsWithError, true);
    EXPECT_TRUE(prompts.unused().isEmpty());
}

TEST_F(ProcLists, OtherFailuresPassOn)
{
    zv::InitProcRegister(failsWithSomethingElse);
    zv::InitProcRegister(procA);
    // An int is not a zv::Error, so it leaves InitProcDoAll before procA has run.
    EXPECT_THROW(zv::InitProcDoAll(), int);
    // The failing procedure left the list; the rest still runs.
    zv::InitProcDoAll();
    EXPECT_EQ(g_ran, (std::vector<std::string>{"A"}));
}
