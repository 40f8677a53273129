#include "platform/ui/Doors.h"

#include "testkit/WaitFor.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using zv::testkit::waitFor;

// A question opened after a release was asked for but before the event loop turned: the
// question's own loop runs the call posted for that turn, which must leave the release waiting
// until the question is answered.
TEST(Doors, AReleaseWaitsForAQuestionOpenedBeforeTheLoopTurned)
{
    int released = 0;
    zv::ui::afterDoors([&released] { ++released; });
    {
        const zv::ui::DoorScope question;
        QCoreApplication::processEvents(); // the question's loop
        QCoreApplication::processEvents();
        EXPECT_EQ(released, 0) << "released while the question was open";
    }
    EXPECT_EQ(released, 0) << "released under the code that asked, not from the event loop";
    EXPECT_TRUE(waitFor([&released] { return released > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(released, 1);
    EXPECT_EQ(zv::ui::openDoors(), 0);
}

TEST(Doors, AReleaseAskedForInsideNestedQuestionsWaitsForTheOutermost)
{
    int released = 0;
    {
        const zv::ui::DoorScope outer;
        {
            const zv::ui::DoorScope inner;
            zv::ui::afterDoors([&released] { ++released; });
            EXPECT_EQ(zv::ui::openDoors(), 2);
        }
        QCoreApplication::processEvents(); // the outer question's loop goes on
        EXPECT_EQ(released, 0);
    }
    EXPECT_TRUE(waitFor([&released] { return released > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(released, 1);
}
