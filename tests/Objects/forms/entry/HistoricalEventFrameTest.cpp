/*
 * Checks HistoricalEventFrame, which takes the date and the place of a past event. Option 0 means
 * a facility found by lookup and option 1 a place typed as free text, and switching between them
 * changes the lookup button and drops the key held by location() while the text stays. The date
 * comes from a hosted control, which has to be created before a value is set on it.
 */
#include "../FakeDateControl.h"
#include "../FormsFixture.h"

#include "Objects/shared/forms/entry/HistoricalEventFrame.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/lookups/LookupBox.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace zv;
using modShared::HistoricalEventFrame;

using HistoricalFrame = FormsFixture;

TEST_F(HistoricalFrame, AnOtherPlaceIsFreeTextWithoutItsLookup)
{
    struct Row
    {
        const char *name;
        HistoricalEventFrame::OtherPlace other;
        bool hides;
    } rows[] = {
        {"hidden", HistoricalEventFrame::OtherPlace::HidesLookup, true},
        {"disabled", HistoricalEventFrame::OtherPlace::DisablesLookup, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDialog form;
        auto *frame = new HistoricalEventFrame(row.other, &form);
        (new QVBoxLayout(&form))->addWidget(frame);
        form.show();
        EXPECT_EQ(frame->objectName(), QStringLiteral("fraHistorical"));
        EXPECT_TRUE(frame->opt[0]->isChecked());
        // The place starts with both a text and a key, so the click on option 1 has a key to drop.
        frame->location()->set(QStringLiteral("Main Clinic"), QStringLiteral("500"));
        frame->opt[1]->click();
        EXPECT_EQ(frame->txtLocation->text(), QStringLiteral("Main Clinic"));
        EXPECT_TRUE(frame->location()->key().isEmpty());
        EXPECT_TRUE(frame->location()->isFreeText());
        EXPECT_EQ(frame->cmdLocation->isVisible(), !row.hides);
        // Each mode changes one property alone: the hidden button stays enabled, and the disabled
        // one stays visible.
        EXPECT_EQ(frame->cmdLocation->isEnabled(), row.hides);
        // A facility again: the text names none until it is looked up.
        frame->opt[0]->click();
        EXPECT_TRUE(frame->cmdLocation->isVisible());
        EXPECT_TRUE(frame->cmdLocation->isEnabled());
        EXPECT_TRUE(frame->location()->key().isEmpty());
        EXPECT_TRUE(frame->location()->isChanged());
    }
}

TEST_F(HistoricalFrame, TheEventNeedsADateAndAPlace)
{
    // Declared before the form, so it is destroyed after it and is still there when the form
    // deletes its date control.
    FakeDateClass dates;
    QDialog form;
    auto *frame = new HistoricalEventFrame(HistoricalEventFrame::OtherPlace::HidesLookup, &form);
    frame->pvDatEvent->create(true);
    EXPECT_FALSE(frame->hasDateAndLocation());
    EXPECT_TRUE(frame->eventDateFM().isEmpty());
    frame->pvDatEvent->setValue(QStringLiteral("02/14/2024"));
    EXPECT_FALSE(frame->hasDateAndLocation());
    // Typed text without a key is enough for a place.
    frame->txtLocation->setText(QStringLiteral("Outside clinic"));
    EXPECT_TRUE(frame->hasDateAndLocation());
    // The year is counted from 1700: 2024 - 1700 = 324, followed by month 02 and day 14.
    EXPECT_EQ(frame->eventDateFM(), QStringLiteral("3240214"));
}

TEST_F(HistoricalFrame, TheFacilityCaptionIsTheUsersParameter)
{
    params.insert(QStringLiteral("Caption-Facility"), QStringLiteral("&Clinic"));
    QDialog form;
    auto *frame = new HistoricalEventFrame(HistoricalEventFrame::OtherPlace::HidesLookup, &form);
    frame->applyFacilityCaption();
    EXPECT_EQ(frame->opt[0]->text(), QStringLiteral("&Clinic"));
}
