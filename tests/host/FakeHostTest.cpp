/*
 * Exercises a fake host application that registers a server class, hands out a session and serves
 * patient, user, site, encounter and print objects through it. State is set through the concrete
 * fakes and read back through the zv interfaces that controls use. ContextSink is the receiving
 * end of the patient and encounter events. Each test builds its own FakeHost, which has to stay
 * alive while the server class is needed.
 */
#include "testkit/host/FakeHost.h"

#include "common/host/HostClassIds.h"
#include "common/host/IJEX.h"
#include "common/host/ILYS_Server.h"
#include "platform/com/ClassRegistry.h"

#include <QWidget>

#include <gtest/gtest.h>

using zv::testkit::FakeHost;
namespace hostids = zv::hostids;

namespace {

// A control's context sink: answers Pending with a set text and counts the rest.
struct ContextSink : zv::ILYS_PatientEvents, zv::ILYS_EncounterEvents
{
    // One override answers for both event interfaces. An empty refusal agrees to the change; any
    // other text is the objection that firePending hands back.
    QString Pending(bool silent) override
    {
        pendingSilent << silent;
        return refusal;
    }
    void Committed() override { ++committed; }
    void Canceled() override { ++canceled; }

    QString refusal;
    QList<bool> pendingSilent;
    int committed = 0;
    int canceled = 0;
};

} // namespace

TEST(FakeHost, ServesTheSessionThroughTheHostServerClass)
{
    FakeHost host;
    // The server is created from the class registry without naming the host, yet it must give out
    // this host's session.
    auto server = zv::com::ClassRegistry::instance().create<zv::ILYS_Server>(hostids::serverClass());
    ASSERT_TRUE(server);
    auto session = server->GetSession();
    EXPECT_EQ(session, host.session());

    // Acts on the server already in hand, which then gives null instead of throwing.
    host.setSessionAvailable(false);
    EXPECT_FALSE(server->GetSession());
}

TEST(FakeHost, TheServerClassGoesWithTheHost)
{
    {
        // The block ends the host's life before the registry is asked below.
        FakeHost host;
    }
    EXPECT_THROW(zv::com::ClassRegistry::instance().createInstance(hostids::serverClass()), zv::com::ComError);
}

TEST(FakeHost, StartsServicesByProgIdAndClassIdentifier)
{
    FakeHost host;
    auto session = host.session();
    // Holding the object as an UnknownPtr lets one row type fit services of different classes.
    struct Row
    {
        QString progId;
        QUuid clsid;
        zv::com::UnknownPtr object;
    };
    const Row rows[] = {
        {hostids::patientProgId(), hostids::patientClass(), host.patient()},
        {hostids::userProgId(), hostids::userClass(), host.user()},
        {hostids::siteProgId(), hostids::siteClass(), host.site()},
        {hostids::encounterProgId(), hostids::encounterClass(), host.encounter()},
        {hostids::printProgId(), hostids::printClass(), host.print()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.progId.toStdString());
        // Both lookups must lead to the very object the host holds, not to an equal one.
        EXPECT_EQ(session->GetService(row.progId), row.object);
        EXPECT_EQ(session->GetServiceByID(row.clsid), row.object);
    }
    EXPECT_EQ(zv::com::requireInterface<zv::ILYS_Patient>(session->GetService(hostids::patientProgId())), host.patient());
    // The service is found, but it is the patient and has no user interface, so requireInterface
    // throws.
    EXPECT_THROW(zv::com::requireInterface<zv::ILYS_User>(session->GetService(hostids::patientProgId())), zv::com::ComError);

    // Removing a service by its ProgID takes it away from the lookup by class identifier too, and
    // a missing service is null, not an error.
    host.removeService(hostids::userProgId());
    EXPECT_FALSE(session->GetService(hostids::userProgId()));
    EXPECT_FALSE(session->GetServiceByID(hostids::userClass()));
}

TEST(FakeHost, OffersTheInterfaceManagerOnlyInsideTheHost)
{
    FakeHost host;
    auto session = host.session();
    auto jex = zv::com::queryInterface<zv::IJEX>(session->GetHostObject(hostids::jexProgId()));
    ASSERT_TRUE(jex);
    EXPECT_EQ(session->GetHostObjectByID(hostids::jexClass(), 0), host.jex());
    QWidget control;
    jex->ActivateControl(&control);
    // The next line indexes the list, so the test has to stop here when it is empty.
    ASSERT_EQ(host.jex()->activated().size(), 1);
    EXPECT_EQ(host.jex()->activated()[0], &control);

    // The change shows on a session fetched earlier: both lookups now give null.
    host.setInsideHost(false);
    EXPECT_FALSE(session->GetHostObject(hostids::jexProgId()));
    EXPECT_FALSE(session->GetHostObjectByID(hostids::jexClass(), 0));
}

TEST(FakeHost, ContextObjectsCarryTheStateATestSets)
{
    FakeHost host;
    host.patient()->setDFN(7);
    host.patient()->setSex(QStringLiteral("F"));
    host.encounter()->setVisitIEN(1234);
    host.encounter()->setVisitCategory(QStringLiteral("E"));
    host.encounter()->setDiagnosisSaveValue(3);
    // Only 44 gets an answer; Prepare(12) below gives true without any setting, and both calls are
    // recorded in order.
    host.encounter()->setPrepareResult(44, false);
    host.user()->setHandle(99);
    host.user()->setKey(QStringLiteral("PROVIDER"), true);
    host.user()->setKeyAnswer(QStringLiteral("@TAV PARAM"), QStringLiteral("1"));
    host.site()->setFacilityName(QStringLiteral("CLINIC"));

    zv::ILYS_Patient &patient = *host.patient();
    zv::ILYS_Encounter &encounter = *host.encounter();
    zv::ILYS_User &user = *host.user();
    EXPECT_EQ(patient.DFN(), 7);
    EXPECT_EQ(patient.Sex(), QStringLiteral("F"));
    EXPECT_EQ(encounter.VisitIEN(), 1234);
    EXPECT_EQ(encounter.DiagnosisSaveValue(), 3);
    EXPECT_TRUE(encounter.Prepare(12));
    EXPECT_FALSE(encounter.Prepare(44));
    EXPECT_EQ(host.encounter()->prepareCalls(), (QList<int>{12, 44}));
    encounter.SetVisitIEN(55);
    EXPECT_EQ(encounter.VisitIEN(), 55);
    EXPECT_EQ(user.Handle(), 99);
    // The key was set in capitals, so the lookup must ignore case.
    EXPECT_TRUE(user.HasKey(QStringLiteral("provider")));
    EXPECT_FALSE(user.HasKey(QStringLiteral("TAVZ CAC")));
    // One digit per name, in the order asked: PROVIDER is held, TAVZ CAC is not, and the third
    // name gives the answer set for it, 1.
    EXPECT_EQ(user.HasKeys(QStringLiteral("PROVIDER^TAVZ CAC^@TAV PARAM")), QStringLiteral("1^0^1"));
    EXPECT_EQ(host.site()->FacilityName(), QStringLiteral("CLINIC"));

    int selections = 0;
    // Plays the part of the user picking a patient: it runs inside SelectPatient, so the new DFN
    // is in place when that call returns.
    host.patient()->onSelectPatient([&] {
        ++selections;
        host.patient()->setDFN(8);
    });
    patient.SelectPatient();
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(patient.DFN(), 8);
}

TEST(FakeHost, FiresContextEventsAtAdvisedSinks)
{
    FakeHost host;
    auto sink = std::make_shared<ContextSink>();
    auto quiet = std::make_shared<ContextSink>();
    sink->refusal = QStringLiteral("Unsaved entries");

    // Advised through the connection point, as the host finds it by the event interface.
    auto point = host.patient()->findConnectionPoint(zv::ILYS_PatientEvents::iid());
    ASSERT_TRUE(point);
    // Each event interface has its own connection point, and the patient has none for encounter
    // events.
    EXPECT_FALSE(host.patient()->findConnectionPoint(zv::ILYS_EncounterEvents::iid()));
    const quint32 cookie = point->advise(sink);
    host.encounter()->advise(quiet);

    // Gathers the objections of the patient's sinks; quiet is advised on the encounter and adds
    // nothing.
    EXPECT_EQ(host.patient()->firePending(true), QStringList{"Unsaved entries"});
    EXPECT_EQ(sink->pendingSilent, QList<bool>{true});
    host.patient()->fireCommitted();
    host.patient()->fireCanceled();
    EXPECT_EQ(sink->committed, 1);
    EXPECT_EQ(sink->canceled, 1);
    EXPECT_EQ(quiet->committed, 0);

    // A sink that answers with an empty text leaves no entry, so an empty list means that nobody
    // objects.
    EXPECT_TRUE(host.encounter()->firePending().isEmpty());
    host.encounter()->fireCommitted();
    EXPECT_EQ(quiet->committed, 1);

    // The cookie from advise is what ends this one connection.
    point->unadvise(cookie);
    host.patient()->fireCommitted();
    EXPECT_EQ(sink->committed, 1);
}

TEST(FakeHost, SessionContextSinksHearThePatient)
{
    FakeHost host;
    auto sink = std::make_shared<ContextSink>();
    // The session passes the sink on to the patient, where it is counted; it is taken off again by
    // its pointer, without a cookie.
    host.session()->RegisterContextSink(sink);
    EXPECT_EQ(host.patient()->sinkCount(), 1);
    host.patient()->fireCommitted();
    EXPECT_EQ(sink->committed, 1);
    host.session()->UnregisterContextSink(sink);
    EXPECT_EQ(host.patient()->sinkCount(), 0);
    host.patient()->fireCommitted();
    EXPECT_EQ(sink->committed, 1);
}

TEST(FakeHost, PrintServiceRecordsReportsAndWindows)
{
    FakeHost host;
    zv::IzvPrintX &print = *host.print();
    // The last argument chooses between modal and modeless. A modeless window stays open after the
    // call, so ShowReportBox can find it by the returned number until the user closes it.
    const int modeless = print.ReportBox(QStringLiteral("A\r\nB\r\n"), QStringLiteral("Visit"), QStringLiteral("@PATIENT"),
                                         QStringLiteral("@PATIENT"), QStringLiteral("**PAGE BREAK**"), 80, true, false);
    EXPECT_TRUE(print.ShowReportBox(modeless, true));
    host.print()->closeByUser(modeless);
    EXPECT_FALSE(print.ShowReportBox(modeless, true));
    const int modal = print.ReportBox(QStringLiteral("C"), QStringLiteral("T"), {}, {}, QStringLiteral("**PAGE BREAK**"), 80, false, true);
    EXPECT_NE(modal, modeless);
    // A modal window is already over when ReportBox returns, so its number finds nothing.
    EXPECT_FALSE(print.ShowReportBox(modal, true));
    print.ReportText(QStringLiteral("Text"), QStringLiteral("Title"), {}, {}, {}, 80, true, true);

    // Both ReportBox calls and the ReportText call are recorded in one list, in the order made.
    ASSERT_EQ(host.print()->reports().size(), 3);
    EXPECT_EQ(host.print()->reports()[0].headerText1, QStringLiteral("@PATIENT"));
    EXPECT_TRUE(host.print()->reports()[0].allowPrint);
    EXPECT_EQ(host.print()->reports()[2].operation, QStringLiteral("ReportText"));

    // Without a set answer the prompt gives an empty text, and it is still recorded, hence two
    // modes below.
    EXPECT_TRUE(print.PrintPrompt(1).isEmpty());
    host.print()->setPrintPromptAnswer(QStringLiteral("printer"));
    EXPECT_EQ(print.PrintPrompt(1), QStringLiteral("printer"));
    EXPECT_EQ(host.print()->promptModes(), (QList<int>{1, 1}));
}
