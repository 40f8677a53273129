/*
 * Exercises a fake host session whose remote calls are answered from a script instead of a server.
 * A call is looked up by name and exact parameters, then given to the fallback, and fails when
 * neither answers; a test can also lose replies or keep calls from running. Asynchronous replies
 * and events are queued and reach a sink only from the event loop, so a test has to run the loop,
 * by processEvents or waitFor, before it looks. RecordingSink keeps what arrives.
 */
#include "testkit/WaitFor.h"
#include "testkit/host/FakeSession.h"

#include "platform/com/SafeArray.h"

#include <gtest/gtest.h>

using zv::RpcHandle;
using zv::com::ComError;
using zv::com::SafeArray;
using zv::com::Variant;
using zv::testkit::FakeReply;
using zv::testkit::FakeSession;
using zv::testkit::waitFor;

namespace {

// A sink that writes down what reaches it.
struct RecordingSink : zv::ILYS_SessionEvents
{
    void RPCCallback(RpcHandle handle, const QString &data) override { replies << std::make_pair(handle, data); }
    void RPCCallbackError(RpcHandle handle, int code, const QString &text) override
    {
        errors << std::make_tuple(handle, code, text);
    }
    void EventCallback(const QString &type, const QString &stub) override { events << std::make_pair(type, stub); }

    // Each kind of callback has its own list: order is kept within a kind, not between kinds.
    QList<std::pair<RpcHandle, QString>> replies;
    QList<std::tuple<RpcHandle, int, QString>> errors;
    QList<std::pair<QString, QString>> events;
};

class FakeSessionTest : public ::testing::Test
{
protected:
    // A new fixture object is built for each test, so scripts, recorded calls and registrations do
    // not carry over.
    std::shared_ptr<FakeSession> session = std::make_shared<FakeSession>();
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
};

} // namespace

TEST_F(FakeSessionTest, AnswersFromTheTableByNameAndExactParameters)
{
    // This entry and the next share a name and are told apart by their parameter alone, a text and
    // an integer.
    session->reply(QStringLiteral("TAVUTL GETPARM"), Variant("PovLookup-Opt"), FakeReply::text(QStringLiteral("2")));
    session->reply(QStringLiteral("TAVUTL GETPARM"), Variant(5), FakeReply::text(QStringLiteral("int")));
    // An entry given without parameters answers a call made with an empty Variant.
    session->reply(QStringLiteral("XANQMRPC NOW"), FakeReply::text(QStringLiteral("no args")));
    EXPECT_EQ(session->RPCStr(QStringLiteral("TAVUTL GETPARM"), Variant("PovLookup-Opt")), QStringLiteral("2"));
    EXPECT_EQ(session->RPCStr(QStringLiteral("TAVUTL GETPARM"), Variant(5)), QStringLiteral("int"));
    EXPECT_EQ(session->RPCStr(QStringLiteral("XANQMRPC NOW"), Variant()), QStringLiteral("no args"));
    // A text "5" is not the integer 5, and Null is not Empty.
    EXPECT_THROW(session->RPCStr(QStringLiteral("TAVUTL GETPARM"), Variant("5")), ComError);
    EXPECT_THROW(session->RPCStr(QStringLiteral("XANQMRPC NOW"), Variant::null()), ComError);

    // Arrays match element by element with their bounds.
    const Variant params(SafeArray::fromVariants({Variant("TAV PL DEFAULT FILTER"), Variant(""), Variant("1")}));
    session->reply(QStringLiteral("XANQMRPC GETPAR"), params, FakeReply::text(QStringLiteral("A")));
    EXPECT_EQ(session->RPCStr(QStringLiteral("XANQMRPC GETPAR"), params), QStringLiteral("A"));
    // Holds the same three elements, but the second argument moves the lower bound, and that alone
    // makes the call miss the entry.
    const Variant shifted(SafeArray::fromVariants({Variant("TAV PL DEFAULT FILTER"), Variant(""), Variant("1")}, 1));
    EXPECT_THROW(session->RPCStr(QStringLiteral("XANQMRPC GETPAR"), shifted), ComError);

    // A later entry for the same call replaces the earlier one.
    session->reply(QStringLiteral("XANQMRPC NOW"), FakeReply::text(QStringLiteral("again")));
    EXPECT_EQ(session->RPCStr(QStringLiteral("XANQMRPC NOW"), Variant()), QStringLiteral("again"));
}

TEST_F(FakeSessionTest, TheFallbackAnswersWhatTheTableDoesNot)
{
    // The answer spells out what reached the handler, so the test sees that the method and the
    // parameters are passed on. The table is empty here, so each call comes to it.
    session->setFallback([](const zv::testkit::FakeCall &call) {
        return FakeReply::text(call.method + QLatin1Char(':') + call.params.toString());
    });
    EXPECT_EQ(session->RPCStr(QStringLiteral("ANY"), Variant("x")), QStringLiteral("RPCStr:x"));
    EXPECT_EQ(session->RPCText(QStringLiteral("ANY"), Variant("y")), QStringLiteral("RPCText:y"));
}

TEST_F(FakeSessionTest, AHostFailureIsNotAnEmptyReply)
{
    // An empty text is a reply like any other and is returned; only the failure below is thrown.
    session->reply(QStringLiteral("EMPTY"), FakeReply::text(QString()));
    session->reply(QStringLiteral("BROKEN"), FakeReply::failure(QStringLiteral("Connection lost")));
    EXPECT_EQ(session->RPCStr(QStringLiteral("EMPTY"), Variant()), QString());
    // Without the FAIL after the call, a call that wrongly returned would pass with nothing
    // checked.
    try {
        session->RPCStr(QStringLiteral("BROKEN"), Variant());
        FAIL() << "the failing call returned";
    } catch (const ComError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Connection lost"));
    }
    // A call nobody scripted fails too, naming itself.
    try {
        session->RPCText(QStringLiteral("UNSCRIPTED"), Variant(7));
        FAIL() << "an unscripted call returned";
    } catch (const ComError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("UNSCRIPTED")));
        // The message gives the parameter with its type, so a miss caused by the wrong type can be
        // told from one caused by the wrong value.
        EXPECT_TRUE(e.message().contains(QStringLiteral("Int32(7)")));
    }
    // Session operations other than calls can be made to fail once.
    session->failNext(QStringLiteral("GetProperty"), QStringLiteral("host busy"));
    EXPECT_THROW(session->GetProperty(QStringLiteral("X")), ComError);
    // The first call used the failure up; the property itself was never set and so reads as Null.
    EXPECT_TRUE(session->GetProperty(QStringLiteral("X")).isNull());
}

TEST_F(FakeSessionTest, ALostReplyRunsTheCallThenFailsAsUnknown)
{
    int stored = 0;
    // Counts the handler's runs. The caller cannot see from Unknown whether the call was carried
    // out, so the test needs this count to tell.
    session->setFallback([&](const zv::testkit::FakeCall &) {
        ++stored;
        return FakeReply::text(QStringLiteral("5001"));
    });
    // Turns a call into a value to compare: a plain return is Done, and a thrown ComError is
    // classed by CallOutcomeOf.
    const auto outcomeOf = [&](const QString &name) {
        try {
            session->RPCStr(name, Variant());
            return zv::CallOutcome::Done;
        } catch (const ComError &e) {
            return zv::CallOutcomeOf(e);
        }
    };
    // Once: the handler ran, the reply was lost; the next call is answered.
    session->loseReplies(QStringLiteral("SET"));
    EXPECT_EQ(outcomeOf(QStringLiteral("SET")), zv::CallOutcome::Unknown);
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(outcomeOf(QStringLiteral("SET")), zv::CallOutcome::Done);
    EXPECT_EQ(stored, 2);
    // Every time, until ended; other names are not touched.
    session->loseReplies(QStringLiteral("SET"), -1);
    EXPECT_EQ(outcomeOf(QStringLiteral("SET")), zv::CallOutcome::Unknown);
    EXPECT_EQ(outcomeOf(QStringLiteral("SET")), zv::CallOutcome::Unknown);
    EXPECT_EQ(outcomeOf(QStringLiteral("GET")), zv::CallOutcome::Done);
    // A count of 0 ends the loss that -1 had set without a limit.
    session->loseReplies(QStringLiteral("SET"), 0);
    EXPECT_EQ(outcomeOf(QStringLiteral("SET")), zv::CallOutcome::Done);
    // Six runs: two from the first part, then SET twice with its reply lost, GET once, and SET
    // once more after the loss had ended.
    EXPECT_EQ(stored, 6);
    // A call that never arrived did nothing; a lost table answer is unknown.
    session->reply(QStringLiteral("DOWN"), FakeReply::failure(QStringLiteral("no link")));
    session->reply(QStringLiteral("GONE"), FakeReply::lost());
    // Refused says that the call was not carried out, while Unknown leaves that open. Both names
    // are in the table, so the fallback is not asked for them.
    EXPECT_EQ(outcomeOf(QStringLiteral("DOWN")), zv::CallOutcome::Refused);
    EXPECT_EQ(outcomeOf(QStringLiteral("GONE")), zv::CallOutcome::Unknown);
}

TEST_F(FakeSessionTest, ANeverRunCallChangesNothingAndStillFailsAsUnknown)
{
    int stored = 0;
    session->setFallback([&](const zv::testkit::FakeCall &) {
        ++stored;
        return FakeReply::text(QStringLiteral("5001"));
    });
    const auto outcomeOf = [&](const QString &name) {
        try {
            session->RPCStr(name, Variant());
            return zv::CallOutcome::Done;
        } catch (const ComError &e) {
            return zv::CallOutcomeOf(e);
        }
    };
    // To the caller this looks the same as a lost reply; only the handler's count differs. The two
    // calls that follow use up the count of 2, and the third one runs.
    session->neverRun(QStringLiteral("SET"), 2);
    EXPECT_EQ(outcomeOf(QStringLiteral("SET")), zv::CallOutcome::Unknown);
    EXPECT_EQ(outcomeOf(QStringLiteral("SET")), zv::CallOutcome::Unknown);
    EXPECT_EQ(stored, 0) << "the server never ran them";
    EXPECT_EQ(session->callsOf(QStringLiteral("SET")).size(), 2) << "they were sent";
    EXPECT_EQ(outcomeOf(QStringLiteral("SET")), zv::CallOutcome::Done);
    EXPECT_EQ(stored, 1);
    // The asynchronous start throws at once instead of giving a handle, so there is no reply to
    // wait for and nothing to abort.
    try {
        session->neverRun(QStringLiteral("QUERY"));
        session->RPCAsync(QStringLiteral("QUERY"), Variant(), sink, false);
        FAIL() << "the never-run start returned a handle";
    } catch (const ComError &e) {
        EXPECT_EQ(zv::CallOutcomeOf(e), zv::CallOutcome::Unknown);
    }
    // Unchanged since the third SET: the failed start did not reach the handler either.
    EXPECT_EQ(stored, 1);
}

TEST_F(FakeSessionTest, AnAsynchronousStartWhoseReplyIsLostFailsAndNothingReachesTheSink)
{
    session->reply(QStringLiteral("QUERY"), FakeReply::text(QStringLiteral("done")));
    // The table has an answer for QUERY, so the failure below comes from the lost reply alone.
    session->loseReplies(QStringLiteral("QUERY"));
    try {
        session->RPCAsync(QStringLiteral("QUERY"), Variant(), sink, false);
        FAIL() << "the lost start returned a handle";
    } catch (const ComError &e) {
        EXPECT_EQ(zv::CallOutcomeOf(e), zv::CallOutcome::Unknown);
    }
    // The loss covered one call, so this start succeeds and gives a handle.
    const RpcHandle next = session->RPCAsync(QStringLiteral("QUERY"), Variant(), sink, false);
    ASSERT_TRUE(waitFor([&] { return !sink->replies.isEmpty(); }));
    // Comparing the whole list shows both that this reply came under its own handle and that the
    // failed start left nothing behind.
    EXPECT_EQ(sink->replies, (QList<std::pair<RpcHandle, QString>>{{next, QStringLiteral("done")}}));
}

TEST_F(FakeSessionTest, ListRepliesEndEveryRecordWithCrLf)
{
    // The records hold a comma and quotes on purpose. RPCText and RPCStr end each record with CR
    // LF, the last one too, while RPCList gives one line of quoted fields with inner quotes
    // doubled: "quoted" becomes ""quoted"".
    session->reply(QStringLiteral("TAVVPED GET"), Variant("7"),
                   FakeReply::list({QStringLiteral("1^A topic"), QStringLiteral("2^Other, \"quoted\"")}));
    const QString text = session->RPCText(QStringLiteral("TAVVPED GET"), Variant("7"));
    EXPECT_EQ(text, QStringLiteral("1^A topic\r\n2^Other, \"quoted\"\r\n"));
    EXPECT_EQ(session->RPCStr(QStringLiteral("TAVVPED GET"), Variant("7")), text);
    EXPECT_EQ(session->RPCList(QStringLiteral("TAVVPED GET"), Variant("7")),
              QStringLiteral("\"1^A topic\",\"2^Other, \"\"quoted\"\"\""));

    // A list without records is an empty text in both forms, with no lone line end and no pair of
    // quotes.
    session->reply(QStringLiteral("NONE"), FakeReply::list({}));
    EXPECT_EQ(session->RPCText(QStringLiteral("NONE"), Variant()), QString());
    EXPECT_EQ(session->RPCList(QStringLiteral("NONE"), Variant()), QString());
}

TEST_F(FakeSessionTest, TypedCallsConvertTheReply)
{
    // Text replies are converted by the typed call: "42" becomes 42, "1" becomes true and an empty
    // text becomes false.
    session->reply(QStringLiteral("INT"), FakeReply::text(QStringLiteral("42")));
    session->reply(QStringLiteral("BOOL"), FakeReply::text(QStringLiteral("1")));
    session->reply(QStringLiteral("NOBOOL"), FakeReply::text(QString()));
    // Scripted as a date Variant, not as a text.
    session->reply(QStringLiteral("DATE"), FakeReply::value(Variant::fromDate(39411.5)));
    EXPECT_EQ(session->RPCInt(QStringLiteral("INT"), Variant()), 42);
    EXPECT_TRUE(session->RPCBool(QStringLiteral("BOOL"), Variant()));
    EXPECT_FALSE(session->RPCBool(QStringLiteral("NOBOOL"), Variant()));
    EXPECT_DOUBLE_EQ(session->RPCDate(QStringLiteral("DATE"), Variant()), 39411.5);
}

TEST_F(FakeSessionTest, RecordsEveryCall)
{
    // Lets calls without a script succeed, as only the record of them matters here.
    session->setFallback([](const zv::testkit::FakeCall &) { return FakeReply::text(QString()); });
    session->RPCStr(QStringLiteral("A"), Variant("1"));
    session->RPCText(QStringLiteral("B"), Variant());
    session->RPCAsync(QStringLiteral("A"), Variant("2"), sink, true);
    // The asynchronous call is counted although no event loop has run: a call is recorded when it
    // is made, not when its reply arrives.
    ASSERT_EQ(session->calls().size(), 3);
    EXPECT_EQ(session->calls()[1].method, QStringLiteral("RPCText"));
    EXPECT_TRUE(session->calls()[1].params.isEmpty());
    // Picks by the call's name whatever the method, so the RPCStr and the RPCAsync call of A both
    // appear, in the order made.
    const auto a = session->callsOf(QStringLiteral("A"));
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0].params, Variant("1"));
    EXPECT_EQ(a[1].method, QStringLiteral("RPCAsync"));
    // This is the last argument given to RPCAsync.
    EXPECT_TRUE(a[1].flag);
    EXPECT_NE(a[1].handle, 0);
    session->clearCalls();
    EXPECT_TRUE(session->calls().isEmpty());
}

TEST_F(FakeSessionTest, AsynchronousRepliesComeFromTheEventLoop)
{
    session->reply(QStringLiteral("TAVPROB GET"), Variant("7"), FakeReply::list({QStringLiteral("1^Flu")}));
    // The number is the error code that the sink receives with the text.
    session->reply(QStringLiteral("TAVICDPR QUERY"), FakeReply::failure(QStringLiteral("Query aborted"), 7));
    const RpcHandle ok = session->RPCAsync(QStringLiteral("TAVPROB GET"), Variant("7"), sink, true);
    // A scripted failure does not throw at the start, unlike a lost reply: the call gets its
    // handle, and the error comes to the sink later.
    const RpcHandle bad = session->RPCAsync(QStringLiteral("TAVICDPR QUERY"), Variant(), sink, true);
    EXPECT_NE(ok, bad);
    // Nothing arrives inside the call.
    EXPECT_TRUE(sink->replies.isEmpty());
    EXPECT_TRUE(sink->errors.isEmpty());
    // Replies and errors go to separate lists, so the test does not depend on which of them comes
    // first.
    ASSERT_TRUE(waitFor([&] { return sink->replies.size() == 1 && sink->errors.size() == 1; }));
    // A list reply reaches the sink in the form RPCText gives, with CR LF after the record.
    EXPECT_EQ(sink->replies[0], std::make_pair(ok, QStringLiteral("1^Flu\r\n")));
    EXPECT_EQ(sink->errors[0], std::make_tuple(bad, 7, QStringLiteral("Query aborted")));
}

TEST_F(FakeSessionTest, AnAbortedCallsReplyIsDroppedUnlessLateRepliesAreOn)
{
    session->reply(QStringLiteral("SLOW"), FakeReply::text(QStringLiteral("done")));
    // Held replies wait for releaseAsyncReplies, so the abort is sure to come before the first
    // reply.
    session->setHoldAsyncReplies(true);
    const RpcHandle first = session->RPCAsync(QStringLiteral("SLOW"), Variant(), sink, true);
    session->RPCAbort(first);
    // This call is not aborted. Its reply shows that delivery works, so the missing first one is
    // missing because of the abort.
    const RpcHandle second = session->RPCAsync(QStringLiteral("SLOW"), Variant(), sink, true);
    session->releaseAsyncReplies();
    ASSERT_TRUE(waitFor([&] { return !sink->replies.isEmpty(); }));
    // One more turn of the loop gives a reply of the aborted call the chance to show up before the
    // count is checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(sink->replies.size(), 1);
    EXPECT_EQ(sink->replies[0].first, second);
    EXPECT_EQ(session->abortedHandles(), QList<RpcHandle>{first});

    // From here an aborted call's reply still comes, under the aborted handle. Holding was not
    // turned off, hence the second release.
    session->setDeliverRepliesAfterAbort(true);
    const RpcHandle third = session->RPCAsync(QStringLiteral("SLOW"), Variant(), sink, true);
    session->RPCAbort(third);
    session->releaseAsyncReplies();
    ASSERT_TRUE(waitFor([&] { return sink->replies.size() == 2; }));
    EXPECT_EQ(sink->replies[1].first, third);
}

TEST_F(FakeSessionTest, RepliesAfterTheSessionIsGoneAreDropped)
{
    session->reply(QStringLiteral("X"), FakeReply::text(QStringLiteral("y")));
    session->RPCAsync(QStringLiteral("X"), Variant(), sink, true);
    // Lets go of the session while its reply is still queued. The test keeps the sink, so it can
    // see that the later turn of the loop delivers nothing.
    session.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink->replies.isEmpty());
}

TEST_F(FakeSessionTest, ServerEventsReachMatchingRegistrationsOnce)
{
    auto other = std::make_shared<RecordingSink>();
    session->RegisterEvent(QStringLiteral("TKC.7.PED"), sink);
    session->RegisterEvent(QStringLiteral("TKC.7"), sink); // also matches "TKC.7.PED": still once
    session->RegisterEvent(QStringLiteral("TKC.7.PED"), sink);
    session->RegisterEvent(QStringLiteral("REFRESH"), other);
    // Registering the same name again adds no second entry, and the names stay in the order first
    // registered.
    EXPECT_EQ(session->registeredEvents(sink), (QStringList{"TKC.7.PED", "TKC.7"}));

    // A registration matches its own name and whatever continues it after a dot. A sink hears an
    // event once however many of its registrations match: TKC.7.PED.1 lies below both of its
    // names, and toSink is still 1.
    struct Row
    {
        const char *event;
        int toSink;
        int toOther;
    };
    const Row rows[] = {
        {"TKC.7.PED", 1, 0},
        {"TKC.7.PED.1", 1, 0},  // below a registered name
        {"TKC.7.PEDX", 1, 0},   // through "TKC.7"
        {"TKC.77.PED", 0, 0},   // a prefix without the "." is another name
        {"REFRESH", 0, 1},
        {"REFRESHALL", 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.event);
        // The sinks are shared by the rows, so each row starts with empty lists and its counts are
        // its own.
        sink->events.clear();
        other->events.clear();
        session->fireServerEvent(QString::fromUtf8(row.event), QStringLiteral("stub"));
        EXPECT_TRUE(sink->events.isEmpty()) << "delivered inside the call";
        QCoreApplication::processEvents();
        EXPECT_EQ(sink->events.size(), row.toSink);
        EXPECT_EQ(other->events.size(), row.toOther);
    }

    // Taking the name off once is enough although it was registered twice.
    session->UnregisterEvent(QStringLiteral("TKC.7.PED"), sink);
    session->UnregisterEvent(QStringLiteral("TKC.7"), sink);
    sink->events.clear();
    session->fireServerEvent(QStringLiteral("TKC.7.PED"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink->events.isEmpty());
    // What is left is REFRESH, held by the other sink.
    EXPECT_EQ(session->registrationCount(), 1);
}

TEST_F(FakeSessionTest, HandsANotificationToTheSinksRegisteredForItsName)
{
    auto other = std::make_shared<RecordingSink>();
    // FireEvent follows the same dotted rule as a server event: the PHOTOID name lies below this
    // registration but beside the NOTE one, so only the first sink hears it.
    session->RegisterEvent(QStringLiteral("QUNTMAG.CHANGED"), sink);
    session->RegisterEvent(QStringLiteral("QUNTMAG.CHANGED.NOTE"), other);

    session->FireEvent(QStringLiteral("QUNTMAG.CHANGED.PHOTOID"), QStringLiteral("7"));
    EXPECT_TRUE(sink->events.isEmpty()) << "delivered inside the call";
    QCoreApplication::processEvents();
    ASSERT_EQ(sink->events.size(), 1);
    EXPECT_EQ(sink->events[0], std::make_pair(QStringLiteral("QUNTMAG.CHANGED.PHOTOID"), QStringLiteral("7")));
    EXPECT_TRUE(other->events.isEmpty());
    // Counts the firing itself, not the deliveries.
    EXPECT_EQ(session->firedEvents().size(), 1);
}

TEST_F(FakeSessionTest, KeepsPropertiesNotificationsAndState)
{
    EXPECT_TRUE(session->GetProperty(QStringLiteral("TAVParam_PovLookup_Opt")).isNull());
    session->SetProperty(QStringLiteral("TAVParam_PovLookup_Opt"), Variant(QString()));
    const Variant cached = session->GetProperty(QStringLiteral("TAVParam_PovLookup_Opt"));
    // A property never set reads as Null, while one set to an empty text does not. A caller that
    // caches a value can so tell "not stored yet" from "stored and empty".
    EXPECT_FALSE(cached.isNull());
    EXPECT_EQ(cached, Variant(QString()));

    session->FireEvent(QStringLiteral("STATUS"), QStringLiteral("Loading"));
    session->FireEvent(QStringLiteral("EXTNOTE"), QStringLiteral("0^-12"));
    // The STATUS event also set the status text, and the EXTNOTE event after it left that text
    // alone.
    EXPECT_EQ(session->statusText(), QStringLiteral("Loading"));
    ASSERT_EQ(session->firedEvents().size(), 2);
    EXPECT_EQ(session->firedEvents()[1], std::make_pair(QStringLiteral("EXTNOTE"), QStringLiteral("0^-12")));

    // State 0 is not connected: the failed attempt leaves it there, and the successful one raises
    // it above 0.
    session->setConnectionState(0);
    session->setConnectSucceeds(false);
    EXPECT_FALSE(session->ConnectSession(QString()));
    EXPECT_EQ(session->ConnectionState(), 0);
    session->setConnectSucceeds(true);
    EXPECT_TRUE(session->ConnectSession(QString()));
    EXPECT_GT(session->ConnectionState(), 0);
    // The failed attempt counts as well.
    EXPECT_EQ(session->connectSessionCount(), 2);

    session->setServerNow(39411.25);
    EXPECT_DOUBLE_EQ(session->ServerNow(), 39411.25);
    // Without an expander the text comes back as it was given.
    EXPECT_EQ(session->ExpandMacros(QStringLiteral("@PATIENT")), QStringLiteral("@PATIENT"));
    // The expander works on a copy, because replace changes the string in place and t is const.
    session->setMacroExpander([](const QString &t) { return QString(t).replace(QLatin1String("@PATIENT"), QLatin1String("DOE,JANE")); });
    EXPECT_EQ(session->ExpandMacros(QStringLiteral("Photo: @PATIENT")), QStringLiteral("Photo: DOE,JANE"));
}
