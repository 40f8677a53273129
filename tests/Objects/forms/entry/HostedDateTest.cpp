/*
 * Checks that a hosted date control gives no reference date of its own accord (0), and answers
 * with the server's clock once countFromServerNow has been called.
 */
#include "../FakeDateControl.h"
#include "../FormsFixture.h"

#include "Objects/shared/forms/entry/HostedDate.h"
#include "platform/com/OleDate.h"

#include <QDialog>

using namespace zv;

using HostedDateBox = FormsFixture;

TEST_F(HostedDateBox, RelativeDatesCountFromTheServersClock)
{
    FakeDateClass dates;
    const QDateTime serverNow(QDate(2024, 6, 1), QTime(10, 30));
    session().setServerNow(com::toOleDate(serverNow));
    QDialog form;
    auto *date = new modShared::HostedDate(QStringLiteral("pvDatEvent"), &form);
    date->create(true);
    // The lines below read made[0], so exactly one control must exist.
    ASSERT_EQ(dates.made.size(), 1u);
    // Unasked, the control keeps its own day.
    EXPECT_EQ(dates.made[0]->askReferenceDate().value(), 0);
    date->countFromServerNow();
    EXPECT_EQ(com::fromOleDate(dates.made[0]->askReferenceDate().value()), serverNow);
}
