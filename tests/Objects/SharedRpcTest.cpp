/*
 * Covers the wrappers around remote calls and the messages, status line and busy cursor that go
 * with them. A call returns its text together with an outcome that separates a plain refusal from
 * a lost reply, because only the latter may have changed data on the server. The wrappers differ
 * mainly in which failures they show to the user and which they leave to the caller. The status
 * line belongs to the session and is shared by loads and commands, so the last tests follow how
 * one text gives way to another.
 */
#include "SharedFixture.h"

#include "platform/ui/BusyCursor.h"
#include "platform/ui/MessageFlags.h"

#include <QCoreApplication>

using namespace zv;
using testkit::FakeReply;

using SharedRpc = SharedFixture;

TEST_F(SharedRpc, AFailedCallIsToldApartFromAnEmptyReply)
{
    session().reply(QStringLiteral("EMPTY"), com::Variant(QStringLiteral("a")), FakeReply::text(QString()));
    session().reply(QStringLiteral("DOWN"), com::Variant(QStringLiteral("a")), FakeReply::failure(QStringLiteral("no link")));

    // The flag starts out true so that the check proves the call cleared it; an empty reply alone
    // would not show whether the call worked.
    bool failed = true;
    EXPECT_EQ(modShared::RunRPC(QStringLiteral("EMPTY"), QStringLiteral("a"), &failed), QString());
    EXPECT_FALSE(failed);
    EXPECT_FALSE(modShared::LastRPCFailed);

    // The box gives the call's name and, on a second line, the transport's error, which the reply
    // also carries on its own for the caller.
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: DOWN\r\nno link"), QStringLiteral("System Error"));
    const modShared::RpcReply reply = modShared::RunRPCReply(QStringLiteral("DOWN"), QStringLiteral("a"));
    EXPECT_TRUE(reply.failed);
    EXPECT_EQ(reply.text, QString());
    EXPECT_EQ(reply.error, QStringLiteral("no link"));
    // The global flag follows the latest call: it was false after EMPTY and is true now. The busy
    // cursor must also be off again after a failure, not only after a success.
    EXPECT_TRUE(modShared::LastRPCFailed);
    EXPECT_FALSE(ui::isBusy());
}

TEST_F(SharedRpc, TextCallsUseRPCTextAndNoSessionFails)
{
    session().reply(QStringLiteral("LIST"), com::Variant(1), FakeReply::list({QStringLiteral("a^b"), QStringLiteral("c")}));
    // The text form ends each line with a line break, the last one included, so two entries give
    // "a^b\r\nc\r\n".
    EXPECT_EQ(modShared::RunRPCText(QStringLiteral("LIST"), 1), QStringLiteral("a^b\r\nc\r\n"));
    EXPECT_EQ(session().calls().last().method, QStringLiteral("RPCText"));

    // Dropping the state leaves no session to call through. That has to count as a failed call
    // with the usual box, and the flag, starting out false this time, has to be set.
    resetState();
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: X"), QStringLiteral("System Error"));
    bool failed = false;
    EXPECT_EQ(modShared::RunRPC(QStringLiteral("X"), QString(), &failed), QString());
    EXPECT_TRUE(failed);
}

TEST_F(SharedRpc, AStepWhoseReplyWasLostShowsNoBoxAndSaysTheServerMayHaveRunIt)
{
    session().reply(QStringLiteral("SET"), FakeReply::lost());
    session().reply(QStringLiteral("DOWN"), FakeReply::failure(QStringLiteral("no link")));
    // A step may have changed data before its reply was lost, so the wrapper shows nothing and
    // returns the unknown outcome. The caller must look at it, as no box has warned the user yet.
    const modShared::RpcReply lost = modShared::RunStepRPC(QStringLiteral("SET"), com::Variant());
    EXPECT_TRUE(lost.failed);
    EXPECT_TRUE(lost.unknown());
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_TRUE(modShared::LastRPCFailed);

    // A failure that did nothing still shows its box, and reads do as before.
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: DOWN"), QStringLiteral("System Error"));
    const modShared::RpcReply down = modShared::RunStepRPC(QStringLiteral("DOWN"), com::Variant());
    EXPECT_TRUE(down.failed);
    EXPECT_FALSE(down.unknown());
    EXPECT_EQ(down.outcome, CallOutcome::Refused);
    // The same lost reply shows its box when it comes through the ordinary wrapper, which has no
    // caller that reads the result back.
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: SET"), QStringLiteral("System Error"));
    EXPECT_TRUE(modShared::RunRPCReply(QStringLiteral("SET"), com::Variant()).unknown());
    // The two boxes are those of DOWN as a step and SET as an ordinary call; the lost step added
    // none.
    EXPECT_EQ(prompts.shown().size(), 2);
}

// A call that takes the connection with it (No or Escape in the reconnecting window) says so in
// the gone-session box, with the sign-on offered, never as a raw transport error: a read, or a
// form's step; one box for the command, none for a step whose lost reply the command reads back
// or a quiet read.
TEST_F(SharedRpc, ACallTheConnectionWentWithShowsTheGoneSessionBoxOnce)
{
    // Names the wrapper a row goes through. Step and SaveStep differ in the case where the
    // connection goes before the request is sent: SaveStep then shows the box.
    enum Wrapper { Read, ReadText, Step, SaveStep, Quiet };
    const struct
    {
        const char *name;
        Wrapper wrapper;
        bool lost; // the request reached the server, else it was never sent
        const char *told; // "" for no box
        CallOutcome outcome;
    } rows[] = {
        {"a read never sent", Read, false, "The connection to the server is gone, so the request GET was not sent.", CallOutcome::Refused},
        {"a read whose reply was lost", ReadText, true,
         "The server did not answer, and the connection to it is gone, so what was asked cannot be told now.", CallOutcome::Unknown},
        {"a form's step never sent", SaveStep, false, "The connection to the server is gone, so the request SET was not sent.",
         CallOutcome::Refused},
        {"a form's step whose reply was lost", SaveStep, true, "", CallOutcome::Unknown},
        {"a step whose reply was lost", Step, true, "", CallOutcome::Unknown},
        {"a quiet read", Quiet, false, "", CallOutcome::Refused},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The previous row's fallback left the session disconnected, so each row has to connect
        // again before its first call.
        session().setConnectionState(1);
        prompts.clearShown();
        // Stands in for a connection that breaks during the call: it is up when the wrapper starts
        // and down when the reply is handed back. The raw transport text is there so that the
        // checks below can prove it never reaches the user.
        session().setFallback([&](const testkit::FakeCall &) {
            session().setConnectionState(0);
            return row.lost ? FakeReply::lost() : FakeReply::failure(QStringLiteral("TCP Send failed: the connection was closed"));
        });
        if (*row.told)
            prompts.answer(ui::IDOK, QString::fromLatin1(row.told), QStringLiteral("Not Connected"));
        // Both calls of a row run through this one function. Quiet leaves the switch for the
        // return after it, so each path returns a reply.
        const auto call = [&] {
            switch (row.wrapper) {
            case Read:
                return modShared::RunRPCReply(QStringLiteral("GET"), com::Variant());
            case ReadText:
                return modShared::RunRPCTextReply(QStringLiteral("GET"), com::Variant());
            case Step:
                return modShared::RunStepRPC(QStringLiteral("SET"), com::Variant());
            case SaveStep:
                return modShared::RunSaveStepRPC(QStringLiteral("SET"), com::Variant());
            case Quiet:
                break;
            }
            return modShared::RunQuietRPCText(QStringLiteral("GET"), com::Variant());
        };
        const modShared::RpcReply first = call();
        EXPECT_TRUE(first.failed);
        EXPECT_EQ(first.outcome, row.outcome);
        // Where the request was never sent, the caller gets a plain sentence in place of the
        // transport's own error text.
        if (row.outcome == CallOutcome::Refused)
            EXPECT_EQ(first.error, QStringLiteral("Not connected to the server."));
        EXPECT_EQ(prompts.shown().size(), *row.told ? 1 : 0);
        // After its box, the command's next call is not sent and says nothing more.
        if (*row.told) {
            // The second call still belongs to the same command. It must fail without a request,
            // so the count of calls stays put, and without a second box.
            const qsizetype sent = session().calls().size();
            EXPECT_TRUE(call().failed);
            EXPECT_EQ(session().calls().size(), sent);
            EXPECT_EQ(prompts.shown().size(), 1);
        }
        for (const auto &box : prompts.shown())
            EXPECT_FALSE(box.text.contains(QStringLiteral("TCP Send"))) << qPrintable(box.text);
        // A scripted box that never appeared would otherwise go unnoticed, so nothing may be left
        // over.
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        // Running the pending events ends the command, so that the next row may show a box of its
        // own.
        QCoreApplication::processEvents(); // the next command
    }
    // Undoes the disconnection made by the last row's fallback.
    session().setConnectionState(1);
}

TEST(RPCErrorCode, ReadsTheLeadingNumberOfTheFirstField)
{
    struct Row
    {
        const char *reply;
        int code;
    } rows[] = {{"-1098^busy", 1098}, {"-1", 1}, {"  -12abc^x", 12}, {"12^x", 0}, {"0^x", 0},
                {"", 0},             {"abc^x", 0}, {"-0.4^x", 0},    {"-2.6^x", 3}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.reply);
        EXPECT_EQ(modShared::RPCErrorCode(QString::fromLatin1(row.reply)), row.code);
    }
}

TEST_F(SharedRpc, CheckRPCErrorShowsTheMessageAndClearsTheStatus)
{
    // The line is filled first so that its clearing can be seen: a progress text must not stay
    // behind once the command has failed. The empty title passed below becomes "Error".
    modShared::SetStatus(QStringLiteral("Saving"));
    prompts.answer(ui::IDOK, QStringLiteral("Bad thing"), QStringLiteral("Error"));
    EXPECT_TRUE(modShared::CheckRPCError(QStringLiteral("-1^Bad thing"), QString()));
    EXPECT_EQ(session().statusText(), QString());
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown()[0].flags, unsigned(ui::MB_ICONERROR));

    // The result is true even though nothing is shown, so a caller must go by the result and not
    // by whether a box appeared.
    EXPECT_TRUE(modShared::CheckRPCError(QStringLiteral("-1"), QStringLiteral("T"))); // no message: no box
    EXPECT_FALSE(modShared::CheckRPCError(QStringLiteral("5^fine"), QStringLiteral("T")));
    EXPECT_FALSE(modShared::CheckRPCError(QString(), QStringLiteral("T")));
    EXPECT_EQ(prompts.shown().size(), 1);

    // A command's refusal without a message still names the command.
    const QString told = QStringLiteral("The vaccination was refused by the server (error 1), which gave no reason. "
                                        "Nothing was changed.");
    // The third argument names the command. With it, "-1^" is told in a full sentence with code 1,
    // where the same kind of reply showed nothing above.
    prompts.answer(ui::IDOK, told, QStringLiteral("T"));
    EXPECT_TRUE(modShared::CheckRPCError(QStringLiteral("-1^"), QStringLiteral("T"), QStringLiteral("The vaccination")));
    EXPECT_EQ(prompts.shown().size(), 2);
    // The server's own message wins over the built sentence, and a reply that is no error yields
    // an empty text.
    EXPECT_EQ(modShared::RPCErrorText(QStringLiteral("-5^Locked"), QStringLiteral("The vaccination")), QStringLiteral("Locked"));
    EXPECT_EQ(modShared::RPCErrorText(QStringLiteral("5^fine"), QStringLiteral("The vaccination")), QString());
}

TEST_F(SharedRpc, ReportErrorNamesModuleProcedureAndTheError)
{
    modShared::SetStatus(QStringLiteral("Busy"));
    // The busy cursor and the status are switched on beforehand because the report has to clear
    // both.
    ui::showBusy(true);
    prompts.answer(ui::IDOK, QStringLiteral("Error in module tavItems at Load\r\n\r\nboom"), QStringLiteral("System Error"));
    // The error is not passed as an argument: the report takes its "boom" from the exception being
    // handled, so it has to be called from within a catch block.
    try {
        throw zv::Error(QStringLiteral("boom"));
    } catch (...) {
        modShared::ReportError(QStringLiteral("tavItems"), QStringLiteral("Load"));
    }
    EXPECT_FALSE(ui::isBusy());
    EXPECT_EQ(session().statusText(), QString());
}

TEST_F(SharedRpc, BoxesTakeTheirDefaultTitles)
{
    // The title is passed by reference, and an empty one is filled in according to the flags, so
    // the caller sees which title was used. Flags 64 give "Information" and 48 give "Warning",
    // while 17 leave it empty.
    QString title;
    prompts.answer(ui::IDOK, QStringLiteral("p1"), QStringLiteral("Information"));
    modShared::ShowBox(QStringLiteral("p1"), title, 64);
    EXPECT_EQ(title, QStringLiteral("Information"));

    QString kept;
    prompts.answer(ui::IDOK, QStringLiteral("p2"));
    modShared::ShowBox(QStringLiteral("p2"), kept, 17);
    EXPECT_EQ(kept, QString());
    EXPECT_EQ(prompts.shown().last().caption, QString());

    QString forEmpty;
    modShared::ShowBox(QString(), forEmpty, 48); // nothing shown, title still given
    EXPECT_EQ(forEmpty, QStringLiteral("Warning"));

    prompts.answer(ui::IDOK, QStringLiteral("w"), QStringLiteral("Warning"));
    modShared::WarningBox(QStringLiteral("w"), QString());
    // No is the default button, so pressing Enter without reading does not confirm. Any wording of
    // the question gets these flags, and only Yes returns true.
    prompts.answer(ui::IDNO, QStringLiteral("sure?"), QStringLiteral("Confirm"));
    EXPECT_FALSE(modShared::ConfirmBox(QStringLiteral("sure?"), QString()));
    EXPECT_EQ(prompts.shown().last().flags, unsigned(ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2));
    prompts.answer(ui::IDYES, QStringLiteral("again?"));
    EXPECT_TRUE(modShared::ConfirmBox(QStringLiteral("again?"), QStringLiteral("T")));
}

TEST_F(SharedRpc, SetStatusNeedsASession)
{
    modShared::SetStatus(QStringLiteral("Loading"));
    EXPECT_EQ(session().statusText(), QStringLiteral("Loading"));
    // The fake session outlives the reset and can still be read. Its unchanged text shows that the
    // later call was dropped without an error.
    resetState();
    modShared::SetStatus(QStringLiteral("ignored"));
    EXPECT_EQ(session().statusText(), QStringLiteral("Loading"));
}

// A command's word stays through the loads that end after it, a load of any control of the
// host, as they all share the host's one line; a store or delete step, or another patient,
// drops it, as what it names may have changed.
TEST_F(SharedRpc, ACommandsWordStaysThroughLoadsUntilAStepOrAnotherPatient)
{
    session().reply(QStringLiteral("STORE"), com::Variant(QStringLiteral("x")), FakeReply::text(QStringLiteral("1")));
    const QString word = QStringLiteral("Added to the problem list: 250.00 Diabetes.");
    // A load sets its own text and names the same text when it ends, which lets the end tell
    // whether the line still belongs to it.
    const auto load = [](const QString &loading) {
        modShared::SetStatus(loading);
        modShared::EndLoadStatus(loading);
    };
    host.patient()->setDFN(7);
    modShared::SetCommandStatus(word);
    load(QStringLiteral("Loading Problem List Data"));
    EXPECT_EQ(session().statusText(), word);
    // Another text that replaced the load's is left alone.
    modShared::SetStatus(QStringLiteral("Loading Visit CPT Data"));
    // The line now shows the visit load's text, so the end of the problem list load does not match
    // and changes nothing. The word returns only when the visit load itself ends.
    modShared::EndLoadStatus(QStringLiteral("Loading Problem List Data"));
    EXPECT_EQ(session().statusText(), QStringLiteral("Loading Visit CPT Data"));
    modShared::EndLoadStatus(QStringLiteral("Loading Visit CPT Data"));
    EXPECT_EQ(session().statusText(), word);

    // A store step: the line empties, and no load brings the word back.
    modShared::RunStepRPC(QStringLiteral("STORE"), QStringLiteral("x"));
    // The step forgets the word as well as emptying the line; otherwise the load that follows
    // would bring it back.
    EXPECT_EQ(session().statusText(), QString());
    load(QStringLiteral("Loading Problem List Data"));
    EXPECT_EQ(session().statusText(), QString());

    // Another patient: the first load that ends empties the line.
    modShared::SetCommandStatus(word);
    host.patient()->setDFN(8);
    // The change of patient is noticed when the load ends: the word was set for patient 7 and
    // patient 8 is current, so the line is emptied instead of restored.
    load(QStringLiteral("Loading Problem List Data"));
    EXPECT_EQ(session().statusText(), QString());
}
