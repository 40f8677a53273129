/*
 * Runs the demo host against a loopback broker server filled with demo records, from sign-on
 * through calls, events, hosted controls and changes of patient. One fixture signs on with known
 * codes, so its tests begin with a live session; the other stops before sign-on, so its tests can
 * work the form and its failures. Server events and asynchronous replies come in through the
 * host's poller: tests advance a fake clock by its interval, wait for the cycle, then let the main
 * event loop deliver. Both fixtures drop the host before releasing the common library's references
 * and fail on prompts left unused.
 */
#include "DemoTestControlInterfaces.h"

#include "broker/TPoll.h"
#include "broker/TzvRPCBroker.h"
#include "common/host/HostClassIds.h"
#include "common/host/ILYS_Encounter.h"
#include "common/host/ILYS_EncounterEvents.h"
#include "common/host/ILYS_Patient.h"
#include "common/host/ILYS_PatientEvents.h"
#include "common/host/ILYS_Server.h"
#include "common/host/ILYS_User.h"
#include "common/session/zvInit.h"
#include "common/session/zvWrappers.h"
#include "host/ComponentRegistration.h"
#include "host/DemoEncounter.h"
#include "host/DemoHost.h"
#include "host/DemoHostWindow.h"
#include "host/DemoPrint.h"
#include "host/DemoReportWindow.h"
#include "host/DemoSession.h"
#include "Objects/tavPatientED/_tavPatEd.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/SafeArray.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/FakeClock.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/WaitFor.h"
#include "testkit/demo/DemoDataSet.h"
#include "testkit/demo/DemoRecords.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <functional>

#include <gtest/gtest.h>

using namespace zv;
using zvDemoHost::DemoHost;
using zvDemoHost::DemoHostWindow;

namespace {

// Records what a session hands to one sink.
class RecordingSink : public ILYS_SessionEvents
{
public:
    // Puts the call's handle in front of the reply, so a test with several calls on one sink can
    // tell which of them was answered.
    void RPCCallback(RpcHandle Handle, const QString &Data) override
    {
        // Once set, the flag stays set, so one delivery on a wrong thread is not hidden by later
        // ones on the main thread.
        offMain = offMain || QThread::currentThread() != QCoreApplication::instance()->thread();
        got << QStringLiteral("%1:").arg(Handle) + Data;
    }
    // Errors go into the same list as replies, so an unexpected one shows up as an extra or a
    // wrong entry in the test's comparison.
    void RPCCallbackError(RpcHandle Handle, int ErrorCode, const QString &ErrorText) override
    {
        got << QStringLiteral("%1:error %2 ").arg(Handle).arg(ErrorCode) + ErrorText;
    }
    void EventCallback(const QString &EventType, const QString &) override
    {
        offMain = offMain || QThread::currentThread() != QCoreApplication::instance()->thread();
        events << EventType;
    }

    QStringList got;
    QStringList events;
    bool offMain = false;
};

// An education event with its first piece empty, which the demo server answers with a new number.
// The second piece, 12, is the topic the form test picks in the tree, followed by patient 7 and
// visit 456; 20 and "Walked together" are what that test types as time and comment.
const QString newEvent = QStringLiteral("^12^7^456^9^3^I^20^^Walked together^GM^Walk daily^^^^0^");

class DemoHostTest : public ::testing::Test
{
protected:
    // The demo data is installed before the host signs on, because the codes given to the host are
    // that data's codes. A failed sign-on is a fatal failure here, so the test body does not run
    // without a session.
    void SetUp() override
    {
        demo.install(server);
        host = std::make_unique<DemoHost>();
        host->setServer(server.address(), server.port(), testkit::DemoDataSet::accessCode(),
                        testkit::DemoDataSet::verifyCode());
        ASSERT_TRUE(host->signOn()) << host->errorString().toStdString();
    }

    // The host goes first, while the server and the clock it works with still exist. A scripted
    // answer that no question used up fails the test, so a prompt that did not appear cannot pass
    // unnoticed.
    void TearDown() override
    {
        host.reset();
        zv::ReleaseAll(); // the common library's references to this host's objects
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(QStringLiteral(" | ")).toStdString();
    }

    std::shared_ptr<zvDemoHost::DemoSession> session() { return host->session(); }
    // The broker's session number as text, the key under which the server reports this host's
    // subscriptions and pending calls.
    QString uid() { return QString::number(host->broker().SessionID); }

    // Runs poll cycles until cond holds (each cycle's pause runs on the fake clock).
    bool pollUntil(const std::function<bool()> &cond)
    {
        // A condition that holds already costs no cycle, and one that does not come true fails
        // after 20 cycles instead of hanging the run.
        for (int i = 0; i < 20 && !cond(); ++i) {
            // Fetched anew in each round, as the broker may have replaced its poller; without one
            // there is nothing to wait for.
            TPoll *poll = host->broker().Poller();
            if (!poll)
                return false;
            // Read before the clock moves. Read afterwards, the count could already include the
            // new cycle, and the wait below would look for one more that does not come.
            const int before = poll->Cycles();
            clock.advance(poll->Interval());
            // A replaced poller ends the wait too, since the old one's count may not move again.
            // The comparison comes first so that a replaced poller is not asked for its count.
            if (!testkit::waitFor([&] { return host->broker().Poller() != poll || poll->Cycles() > before; }))
                return false;
            // Lets deliveries queued for the main thread reach their sinks before the condition is
            // tested again.
            QCoreApplication::processEvents();
        }
        // Tested once more, so that what the last permitted cycle brought still counts.
        return cond();
    }

    // Members are destroyed in reverse order, so the prompts and the clock are there before the
    // host is made and outlast it.
    testkit::ScriptedPrompts prompts;
    testkit::FakeClock clock;
    testkit::DemoDataSet demo;
    testkit::LoopbackBrokerServer server;
    std::unique_ptr<DemoHost> host;
};

} // namespace

TEST_F(DemoHostTest, TypedCallsGoOverTheBrokerAndListRepliesEndEveryRecord)
{
    const QString events = session()->RPCText(QStringLiteral("TAVVPED GET"), com::Variant(QStringLiteral("7")));
    // Two line breaks for two records, with the text ending in one, show that the last record is
    // terminated as well and not merely separated from the first.
    EXPECT_EQ(events.count(QStringLiteral("\r\n")), 2);
    EXPECT_TRUE(events.startsWith(QStringLiteral("DM-DIET^")));
    EXPECT_TRUE(events.endsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(session()->RPCStr(QStringLiteral("TAVUTL CHKSEC"), com::Variant(QStringLiteral("x"))), QStringLiteral("1|0|0|0^0~"));
    // The list form joins the records with a comma; the second record, which has a space in it,
    // comes in quotes.
    EXPECT_EQ(session()->RPCList(QStringLiteral("TAVEDTPR GETITEMS"), com::Variant(QStringLiteral("2"))),
              QStringLiteral("22^HTN-MEDICATIONS^0^^^4^,\"31^TO-QUIT SMOKING^0^^^5^\""));
    // Patient 7 had two events, as counted above, and the saved one is answered with 3.
    EXPECT_EQ(session()->RPCInt(QStringLiteral("TAVVPED SET"), com::Variant(newEvent)), 3);
    EXPECT_TRUE(session()->RPCBool(QStringLiteral("TAVUTL SETPARM"), com::Variant(QStringLiteral("PedPL-ShowAll^1"))));
    // No records give an empty text, not a lone line break.
    EXPECT_TRUE(session()->RPCText(QStringLiteral("TAVVPED GET"), com::Variant(QStringLiteral("8"))).isEmpty());

    // Several parameters, one of them a list, each as the wrappers pass them.
    server.setHandler(QStringLiteral("ZZ ECHO"), [](const testkit::RpcContext &call) {
        return testkit::RpcReply::text(call.request.paramText(1) + QLatin1Char('|') + call.request.paramText(2));
    });
    // Each element of the array becomes one parameter, counted from 1 on the server: the text "a",
    // the number as "2.5", and the list.
    const com::Variant params(com::SafeArray::fromVariants({com::Variant(QStringLiteral("a")), com::Variant(2.5),
                                                            zv::ListToVar(QStringList{QStringLiteral("x"), QStringLiteral("y")})}));
    EXPECT_EQ(session()->RPCStr(QStringLiteral("ZZ ECHO"), params), QStringLiteral("a|2.5"));
    // A second handler under the same name lets the unchanged parameters be sent again to look at
    // the third; the list's items arrive joined by line breaks, "x\r\ny".
    server.setHandler(QStringLiteral("ZZ ECHO"), [](const testkit::RpcContext &call) {
        return testkit::RpcReply::text(call.request.paramText(3));
    });
    EXPECT_EQ(session()->RPCStr(QStringLiteral("ZZ ECHO"), params), QStringLiteral("x\r\ny"));

    // A call the server refuses is a host failure, never an empty reply.
    EXPECT_THROW(session()->RPCStr(QStringLiteral("ZZ NOBODY"), com::Variant()), com::ComError);
}

TEST_F(DemoHostTest, TheHostServerClassAndTheServicesReachOneSessionWithTheDemoContext)
{
    // Inside this test the name server means the host's own server object, made through the class
    // registry, and hides the fixture's broker server.
    auto server = com::ClassRegistry::instance().create<ILYS_Server>(hostids::serverClass());
    ASSERT_TRUE(server);
    // The casts only bring both sides to one pointer type. What is compared is identity, so a
    // second session holding the same data would fail here.
    EXPECT_EQ(server->GetSession(), std::static_pointer_cast<ILYS_Session>(session()));
    EXPECT_EQ(zv::zvSession(), std::static_pointer_cast<ILYS_Session>(session()));
    EXPECT_EQ(zv::zvPatient()->DFN(), testkit::demo::patient.dfn);
    // One service is asked for by name and the encounter below by class id; each result is then
    // queried for the interface wanted.
    auto patient = com::queryInterface<ILYS_Patient>(session()->GetService(QStringLiteral("lys_patient.patient")));
    ASSERT_TRUE(patient);
    EXPECT_EQ(patient->PatientName(), testkit::demo::patient.name);
    auto encounter = com::queryInterface<ILYS_Encounter>(session()->GetServiceByID(hostids::encounterClass()));
    ASSERT_TRUE(encounter);
    EXPECT_EQ(encounter->VisitIEN(), testkit::demo::visit.ien);
    EXPECT_EQ(encounter->LocationIEN(), testkit::demo::visit.locationIen);
    EXPECT_TRUE(encounter->Prepare(44));
    EXPECT_EQ(zv::zvUser()->Handle(), testkit::demo::user.duz);
    EXPECT_FALSE(session()->GetHostObject(hostids::jexProgId())); // outside a real host
    EXPECT_EQ(session()->ConnectionState(), 1);
    // A property that was not set reads as null, which differs from an empty text; once set, it is
    // held by the session for later reads.
    EXPECT_TRUE(session()->GetProperty(QStringLiteral("TAVParam_X")).isNull());
    session()->SetProperty(QStringLiteral("TAVParam_X"), com::Variant(QStringLiteral("1")));
    EXPECT_EQ(session()->GetProperty(QStringLiteral("TAVParam_X")).toString(), QStringLiteral("1"));
}

TEST_F(DemoHostTest, AsynchronousRepliesComeBackOnTheMainThreadAndAbortedOnesAreDropped)
{
    // Both calls share this sink, so only the handle in front of a reply tells the kept call from
    // the aborted one.
    auto sink = std::make_shared<RecordingSink>();
    const RpcHandle kept = session()->RPCAsync(QStringLiteral("TAVVPED GETOS"), com::Variant(QStringLiteral("11")), sink, true);
    const RpcHandle dropped = session()->RPCAsync(QStringLiteral("TAVVPED GETNAME"), com::Variant(QStringLiteral("12")), sink, true);
    EXPECT_GT(kept, 0);
    session()->RPCAbort(dropped);
    // One reply is not enough to stop on: the server must have nothing pending either, so that a
    // reply to the aborted call would have had its chance to arrive.
    ASSERT_TRUE(pollUntil([&] { return !sink->got.isEmpty() && server.pendingCount(uid()) == 0; }));
    // One more turn of the event loop brings out a reply still queued for the sink, which the
    // count below would then catch.
    QCoreApplication::processEvents();
    ASSERT_EQ(sink->got.size(), 1);
    EXPECT_TRUE(sink->got[0].startsWith(QStringLiteral("%1:TOPIC: DM-DIET").arg(kept)));
    EXPECT_FALSE(sink->offMain);
}

TEST_F(DemoHostTest, EventRegistrationsFollowTheServersSubscriptionsAndReachEachSinkOnce)
{
    auto a = std::make_shared<RecordingSink>();
    auto b = std::make_shared<RecordingSink>();
    // One sink takes a name and also its longer form, the other takes the same name twice, so four
    // registrations stand behind two event names and two sinks.
    session()->RegisterEvent(QStringLiteral("TKC.7"), a);
    session()->RegisterEvent(QStringLiteral("TKC.7.PED"), a);
    session()->RegisterEvent(QStringLiteral("TKC.7.PED"), b);
    session()->RegisterEvent(QStringLiteral("TKC.7.PED"), b); // twice: delivered once
    EXPECT_TRUE(server.isSubscribed(uid(), QStringLiteral("TKC.7.PED")));
    EXPECT_EQ(session()->registeredEvents(), (QStringList{QStringLiteral("TKC.7"), QStringLiteral("TKC.7.PED")}));

    // Deleting the patient's education event makes the server raise TKC.7.PED, which both sinks
    // then wait for.
    EXPECT_EQ(session()->RPCStr(QStringLiteral("TAVVPED DEL"), com::Variant(QStringLiteral("1"))), QStringLiteral("1"));
    ASSERT_TRUE(pollUntil([&] { return !a->events.isEmpty() && !b->events.isEmpty(); }));
    // The sink has two registrations, yet it hears a single event, under the full name.
    EXPECT_EQ(a->events, QStringList{QStringLiteral("TKC.7.PED")});
    EXPECT_EQ(b->events, QStringList{QStringLiteral("TKC.7.PED")});
    EXPECT_FALSE(a->offMain);

    session()->UnregisterEvent(QStringLiteral("TKC.7.PED"), a);
    EXPECT_TRUE(server.isSubscribed(uid(), QStringLiteral("TKC.7.PED"))); // b still listens
    // One call is enough although b registered twice: repeated registrations are not counted, and
    // a leftover one would keep the server's subscription alive.
    session()->UnregisterEvent(QStringLiteral("TKC.7.PED"), b);
    session()->UnregisterEvent(QStringLiteral("TKC.7"), a);
    EXPECT_TRUE(server.subscriptions(uid()).isEmpty());
}

TEST_F(DemoHostTest, TheHostedControlReachesTheSessionAndHearsItsPatientEventOverTheBroker)
{
    // The control's library is loaded from its build folder, and its class must then be found by
    // name without any record in the registry's store, as checked below.
    const zvDemoHost::RegisteredComponents components =
        zvDemoHost::registerComponentLibraries({QStringLiteral(ZV_DEMO_TEST_CONTROL_DIR)});
    EXPECT_TRUE(components.problems.isEmpty()) << components.problems.join(u'\n').toStdString();
    ASSERT_TRUE(components.progIds.contains(demotestcontrol::controlProgId()));
    // For this process only: nothing in the user's registration records.
    EXPECT_FALSE(com::ClassRegistry::instance().store()->find(demotestcontrol::controlClass()));

    DemoHostWindow window(*host);
    window.show();
    ASSERT_TRUE(window.showControl(demotestcontrol::controlProgId())) << window.errorString().toStdString();
    auto control = window.site().as<IDemoTestControl>();
    ASSERT_TRUE(control);
    // The session in the form used to compare with what the control got by two ways, from its
    // services and from the common library; both must be this very object.
    const com::UnknownPtr ours = session();
    EXPECT_EQ(control->servicesSession(), ours);
    EXPECT_EQ(control->commonSession(), ours);
    EXPECT_EQ(control->patientName(), testkit::demo::patient.name);
    EXPECT_TRUE(control->canEdit());
    EXPECT_EQ(control->registeredNames(), QStringList{QStringLiteral("TKC.7.PED")});
    EXPECT_EQ(control->rows(), (QStringList{QStringLiteral("DM-DIET"), QStringLiteral("TO-QUIT SMOKING")}));

    // The save is answered at once, but the test waits for the event it raises. By the time the
    // control has heard it, its rows have grown from two to three.
    EXPECT_EQ(control->save(newEvent), QStringLiteral("3"));
    ASSERT_TRUE(pollUntil([&] { return !control->eventsHeard().isEmpty(); }));
    EXPECT_EQ(control->eventsHeard(), QStringList{QStringLiteral("TKC.7.PED")});
    EXPECT_EQ(control->rows().size(), 3);

    // Closing has to release the control and, with it, its event subscriptions; the server's list
    // is expected to be empty straight away, with no poll in between.
    window.close();
    EXPECT_FALSE(window.site().control());
    EXPECT_TRUE(server.subscriptions(uid()).isEmpty());
}

TEST_F(DemoHostTest, AControlThatCannotBeMadeIsShownAsAProblem)
{
    DemoHostWindow window(*host);
    window.show();
    // The libraries beside the program that would not load may be where the class was.
    window.setLoadProblems({QStringLiteral("KepTavBroken.so: not a shared library")});
    window.setComponentFolders({QStringLiteral("/opt/zv/components"), QStringLiteral("/home/demo/build/lib")});
    // A control that cannot be made gives a false result with the reason in errorString, so the
    // caller has no exception to catch.
    EXPECT_FALSE(window.showControl(QStringLiteral("No.Such.Control")));
    EXPECT_TRUE(window.errorString().contains(QStringLiteral("No.Such.Control")));
    // Every folder looked in is named, not only the program's own.
    EXPECT_TRUE(window.errorString().contains(
        QStringLiteral("no component library in the folders looked in (/opt/zv/components, /home/demo/build/lib) offers")))
        << window.errorString().toStdString();
    EXPECT_FALSE(window.errorString().contains(QStringLiteral("beside the program"))) << window.errorString().toStdString();
    EXPECT_TRUE(window.errorString().contains(QStringLiteral("KepTavBroken.so: not a shared library")));
    // The bare system wording for an unknown class would tell the user nothing about the folders
    // or the library that failed to load, so it must not appear.
    EXPECT_FALSE(window.errorString().contains(QStringLiteral("Invalid class string"))) << window.errorString().toStdString();
    auto *problem = window.findChild<QLabel *>(QStringLiteral("lblProblem"));
    ASSERT_TRUE(problem);
    // By default a QLabel guesses whether its text is rich text. Plain text keeps folder names and
    // loader messages as they are, even with angle brackets in them.
    EXPECT_EQ(problem->textFormat(), Qt::PlainText);
    EXPECT_EQ(problem->text(), window.errorString());
}

TEST_F(DemoHostTest, ReportTextOpensAReadOnlyWindow)
{
    // The script runs while ReportText has the window open, so it must be in place before that
    // call.
    prompts.onForm(QStringLiteral("DemoReportWindow"), [](QDialog &dialog) {
        // The cast depends on the form name above: only a DemoReportWindow may carry it, as
        // nothing checks the type here.
        auto &report = static_cast<zvDemoHost::DemoReportWindow &>(dialog);
        EXPECT_EQ(report.windowTitle(), QStringLiteral("Visit Detail"));
        EXPECT_TRUE(report.txtReport->isReadOnly());
        // The carriage return and line feed passed in come back as one line break, and the tags
        // stay visible as text instead of making anything bold.
        EXPECT_EQ(report.txtReport->toPlainText(), QStringLiteral("VISIT 456\n<b>not bold</b>"));
        dialog.reject();
    });
    host->print()->ReportText(QStringLiteral("VISIT 456\r\n<b>not bold</b>"), QStringLiteral("Visit Detail"), QString(),
                              QString(), QString(), 80, true, true);
}

TEST_F(DemoHostTest, ThePatientEducationControlAddsAnEventAndHearsItComeBackOverTheBroker)
{
    const zvDemoHost::RegisteredComponents components = zvDemoHost::registerComponentLibraries({QStringLiteral(ZV_PATIENT_ED_DIR)});
    ASSERT_TRUE(components.progIds.contains(QStringLiteral("KepTavPatientEd.tavPatEd")));
    ASSERT_TRUE(components.progIds.contains(QStringLiteral("tavZvDate.tavZvDat")));

    DemoHostWindow window(*host);
    window.show();
    ASSERT_TRUE(window.showControl(QStringLiteral("KepTavPatientEd.tavPatEd"))) << window.errorString().toStdString();
    auto *grid = window.findChild<grid::Grid *>(QStringLiteral("fgData"));
    auto *add = window.findChild<QPushButton *>(QStringLiteral("cmd(0)"));
    ASSERT_TRUE(grid && add);
    // The heading row and the patient's two events.
    ASSERT_EQ(grid->rows(), 3);
    // The server's record says DM-DIET; the control changes the capitals for display, so the grid
    // is compared with the changed form.
    EXPECT_EQ(grid->textMatrix(1, 1), QStringLiteral("Dm-Diet"));
    EXPECT_TRUE(add->isEnabled());
    EXPECT_TRUE(server.isSubscribed(uid(), QStringLiteral("TKC.7.PED")));
    EXPECT_TRUE(server.isSubscribed(uid(), QStringLiteral("REFRESH")));
    // Counts the list fetches in the server's log. The row count cannot show a second reload,
    // because it stays the same when the same events are read again.
    const auto gets = [&] {
        int n = 0;
        for (const testkit::LoggedRequest &logged : server.requests())
            n += logged.request.rpcName() == QLatin1String("TAVVPED GET");
        return n;
    };
    ASSERT_EQ(gets(), 1);

    prompts.onForm(QStringLiteral("frmLookupEd"), [](QDialog &selector) {
        auto *tree = selector.findChild<grid::Grid *>(QStringLiteral("fgEd"));
        ASSERT_TRUE(tree);
        // The topic is found by its number, 12, in column 4, so the test does not depend on where
        // the tree places it.
        const int row = tree->findRow(QStringLiteral("12"), 4);
        ASSERT_GT(row, 0);
        // The row may lie in a closed branch, so the branches above it are opened before it is
        // made current.
        tree->expandTo(row);
        tree->setRow(row);
        selector.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    prompts.onForm(QStringLiteral("frmAddPatEd"), [](QDialog &form) {
        EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("txtEd"))->text(), QStringLiteral("Diabetes-Exercise"));
        form.findChild<QLineEdit *>(QStringLiteral("txtTime"))->setText(QStringLiteral("20"));
        form.findChild<QPlainTextEdit *>(QStringLiteral("txtComment"))->setPlainText(QStringLiteral("Walked together"));
        form.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    // The click returns after both forms are done and the control has reloaded by itself: fetches
    // go from 1 to 2 and rows from 3 to 4 before any event is polled.
    add->click();
    EXPECT_EQ(grid->rows(), 4);
    EXPECT_EQ(gets(), 2);
    EXPECT_EQ(demo.education().events(7).size(), 3);

    // The server's event for the patient comes back through the poll and reloads once more.
    ASSERT_TRUE(pollUntil([&] { return gets() == 3; }));
    // The reload replaces the rows instead of adding to them, so the new event is still listed
    // once.
    EXPECT_EQ(grid->rows(), 4);

    // The host's properties of the control.
    auto properties = window.site().as<KepTavPatientED::_tavPatEd>();
    ASSERT_TRUE(properties);
    EXPECT_FALSE(properties->RequireCACKey());
    // Set through the interface the host sees, then checked on the button itself, so a property
    // that only remembered its value would fail.
    properties->SetHideButtons(true);
    EXPECT_TRUE(properties->HideButtons());
    EXPECT_TRUE(add->isHidden());

    window.close();
    EXPECT_TRUE(server.subscriptions(uid()).isEmpty());
}

namespace {

// The host's sign-on before anything is shown: the demo server, a host given no codes.
class DemoHostSignOnTest : public ::testing::Test
{
protected:
    // Sign-on is left to the tests, because the form or the refusal has to be scripted before the
    // host asks.
    void SetUp() override
    {
        demo.install(server);
        host = std::make_unique<DemoHost>();
        host->setServer(server.address(), server.port());
    }

    void TearDown() override
    {
        host.reset();
        zv::ReleaseAll(); // a sign-on that went through left the common library holding this host's session
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(QStringLiteral(" | ")).toStdString();
    }

    // Fills in the right access code and the given verify code, then presses OK. Only the verify
    // code varies, so "WRONG" makes a pair the server refuses.
    static void giveCodes(QDialog &form, const QString &verify)
    {
        form.findChild<QLineEdit *>(QStringLiteral("edtUsername"))->setText(testkit::DemoDataSet::accessCode());
        form.findChild<QLineEdit *>(QStringLiteral("edtPassword"))->setText(verify);
        form.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    }

    testkit::ScriptedPrompts prompts;
    testkit::FakeClock clock;
    testkit::DemoDataSet demo;
    testkit::LoopbackBrokerServer server;
    std::unique_ptr<DemoHost> host;
};

} // namespace

TEST_F(DemoHostSignOnTest, ClosingTheSignOnFormIsNoErrorAndAsksNothingMore)
{
    // Each way is a script that runs inside the open form, so the same checks can follow a button,
    // a key and a refused code.
    const struct
    {
        const char *name;
        std::function<void(QDialog &)> close;
    } ways[] = {
        {"Cancel button", [](QDialog &form) { form.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click(); }},
        {"Escape", [](QDialog &form) { QTest::keyClick(&form, Qt::Key_Escape); }},
        {"after a refused code",
         [](QDialog &form) {
             // The refusal's message comes up during this call and is answered by the script the
             // loop adds for this row.
             giveCodes(form, QStringLiteral("WRONG"));
             ASSERT_TRUE(form.isVisible()); // the form asks again itself
             form.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        // Otherwise the messages of an earlier way would be searched again at the end of this
        // pass.
        prompts.clearShown();
        prompts.onForm(QStringLiteral("frmSignon"), way.close);
        // Only this way brings up a message. An answer scripted for the others would stay unused
        // and fail the teardown. The view compares the characters, not the addresses of the two
        // strings.
        if (QByteArrayView(way.name) == "after a refused code")
            prompts.answer(ui::IDOK, QStringLiteral("Not a valid ACCESS CODE/VERIFY CODE pair."));
        // A cancel is false with cancelled() set and no error text; the server that cannot be
        // reached, further down, gives the opposite pair. No "Try again?" is scripted, as none may
        // be asked.
        EXPECT_FALSE(host->signOnWithRetry());
        EXPECT_TRUE(host->cancelled());
        EXPECT_TRUE(host->errorString().isEmpty());
        EXPECT_FALSE(host->broker().Connected());
        for (const testkit::ScriptedPrompts::Shown &shown : prompts.shown())
            EXPECT_FALSE(shown.text.contains(QStringLiteral("Sign-on not completed"))) << shown.text.toStdString();
    }
}

TEST_F(DemoHostSignOnTest, ASignOnFormThatTimesOutSaysSoPlainlyAndOffersToTryAgain)
{
    // The form closes by itself after an idle minute: that is no cancel, and no error either.
    prompts.onForm(QStringLiteral("frmSignon"), [this](QDialog &form) {
        // Moves the fake clock on by 60000 milliseconds while the form is open; it must have
        // closed itself before the script goes on.
        clock.advance(60000);
        EXPECT_FALSE(form.isVisible());
    });
    prompts.answer(ui::IDRETRY, QStringLiteral("Try again?"), QStringLiteral("zvDemoHost"));
    // The second script for the same form name serves the second opening: the first form times
    // out, Retry opens another, and that one gets valid codes.
    prompts.onForm(QStringLiteral("frmSignon"), [](QDialog &form) { giveCodes(form, testkit::DemoDataSet::verifyCode()); });
    EXPECT_TRUE(host->signOnWithRetry()) << host->errorString().toStdString();
    EXPECT_TRUE(host->broker().Connected());
    // The question about trying again is the only message, so the timeout is not also reported in
    // an error box.
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].startsWith(QStringLiteral("The sign-on timed out"))) << prompts.messages()[0].toStdString();
    EXPECT_FALSE(prompts.messages()[0].contains(QStringLiteral("Sign-on not completed")));
    EXPECT_FALSE(prompts.messages()[0].contains(QStringLiteral("An error was encountered")));
    EXPECT_FALSE(host->timedOut()); // the second try signed on
}

TEST_F(DemoHostSignOnTest, AServerThatCannotBeReachedIsAskedAboutUntilTheUserStops)
{
    // No sign-on form is scripted, because the refused connection ends each attempt before one is
    // needed. Retry leads to a second attempt and Cancel stops there, which makes the two messages
    // counted below.
    server.setRefuseConnections(true);
    prompts.answer(ui::IDRETRY, QStringLiteral("Try again?"));
    prompts.answer(ui::IDCANCEL, QStringLiteral("Try again?"));
    EXPECT_FALSE(host->signOnWithRetry());
    // Cancel on the question ends the retries but does not count as a cancelled sign-on: the
    // connection error remains the result.
    EXPECT_FALSE(host->cancelled());
    EXPECT_FALSE(host->errorString().isEmpty());
    ASSERT_EQ(prompts.messages().size(), 2);
    // The message names the port that was tried, so the user can see which server did not answer.
    EXPECT_TRUE(prompts.messages()[0].contains(QString::number(server.port())));
    EXPECT_FALSE(prompts.messages()[0].contains(QStringLiteral("timed out")));
}

TEST_F(DemoHostTest, OnlyComponentLibrariesRegisterAndOnlyControlsAreOffered)
{
    // Another program's library passes quietly; a component library that cannot load is named.
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZV_PLAIN_MODULE), folder.filePath(QStringLiteral("zvManagerApplet.so"))));
    QFile broken(folder.filePath(QStringLiteral("KepTavBroken.so")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a shared library");
    // Closing writes out the buffered text, so the file has its contents on disk when the folder
    // is read.
    broken.close();
    const zvDemoHost::RegisteredComponents strays = zvDemoHost::registerComponentLibraries({folder.path()});
    // Two files and one problem: the plain module is neither registered nor reported, and only the
    // broken component library is named.
    ASSERT_EQ(strays.problems.size(), 1) << strays.problems.join(u'\n').toStdString();
    EXPECT_TRUE(strays.problems[0].startsWith(QStringLiteral("KepTavBroken.so: ")));
    EXPECT_TRUE(strays.progIds.isEmpty());

    const zvDemoHost::RegisteredComponents built = zvDemoHost::registerComponentLibraries({QStringLiteral(ZV_COMPONENT_DIR)});
    EXPECT_TRUE(built.problems.isEmpty()) << built.problems.join(u'\n').toStdString();
    // A class can register without being offered as a control: LYS_User.User must be among the
    // progIds but not among the controls, while tavZvDate.tavZvDat must be in both.
    const struct
    {
        const char *progId;
        bool control;
    } classes[] = {
        {"KepTavExams.tavExams", true},     {"zvPatPhoto.PatPhoto", true},
        {"JOVCWAD.CWAD", true},             {"tavZvDate.tavZvDat", true},
        {"LYS_User.User", false},           {"JOVContextAdapter.ContextAdapter", false},
        {"zvDate.zvDates", false},
    };
    for (const auto &c : classes) {
        SCOPED_TRACE(c.progId);
        EXPECT_TRUE(built.progIds.contains(QString::fromLatin1(c.progId)));
        EXPECT_EQ(built.controls.contains(QString::fromLatin1(c.progId)), c.control);
    }
}

namespace {

// A listener of the host's patient or visit changes: it answers Pending as told, records
// what it hears and, at Committed, the context it then reads.
template <class Events>
class ChangeListener : public Events
{
public:
    ChangeListener(std::function<QString()> answer = {}) : m_answer(std::move(answer)) {}
    // An empty text agrees to the change and any other text refuses it and gives the reason. A
    // listener made without an answer function therefore always agrees.
    QString Pending(bool Silent) override
    {
        heard << (Silent ? QStringLiteral("Pending silent") : QStringLiteral("Pending"));
        return m_answer ? m_answer() : QString();
    }
    // Reads patient and visit at the moment of the call, so "Committed 15 470" shows that both had
    // already changed when the listener was told.
    void Committed() override
    {
        heard << QStringLiteral("Committed %1 %2").arg(zv::zvPatient()->DFN()).arg(zv::zvEncounter()->VisitIEN());
    }
    void Canceled() override { heard << QStringLiteral("Canceled"); }

    QStringList heard;

private:
    std::function<QString()> m_answer;
};

using PatientListener = ChangeListener<ILYS_PatientEvents>;
using VisitListener = ChangeListener<ILYS_EncounterEvents>;

} // namespace

TEST_F(DemoHostTest, APatientChangeAsksEveryListenerThenCommitsThePatientWithItsVisit)
{
    auto first = std::make_shared<PatientListener>();
    auto second = std::make_shared<PatientListener>();
    auto visit = std::make_shared<VisitListener>();
    session()->RegisterContextSink(first);
    session()->RegisterContextSink(second);
    host->encounter()->events().advise(visit);
    QCoreApplication::processEvents(); // the visit's own first Committed, as a control hears it
    // The comparison below is of the whole list, so what was heard before the change must be gone.
    visit->heard.clear();

    // Patient listeners sit on the session and the visit listener on the encounter's events, yet
    // one call has to ask all of them before it commits.
    const DemoHost::PatientChange change = host->changePatient(testkit::demo::child.dfn);
    EXPECT_EQ(change.outcome, DemoHost::PatientChange::Committed);
    // Both listeners hear the new patient with the new patient's visit, before the visit's.
    const QStringList committed{QStringLiteral("Pending"), QStringLiteral("Committed 15 470")};
    EXPECT_EQ(first->heard, committed);
    EXPECT_EQ(second->heard, committed);
    EXPECT_EQ(visit->heard, committed);
    EXPECT_EQ(zv::zvPatient()->PatientName(), testkit::demo::child.name);
    EXPECT_EQ(zv::zvEncounter()->VisitIEN(), testkit::demo::childVisit.ien);

    // The same patient again: nobody is asked.
    EXPECT_EQ(host->changePatient(testkit::demo::child.dfn).outcome, DemoHost::PatientChange::Unchanged);
    // Still the two entries of the first change: an unchanged patient brings neither a question
    // nor a second Committed.
    EXPECT_EQ(first->heard.size(), 2);
    session()->UnregisterContextSink(first);
    session()->UnregisterContextSink(second);
}

TEST_F(DemoHostTest, ARefusalOfThePatientOrOfTheVisitKeepsBothAndEveryListenerHearsCanceled)
{
    const struct
    {
        const char *name;
        bool patientRefuses;
        bool visitRefuses;
    } rows[] = {
        {"a patient listener refuses", true, false},
        {"a visit listener refuses", false, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The answer functions refer to the loop's row, so the listeners have to be taken off
        // before the pass ends, as the last lines of the loop do.
        auto refusing = std::make_shared<PatientListener>([&] { return row.patientRefuses ? QStringLiteral("Busy.") : QString(); });
        auto after = std::make_shared<PatientListener>();
        auto visit = std::make_shared<VisitListener>([&] { return row.visitRefuses ? QStringLiteral("Visit open.") : QString(); });
        session()->RegisterContextSink(refusing);
        session()->RegisterContextSink(after);
        // The cookie is what unadvise needs at the end of the pass; a listener left over from the
        // first pass would still be asked in the second.
        const quint32 cookie = host->encounter()->events().advise(visit);
        QCoreApplication::processEvents();
        visit->heard.clear();

        const DemoHost::PatientChange change = host->changePatient(testkit::demo::child.dfn);
        EXPECT_EQ(change.outcome, DemoHost::PatientChange::Refused);
        // Exactly one reason, because the asking stops at the first refusal.
        EXPECT_EQ(change.refusals, QStringList{row.patientRefuses ? QStringLiteral("Busy.") : QStringLiteral("Visit open.")});
        EXPECT_EQ(zv::zvPatient()->DFN(), testkit::demo::patient.dfn);
        EXPECT_EQ(zv::zvEncounter()->VisitIEN(), testkit::demo::visit.ien);
        EXPECT_EQ(refusing->heard, (QStringList{QStringLiteral("Pending"), QStringLiteral("Canceled")}));
        // After a refusal nobody else is asked; everyone hears the change is off.
        const QStringList askedThenCanceled{QStringLiteral("Pending"), QStringLiteral("Canceled")};
        // When the first patient listener refuses, this one hears Canceled without having been
        // asked. When the visit refuses, both patient listeners had already agreed, so it hears
        // the question and then Canceled.
        EXPECT_EQ(after->heard, row.patientRefuses ? QStringList{QStringLiteral("Canceled")} : askedThenCanceled);
        // After a patient listener's refusal the visit listener hears nothing, neither question
        // nor cancel, because the change had not got as far as the visit.
        EXPECT_EQ(visit->heard, row.patientRefuses ? QStringList() : askedThenCanceled);
        session()->UnregisterContextSink(refusing);
        session()->UnregisterContextSink(after);
        host->encounter()->events().unadvise(cookie);
    }
}

TEST_F(DemoHostTest, AChangeAskedForWhileAnotherIsAskedOrOfNoDemoPatientIsRefused)
{
    DemoHost::PatientChange inner;
    auto nested = std::make_shared<PatientListener>([&] {
        // A listener's question lets the event loop run: another change comes meanwhile.
        inner = host->changePatient(testkit::demo::child.dfn);
        // The listener itself agrees, so the outer change goes through. The inner one has to be
        // refused without asking anybody; otherwise it would call this same listener again and
        // nest without end.
        return QString();
    });
    session()->RegisterContextSink(nested);
    EXPECT_EQ(host->changePatient(testkit::demo::child.dfn).outcome, DemoHost::PatientChange::Committed);
    EXPECT_EQ(inner.outcome, DemoHost::PatientChange::Refused);
    EXPECT_EQ(inner.refusals, QStringList{QStringLiteral("Another patient change is under way.")});
    EXPECT_EQ(zv::zvPatient()->DFN(), testkit::demo::child.dfn);
    // Taken off before the next attempt, so that the listener cannot start another change and
    // overwrite inner.
    session()->UnregisterContextSink(nested);

    // A patient the demo data lacks is refused with a reason, and the patient committed just
    // before, not the one from sign-on, stays current.
    const DemoHost::PatientChange unknown = host->changePatient(8);
    EXPECT_EQ(unknown.outcome, DemoHost::PatientChange::Refused);
    EXPECT_EQ(unknown.refusals, QStringList{QStringLiteral("The demo data has no patient 8.")});
    EXPECT_EQ(zv::zvPatient()->DFN(), testkit::demo::child.dfn);
}
