/*
 * The tests drive DeletePOV, DeletePatientEd and AddProblem against a scripted server and a
 * scripted user, checking which calls go out, which boxes appear and what result comes back. A
 * test fills the server's lists, sets replies for named calls, queues the answers to the expected
 * prompts and then runs one command. Most tests are tables whose rows share one fixture object, so
 * state left by a row has to be reset before the next one runs. Answers must be queued before the
 * command runs, because the prompts come up inside it. A host change is simulated by attaching an
 * action to a queued answer, which runs while that box is open.
 */
#include "VPovFixture.h"

#include "../FailingStep.h"

#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/modTKCDiagnoses.h"
#include "platform/ui/MessageFlags.h"

#include <functional>

namespace ui = zv::ui;
using modTKC::Took;
using zv::testkit::FakeCall;
using zv::testkit::FakeReply;

namespace {

// Builds the caret-delimited lines the fake server hands out and the removal handlers that alter
// its lists. GoogleTest makes a new fixture object for each TEST_F, so nothing set here carries
// from one test to another, only from row to row within a test.
class DiagnosisHelpers : public VPovFixture
{
protected:
    // An education event of visit 123: topic, VPED IEN, provider, ICD IEN.
    static QString event(const char *topic, const char *vped, const char *provider, const char *icd)
    {
        // List index n is caret piece n+1, so the entry at index 13 is piece 14, the piece
        // removalsTakeEntriesAway matches on. The unset pieces stay empty but keep their carets;
        // dropping them would shift the later fields.
        QStringList p(22);
        p[0] = QString::fromLatin1(topic);
        p[13] = QString::fromLatin1(vped);
        p[17] = QString::fromLatin1(provider);
        p[21] = QString::fromLatin1(icd);
        return p.join(QLatin1Char('^'));
    }
    // A problem line of "TAVPROB GET": ID, code, narrative, entry, ICD entry.
    static QString problem(const char *id, const char *code, const char *narrative, const char *ien, const char *icdIen)
    {
        // Index 9 holds the entry that AddProblem is expected to return, and index 11 the ICD
        // entry of the diagnosis. The status-like "A" at index 7 is the same for every problem
        // built here.
        QStringList p(16);
        p[0] = QString::fromLatin1(id);
        p[2] = QString::fromLatin1(code);
        p[5] = QString::fromLatin1(narrative);
        p[7] = QStringLiteral("A");
        p[9] = QString::fromLatin1(ien);
        p[11] = QString::fromLatin1(icdIen);
        return p.join(QLatin1Char('^'));
    }
    // The server's removals take the entries off its lists, so that what a lost reply's
    // read-back finds is what the server did.
    void removalsTakeEntriesAway()
    {
        // The installed handler runs long after this lambda has returned, so it must not hold on
        // to locals. Capturing the list by reference binds to the server's own member, the rpc
        // name is a string literal, and keyPiece is copied.
        const auto removing = [this](const char *rpc, QStringList &list, int keyPiece) {
            visit.on(QString::fromLatin1(rpc), [this, rpc, &list, keyPiece](const FakeCall &call) {
                const QString entry = zv::testkit::VisitFixture::argumentText(call.params);
                // keyPiece counts from 1 while section counts from 0, hence the minus one: 14 for
                // an education event reads section 13, the index where event() puts the entry.
                list.removeIf([&](const QString &line) { return line.section(u'^', keyPiece - 1, keyPiece - 1) == entry; });
                // The log line is the first word of the call and the entry, so "TAVVPOV DEL" with
                // entry 7 gives "TAVVPOV^7". The order of the log is the order of the removals,
                // which the tests compare as a list.
                visit.deletedEntries << QString::fromLatin1(rpc).section(u' ', 0, 0) + u'^' + entry;
                return FakeReply::text(QStringLiteral("1"));
            });
        };
        removing("TAVVPOV DEL", server.diagnoses, 1);
        removing("TAVVPED DEL", server.educationEvents, 14);
    }
    // A row of a table: patient 7 at visit 123 again, nothing called or deleted yet.
    void beginRow()
    {
        // An earlier row may have left the host on patient 8 or visit 124 through a change behind
        // a box. Without this reset the next row would start from that patient or visit.
        host.patient()->setDFN(7);
        host.encounter()->setVisitIEN(123);
        visit.clearLog();
        visit.deletedEntries.clear();
    }
};

} // namespace

// The events offered depend on who the primary provider is. Both rows delete the same diagnosis
// and differ just in that reply, which changes the list in the question and the deletions that
// follow.
TEST_F(DiagnosisHelpers, DeletePOVAsksRemovesAndOffersTheUsersEducationForTheDiagnosis)
{
    // Events 301 and 302 belong to ICD entry 77, the diagnosis being removed, and 303 to 88, so
    // 303 must not be offered in either row. With primary provider 15, just the event of provider
    // 9 is offered, 301; with primary provider 9, 302 is offered as well although its provider is
    // 15.
    server.educationEvents = {event("DM-DISEASE PROCESS", "301", "9", "77"), event("DM-DIET", "302", "15", "77"),
                              event("HTN-MEDICATIONS", "303", "9", "88")};
    struct Row
    {
        const char *name;
        const char *primary;
        const char *question;
        QStringList deleted;
    };
    const Row rows[] = {
        {"not the primary provider", "15^DOCTOR,OTHER",
         "Do you also want to delete the following related education event?\r\n\r\n--> DM-DISEASE PROCESS",
         {"TAVVPOV^7", "TAVVPED^301"}},
        {"the primary provider", "9^DEMO,USER",
         "Do you also want to delete the following related education events?\r\n\r\n--> DM-DISEASE PROCESS\r\n--> DM-DIET",
         {"TAVVPOV^7", "TAVVPED^301", "TAVVPED^302"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The removal handlers that shorten the lists are not installed in this test, so the
        // second row finds 301 on the visit again. Only the log needs emptying, or the first row's
        // deletions would be counted in the second.
        visit.deletedEntries.clear();
        server.primaryProvider = QString::fromLatin1(row.primary);
        prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the purpose of visit?"), QStringLiteral("Remove POV?"));
        // The wording is compared with its singular or plural, "event?" for one line and "events?"
        // for two, so the number of events found shows in the question itself.
        prompts.answer(ui::IDYES, QString::fromLatin1(row.question), QStringLiteral("Remove Education Events?"));
        modShared::KeptContext kept;
        EXPECT_EQ(modTKC::DeletePOV(kept, QStringLiteral("123"), QStringLiteral("7"), QStringLiteral("77")), Took::Yes);
        EXPECT_EQ(visit.deletedEntries, row.deleted);
        EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVPED GET")), "7^123");
    }
}

// A removal that did not succeed must stop the command before the education events are looked up.
// The test counts the lookups and not just the deletions, so an early read would also fail it.
TEST_F(DiagnosisHelpers, AFailedOrRefusedRemovalIsNoRemovalAndOffersNothing)
{
    server.educationEvents = {event("DM-DISEASE PROCESS", "301", "9", "77")};
    struct Row
    {
        const char *name;
        std::function<void()> setUp;
        const char *box;
        const char *title;
    };
    // A call that fails and a reply starting with -1 reach the user differently: the first under
    // "System Error", the second with the text after the caret under "Error". Both have to end in
    // Took::No.
    const Row rows[] = {
        {"failed call", [this] { visit.onFailure(QStringLiteral("TAVVPOV DEL"), QStringLiteral("server gone")); },
         "server gone", "System Error"},
        {"error reply", [this] { visit.onText(QStringLiteral("TAVVPOV DEL"), QStringLiteral("-1^Visit is locked")); },
         "Visit is locked", "Error"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        visit.clearLog();
        // The second row's setUp sets a new answer for the same call name, replacing the failure
        // installed by the first.
        row.setUp();
        prompts.answer(ui::IDYES, QStringLiteral("Are you sure"), QStringLiteral("Remove POV?"));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.box), QString::fromLatin1(row.title));
        modShared::KeptContext kept;
        EXPECT_EQ(modTKC::DeletePOV(kept, QStringLiteral("123"), QStringLiteral("7"), QStringLiteral("77")), Took::No);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPED GET")), 0);
    }
    // No on the question, or no permission: nothing is sent.
    visit.clearLog();
    // Answering No gives Took::No with no further box, so no other answer is queued for this call.
    prompts.answer(ui::IDNO, QStringLiteral("Are you sure"), QStringLiteral("Remove POV?"));
    modShared::KeptContext kept;
    EXPECT_EQ(modTKC::DeletePOV(kept, QStringLiteral("123"), QStringLiteral("7"), QStringLiteral("77")), Took::No);
    // The changed security reply must be in place before CheckSecurity is called, and that call
    // before DeletePOV. The user then gets the permissions box where the earlier calls got the
    // question.
    visit.securityReply = QStringLiteral("0|0|0|0^0~");
    modShared::CheckSecurity(QStringLiteral("TAV DISABLE POV EDITING"), QStringLiteral("TAVZ VPOV EDIT"));
    prompts.answer(ui::IDOK, QStringLiteral("security keys"), QStringLiteral("Insufficient Permissions"));
    EXPECT_EQ(modTKC::DeletePOV(kept, QStringLiteral("123"), QStringLiteral("7"), QStringLiteral("77")), Took::No);
    // The log was last cleared before the No answer, so this zero covers both the declined and the
    // forbidden removal.
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV DEL")), 0);
}

// DeletePatientEd is called directly here, without a diagnosis removal before it. The refusal is
// told twice: the server's own words when it happens, and a closing box that names the event left
// behind.
TEST_F(DiagnosisHelpers, ARefusedEducationRemovalIsShownAndTheOthersStillGo)
{
    server.educationEvents = {event("A", "301", "9", "77"), event("B", "302", "9", "77"), event("C", "303", "9", "77")};
    int calls = 0;
    visit.on(QStringLiteral("TAVVPED DEL"), [&](const zv::testkit::FakeCall &) {
        // The counter is raised before it is compared, so the second delete, event 302, is refused
        // while 301 and 303 get "1". Placing the refusal in the middle shows both that earlier
        // work stands and that the loop goes on.
        return zv::testkit::FakeReply::text(++calls == 2 ? QStringLiteral("-1^Event is signed") : QStringLiteral("1"));
    });
    prompts.answer(ui::IDYES, QStringLiteral("events?"), QStringLiteral("Remove Education Events?"));
    prompts.answer(ui::IDOK, QStringLiteral("Event is signed"), QStringLiteral("Error"));
    prompts.answer(ui::IDOK, QStringLiteral("These education events could not be deleted and stay on the visit:\r\n\r\n--> B"),
                   QStringLiteral("Education Events Not Deleted"));
    modShared::KeptContext kept;
    modTKC::DeletePatientEd(kept, QStringLiteral("123"), QStringLiteral("77"));
    // These are the calls sent, not the deletions that succeeded, so the refused 302 is in the
    // list too. A stop at the first error would leave 303 out.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPED DEL")), (QStringList{"301", "302", "303"}));

    // No events of the diagnosis: no question.
    server.educationEvents.clear();
    // No answer is queued for a question here, as an empty list has to end the command without
    // one.
    modTKC::DeletePatientEd(kept, QStringLiteral("123"), QStringLiteral("77"));
}

// A diagnosis removed, then its education events, each later step failing in turn: the
// removal stands, nothing is deleted twice or after the host moved on behind an error box, and
// the user hears which events stay on the visit.
TEST_F(DiagnosisHelpers, AfterTheRemovalEachEducationStepFailingInTurnNamesWhatStays)
{
    server.primaryProvider = QStringLiteral("9^DEMO,USER");
    server.educationEvents = {event("DM-DISEASE PROCESS", "301", "9", "77"), event("DM-DIET", "302", "9", "77")};
    const QString staysTitle = QStringLiteral("Education Events Not Deleted");
    // Each row makes the first use of one call fail. A failed lookup leaves the event names
    // unknown, so its closing text speaks of "any there are", while a failed delete can name the
    // topic.
    const struct
    {
        const char *name;
        const char *failing;
        bool changeBehindTheBox;
        QStringList boxes; // after the two questions: "text|title"
        QStringList deleted;
    } rows[] = {
        {"the events cannot be listed", "TAVVPED GET", false,
         {"TAVVPED GET|System Error",
          "The education events of this diagnosis could not be looked up; any there are stay on the visit.|" + staysTitle},
         {"TAVVPOV^7"}},
        {"the first event's delete fails", "TAVVPED DEL", false,
         {"TAVVPED DEL|System Error",
          "These education events could not be deleted and stay on the visit:\r\n\r\n--> DM-DISEASE PROCESS|" + staysTitle},
         {"TAVVPOV^7", "TAVVPED^302"}},
        {"another patient behind the failure's box", "TAVVPED DEL", true,
         {"TAVVPED DEL|System Error",
          "The patient changed to SECOND,PATIENT while the error was shown; the other education events were not "
          "deleted.|Patient Changed"},
         {"TAVVPOV^7"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        beginRow();
        const QString failing = QString::fromLatin1(row.failing);
        // Just the first matching call fails. For "TAVVPED DEL" that is event 301, so 302 meets
        // the normal reply and is deleted, unless the patient has changed in between, in which
        // case it must not be sent.
        visit.answerNth(failing, 1, zv::testkit::FakeReply::failure(QStringLiteral("link down")));
        modShared::KeptContext kept;
        prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the purpose of visit?"), QStringLiteral("Remove POV?"));
        // The education question can only be asked when the events could be listed. Queuing an
        // answer for it in the lookup row would leave that answer unused and fail the check at the
        // end of the row.
        if (failing != QLatin1String("TAVVPED GET"))
            prompts.answer(ui::IDYES, QStringLiteral("related education events?"), QStringLiteral("Remove Education Events?"));
        for (const QString &box : row.boxes) {
            auto &answer = prompts.answer(ui::IDOK, box.section(u'|', 0, 0), box.section(u'|', 1, 1));
            // The change is tied to the failure's own box and not to the closing one. It therefore
            // happens after 301 has failed and before 302 would be sent.
            if (row.changeBehindTheBox && box.contains(QStringLiteral("System Error")))
                answer.during([this] { host.changePatient(8, QStringLiteral("SECOND,PATIENT")); });
        }
        // Took::Yes speaks of the diagnosis alone. Trouble with its education events is told in
        // boxes and does not alter the result.
        EXPECT_EQ(modTKC::DeletePOV(kept, QStringLiteral("123"), QStringLiteral("7"), QStringLiteral("77")), Took::Yes);
        EXPECT_EQ(visit.deletedEntries, row.deleted);
        // An answer still queued means an expected box never appeared. Without this check a
        // command that silently skipped a warning would pass.
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
}

TEST_F(DiagnosisHelpers, AddProblemSendsNinePiecesWithTheServersDateWhateverTheLocale)
{
    // The context is const because AddProblem takes it so, and one context serves all the calls in
    // this test, as nothing changes the patient in between.
    const modShared::KeptContext kept;
    // German dates are written with dots and the day first. The expected 12/15/2026 would come out
    // differently if the date were formatted by the default locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(modTKC::AddProblem(kept, QStringLiteral("77"), QStringLiteral("Diabetes"), QString()), "1");
    EXPECT_EQ(modTKC::AddProblem(kept, QStringLiteral("77"), QStringLiteral("Diabetes"), QStringLiteral("2020")), "1");
    // An empty last argument puts the server's date in the fourth piece, while a given "2020" goes
    // through as typed. The two closing carets carry the empty eighth and ninth pieces and must
    // not be trimmed.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVPROB SET")),
              (QStringList{"77^Diabetes^500^12/15/2026^^A^7^^", "77^Diabetes^500^2020^^A^7^^"}));
    // The default locale belongs to the whole process, so it would leak into later tests if left
    // German. The EXPECT checks above do not leave the test on failure, so this line is still
    // reached.
    QLocale::setDefault(QLocale::c());

    visit.onFailure(QStringLiteral("TAVPROB SET"), QStringLiteral("server gone"));
    prompts.answer(ui::IDOK, QStringLiteral("server gone"), QStringLiteral("System Error"));
    // A failed store gives an empty string where a successful one gives the entry the server
    // returned, so callers can tell the two apart without the optional output argument.
    EXPECT_EQ(modTKC::AddProblem(kept, QStringLiteral("77"), QStringLiteral("Diabetes"), QString()), "");
}

// A removal whose reply was lost is read back before anything more is said or sent: the
// diagnosis gone counts as removed and its events are offered; still there, it is not removed
// and nothing follows; unread, nothing follows and the user is told it cannot be said. The
// same holds for each education event, and an error reply without a message still names the
// removal.
TEST_F(DiagnosisHelpers, ARemovalWhoseReplyIsLostIsReadBackBeforeAnythingFollows)
{
    server.primaryProvider = QStringLiteral("9^DEMO,USER");
    const QString lostTitle = QStringLiteral("No Reply from the Server");
    const QString staysTitle = QStringLiteral("Education Events Not Deleted");
    const QString eventsQuestion = QStringLiteral("related education events?");
    // Two kinds of lost reply are set up. FailingStep::lostReply lets the removal take place and
    // loses the answer, so the entry is gone from the list; FakeReply::lost stands in for the
    // handler, so the entry stays. DeletePOV sees the same silence in both and can tell them apart
    // just by reading back. A bare "-1" is an answer and not a silence, so it gives Took::No
    // without a read-back.
    const struct
    {
        const char *name;
        std::function<void(zv::testkit::VisitFixture &)> fail;
        QStringList told; // after "Are you sure": "text|title", a question ending with "?"
        Took removed;
        QStringList deleted;
        QStringList left; // the events of visit 123 afterwards, by entry
    } rows[] = {
        {"the removal ran", [](zv::testkit::VisitFixture &v) { FailingStep::lostReply(QStringLiteral("TAVVPOV DEL")).install(v); },
         {"The server did not answer, but the diagnosis was deleted.|" + lostTitle, eventsQuestion},
         Took::Yes, {"TAVVPOV^7", "TAVVPED^301", "TAVVPED^302"}, {}},
        {"the removal did not run", [](zv::testkit::VisitFixture &v) { v.answerNth(QStringLiteral("TAVVPOV DEL"), 1, FakeReply::lost()); },
         {"the diagnosis is still on file: it was not deleted. You can delete it again.|" + lostTitle}, Took::No, {},
         {"301", "302"}},
        {"the removal unread", [](zv::testkit::VisitFixture &v) {
             // The removal is lost and the first diagnosis read fails. DeletePOV makes no such
             // read before removing, so the first one is the read-back, and neither yes nor no can
             // be reported: the result is Took::Unclear.
             v.answerNth(QStringLiteral("TAVVPOV DEL"), 1, FakeReply::lost());
             v.answerNth(QStringLiteral("TAVVPOV GET"), 1, FakeReply::failure(QStringLiteral("down")));
         },
         {"it cannot be told whether the diagnosis was deleted.|" + lostTitle}, Took::Unclear, {}, {"301", "302"}},
        {"the removal refused without a word", [](zv::testkit::VisitFixture &v) { v.answerNth(QStringLiteral("TAVVPOV DEL"), 1, FakeReply::text(QStringLiteral("-1"))); },
         {"The removal of the diagnosis was refused by the server (error 1), which gave no reason.|Error"}, Took::No, {},
         {"301", "302"}},
        {"an event's removal ran", [](zv::testkit::VisitFixture &v) { FailingStep::lostReply(QStringLiteral("TAVVPED DEL")).install(v); },
         {eventsQuestion}, Took::Yes, {"TAVVPOV^7", "TAVVPED^301", "TAVVPED^302"}, {}},
        {"an event's removal did not run", [](zv::testkit::VisitFixture &v) { v.answerNth(QStringLiteral("TAVVPED DEL"), 1, FakeReply::lost()); },
         {eventsQuestion, "could not be deleted and stay on the visit:\r\n\r\n--> DM-DISEASE PROCESS|" + staysTitle},
         Took::Yes, {"TAVVPOV^7", "TAVVPED^302"}, {"301"}},
        {"an event's removal unread", [](zv::testkit::VisitFixture &v) {
             // Here the second lookup is the one to fail, because the first has already listed the
             // events for the question. Event 301 stays in doubt and is named in the closing box,
             // yet 302 is still deleted and the result for the diagnosis stays Took::Yes.
             v.answerNth(QStringLiteral("TAVVPED DEL"), 1, FakeReply::lost());
             v.answerNth(QStringLiteral("TAVVPED GET"), 2, FakeReply::failure(QStringLiteral("down")));
         },
         {eventsQuestion, "cannot be told whether these education events were deleted; check the visit's education before "
                          "you delete anything again:\r\n\r\n--> DM-DISEASE PROCESS|" + staysTitle},
         Took::Yes, {"TAVVPOV^7", "TAVVPED^302"}, {"301"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        beginRow();
        // The handlers in this test really take entries out, so both lists are filled again for
        // each row; otherwise a later row would start with the diagnosis already gone.
        server.diagnoses = {diagnosis("7", "250.00", "DIABETES", "Diabetes", "PRIMARY", "77")};
        server.educationEvents = {event("DM-DISEASE PROCESS", "301", "9", "77"), event("DM-DIET", "302", "9", "77")};
        removalsTakeEntriesAway();
        // The failure goes on after the removal handlers, so that it takes effect over them.
        // Installed first, it could be replaced by the handlers that removalsTakeEntriesAway sets
        // for the same calls.
        row.fail(visit);
        prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the purpose of visit?"), QStringLiteral("Remove POV?"));
        // Entries with a title end in that title, so a closing question mark marks the education
        // question, which is listed here without one. It is answered Yes and the other boxes are
        // acknowledged.
        for (const QString &box : row.told)
            prompts.answer(box.endsWith(u'?') ? ui::IDYES : ui::IDOK, box.section(u'|', 0, 0), box.section(u'|', 1, 1));
        modShared::KeptContext kept;
        EXPECT_EQ(modTKC::DeletePOV(kept, QStringLiteral("123"), QStringLiteral("7"), QStringLiteral("77")), row.removed);
        EXPECT_EQ(visit.deletedEntries, row.deleted);
        QStringList left;
        // Section 13 is the event's entry. The remaining list is compared besides the deletion
        // log, so the test checks what the server still holds as well as what was done.
        for (const QString &line : std::as_const(server.educationEvents))
            left << line.section(u'^', 13, 13);
        EXPECT_EQ(left, row.left);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV DEL")), 1) << "a removal is sent once";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
}

// A problem goes on the list once, or after the user says so: the list is read first, a
// problem of the diagnosis there asks (No the default), the list unread stores nothing, and a
// store whose reply was lost is read back and told.
TEST_F(DiagnosisHelpers, AddProblemAsksBeforeADiagnosisTheListHoldsAndReadsBackALostStore)
{
    const QString question = QStringLiteral("B-3 - Diabetes type 2 is already on the problem list. Add it again?");
    const QString lostTitle = QStringLiteral("No Reply from the Server");
    // This problem carries ICD entry 77, the one being added, and the other carries 88. The
    // question is expected to name it by its ID and narrative, "B-3 - Diabetes type 2".
    const QString onList = problem("B-3", "250.00", "Diabetes type 2", "903", "77");
    const QString other = problem("B-4", "401.9", "Hypertension", "904", "88");
    // The sent count separates refusals before the store (0) from a store that was tried (1). In
    // the row where the lost store did not go, B-3 with the same diagnosis and narrative is
    // already listed, and the expected answer is still "not on file": the read-back must not take
    // the older problem for the new one.
    const struct
    {
        const char *name;
        QStringList list;
        std::function<void(zv::testkit::VisitFixture &)> fail;
        QStringList told; // "text|title"; a question ("...?") is answered by answer
        int answer;
        bool change; // another patient behind the question
        const char *gives;
        Took stored;
        int sent; // "TAVPROB SET" calls
    } rows[] = {
        {"not on the list", {other}, [](zv::testkit::VisitFixture &) {}, {}, 0, false, "905", Took::Yes, 1},
        {"on the list, No", {onList, other}, [](zv::testkit::VisitFixture &) {}, {question + "|Problem Already on the List"}, ui::IDNO, false, "", Took::No, 0},
        {"on the list, Yes", {onList}, [](zv::testkit::VisitFixture &) {}, {question + "|Problem Already on the List"}, ui::IDYES, false, "905", Took::Yes, 1},
        {"on the list, another patient behind the question", {onList}, [](zv::testkit::VisitFixture &) {},
         {question + "|Problem Already on the List",
          "The patient changed to SECOND,PATIENT while the question was open; nothing was added to the problem list.|Patient Changed"},
         ui::IDYES, true, "", Took::No, 0},
        {"the list unread", {}, [](zv::testkit::VisitFixture &v) { v.answerNth(QStringLiteral("TAVPROB GET"), 1, FakeReply::failure(QStringLiteral("down"))); },
         {"Error in remote procedure call: TAVPROB GET|System Error"}, 0, false, "", Took::No, 0},
        {"the list refused", {}, [](zv::testkit::VisitFixture &v) { v.answerNth(QStringLiteral("TAVPROB GET"), 1, FakeReply::text(QStringLiteral("-1^No such patient"))); },
         {"No such patient|Error"}, 0, false, "", Took::No, 0},
        {"the store's reply is lost, it went", {other}, [](zv::testkit::VisitFixture &v) { FailingStep::lostReply(QStringLiteral("TAVPROB SET")).install(v); },
         {"The server did not answer, but the problem Diabetes type 2 is on file.|" + lostTitle}, 0, false, "905", Took::Yes, 1},
        {"the store's reply is lost, it did not go", {onList}, [](zv::testkit::VisitFixture &v) { v.answerNth(QStringLiteral("TAVPROB SET"), 1, FakeReply::lost()); },
         {question + "|Problem Already on the List", "the problem Diabetes type 2 is not on file: nothing was stored.|" + lostTitle},
         ui::IDYES, false, "", Took::No, 1},
        {"the store's reply is lost, the list unread", {}, [](zv::testkit::VisitFixture &v) {
             // The store itself takes place, but the second list read fails. The first read was
             // the check for an existing problem, so the second is the read-back, and the result
             // is an empty entry with Took::Unclear.
             FailingStep::lostReply(QStringLiteral("TAVPROB SET")).install(v);
             v.answerNth(QStringLiteral("TAVPROB GET"), 2, FakeReply::failure(QStringLiteral("down")));
         },
         {"it cannot be told whether the problem Diabetes type 2 was stored.|" + lostTitle}, 0, false, "", Took::Unclear, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        beginRow();
        problems = row.list;
        // The server lists what it stores, under the next entry, with the facility, onset and
        // history sent.
        visit.on(QStringLiteral("TAVPROB SET"), [this](const FakeCall &call) {
            const QString sent = zv::testkit::VisitFixture::argumentText(call.params);
            // Code, narrative and entry are fixed to match what the rows add, and the other three
            // fields are copied from the call. For "77^Diabetes type 2^500^12/15/2026^^A^7^^",
            // index 4 becomes empty, index 8 the date and index 14 "500". The read-back can then
            // find 905 even though that reply was lost.
            QStringList stored = problem("B-5", "250.00", "Diabetes type 2", "905", "77").split(u'^');
            stored[4] = sent.section(u'^', 4, 4);
            stored[8] = sent.section(u'^', 3, 3);
            stored[14] = sent.section(u'^', 2, 2);
            problems << stored.join(u'^');
            return FakeReply::text(QStringLiteral("905"));
        });
        // The failure is installed after the handler above, since the lost-reply rows that store
        // need that handler to have run and added the problem to the list.
        row.fail(visit);
        for (const QString &box : row.told) {
            // Questions in this table do carry a title, so the question mark is looked for in the
            // text before the bar and not at the end of the whole entry.
            auto &answer = prompts.answer(box.section(u'|', 0, 0).endsWith(u'?') ? row.answer : ui::IDOK, box.section(u'|', 0, 0),
                                          box.section(u'|', 1, 1));
            if (row.change && box.section(u'|', 0, 0).endsWith(u'?'))
                answer.during([this] { host.changePatient(8, QStringLiteral("SECOND,PATIENT")); });
        }
        const modShared::KeptContext kept;
        // The output starts at a value other than the expected one: No when Yes is expected,
        // otherwise Yes. If AddProblem returned without setting it, the comparison below would
        // fail.
        Took stored = row.stored == Took::Yes ? Took::No : Took::Yes;
        EXPECT_EQ(modTKC::AddProblem(kept, QStringLiteral("77"), QStringLiteral("Diabetes type 2"), QString(), &stored),
                  QString::fromLatin1(row.gives));
        EXPECT_EQ(stored, row.stored);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVPROB SET")), row.sent);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
}

// Each question of a removal lets the host move to another patient or visit: what follows it
// is not removed, and the user is told.
TEST_F(DiagnosisHelpers, AChangeBehindARemovalQuestionRemovesNothingMore)
{
    // With a single event the question uses the singular form, which is the text queued for it
    // further down.
    server.educationEvents = {event("DM-DISEASE PROCESS", "301", "9", "77")};
    const QString removeQuestion = QStringLiteral("Are you sure you want to delete the purpose of visit?");
    const QString eventsQuestion = QStringLiteral("Do you also want to delete the following related education event?");
    const std::function<void()> patient = [this] { host.changePatient(8, QStringLiteral("SECOND,PATIENT")); };
    const std::function<void()> otherVisit = [this] { host.changeVisit(124); };
    // A null pointer means nothing changes behind that question. The pointers refer to the two
    // functions declared just above, which outlive the loop.
    const struct
    {
        const char *name;
        const std::function<void()> *behindRemove;
        const std::function<void()> *behindEvents;
        bool removed;
        QStringList deleted;
        const char *told;
    } rows[] = {
        {"patient behind the removal", &patient, nullptr, false, {},
         "The patient changed to SECOND,PATIENT while the question was open; nothing was deleted."},
        {"visit behind the removal", &otherVisit, nullptr, false, {},
         "The visit changed while the question was open; nothing was deleted."},
        {"patient behind the education question", nullptr, &patient, true, {"TAVVPOV^7"},
         "The patient changed to SECOND,PATIENT while the question was open; no education event was deleted."},
        {"nothing changes", nullptr, nullptr, true, {"TAVVPOV^7", "TAVVPED^301"}, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        beginRow();
        modShared::KeptContext kept;
        auto &remove = prompts.answer(ui::IDYES, removeQuestion, QStringLiteral("Remove POV?"));
        // When the host changes behind the first question the command must end there, so no answer
        // is queued for the education question. The other rows get one, with or without a change
        // behind it.
        if (row.behindRemove)
            remove.during(*row.behindRemove);
        else {
            auto &events = prompts.answer(ui::IDYES, eventsQuestion, QStringLiteral("Remove Education Events?"));
            if (row.behindEvents)
                events.during(*row.behindEvents);
        }
        // An empty text means no closing box is expected. The title is "Patient Changed" for a
        // changed visit too; just the message tells the two apart.
        if (*row.told)
            prompts.answer(ui::IDOK, QString::fromLatin1(row.told), QStringLiteral("Patient Changed"));
        EXPECT_EQ(modTKC::DeletePOV(kept, QStringLiteral("123"), QStringLiteral("7"), QStringLiteral("77")) == Took::Yes, row.removed);
        EXPECT_EQ(visit.deletedEntries, row.deleted);
        if (row.removed)
            EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVPED GET")), "7^123") << "the patient the removal began with";
    }
}


// A removal whose reply was lost and found done, another patient committed behind its box:
// the closing words name what the server holds for the patient the command began with, and
// no education event is offered for deletion.
TEST_F(DiagnosisHelpers, APatientChangeBehindALostRemovalsBoxIsToldWhatStandsForTheFirstPatient)
{
    beginRow();
    // The closing message names the first patient after the host has moved on, so a name has to be
    // set before the command starts.
    host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
    server.primaryProvider = QStringLiteral("9^DEMO,USER");
    server.diagnoses = {diagnosis("7", "250.00", "DIABETES", "Diabetes", "PRIMARY", "77")};
    server.educationEvents = {event("DM-DISEASE PROCESS", "301", "9", "77")};
    removalsTakeEntriesAway();
    FailingStep::lostReply(QStringLiteral("TAVVPOV DEL")).install(visit);
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the purpose of visit?"), QStringLiteral("Remove POV?"));
    // The change happens while the user is being told that the removal was found done. That is
    // after the read-back and before the education question would be asked.
    prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but the diagnosis was deleted."), QStringLiteral("No Reply from the Server"))
        .during([this] { host.changePatient(8, QStringLiteral("SECOND,PATIENT")); });
    prompts.answer(ui::IDOK,
                   QStringLiteral("Its education events were not offered for deletion, but the diagnosis was deleted for FIRST,PATIENT; "
                                  "the patient is now SECOND,PATIENT."),
                   QStringLiteral("Patient Changed"));
    modShared::KeptContext kept;
    // The result stays Took::Yes although the host now shows patient 8, because the diagnosis of
    // the first patient is gone. Event 301 is still on the list, and no answer is queued for a
    // question about it.
    EXPECT_EQ(modTKC::DeletePOV(kept, QStringLiteral("123"), QStringLiteral("7"), QStringLiteral("77")), Took::Yes);
    EXPECT_EQ(visit.deletedEntries, QStringList{QStringLiteral("TAVVPOV^7")});
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
}
