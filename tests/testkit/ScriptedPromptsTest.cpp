#include "testkit/ScriptedPrompts.h"

#include "platform/ui/Prompts.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using zv::testkit::ScriptedPrompts;

TEST(ScriptedPrompts, AnAnswerNobodyAskedForFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompts prompts;
            prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"));
        },
        "prompt Do you wish to reconnect was never used");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompts prompts;
            prompts.onForm(QStringLiteral("frmSignon"), [](QDialog &) {});
        },
        "form frmSignon was never used");
}

TEST(ScriptedPrompts, UsedAndOptionalAnswersPass)
{
    ScriptedPrompts prompts;
    prompts.answer(zv::ui::IDNO, QStringLiteral("Retry")).answer(zv::ui::IDYES, QStringLiteral("only sometimes")).optional();
    EXPECT_EQ(zv::ui::messageBox(QStringLiteral("Connection attempt failed.  Retry"), QStringLiteral("Confirm"),
                                 zv::ui::MB_YESNO),
              zv::ui::IDNO);
    EXPECT_EQ(prompts.unused(), QStringList{QStringLiteral("prompt only sometimes")});
}
