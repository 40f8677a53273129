/*
 * Checks the shared references to the host's objects: they are fetched on demand, reused until
 * ReleaseAll, and reported by name when they cannot be had. The RPC, status and date shortcuts are
 * then checked through the same session. A FakeHost supplies the objects and lets single ones be
 * taken away.
 */
#include "common/session/zvInit.h"

#include "common/host/HostClassIds.h"
#include "platform/Error.h"
#include "testkit/host/FakeHost.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

// The references outlast a single test, so they are dropped on both sides of it. The host member
// exists before SetUp and is destroyed after TearDown, so it is still there at both releases.
class ZvInit : public ::testing::Test
{
protected:
    void SetUp() override { ReleaseAll(); }
    void TearDown() override { ReleaseAll(); }

    testkit::FakeHost host;
};

// Returns the message of a thrown Error, or empty text if nothing was thrown; other exception
// types pass through.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Error &e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST_F(ZvInit, ReferencesAreSharedUntilReleaseAll)
{
    EXPECT_EQ(zvSession().get(), host.session().get());
    EXPECT_EQ(zvPatient().get(), host.patient().get());
    EXPECT_EQ(zvUser().get(), host.user().get());
    EXPECT_EQ(zvEncounter().get(), host.encounter().get());
    EXPECT_EQ(zvSite().get(), host.site().get());
    EXPECT_EQ(zvJEX().get(), host.jex().get());
    zvPatient();
    // The calls above, with zvPatient made twice, obtained one session from the server between
    // them.
    EXPECT_EQ(host.server()->getSessionCount(), 1);

    ReleaseAll();
    EXPECT_EQ(zvPatient().get(), host.patient().get());
    EXPECT_EQ(host.server()->getSessionCount(), 2);
}

TEST_F(ZvInit, MissingObjectsAreNamed)
{
    host.setInsideHost(false);
    EXPECT_EQ(errorOf([] { zvJEX(); }), QStringLiteral("Unable to access JEX object."));
    host.removeService(hostids::siteProgId());
    EXPECT_EQ(errorOf([] { zvSite(); }), QStringLiteral("Unable to start site service."));
    // A session still held would be handed out again, and the missing one would go unnoticed.
    ReleaseAll();
    host.setSessionAvailable(false);
    EXPECT_EQ(errorOf([] { zvSession(); }), QStringLiteral("Unable to access session object."));
}

TEST_F(ZvInit, ShortcutsUseTheSharedSession)
{
    host.session()->reply(QStringLiteral("X"), ConstToVar({1}), testkit::FakeReply::text(QStringLiteral("ok")));
    EXPECT_EQ(CallRPCStr(QStringLiteral("X"), {1}), QStringLiteral("ok"));
    StatusText(QStringLiteral("Loading"));
    EXPECT_EQ(host.session()->statusText(), QStringLiteral("Loading"));
}

TEST_F(ZvInit, ServerDatesAsFileMan)
{
    // 25 November 2007 14:30 as an OLE date.
    const double now = TDateTime::fromDate(QDate(2007, 11, 25), QTime(14, 30)).value();
    host.session()->setServerNow(now);
    // A FileMan date is the year less 1700 followed by month and day: 2007 gives 307, hence
    // 3071125. The time follows as a fraction, 14:30 as .143 because the trailing zero vanishes.
    EXPECT_DOUBLE_EQ(FMToday(), 3071125.0);
    EXPECT_NEAR(FMNow(), 3071125.143, 1e-9);
}

TEST_F(ZvInit, AServiceWithoutTheInterfaceStaysEmpty)
{
    host.session()->setService(hostids::patientProgId(), hostids::patientClass(), host.site());
    try {
        zvPatient();
        FAIL();
    } catch (const com::ComError &e) {
        EXPECT_EQ(e.hresult(), com::hresult::NoInterface);
    }
    // No ReleaseAll comes between the failure and this retry, so success shows that the failed
    // call left nothing behind.
    host.session()->setService(hostids::patientProgId(), hostids::patientClass(), host.patient());
    EXPECT_EQ(zvPatient().get(), host.patient().get());
}
