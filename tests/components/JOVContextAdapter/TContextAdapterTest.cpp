/*
 * Listens on a private session bus to what the context adapter broadcasts when a session begins,
 * the patient changes or the user signs off. The fixture fills in the fake host, makes the adapter
 * and connects it to the patient and user events; the tests then fire those events and compare the
 * messages heard. A broadcast normally goes out twice, first with the domain name in it and then
 * without. The listener must exist before the adapter, whose opening message is sent while it is
 * being set up.
 */
#include "common/components/FrameworkClassIds.h"
#include "common/components/IContextAdapter.h"
#include "common/dates/DateFunctions.h"
#include "common/session/zvInit.h"
#include "platform/com/ClassRegistry.h"
#include "testkit/WaitFor.h"
#include "testkit/controls/DateControlLibraries.h"
#include "testkit/dbus/PrivateSessionBus.h"
#include "testkit/host/FakeHost.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace zv;

namespace {

const QString kDomain = QStringLiteral("Zovanti Domain Event - Clinical");
const QString kEvent = QStringLiteral("Zovanti Event - Clinical");

class TContextAdapterTest : public ::testing::Test
{
protected:
    // A bus of the test's own, started before anything in the process connects to one.
    static void SetUpTestSuite()
    {
        bus = new testkit::PrivateSessionBus;
        ASSERT_TRUE(bus->start()) << bus->errorString().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete bus;
        bus = nullptr;
    }

    // Host values come before make(), since the opening message already carries the patient, the
    // user's handle and the domain name.
    void SetUp() override
    {
        ReleaseAll();
        testkit::registerComponentFile(QStringLiteral(ZV_JOVCONTEXTADAPTER_FILE));
        listener = std::make_unique<testkit::ContextAnnouncements>(QStringLiteral("listener"));
        ASSERT_TRUE(listener->isListening());
        host.user()->setHandle(1001);
        host.site()->setDomainName(QStringLiteral("DEMO.ZOVANTI.ORG"));
        host.patient()->setDFN(42);
        host.patient()->setSSN(QStringLiteral("000-12-3456"));
        host.patient()->setPatientName(QStringLiteral("Smith,John"));
        // Sent as 2500307: the year counted from 1700 (1950 - 1700 = 250), then month 03 and day
        // 07.
        host.patient()->setDOB(TDateTime::fromDate(QDate(1950, 3, 7)).value());
    }
    void TearDown() override
    {
        listener.reset();
        adapter.reset();
        ReleaseAll();
    }

    // Does the host's part of the wiring as well as creating the adapter. The cookies are kept
    // because release() needs them to undo the two connections.
    void make()
    {
        adapter = com::ClassRegistry::instance().create<IContextAdapter>(frameworkids::contextAdapterProgId());
        ASSERT_TRUE(adapter);
        patientCookie = host.patient()->advise(com::requireInterface<ILYS_PatientEvents>(adapter));
        userCookie = host.user()->advise(com::requireInterface<ILYS_UserEvents>(adapter));
    }
    // Disconnects both event sources before dropping the adapter, so neither is left with a sink
    // for it.
    void release()
    {
        host.patient()->unadvise(patientCookie);
        host.user()->unadvise(userCookie);
        adapter.reset();
    }
    QStringList hear(int count) { return listener->hear(count); }
    // Reads the sender id from the session property, where the adapter leaves it for the host.
    QString handle() const { return host.session()->GetProperty(QStringLiteral("CHART_HANDLE")).toString(); }

    static inline testkit::PrivateSessionBus *bus = nullptr;
    std::unique_ptr<testkit::ContextAnnouncements> listener;
    testkit::FakeHost host;
    std::shared_ptr<IContextAdapter> adapter;
    quint32 patientCookie = 0;
    quint32 userCookie = 0;
};

} // namespace

TEST_F(TContextAdapterTest, AnnouncesTheSessionThePatientsAndTheSignOffEachTwiceDomainFirst)
{
    make();
    const QString sender = handle();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}$")).match(sender).hasMatch()) << sender.toStdString();
    EXPECT_EQ(hear(2), (QStringList{kDomain + "|" + sender + "|BEG^CHART;DEMO.ZOVANTI.ORG^42^1001",
                                    kEvent + "|" + sender + "|BEG^CHART^42^1001"}));

    // The patient message carries the number without its dashes and the name in capitals, unlike
    // the values the host holds.
    host.patient()->fireCommitted();
    EXPECT_EQ(hear(2), (QStringList{kDomain + "|" + sender + "|XPT^CHART;DEMO.ZOVANTI.ORG^42^000123456^2500307^SMITH,JOHN",
                                    kEvent + "|" + sender + "|XPT^CHART^42^000123456^2500307^SMITH,JOHN"}));

    // A commit counts as a sign-off only once the user's handle is 0, so the handle is cleared
    // first. The last piece of the message is then empty.
    host.user()->setHandle(0);
    host.user()->fireCommitted();
    EXPECT_EQ(hear(2), (QStringList{kDomain + "|" + sender + "|END^CHART;DEMO.ZOVANTI.ORG^42^",
                                    kEvent + "|" + sender + "|END^CHART^42^"}));
    release();
}

// Silence is proved by order: had any earlier step sent something, hear(1) would return that
// instead of the final plain message.
TEST_F(TContextAdapterTest, SendsNothingForNoPatientAUserStillOnOrATextTooLong)
{
    make();
    hear(2);
    host.patient()->setDFN(0);
    host.patient()->fireCommitted();
    host.user()->fireCommitted(); // the user is still signed on
    adapter->NotifyOtherApps(QStringLiteral("XXX"), QString(300, QLatin1Char('A')));
    // The plain message fits where the domain's does not.
    const QString data(255 - QStringLiteral("XXX^CHART^0^").size(), QLatin1Char('B'));
    // The prefix is 12 characters, so 243 letters make the plain message exactly 255. The domain
    // form adds ";DEMO.ZOVANTI.ORG", 17 more, and at 272 it is dropped while the plain one still
    // goes out.
    adapter->NotifyOtherApps(QStringLiteral("XXX"), data);
    const QStringList heard = hear(1);
    ASSERT_EQ(heard.size(), 1);
    EXPECT_TRUE(heard[0].startsWith(kEvent + "|")) << heard[0].toStdString();
    EXPECT_TRUE(heard[0].endsWith(QStringLiteral("|XXX^CHART^0^") + data));
    release();
}

TEST_F(TContextAdapterTest, NotifyOtherAppsSendsTheHostsEvent)
{
    make();
    hear(2);
    // Empty data still leaves the closing caret, so the number of pieces stays the same for
    // whoever reads the message.
    adapter->NotifyOtherApps(QStringLiteral("ORD"), QString());
    const QStringList heard = hear(2);
    ASSERT_EQ(heard.size(), 2);
    EXPECT_TRUE(heard[0].endsWith(QStringLiteral("|ORD^CHART;DEMO.ZOVANTI.ORG^42^")));
    EXPECT_TRUE(heard[1].endsWith(QStringLiteral("|ORD^CHART^42^")));
    release();
}

// The id the adapter sends for a window, as the tests read it.
QString idOf(QWidget &window)
{
    // Eight hexadecimal digits in capitals, filled with zeros on the left: a window id of
    // 0x2a00007 reads 02A00007.
    return QStringLiteral("%1").arg(quint32(window.winId()), 8, 16, QLatin1Char('0')).toUpper();
}

TEST_F(TContextAdapterTest, TheSenderIsTheHostsMainWindowNotTheDialogThatIsActive)
{
    QMainWindow main;
    main.show();
    QDialog dialog(&main);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // The adapter is made only once the dialog is really active; otherwise an adapter that simply
    // took the active window could pass.
    ASSERT_TRUE(testkit::waitFor([&] { return QApplication::activeWindow() == &dialog; }));
    make();
    EXPECT_EQ(handle(), idOf(main));
    const QStringList heard = hear(2);
    ASSERT_EQ(heard.size(), 2);
    EXPECT_TRUE(heard[0].startsWith(kDomain + "|" + idOf(main) + "|BEG^")) << heard[0].toStdString();
    release();
}

// With no window yet the id is eight zeros, and the opening message goes out all the same. The id
// must not be fixed at that point: the next broadcast looks for the main window again and uses it
// in both messages.
TEST_F(TContextAdapterTest, MadeBeforeAnyWindowItFindsTheMainWindowAtItsNextBroadcast)
{
    make();
    EXPECT_EQ(handle(), QStringLiteral("00000000"));
    hear(2);
    QMainWindow main;
    main.show();
    host.patient()->fireCommitted();
    const QStringList heard = hear(2);
    ASSERT_EQ(heard.size(), 2);
    EXPECT_TRUE(heard[0].startsWith(kDomain + "|" + idOf(main) + "|XPT^")) << heard[0].toStdString();
    EXPECT_TRUE(heard[1].startsWith(kEvent + "|" + idOf(main) + "|XPT^")) << heard[1].toStdString();
    EXPECT_EQ(handle(), idOf(main)) << "the host learns the window too";
    release();
}

