/*
 * Checks the box shown when the connection is gone, with and without a registered way to sign on
 * again. SetSignOnAgainHandler decides which form TellGone shows, and TellGone returns true when
 * the handler ran and reported a connection. ScriptedPrompts answers the box and records it for
 * inspection.
 */
#include "common/session/SignOnOffer.h"

#include "testkit/ScriptedPrompts.h"

#include <gtest/gtest.h>

namespace {

class SignOnOffer : public ::testing::Test
{
protected:
    // The handler outlives a test unless it is cleared, and the one set below refers to that
    // test's local variables. The test without a sign-on also depends on none being left over.
    void TearDown() override { zv::SetSignOnAgainHandler(nullptr); }

    zv::testkit::ScriptedPrompts prompts;
};

} // namespace

// Without a program's sign-on the box says what it says, with OK alone.
TEST_F(SignOnOffer, WithoutAProgramsSignOnTheBoxHasOKAlone)
{
    EXPECT_FALSE(zv::CanSignOnAgain());
    prompts.answer(zv::ui::IDOK, QStringLiteral("is gone"));
    EXPECT_FALSE(zv::TellGone(QStringLiteral("The connection is gone.")));
    ASSERT_EQ(prompts.shown().size(), 1);
    // The mask keeps the bits for the button set, so icon or other flags do not affect the
    // comparison.
    EXPECT_EQ(prompts.shown().first().flags & zv::ui::MB_TYPEMASK, unsigned(zv::ui::MB_OK));
    EXPECT_TRUE(prompts.shown().first().buttons.isEmpty());
    EXPECT_EQ(prompts.shown().first().text, QStringLiteral("The connection is gone."));
    EXPECT_FALSE(zv::SignOnAgainNow());
}

// With one, the box offers "Sign On Again": only that button runs the sign-on, and the answer
// is whether the session stands afterwards.
TEST_F(SignOnOffer, TheButtonRunsTheProgramsSignOnAndSaysWhetherItConnected)
{
    int runs = 0;
    bool connects = true;
    // The captures are by reference, so each row steers the same handler through connects and
    // counts through runs.
    zv::SetSignOnAgainHandler([&](QWidget *) {
        ++runs;
        return connects;
    });
    // The buttons are those of a Retry/Cancel box under new labels: "Sign On Again" answers
    // IDRETRY, and "OK" answers IDCANCEL.
    const struct
    {
        const char *name;
        int answer;
        bool connects;
        bool result;
        int runs;
    } rows[] = {
        {"OK", zv::ui::IDCANCEL, true, false, 0},
        {"Sign On Again, connected", zv::ui::IDRETRY, true, true, 1},
        {"Sign On Again, the sign-on cancelled", zv::ui::IDRETRY, false, false, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        runs = 0;
        connects = row.connects;
        prompts.answer(row.answer, QStringLiteral("is gone"));
        EXPECT_EQ(zv::TellGone(QStringLiteral("The connection is gone."), QStringLiteral("Not Connected")), row.result);
        EXPECT_EQ(runs, row.runs);
        const auto &box = prompts.shown().last();
        EXPECT_EQ(box.caption, QStringLiteral("Not Connected"));
        EXPECT_EQ(box.text, QStringLiteral("The connection is gone.\r\n\r\nSign On Again signs on now; what is open stays as it is."));
        EXPECT_EQ(box.flags & zv::ui::MB_TYPEMASK, unsigned(zv::ui::MB_RETRYCANCEL));
        EXPECT_EQ(box.buttons, (QStringList{QStringLiteral("Sign On Again"), QStringLiteral("OK")}));
    }
}
