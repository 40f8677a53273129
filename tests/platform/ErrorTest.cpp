#include "platform/Error.h"

#include "platform/com/ComError.h"

#include <gtest/gtest.h>

#include <QString>

#include <exception>
#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

using zv::CallOutcome;

// A failure of something that is no error of ours at all.
struct ForeignFailure
{
    int code = 7;
};

struct Thrown
{
    const char *name;
    std::function<void()> raise;
    CallOutcome outcome;
    bool isStdException; // reaches CallOutcomeOf(const std::exception &)
};

const char *nameOf(CallOutcome outcome)
{
    switch (outcome) {
    case CallOutcome::Done: return "Done";
    case CallOutcome::Refused: return "Refused";
    case CallOutcome::Unknown: return "Unknown";
    }
    return "?";
}

std::vector<Thrown> thrownCases()
{
    zv::Error later(QStringLiteral("marked lost afterwards"));
    later.setOutcome(CallOutcome::Unknown);
    return {
        // Only an error that says its reply was lost is Unknown.
        {"zv::Error, lost reply", [] { throw zv::Error(QStringLiteral("lost"), 0, CallOutcome::Unknown); }, CallOutcome::Unknown,
         true},
        {"zv::Error marked lost", [later] { throw later; }, CallOutcome::Unknown, true},
        {"com error, lost reply",
         [] { throw zv::com::ComError(QStringLiteral("lost"), zv::com::hresult::Fail, CallOutcome::Unknown); },
         CallOutcome::Unknown, true},
        {"zv::Error, default", [] { throw zv::Error(QStringLiteral("refused")); }, CallOutcome::Refused, true},
        // An error cannot say it was done: a failure is never a save.
        {"zv::Error made as done", [] { throw zv::Error(QStringLiteral("odd"), 0, CallOutcome::Done); }, CallOutcome::Refused,
         true},
        {"com error, default", [] { throw zv::com::ComError(QStringLiteral("refused")); }, CallOutcome::Refused, true},
        // Whatever is no zv::Error never reached the server as far as anyone can tell.
        {"std::runtime_error", [] { throw std::runtime_error("Type mismatch"); }, CallOutcome::Refused, true},
        {"std::logic_error", [] { throw std::logic_error("bad index"); }, CallOutcome::Refused, true},
        {"std::bad_alloc", [] { throw std::bad_alloc(); }, CallOutcome::Refused, true},
        {"a foreign type", [] { throw ForeignFailure(); }, CallOutcome::Refused, false},
        {"an int", [] { throw 42; }, CallOutcome::Refused, false},
    };
}

TEST(CallOutcome, OnlyAnErrorThatSaysItsReplyWasLostIsUnknownEverythingElseIsRefused)
{
    for (const Thrown &row : thrownCases()) {
        SCOPED_TRACE(row.name);
        SCOPED_TRACE(nameOf(row.outcome));
        std::exception_ptr caught;
        try {
            row.raise();
            ADD_FAILURE() << "nothing was thrown";
        } catch (const std::exception &e) {
            EXPECT_EQ(zv::CallOutcomeOf(e), row.outcome);
            EXPECT_EQ(zv::CurrentCallOutcome(), row.outcome);
            EXPECT_TRUE(row.isStdException);
            caught = std::current_exception();
        } catch (...) {
            EXPECT_EQ(zv::CurrentCallOutcome(), row.outcome);
            EXPECT_FALSE(row.isStdException);
            caught = std::current_exception();
        }
        ASSERT_TRUE(caught);
        EXPECT_EQ(zv::CallOutcomeOf(caught), row.outcome);
    }
}

TEST(CallOutcome, NoFailureIsDone)
{
    EXPECT_EQ(zv::CallOutcomeOf(std::exception_ptr()), CallOutcome::Done);
    // Outside a catch block nothing is being handled.
    EXPECT_EQ(zv::CurrentCallOutcome(), CallOutcome::Done);
}

} // namespace
