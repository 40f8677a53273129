/*
 * Checks the builder of the historical frame, which hands its widgets back through the form's own
 * pointers, and the set-up of the event date inside it. The first test builds the frame in both
 * looks and checks parents, names, buddies and margins. The second swaps in a fake date control,
 * sets the server's clock first and then reads back the options and the reference date that
 * createEventDate gave the control.
 */
#include "../FakeDateControl.h"
#include "../FormsFixture.h"

#include "Objects/shared/forms/entry/HistoricalLocationFrame.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "platform/com/OleDate.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace zv;
using modShared::FrameLook;

using HistoricalLocationFrame = FormsFixture;

TEST_F(HistoricalLocationFrame, FillsTheFormsFieldsWithTheDateAndTheLocationInside)
{
    struct Row
    {
        const char *name;
        FrameLook look;
        bool flat;
    } rows[] = {{"boxed", FrameLook::Boxed, false}, {"flat", FrameLook::Flat, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDialog form;
        QGroupBox *fraHistorical = nullptr;
        modShared::HostedDate *zvDatEvent = nullptr;
        QGroupBox *fraLocation = nullptr;
        QLineEdit *txtLocation = nullptr;
        QPushButton *cmdLocation = nullptr;
        QList<QRadioButton *> opt;
        // The pointers go in as null and come back set, so the braces must bind to the variables
        // themselves and not to copies of them.
        const modShared::HistoricalLocationLabels labels = modShared::newHistoricalLocationFrame(
            &form, row.look, {fraHistorical, zvDatEvent, fraLocation, txtLocation, cmdLocation, opt});

        // Everything below dereferences these pointers, so a missing one ends the test.
        ASSERT_TRUE(fraHistorical && zvDatEvent && fraLocation && txtLocation && cmdLocation);
        EXPECT_EQ(fraHistorical->parent(), &form);
        EXPECT_TRUE(fraHistorical->isHidden());
        EXPECT_EQ(fraLocation->parent(), fraHistorical);
        EXPECT_EQ(txtLocation->parent(), fraLocation);
        EXPECT_EQ(cmdLocation->objectName(), QStringLiteral("cmdLocation"));
        ASSERT_EQ(opt.size(), 2);
        EXPECT_EQ(opt[0]->objectName(), QStringLiteral("opt(0)"));
        EXPECT_EQ(opt[1]->text(), QStringLiteral("&Other"));
        EXPECT_TRUE(opt[0]->isChecked());
        EXPECT_EQ(labels.lblEventDate->text(), QStringLiteral("E&vent Date"));
        // The buddy is what makes Alt+V, from "E&vent", move to the date.
        EXPECT_EQ(labels.lblEventDate->buddy(), zvDatEvent);
        EXPECT_EQ(labels.lblLocation->buddy(), txtLocation);
        EXPECT_EQ(fraHistorical->isFlat(), row.flat);
        EXPECT_EQ(fraLocation->layout()->contentsMargins().isNull(), row.flat);
    }
}

TEST_F(HistoricalLocationFrame, TheEventDateTakesPartialDatesAndCountsFromTheServer)
{
    FakeDateClass dates;
    const QDateTime serverNow(QDate(2024, 6, 1), QTime(10, 30));
    session().setServerNow(com::toOleDate(serverNow));
    QDialog form;
    auto *date = new modShared::HostedDate(QStringLiteral("zvDatEvent"), &form);
    int entered = 0;
    modShared::createEventDate(date, [&] { ++entered; });
    ASSERT_EQ(dates.made.size(), 1u);
    EXPECT_FALSE(dates.made[0]->ExactOnly());
    EXPECT_TRUE(dates.made[0]->PastOnly());
    // An OLE date keeps the time as a fraction of a day. 10:30 is 0.4375, which a double holds
    // exactly, so the round trip can be compared for equality.
    EXPECT_EQ(com::fromOleDate(dates.made[0]->askReferenceDate().value()), serverNow);
    // A month without a day is accepted as a partial date, and the callback runs once for it.
    dates.made[0]->enter(QStringLiteral("06/2024"));
    EXPECT_EQ(entered, 1);
}
