/*
 * Tests the sinks that stand between the host and a control: PatientSink and EncounterSink pass on
 * committed changes, SessionSink passes on events and asynchronous replies. Each is a template
 * over the control's type, made here with small recording controls whose calls list shows what
 * arrived. The tests also cover a control destroyed before its sinks, a control that throws, and
 * one without reply handlers.
 */
#include "Objects/shared/control/ControlSinks.h"

#include "platform/Error.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A control that makes no asynchronous calls: it records the notices it gets.
class EventsOnlyControl : public QObject
{
public:
    void PatientCommitted() { calls << QStringLiteral("patient"); }
    void EncounterCommitted() { calls << QStringLiteral("encounter"); }
    void EventCallback(const QString &EventType, const QString &EventStub)
    {
        // Throws before recording, so a failed event leaves no entry in calls.
        if (failing)
            throw zv::Error(QStringLiteral("event failed"));
        calls << EventType + QLatin1Char('|') + EventStub;
    }

    QStringList calls;
    bool failing = false;
};

// A control with asynchronous calls of its own.
class AsyncControl : public EventsOnlyControl
{
public:
    // These two handlers are what sets this type apart from EventsOnlyControl. SessionSink must
    // compile for both, and forward replies only where the handlers exist.
    void RPCCallback(zv::RpcHandle Handle, const QString &Data) { calls << QStringLiteral("reply %1 %2").arg(Handle).arg(Data); }
    void RPCCallbackError(zv::RpcHandle Handle, int ErrorCode, const QString &ErrorText)
    {
        calls << QStringLiteral("error %1 %2 %3").arg(Handle).arg(ErrorCode).arg(ErrorText);
    }
};

// Collects what the guard reports while it lives.
class ReportedErrors
{
public:
    // setErrorReporter hands back the reporter it replaces, which is kept for the destructor. The
    // lambda captures this object, so it must be uninstalled before messages is destroyed.
    ReportedErrors() : m_previous(zv::ui::setErrorReporter([this](const QString &m) { messages << m; })) {}
    ~ReportedErrors() { zv::ui::setErrorReporter(m_previous); }

    QStringList messages;

private:
    zv::ui::ErrorReporter m_previous;
};

} // namespace

TEST(ControlSinks, PassEachNoticeToTheLivingControl)
{
    EventsOnlyControl control;
    modShared::PatientSink<EventsOnlyControl> patient(&control);
    modShared::EncounterSink<EventsOnlyControl> encounter(&control);
    modShared::SessionSink<EventsOnlyControl> session(&control);

    patient.Committed();
    encounter.Committed();
    session.EventCallback(QStringLiteral("TKC.7.PED"), QStringLiteral("stub"));

    EXPECT_EQ(control.calls, (QStringList{"patient", "encounter", "TKC.7.PED|stub"}));
}

TEST(ControlSinks, NeverRefuseAChangeAndIgnoreACancelledOne)
{
    EventsOnlyControl control;
    modShared::PatientSink<EventsOnlyControl> patient(&control);
    modShared::EncounterSink<EventsOnlyControl> encounter(&control);

    for (bool silent : {false, true}) {
        // Pending answers with a text, and an empty one raises no objection to the change, whether
        // or not the host asks silently.
        EXPECT_TRUE(patient.Pending(silent).isEmpty());
        EXPECT_TRUE(encounter.Pending(silent).isEmpty());
    }
    patient.Canceled();
    encounter.Canceled();

    EXPECT_TRUE(control.calls.isEmpty());
}

TEST(ControlSinks, DropNoticesForAControlAlreadyGone)
{
    // AsyncControl is used so that the two reply paths are tried on a dead control as well. The
    // sinks are shared, as they outlive the control.
    auto control = std::make_unique<AsyncControl>();
    const auto patient = std::make_shared<modShared::PatientSink<AsyncControl>>(control.get());
    const auto encounter = std::make_shared<modShared::EncounterSink<AsyncControl>>(control.get());
    const auto session = std::make_shared<modShared::SessionSink<AsyncControl>>(control.get());
    control.reset();

    // The host may still hold the sinks; calling them must reach nothing.
    patient->Committed();
    encounter->Committed();
    session->EventCallback(QStringLiteral("REFRESH"), QString());
    session->RPCCallback(3, QStringLiteral("late"));
    session->RPCCallbackError(3, 10054, QStringLiteral("gone"));
    // There is nothing left to inspect once the control is gone; getting here without a crash is
    // the result.
    SUCCEED();
}

TEST(ControlSinks, ReportWhatTheControlThrowsInsteadOfPassingItToTheHost)
{
    // Installed before the event is sent, so the report lands in messages and not with the usual
    // reporter.
    ReportedErrors errors;
    EventsOnlyControl control;
    control.failing = true;
    modShared::SessionSink<EventsOnlyControl> session(&control);

    EXPECT_NO_THROW(session.EventCallback(QStringLiteral("REFRESH"), QString()));

    ASSERT_EQ(errors.messages.size(), 1);
    // Only part of the text is compared, which leaves room for the guard to add its own words
    // around it.
    EXPECT_TRUE(errors.messages.first().contains(QStringLiteral("event failed"))) << errors.messages.first().toStdString();
}

TEST(ControlSinks, DropRepliesUnlessTheControlHandlesThem)
{
    EventsOnlyControl eventsOnly;
    // This control has no reply handlers, so both replies must vanish without a report or a call.
    modShared::SessionSink<EventsOnlyControl> quiet(&eventsOnly);
    quiet.RPCCallback(1, QStringLiteral("data"));
    quiet.RPCCallbackError(1, 10060, QStringLiteral("timed out"));
    EXPECT_TRUE(eventsOnly.calls.isEmpty());

    AsyncControl async;
    modShared::SessionSink<AsyncControl> forwarding(&async);
    forwarding.RPCCallback(2, QStringLiteral("data"));
    forwarding.RPCCallbackError(4, 10060, QStringLiteral("timed out"));
    EXPECT_EQ(async.calls, (QStringList{"reply 2 data", "error 4 10060 timed out"}));
}
