/*
 * Checks how a diagnosis or a procedure is stored for a visit, and what the caller and the user
 * learn when a step fails, is refused or loses its reply. The fixture gives a fake host one visit,
 * patient and user; its tests script server replies by command and exact argument, queue the
 * answers to message boxes, then call modTKC. A diagnosis passes through Prepare, the save and a
 * provider call, with a second, forced provider call after a Yes. Host, session and scripted
 * replies last through a test, so table rows put back what an earlier row changed. The last test
 * compares problem ids as plain strings.
 */
#include "Objects/shared/modTKC.h"

#include "SharedFixture.h"
#include "Objects/shared/OwedSteps.h"
#include "Objects/shared/control/KeptContext.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/host/LentSignOn.h"

#include <functional>

using namespace zv;
using testkit::FakeReply;

namespace {

const QString pov = QStringLiteral("TAVVPOV SET");
const QString prv = QStringLiteral("TAVVPRV SETVPRV");
// Fifteen pieces parted by carets: an empty one, visit 77, the code 250 behind a backquote,
// patient 12, the text, eight empty ones, 3071125 as the caller passed it, and the diagnosis save
// value 3 from SetUp.
const QString povArg = QStringLiteral("^77^`250^12^Diabetes^^^^^^^^^3071125^3");
// Visit 77, patient 12, user 9 and P, with the last piece left empty. The forced argument differs
// only in the 1 it has there.
const QString primary = QStringLiteral("77^12^9^P^");
const QString forced = QStringLiteral("77^12^9^P^1");

// Starts each test with visit 77, patient 12 and user 9, the same numbers that povArg, primary and
// forced spell out. Change one here and those strings must change with it, or the scripted replies
// no longer fit the calls.
class VisitData : public SharedFixture
{
protected:
    void SetUp() override
    {
        SharedFixture::SetUp();
        host.encounter()->setVisitIEN(77);
        host.encounter()->setDiagnosisSaveValue(3);
        host.patient()->setDFN(12);
        host.user()->setHandle(9);
    }

    // One command's diagnosis, for the patient and visit the host holds as it begins.
    QString add(bool *failed = nullptr)
    {
        modShared::KeptContext kept;
        // The same-code choice and the stored state stay at their defaults here; tests that need
        // either call AddVisitPOV themselves.
        return modTKC::AddVisitPOV(kept, QStringLiteral("250"), QStringLiteral("Diabetes"), QStringLiteral("3071125"), failed);
    }
};

} // namespace

TEST_F(VisitData, SetVisitProviderBuildsItsArgument)
{
    // The provider 5 passed below takes the third piece, where the other arguments have the user's
    // 9. The false gives S in place of P, and the true gives the closing 1.
    session().reply(prv, com::Variant(QStringLiteral("77^12^5^S^1")), FakeReply::text(QStringLiteral("1")));
    const modShared::KeptContext kept;
    EXPECT_EQ(modTKC::SetVisitProvider(kept, 5, false, true), QStringLiteral("1"));
}

TEST_F(VisitData, DiagnosisSavedAndUserMadePrimary)
{
    session().reply(pov, com::Variant(povArg), FakeReply::text(QStringLiteral("501")));
    session().reply(prv, com::Variant(primary), FakeReply::text(QStringLiteral("1")));
    // Starts as true so that the false expected below proves the call wrote it.
    bool failed = true;
    EXPECT_EQ(add(&failed), QStringLiteral("501"));
    EXPECT_FALSE(failed);
    // The save has to go through Prepare with 44, the same number that the other tests use to hook
    // into it or to make it answer no.
    EXPECT_EQ(host.encounter()->prepareCalls().last(), 44);
}

TEST_F(VisitData, AnotherPrimaryProviderAsksTheUser)
{
    session().reply(pov, com::Variant(povArg), FakeReply::text(QStringLiteral("501")));
    // The code -1098 is the one that leads to a question; its second piece becomes the first line
    // of the box. Other negative codes, such as the -7 further down, are told to the user without
    // asking.
    session().reply(prv, com::Variant(primary), FakeReply::text(QStringLiteral("-1098^Dr X is primary")));
    session().reply(prv, com::Variant(forced), FakeReply::text(QStringLiteral("1")));

    prompts.answer(ui::IDYES, QStringLiteral("Dr X is primary\r\nAre you the primary provider for this visit?"),
                   QStringLiteral("Change Primary Provider?"));
    EXPECT_EQ(add(), QStringLiteral("501"));
    // The unforced call that met -1098, then the forced one after the Yes.
    EXPECT_EQ(session().callsOf(prv).size(), 2);

    // No keeps the provider; the diagnosis is stored all the same and its entry comes back.
    prompts.answer(ui::IDNO, QStringLiteral("Are you the primary provider"));
    EXPECT_EQ(add(), QStringLiteral("501"));
    // The count runs on from the two calls above. After a No only the unforced call is added, so 2
    // + 1 = 3.
    EXPECT_EQ(session().callsOf(prv).size(), 3);
}

// The question between the two provider calls lets the host move to another patient or
// visit: the forced call never names the user provider of a visit the diagnosis did not go to.
TEST_F(VisitData, BothProviderCallsGoForTheVisitTheDiagnosisWentTo)
{
    const struct
    {
        const char *name;
        // Run while the question is open, before its Yes comes back to the code under test.
        std::function<void(testkit::FakeHost &)> change;
        const char *told; // "" when nothing changed
    } rows[] = {
        {"nothing changes", [](testkit::FakeHost &) {}, ""},
        {"another patient", [](testkit::FakeHost &h) { h.changePatient(99, QStringLiteral("OTHER,PATIENT")); },
         "The patient changed to OTHER,PATIENT while the question was open; the diagnosis is stored, but the visit's "
         "primary provider was not changed."},
        {"another visit", [](testkit::FakeHost &h) { h.changeVisit(999); },
         "The visit changed while the question was open; the diagnosis is stored, but the visit's primary provider was "
         "not changed."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // An earlier row may have left patient 99 or visit 999 in the host. Without putting back
        // 12 and 77 the save would not carry povArg, and the calls of that row would be counted in
        // this one.
        host.patient()->setDFN(12);
        host.encounter()->setVisitIEN(77);
        session().clearCalls();
        session().reply(pov, com::Variant(povArg), FakeReply::text(QStringLiteral("501")));
        session().reply(prv, com::Variant(primary), FakeReply::text(QStringLiteral("-1098^Dr X is primary")));
        // Scripted in the rows with a change too, so that a forced call sent by mistake would be
        // answered and then show up in the list of sent arguments.
        session().reply(prv, com::Variant(forced), FakeReply::text(QStringLiteral("1")));
        prompts.answer(ui::IDYES, QStringLiteral("Are you the primary provider for this visit?")).during([&] { row.change(host); });
        if (*row.told)
            prompts.answer(ui::IDOK, QString::fromUtf8(row.told), QStringLiteral("Patient Changed"));
        bool failed = true;
        EXPECT_EQ(add(&failed), QStringLiteral("501")) << "the diagnosis is stored either way";
        // Stopping the provider step after a change is not a failed call, so the flag stays false
        // in all three rows.
        EXPECT_FALSE(failed);
        QStringList sent;
        for (const auto &call : session().callsOf(prv))
            sent << call.params.toString();
        // Compares whole arguments and not just a count, so a forced call naming patient 99 or
        // visit 999 would be caught.
        EXPECT_EQ(sent, *row.told ? QStringList{primary} : (QStringList{primary, forced}));
    }
}

// Prepare may let the user choose the visit; a change of patient behind it stores nothing.
TEST_F(VisitData, TheVisitChosenInPrepareTakesTheDiagnosisAndAnotherPatientNothing)
{
    // The command begins with no visit, and the hook sets 78 while Prepare runs. Both calls must
    // then carry 78, which they can only do if the visit is read after Prepare and not before it.
    host.encounter()->setVisitIEN(0);
    host.encounter()->duringPrepare([this] { host.encounter()->setVisitIEN(78); }, 44);
    session().reply(pov, com::Variant(QStringLiteral("^78^`250^12^Diabetes^^^^^^^^^3071125^3")),
                    FakeReply::text(QStringLiteral("502")));
    session().reply(prv, com::Variant(QStringLiteral("78^12^9^P^")), FakeReply::text(QStringLiteral("1")));
    EXPECT_EQ(add(), QStringLiteral("502"));

    session().clearCalls();
    // Here the hook moves the host from patient 12 to 99 between the start of the command and the
    // save, so the save must not go out for either of them.
    host.encounter()->duringPrepare([this] { host.changePatient(99, QStringLiteral("OTHER,PATIENT")); }, 44);
    prompts.answer(ui::IDOK, QStringLiteral("The patient changed to OTHER,PATIENT while the diagnosis was being added; "
                                            "nothing was stored."));
    bool failed = true;
    EXPECT_EQ(add(&failed), QStringLiteral("-1"));
    EXPECT_FALSE(failed) << "a stop is no failed call";
    // The host still holds patient 99 from the step above, so this command begins with 99 and the
    // move to 12 is the change. AddProcedure has to stop as the diagnosis did, but words its
    // message differently.
    host.encounter()->duringPrepare([this] { host.changePatient(12, QStringLiteral("FIRST,PATIENT")); }, 44);
    prompts.answer(ui::IDOK, QStringLiteral("The patient changed to FIRST,PATIENT while the visit was being prepared; nothing was added."));
    modShared::KeptContext kept;
    EXPECT_EQ(modTKC::AddProcedure(kept, QStringLiteral("71046"), QStringLiteral("Chest"), QStringLiteral("1"), QString(),
                                   QString(), QStringLiteral("N"), &failed),
              QStringLiteral("-1"));
    EXPECT_FALSE(failed);
    // The call list was cleared before the first stop, so this covers both commands: neither sent
    // anything to the server.
    EXPECT_TRUE(session().calls().isEmpty());
}

// A diagnosis save, then the provider step: each step failing in turn, refused, never sent,
// or run with its reply lost. Nothing is stored before the visit is ready; a save that failed
// or was refused runs no provider step; a lost save is read back from the visit and goes on
// only when the visit holds it; once the diagnosis is stored the caller gets it whatever the
// provider step met, and the user hears what stands.
TEST_F(VisitData, EachStepFailingInTurnTellsWhatStands)
{
    using modTKC::Took;
    const QString get = QStringLiteral("TAVVPOV GET");
    const QString pri = QStringLiteral("TAVVPRV PRIPRV");
    const QString stands = QStringLiteral("The diagnosis is stored, but the visit's primary provider was not changed.");
    const QString providerTitle = QStringLiteral("Primary Provider Not Set");
    const QString lostTitle = QStringLiteral("No Reply from the Server");
    // The record as the visit gives it back. Its first piece, 501, is what the caller receives
    // when the save's own reply never came.
    const QString held = QStringLiteral("501^^^^250.00^DIABETES^Diabetes^^3071125^^^^^^^SECONDARY^250^^77\r\n");
    const struct
    {
        const char *name;
        // What Prepare answers. A false ends the command with a box before any call is sent.
        bool ready;
        FakeReply save;
        // Reply to the unforced provider call. Only a -1098 here makes the forced reply below
        // matter.
        FakeReply provider;
        FakeReply forced; // after Yes to "Are you the primary provider"
        QStringList boxes; // "text|title", in order
        const char *gives;
        bool failed;
        // Says more than failed does: a lost save leaves failed true both when the visit lacks the
        // diagnosis (No) and when the visit could not be read (Unclear).
        Took stored;
        // Command names only, in order. Two provider entries in a row stand for the unforced call
        // and then the forced one.
        QStringList sent;
        // The two replies with defaults come last so that rows that lose nothing can leave them
        // out. The rows are filled by position, so one that sets primaryAfter must give visitAfter
        // as well.
        FakeReply visitAfter = FakeReply::text(QString());   // "TAVVPOV GET" once the save is lost
        FakeReply primaryAfter = FakeReply::text(QString()); // "TAVVPRV PRIPRV" once a provider step is lost
    } rows[] = {
        {"no visit", false, FakeReply::text("501"), FakeReply::text("1"), FakeReply::text("1"),
         {"An active visit has not been selected.|Active Visit Not Selected"}, "-1", false, Took::No, {}},
        {"the save fails", true, FakeReply::failure("down"), FakeReply::text("1"), FakeReply::text("1"),
         {"Error in remote procedure call: TAVVPOV SET|System Error"}, "-1", true, Took::No, {pov}},
        {"the save is refused", true, FakeReply::text("-5^Bad code"), FakeReply::text("1"), FakeReply::text("1"), {},
         "-5^Bad code", false, Took::No, {pov}},
        {"the save's reply is lost, the visit holds it", true, FakeReply::lost(), FakeReply::text("1"), FakeReply::text("1"),
         {"The server did not answer, but the diagnosis Diabetes is on file.|" + lostTitle}, "501", false, Took::Yes,
         {pov, get, prv}, FakeReply::text(held)},
        {"the save's reply is lost, the visit lacks it", true, FakeReply::lost(), FakeReply::text("1"), FakeReply::text("1"),
         {"the diagnosis Diabetes is not on file: nothing was stored.|" + lostTitle}, "-1", true, Took::No, {pov, get}},
        {"the save's reply is lost, the visit unread", true, FakeReply::lost(), FakeReply::text("1"), FakeReply::text("1"),
         {"it cannot be told whether the diagnosis Diabetes was stored.|" + lostTitle}, "-1", true, Took::Unclear, {pov, get},
         FakeReply::failure("down")},
        {"the provider call fails", true, FakeReply::text("501"), FakeReply::failure("down"), FakeReply::text("1"),
         {"Error in remote procedure call: TAVVPRV SETVPRV|System Error", stands + u'|' + providerTitle}, "501", false,
         Took::Yes, {pov, prv}},
        {"the provider is refused", true, FakeReply::text("501"), FakeReply::text("-7^No such provider"),
         FakeReply::text("1"), {"No such provider\r\n\r\n" + stands + u'|' + providerTitle}, "501", false, Took::Yes,
         {pov, prv}},
        {"the provider's reply is lost, the user is primary", true, FakeReply::text("501"), FakeReply::lost(),
         FakeReply::text("1"), {}, "501", false, Took::Yes, {pov, prv, pri}, FakeReply::text(QString()),
         FakeReply::text("9^USER,DEMO")},
        {"the provider's reply is lost, another is primary", true, FakeReply::text("501"), FakeReply::lost(),
         FakeReply::text("1"),
         {"The server did not answer, and the visit's primary provider was not changed.|" + lostTitle,
          stands + u'|' + providerTitle},
         "501", false, Took::Yes, {pov, prv, pri}, FakeReply::text(QString()), FakeReply::text("5^DOCTOR,OTHER")},
        {"the provider's reply is lost, the provider unread", true, FakeReply::text("501"), FakeReply::lost(),
         FakeReply::text("1"),
         {"it cannot be told whether the visit's provider was changed.|" + lostTitle,
          "whether the visit's primary provider was changed cannot be told.|" + providerTitle},
         "501", false, Took::Yes, {pov, prv, pri}, FakeReply::text(QString()), FakeReply::failure("down")},
        {"the forced provider call fails", true, FakeReply::text("501"), FakeReply::text("-1098^Dr X is primary"),
         FakeReply::failure("down"),
         {"Dr X is primary\r\nAre you the primary provider for this visit?|Change Primary Provider?",
          "Error in remote procedure call: TAVVPRV SETVPRV|System Error", stands + u'|' + providerTitle},
         "501", false, Took::Yes, {pov, prv, prv}},
        {"the forced provider call is refused", true, FakeReply::text("501"), FakeReply::text("-1098^Dr X is primary"),
         FakeReply::text("-9^Visit is locked"),
         {"Dr X is primary\r\nAre you the primary provider for this visit?|Change Primary Provider?",
          "Visit is locked\r\n\r\n" + stands + u'|' + providerTitle},
         "501", false, Took::Yes, {pov, prv, prv}},
        {"the forced provider's reply is lost, the user is primary", true, FakeReply::text("501"),
         FakeReply::text("-1098^Dr X is primary"), FakeReply::lost(),
         {"Dr X is primary\r\nAre you the primary provider for this visit?|Change Primary Provider?"}, "501", false,
         Took::Yes, {pov, prv, prv, pri}, FakeReply::text(QString()), FakeReply::text("9^USER,DEMO")},
        {"every step goes", true, FakeReply::text("501"), FakeReply::text("1"), FakeReply::text("1"), {}, "501", false,
         Took::Yes, {pov, prv}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        session().clearCalls();
        // Set in each row, because the first one makes Prepare answer no and that answer would
        // otherwise hold for the rest.
        host.encounter()->setPrepareResult(44, row.ready);
        // All five replies are scripted whatever the row expects; a step that should not have run
        // then shows up in the list of sent names.
        session().reply(pov, com::Variant(povArg), row.save);
        session().reply(prv, com::Variant(primary), row.provider);
        session().reply(prv, com::Variant(forced), row.forced);
        session().reply(get, com::Variant(QStringLiteral("77")), row.visitAfter);
        session().reply(pri, com::Variant(QStringLiteral("77")), row.primaryAfter);
        for (const QString &box : row.boxes) {
            // The provider question is answered Yes so that the forced call follows; the other
            // boxes are only acknowledged with OK.
            const bool question = box.contains(QStringLiteral("Are you the primary provider"));
            prompts.answer(question ? ui::IDYES : ui::IDOK, box.section(u'|', 0, 0), box.section(u'|', 1, 1));
        }
        modShared::KeptContext kept;
        // Begins as the opposite of what the row expects, so a call that leaves the flag untouched
        // fails the check.
        bool failed = !row.failed;
        // The same trick with three values: a row expecting Yes begins at No, and a row expecting
        // No or Unclear begins at Yes.
        Took stored = row.stored == Took::Yes ? Took::No : Took::Yes;
        // With Adds the visit is not read before the save, so a TAVVPOV GET among the sent names
        // can only be the reading back after a lost reply.
        EXPECT_EQ(modTKC::AddVisitPOV(kept, QStringLiteral("250"), QStringLiteral("Diabetes"), QStringLiteral("3071125"),
                                      &failed, modTKC::SameCode::Adds, &stored),
                  QString::fromLatin1(row.gives));
        EXPECT_EQ(failed, row.failed);
        EXPECT_EQ(stored, row.stored);
        QStringList sent;
        for (const auto &call : session().calls())
            sent << call.name;
        EXPECT_EQ(sent, row.sent);
        // A box that was expected but not shown stays in the queue and fails the row here.
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
}

// The box that tells of a lost reply is a door: with another patient committed behind it, the
// stored diagnosis's provider step is not sent, and the user is told once what the server
// holds for the patient the command began with.
TEST_F(VisitData, AfterALostReplysBoxTheProviderStepGoesOnlyForTheSameVisit)
{
    session().reply(pov, com::Variant(povArg), FakeReply::lost());
    session().reply(QStringLiteral("TAVVPOV GET"), com::Variant(QStringLiteral("77")),
                    FakeReply::text(QStringLiteral("501^^^^250.00^DIABETES^Diabetes^^3071125^^^^^^^SECONDARY^250^^77\r\n")));
    prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but the diagnosis Diabetes is on file."))
        .during([this] { host.changePatient(99, QStringLiteral("OTHER,PATIENT")); });
    prompts.answer(ui::IDOK, QStringLiteral("The visit's primary provider was not changed, but the diagnosis Diabetes is on file "
                                            "for FIRST,PATIENT; the patient is now OTHER,PATIENT."),
                   QStringLiteral("Patient Changed"));
    // Named before the command begins, because the second box must still speak of FIRST,PATIENT
    // when the host already holds OTHER,PATIENT.
    host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
    modShared::KeptContext kept;
    modTKC::Took stored = modTKC::Took::No;
    EXPECT_EQ(modTKC::AddVisitPOV(kept, QStringLiteral("250"), QStringLiteral("Diabetes"), QStringLiteral("3071125"), nullptr,
                                  modTKC::SameCode::Adds, &stored),
              QStringLiteral("501"));
    // The diagnosis was found on file before the patient changed, so the change takes nothing
    // back: the caller still gets 501 and Yes, and only the provider step is dropped.
    EXPECT_EQ(stored, modTKC::Took::Yes);
    EXPECT_TRUE(session().callsOf(prv).isEmpty());
}

// A save whose reply went with the connection cannot be read back at once: signed on from its
// box, the visit is read again, what it holds is told, and the provider step goes for a
// diagnosis on file; left signed off, the step waits with the control.
TEST_F(VisitData, ASaveLostWithTheConnectionIsReadBackOnceSignedOnFromTheBox)
{
    using modTKC::Took;
    // From here a lost reply takes the connection with it, so the reading back that normally
    // follows a lost save cannot run straight away.
    session().setConnectionGoesWithLostReply(true);
    const QString held = QStringLiteral("501^^^^250.00^DIABETES^Diabetes^^3071125^^^^^^^SECONDARY^250^^77\r\n");
    for (const bool signOn : {true, false}) {
        SCOPED_TRACE(signOn ? "signed on from the box" : "left signed off");
        const testkit::LentSignOn lent(session());
        // The save lost in the pass before also took the connection; each pass has to begin
        // connected or its save would not go out.
        session().setConnectionState(1);
        session().clearCalls();
        session().reply(pov, com::Variant(povArg), FakeReply::lost());
        // Scripted in both passes, though only the pass that signs on gets as far as reading the
        // visit.
        session().reply(QStringLiteral("TAVVPOV GET"), com::Variant(QStringLiteral("77")), FakeReply::text(held));
        session().reply(prv, com::Variant(primary), FakeReply::text(QStringLiteral("1")));
        // Retry is the answer that signs on again from the box; OK closes it and leaves the
        // session signed off.
        prompts.answer(signOn ? ui::IDRETRY : ui::IDOK, QStringLiteral("cannot be told now whether the diagnosis Diabetes was stored"),
                       QStringLiteral("No Reply from the Server"));
        if (signOn)
            prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but the diagnosis Diabetes is on file."));
        modShared::KeptContext kept;
        bool failed = false;
        Took stored = Took::No;
        const QString reply = modTKC::AddVisitPOV(kept, QStringLiteral("250"), QStringLiteral("Diabetes"),
                                                  QStringLiteral("3071125"), &failed, modTKC::SameCode::Adds, &stored);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        // Signed off, the visit was not read, so the state is Unclear and not No: the server may
        // well hold the diagnosis.
        EXPECT_EQ(stored, signOn ? Took::Yes : Took::Unclear);
        EXPECT_EQ(reply, signOn ? QStringLiteral("501") : QStringLiteral("-1"));
        EXPECT_EQ(session().callsOf(pov).size(), 1) << "stored once";
        EXPECT_EQ(session().callsOf(prv).size(), signOn ? 1 : 0);
        // Signed on, everything was settled within the call and nothing is owed. Signed off, one
        // record is kept for the steps that still wait.
        EXPECT_EQ(modTKC::OwedRecords().size(), signOn ? 0 : 1);
        // The owed records are reached without the kept context, so they are not tied to this
        // loop. Forgetting them keeps the record of the signed-off pass from being counted
        // anywhere else.
        modTKC::ForgetOwed();
    }
    // The last pass ends without a connection; this puts it back before the test ends.
    session().setConnectionState(1);
}

// A code the visit holds already goes again only when the user says so (No the default); the
// visit's diagnoses unread stores nothing, and the question is a door.
TEST_F(VisitData, ACodeTheVisitHoldsIsAskedAboutFirst)
{
    const QString get = QStringLiteral("TAVVPOV GET");
    const QString held = QStringLiteral("7001^^^^250.00^DIABETES MELLITUS^Diabetes, type 2^^^^^^^^^^250^^77\r\n");
    // Worded from the visit's record and not from the caller's text: 250.00 is its fifth piece and
    // "Diabetes, type 2" its seventh, while the caller passes 250 and Diabetes. The 250 itself
    // stands in the seventeenth piece.
    const QString question = QStringLiteral("250.00 - Diabetes, type 2 is already a diagnosis of this visit. Add it again?");
    const QString title = QStringLiteral("Diagnosis Already on the Visit");
    const struct
    {
        const char *name;
        FakeReply visit;
        int answer; // to the question; 0 when none is put
        // Whether the host moves to another patient while the question is open. Even a Yes then
        // stores nothing.
        bool change;
        QStringList boxes; // other boxes, "text|title"
        const char *gives;
        // True only where the visit could not be read because the call failed. A No, a change of
        // patient and a refusal by the server also store nothing, but count as no failure.
        bool failed;
        QStringList sent;
    } rows[] = {
        {"not on the visit", FakeReply::text(QStringLiteral("7002^^^^401.9^HTN^Hypertension^^^^^^^^^^88^^77\r\n")), 0,
         false, {}, "501", false, {get, pov, prv}},
        {"on the visit, No", FakeReply::text(held), ui::IDNO, false, {}, "", false, {get}},
        {"on the visit, Yes", FakeReply::text(held), ui::IDYES, false, {}, "501", false, {get, pov, prv}},
        {"on the visit, another patient behind the question", FakeReply::text(held), ui::IDYES, true,
         {"The patient changed to OTHER,PATIENT while the question was open; nothing was stored.|Patient Changed"}, "-1",
         false, {get}},
        {"the visit unread", FakeReply::failure(QStringLiteral("down")), 0, false,
         {"Error in remote procedure call: TAVVPOV GET|System Error"}, "-1", true, {get}},
        {"the visit refused", FakeReply::text(QStringLiteral("-3^Visit not found")), 0, false,
         {"Visit not found|Error"}, "-1", false, {get}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The row that changes the patient leaves 99 behind; the later rows need 12 again.
        host.patient()->setDFN(12);
        session().clearCalls();
        session().reply(get, com::Variant(QStringLiteral("77")), row.visit);
        session().reply(pov, com::Variant(povArg), FakeReply::text(QStringLiteral("501")));
        session().reply(prv, com::Variant(primary), FakeReply::text(QStringLiteral("1")));
        if (row.answer) {
            // Held by reference so that the change is hooked to the queued answer itself and not
            // to a copy of it.
            auto &asked = prompts.answer(row.answer, question, title);
            if (row.change)
                asked.during([this] { host.changePatient(99, QStringLiteral("OTHER,PATIENT")); });
        }
        for (const QString &box : row.boxes)
            prompts.answer(ui::IDOK, box.section(u'|', 0, 0), box.section(u'|', 1, 1));
        modShared::KeptContext kept;
        bool failed = !row.failed;
        // AsksFirst makes the command read the visit before it saves, so TAVVPOV GET leads the
        // sent names in each row, and the save follows only when the code is absent or the user
        // says Yes.
        EXPECT_EQ(modTKC::AddVisitPOV(kept, QStringLiteral("250"), QStringLiteral("Diabetes"), QStringLiteral("3071125"),
                                      &failed, modTKC::SameCode::AsksFirst),
                  QString::fromLatin1(row.gives));
        EXPECT_EQ(failed, row.failed);
        QStringList sent;
        for (const auto &call : session().calls())
            sent << call.name;
        EXPECT_EQ(sent, row.sent);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
}

TEST_F(VisitData, CaretsAndLineBreaksInTheDiagnosisPiecesNeverShiftTheSaveArgument)
{
    // Carets go (a blank where one parted two words), line breaks become blanks: the fifteen
    // pieces stay where the server reads them.
    session().reply(pov, com::Variant(QStringLiteral("^77^`25 0^12^Diabetes Type 2 ^^^^^^^^^30711 25^3")),
                    FakeReply::text(QStringLiteral("501")));
    session().reply(prv, com::Variant(primary), FakeReply::text(QStringLiteral("1")));
    modShared::KeptContext kept;
    // Traced through: 25^0 becomes "25 0", Diabetes^Type\r2\n becomes "Diabetes Type 2 " with a
    // blank at its end, and 30711^25 becomes "30711 25". Left as it was, the caret in 25^0 would
    // push patient 12 from the fourth piece to the fifth.
    EXPECT_EQ(modTKC::AddVisitPOV(kept, QStringLiteral("25^0"), QStringLiteral("Diabetes^Type\r2\n"), QStringLiteral("30711^25")),
              QStringLiteral("501"));
    EXPECT_EQ(session().callsOf(pov).size(), 1);
}

// A procedure takes one call after Prepare and has no provider step. Besides the entry and the
// failed flag it reports unknown, which is true only when the reply was lost and the server may or
// may not have stored the entry.
TEST_F(VisitData, AddProcedureStoresANewEntryOfTheSignedOnUser)
{
    const QString set = QStringLiteral("TAVVCPT SET");
    const struct
    {
        const char *name;
        FakeReply reply;
        bool ready;       // Prepare(44)
        const char *gives;
        bool failed;
        const char *box;  // the box shown, "" for none
        bool unknown = false;
    } rows[] = {
        {"saved", FakeReply::text(QStringLiteral("8801")), true, "8801", false, ""},
        {"refused", FakeReply::text(QStringLiteral("-3^Visit is locked")), true, "-3^Visit is locked", false, ""},
        {"no reply", FakeReply::failure(QStringLiteral("down")), true, "-1", true, "Error in remote procedure call: TAVVCPT SET"},
        {"no active visit", FakeReply::text(QStringLiteral("8801")), false, "-1", false, "An active visit has not been selected."},
        // The server may have stored it: no box, the caller reads the visit's services again.
        {"reply lost", FakeReply::lost(), true, "-1", true, "", true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        session().clearCalls();
        // Visit 77, code, patient 12, then among the later pieces the count 1, the 25, user 9, the
        // N, the text and the 59. The caret in "Chest x-ray^ two views" goes without adding a
        // second blank, since one follows it already, and the line break at the end turns into two
        // blanks.
        session().reply(set, com::Variant(QStringLiteral("77^71046^12^^1^^25^9^N^^Chest x-ray two views  ^59")), row.reply);
        host.encounter()->setPrepareResult(44, row.ready);
        if (*row.box)
            prompts.answer(ui::IDOK, QString::fromUtf8(row.box));
        // Both flags begin as the opposite of what is expected, so the call has to write each of
        // them in every row, the saved one included.
        bool failed = !row.failed;
        bool unknown = !row.unknown;
        modShared::KeptContext kept;
        EXPECT_EQ(modTKC::AddProcedure(kept, QStringLiteral("71046"), QStringLiteral("Chest x-ray^ two views\r\n"), QStringLiteral("1"),
                                       QStringLiteral("25"), QStringLiteral("59"), QStringLiteral("N"), &failed, &unknown),
                  QString::fromUtf8(row.gives));
        EXPECT_EQ(failed, row.failed);
        EXPECT_EQ(unknown, row.unknown);
        // One call when the visit is ready, even if the reply fails or is lost: the command does
        // not send again by itself, which could store the procedure twice.
        EXPECT_EQ(session().callsOf(set).size(), row.ready ? 1 : 0);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
}

// Needs no fixture, as both functions work on the strings they are given.
TEST(ProblemIds, SplitAndCompare)
{
    QString prefix, number;
    modTKC::SplitProblemId(QStringLiteral("ABC-12"), prefix, number);
    EXPECT_EQ(prefix, QStringLiteral("ABC"));
    EXPECT_EQ(number, QStringLiteral("12"));
    // The prefix still holds ABC from the call before, so an id without a dash has to clear it and
    // not just leave it alone.
    modTKC::SplitProblemId(QStringLiteral("15"), prefix, number);
    EXPECT_EQ(prefix, QString());
    EXPECT_EQ(number, QStringLiteral("15"));
    // With nothing after the dash there is no number to split off, so the whole text, dash
    // included, comes back as the number and the prefix is empty.
    modTKC::SplitProblemId(QStringLiteral("ABC-"), prefix, number);
    EXPECT_EQ(prefix, QString());
    EXPECT_EQ(number, QStringLiteral("ABC-"));

    // The parts after the dash compare as numbers: 9 comes before 10, while as text "10" would
    // come before "9".
    EXPECT_EQ(modTKC::CompareProblemIds(QStringLiteral("ABC-9"), QStringLiteral("ABC-10")), -1);
    // Letter case in the prefix makes no difference, so these two ids are equal.
    EXPECT_EQ(modTKC::CompareProblemIds(QStringLiteral("abc-2"), QStringLiteral("ABC-2")), 0);
    // The prefix decides before the number does: B comes after A although 1 is less than 5.
    EXPECT_EQ(modTKC::CompareProblemIds(QStringLiteral("B-1"), QStringLiteral("A-5")), 1);
}
