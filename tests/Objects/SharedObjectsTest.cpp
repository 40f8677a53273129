/*
 * Checks the counted acquisition of host objects, the security check that decides on editing, and
 * the handling of edit keys. The fixture has already called InitObjects(true) once when a test
 * body starts, so tests that need another starting state call resetState first and acquire again.
 * The security tests script a server reply for the exact argument text, run CheckSecurity, and
 * then read its outcome from modShared's globals, CanEdit and VersionText.
 */
#include "SharedFixture.h"

#include "common/host/HostClassIds.h"
#include "platform/ui/Doors.h"
#include "platform/ui/MessageFlags.h"

#include <QLineEdit>

using namespace zv;
using testkit::FakeReply;

namespace {

const QString chksec = QStringLiteral("TAVUTL CHKSEC");
const QString suffix = QStringLiteral(", thus you cannot make modifications.");
const QString param = QStringLiteral("TAV DISABLE PROB LIST EDITING");
const QString key = QStringLiteral("TAVZ PROBLEM LIST EDIT");

// The flags in a reply follow the order of these keys: 0|1|0|0 sets only the second, TAVZ CAC. An
// empty k still leaves its place after the last bar, so the argument keeps four key positions
// before the ^.
QString argument(const QString &k, const QString &p)
{
    return QStringLiteral("PROVIDER|TAVZ CAC|TAVZ VIEW ONLY|") + k + QLatin1Char('^') + p;
}

} // namespace

using InitObjectsTest = SharedFixture;

TEST_F(InitObjectsTest, FirstCallAcquiresLaterCallsOnlyCount)
{
    EXPECT_EQ(modShared::ObjectRefCount, 1);
    EXPECT_EQ(modShared::HostSession.get(), host.session().get());
    EXPECT_EQ(modShared::HostPatient.get(), host.patient().get());
    EXPECT_EQ(modShared::HostUser.get(), host.user().get());
    EXPECT_EQ(modShared::HostSite.get(), host.site().get());
    EXPECT_EQ(zv::com::UnknownPtr(modShared::HostEncounter), zv::com::UnknownPtr(host.encounter()));
    EXPECT_EQ(modShared::HostPrint.get(), host.print().get());
    EXPECT_EQ(modShared::HostJEX.get(), host.jex().get());
    EXPECT_EQ(host.patient()->selectPatientCount(), 0); // inside the host

    // Raises the count from 1 to 2 without asking the server for a session again. The first
    // release below only lowers it to 1 and keeps the objects; the second reaches 0 and drops
    // them.
    modShared::InitObjects(false);
    EXPECT_EQ(modShared::ObjectRefCount, 2);
    EXPECT_EQ(host.server()->getSessionCount(), 1);

    modShared::ReleaseObjects();
    EXPECT_TRUE(modShared::HostSession);
    modShared::ReleaseObjects();
    EXPECT_EQ(modShared::ObjectRefCount, 0);
    EXPECT_FALSE(modShared::HostSession || modShared::HostPatient || modShared::HostJEX || modShared::HostPrint);
    modShared::ReleaseObjects(); // already at 0
    EXPECT_EQ(modShared::ObjectRefCount, 0);
}

TEST_F(InitObjectsTest, OutsideTheHostConnectsAndPicksPatientAndEncounter)
{
    // The objects acquired by the set-up must go first, or InitObjects would only raise the count.
    resetState();
    host.setInsideHost(false);
    session().setConnectionState(0);
    // Choosing the encounter may ask the user: it is a door like any question.
    int doorsInside = -1;
    host.encounter()->duringPrepare([&] { doorsInside = zv::ui::openDoors(); }, 1);
    modShared::InitObjects(true);
    EXPECT_FALSE(modShared::HostJEX);
    EXPECT_EQ(session().connectSessionCount(), 1);
    EXPECT_EQ(host.patient()->selectPatientCount(), 1);
    EXPECT_EQ(host.encounter()->prepareCalls(), QList<int>{1});
    EXPECT_EQ(doorsInside, 1);
}

TEST_F(InitObjectsTest, FailureIsReportedAndTheCountStays)
{
    resetState();
    host.setSessionAvailable(false);
    prompts.answer(ui::IDOK, QStringLiteral("Error in module modShared at InitObjects\r\n\r\nUnable to access session object."),
                   QStringLiteral("System Error"));
    modShared::InitObjects(true);
    // A failed acquisition still counts, so a caller's matching release stays balanced.
    EXPECT_EQ(modShared::ObjectRefCount, 1);
    EXPECT_FALSE(modShared::HostSession);
}

using CheckSecurityTest = SharedFixture;

TEST_F(CheckSecurityTest, KeysAndParameterDecideTheMessage)
{
    // A reply holds four key flags, ^, the parameter flag, ~, then the user class. In 1|0|0|0^1~
    // the provider key is held but the parameter is set, so editing is refused. With all four
    // flags at 1 the view-only key decides. When key is empty, no edit key is demanded and even an
    // empty reply allows editing.
    struct Row
    {
        const char *name;
        QString key;
        QString reply;
        QString message; // without the suffix; empty: may edit
        bool cac = false;
    } rows[] = {
        {"provider key", key, "1|0|0|0^0~", ""},
        {"own key", key, "0|0|0|1^0~", ""},
        {"no keys", key, "0|0|0|0^0~", "You do not have either the 'PROVIDER' or the '" + key + "' security keys"},
        {"view only wins", key, "1|1|1|1^0~", "You have the 'TAVZ VIEW ONLY' security key", true},
        {"parameter set", key, "1|0|0|0^1~", "You have been assigned the '" + param + "' parameter"},
        {"user class", key, "1|0|0|0^0~NURSES",
         "You are a member of the user class 'NURSES' which has been assigned the '" + param + "' parameter"},
        {"no key of its own", QString(), "0|1|0|0^0~", "", true},
        {"no key, empty reply", QString(), "", ""},
        {"key, empty reply", key, "", "You do not have either the 'PROVIDER' or the '" + key + "' security keys"},
        {"flag must be exactly 1", key, "11|0|0|0^0~", "You do not have either the 'PROVIDER' or the '" + key + "' security keys"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        session().reply(chksec, argument(row.key, param), FakeReply::text(row.reply));
        modShared::CheckSecurity(param, row.key);
        EXPECT_EQ(modShared::SecurityMessage, row.message.isEmpty() ? QString() : row.message + suffix);
        EXPECT_EQ(modShared::CanEdit(true), row.message.isEmpty());
        EXPECT_EQ(modShared::HasCACKey, row.cac);
    }
}

// The key is empty here, a case where an empty reply would allow editing, so the refusal comes
// from the failure itself.
TEST_F(CheckSecurityTest, AFailedCallOrErrorReplyRefusesEditing)
{
    // An empty reply may still grant editing by the key rules; a failed call never does.
    session().reply(chksec, argument(QString(), param), FakeReply::failure(QStringLiteral("link down")));
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVUTL CHKSEC\r\nlink down"),
                   QStringLiteral("System Error"));
    modShared::CheckSecurity(param, QString());
    EXPECT_FALSE(modShared::SecurityChecked); // no answer: not even view-only is known
    EXPECT_FALSE(modShared::CanEdit(true));
    EXPECT_TRUE(modShared::SecurityMessage.contains(QStringLiteral("link down")));
    EXPECT_TRUE(modShared::SecurityMessage.endsWith(suffix));
    EXPECT_FALSE(modShared::HasEditKey);

    // This error arrives as an ordinary reply with a negative first piece; no box is scripted for
    // it, and the message carries its text.
    session().reply(chksec, argument(QString(), param), FakeReply::text(QStringLiteral("-3^Unknown parameter")));
    modShared::CheckSecurity(param, QString());
    EXPECT_FALSE(modShared::CanEdit(true));
    EXPECT_TRUE(modShared::SecurityMessage.contains(QStringLiteral("Unknown parameter")));
}

TEST_F(CheckSecurityTest, CanEditShowsTheRefusalAndVersionTextCarriesIt)
{
    EXPECT_TRUE(modShared::CanEdit(false)); // before any check
    modShared::LibraryVersion = {1, 2, 7, QStringLiteral("Problem List")};
    EXPECT_EQ(modShared::VersionText(), QStringLiteral("1.2.0.7  Problem List"));

    session().reply(chksec, argument(key, param), FakeReply::text(QStringLiteral("0|0|1|0^0~")));
    modShared::CheckSecurity(param, key);
    EXPECT_TRUE(modShared::SecurityChecked);
    EXPECT_TRUE(modShared::IsViewOnly);
    prompts.answer(ui::IDOK, QStringLiteral("TAVZ VIEW ONLY"), QStringLiteral("Insufficient Permissions"));
    EXPECT_FALSE(modShared::CanEdit(false));
    EXPECT_EQ(modShared::VersionText(),
              QStringLiteral("1.2.0.7  Problem List\r\n\r\nYou have the 'TAVZ VIEW ONLY' security key") + suffix);
    // resetState does not touch LibraryVersion, so the test puts it back itself.
    modShared::LibraryVersion = {};
}

TEST(HandleEditKeys, CtrlAloneEditsAndConsumesTheKey)
{
    QLineEdit edit;
    edit.setText(QStringLiteral("hello"));
    // HandleEditKeys changes code in place: 0 afterwards means the key was consumed. Below, 67
    // keeps its value because 3 is passed instead of 2, and 66 keeps its value even with 2.
    int code = 65;
    modShared::HandleEditKeys(code, 2, &edit);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(edit.selectedText(), QStringLiteral("hello"));

    code = 67;
    modShared::HandleEditKeys(code, 3, &edit);
    EXPECT_EQ(code, 67);
    code = 66;
    modShared::HandleEditKeys(code, 2, &edit);
    EXPECT_EQ(code, 66);

    code = 88; // cut, then undo brings it back
    // The cut takes the whole text because the selection made by the first call still stands.
    modShared::HandleEditKeys(code, 2, &edit);
    EXPECT_EQ(edit.text(), QString());
    code = 90;
    modShared::HandleEditKeys(code, 2, &edit);
    EXPECT_EQ(edit.text(), QStringLiteral("hello"));
}
