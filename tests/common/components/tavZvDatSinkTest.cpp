/*
 * Checks an event sink whose handlers are callables, fired through the events interface it
 * implements. Handlers take their arguments by reference, so one can hand a result back to whoever
 * fired the event, and an event with no handler leaves its argument as it was.
 */
#include "common/components/tavZvDatSink.h"

#include <gtest/gtest.h>

using zv::TDateTime;
using zv::tavZvDatSink;

TEST(tavZvDatSink, CallsTheHandlersSetAndPassesArgumentsByReference)
{
    auto sink = std::make_shared<tavZvDatSink>();
    QStringList seen;
    sink->setOnChange([&] { seen << QStringLiteral("Change"); });
    sink->setOnNewDateEntered([&] { seen << QStringLiteral("NewDateEntered"); });
    sink->setOnReferenceDate([](TDateTime &refDate) { refDate = TDateTime(45306); });
    sink->setOnMouseMove([&](qint16 &button, qint16 &shift, float &x, float &y) {
        seen << QStringLiteral("MouseMove %1 %2 %3 %4").arg(button).arg(shift).arg(x).arg(y);
    });

    // Hosts reach it through the interface the control fires on.
    std::shared_ptr<zv::tavZvDatEvents> events = sink;
    events->Change();
    events->NewDateEntered();
    qint16 button = 1, shift = 2;
    float x = 3, y = 4;
    events->MouseMove(button, shift, x, y);
    // Starts as a default TDateTime, so the 45306 found afterwards can only have come through the
    // reference the handler wrote to.
    TDateTime refDate;
    events->ReferenceDate(refDate);
    EXPECT_EQ(seen, (QStringList{"Change", "NewDateEntered", "MouseMove 1 2 3 4"}));
    EXPECT_EQ(refDate, TDateTime(45306));
}

TEST(tavZvDatSink, EventsWithoutAHandlerDoNothing)
{
    tavZvDatSink sink;
    sink.Change();
    sink.NewDateEntered();
    TDateTime refDate;
    sink.ReferenceDate(refDate);
    EXPECT_EQ(refDate, TDateTime());
}
