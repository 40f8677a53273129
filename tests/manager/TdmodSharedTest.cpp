/*
 * Exercises the shared services of the manager against a test server the application is signed on
 * to: the session list, the target folder, the file prompt and the outcome of failed calls.
 * Handlers and injected faults are set on the server first and answers are queued in prompts, then
 * a method of shared is called and its effect read from widgets, settings or the exception. The
 * failure test is the one that loses the connection, so it signs on again between its rows when
 * needed.
 */
#include "ManagerFixture.h"

#include "platform/Error.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/FakeClock.h"

#include <QDir>
#include <QGroupBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zvManager::test {
namespace {

// Signs on before each test; a failed assertion here keeps the test body from running without a
// session.
class TdmodSharedTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        start(hostArguments());
        ASSERT_TRUE(signedOn());
    }
};

TEST_F(TdmodSharedTest, SessionListsKeepOnlyTheUtilitysSessionsAndCountThem)
{
    // The context goes out as a parameter, yet the reply holds a session of another context on
    // purpose: the client has to filter the lines as well. The "^" pieces 5, 2, 1 and 7 land in
    // columns 0 to 3, so "12^WS1^...^ALICE^...^4711" reads ALICE, WS1, 12, 4711.
    server.setHandler(QStringLiteral("XANNBRPC GETSESSN"), [](const zv::testkit::RpcContext &call) {
        EXPECT_EQ(call.request.paramText(2), QStringLiteral("XANQ ZOVANTI"));
        return zv::testkit::RpcReply::lines({QStringLiteral("12^WS1^XANQ ZOVANTI^x^ALICE^67000,3600^4711"),
                                             QStringLiteral("13^WS2^OTHER CONTEXT^x^BOB^67000,7200^4712"),
                                             QStringLiteral("14^WS3^XANQ ZOVANTI^x^CAROL^67001,0^4713")});
    });
    // The count is written into the title of the box around the list, before the colon, so the
    // list needs this parent.
    QGroupBox group(QStringLiteral(" Monitored Sessions: "));
    auto *list = new QTreeWidget(&group);
    list->setColumnCount(5);
    (new QVBoxLayout(&group))->addWidget(list);

    shared->LoadSessions(list, QString());
    ASSERT_EQ(list->topLevelItemCount(), 2);
    const QTreeWidgetItem *first = list->topLevelItem(0);
    EXPECT_EQ(first->text(0), QStringLiteral("ALICE"));
    EXPECT_EQ(first->text(1), QStringLiteral("WS1"));
    EXPECT_EQ(first->text(2), QStringLiteral("12"));
    EXPECT_EQ(first->text(3), QStringLiteral("4711"));
    EXPECT_FALSE(first->text(4).isEmpty());
    EXPECT_EQ(group.title(), QStringLiteral(" Monitored Sessions (2): "));

    // Session 14 is listed already, so its row is replaced and the count stays at 2; WS9 in place
    // of WS3 shows that the new line won.
    shared->AddSessionLine(list, QStringLiteral("14^WS9^XANQ ZOVANTI^x^CAROL^67001,0^4713"));
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("WS9"));
    // The result is the row index, or -1 when the session is not listed. Passing true also makes
    // the found row current.
    EXPECT_EQ(shared->FindSessionItem(list, QStringLiteral("14"), true), 1);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
    EXPECT_EQ(shared->FindSessionItem(list, QStringLiteral("13"), false), -1);

    // The first piece alone identifies the row; the rest of the line need not match.
    shared->RemoveSessionLine(list, QStringLiteral("12^whatever"));
    EXPECT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(group.title(), QStringLiteral(" Monitored Sessions (1): "));
}

TEST_F(TdmodSharedTest, TheTargetFolderIsKeptPerServer)
{
    // Choosing a folder changes the working directory of the whole process, so the old one is kept
    // here and put back at the end, before the temporary folder is removed.
    const QString before = QDir::currentPath();
    QTemporaryDir target;
    EXPECT_TRUE(shared->ReadTargetFolder().isEmpty());
    prompts.onFile({target.path()});
    EXPECT_TRUE(shared->GetTargetFolder(true));
    EXPECT_EQ(shared->ReadTargetFolder(), target.path());
    // The working directory comes back with symbolic links resolved, hence the canonical path on
    // the other side.
    EXPECT_EQ(QDir::currentPath(), QDir(target.path()).canonicalPath());
    EXPECT_EQ(shared->ServerKeyText(), QStringLiteral("127.0.0.1:%1:").arg(server.port()));

    // A cancelled choice keeps the folder there is.
    prompts.onFile({});
    EXPECT_TRUE(shared->GetTargetFolder(true));
    EXPECT_EQ(shared->ReadTargetFolder(), target.path());
    QDir::setCurrent(before);
}

TEST_F(TdmodSharedTest, PromptForFileOffersTheKindsExtension)
{
    // The name is both input and result: a chosen file replaces it, while a cancelled prompt
    // returns false and leaves it alone.
    QString name = QStringLiteral("C:\\exports\\objects.txt");
    prompts.onFile({QStringLiteral("/tmp/chosen.zor")});
    EXPECT_TRUE(shared->PromptForFile(name, 0, QStringLiteral("Export"), true));
    EXPECT_EQ(name, QStringLiteral("/tmp/chosen.zor"));

    prompts.onFile({});
    EXPECT_FALSE(shared->PromptForFile(name, 1, QStringLiteral("Import"), false));
    EXPECT_EQ(name, QStringLiteral("/tmp/chosen.zor"));
}

// Whatever a shared call's failure becomes on its way out of the shared services, the page
// reads the same outcome from it as from the broker's own error.
TEST_F(TdmodSharedTest, ASharedCallsFailureKeepsItsOutcome)
{
    const zv::testkit::FakeClock clock; // the broker's pauses between empty reads pass at once
    enum class Fault { ErrorReply, LostAndReconnected, LostAndDeclined, NeverSentAndDeclined };
    // What counts is whether the server may have run the call. Once the request was read and the
    // reply lost, the outcome is Unknown whether or not the user reconnects; an error reply, or a
    // request that never left, is Refused.
    const struct
    {
        const char *name;
        Fault fault;
        zv::CallOutcome outcome;
    } rows[] = {
        {"the server's error reply", Fault::ErrorReply, zv::CallOutcome::Refused},
        {"reply lost, reconnected", Fault::LostAndReconnected, zv::CallOutcome::Unknown},
        {"reply lost, not reconnected", Fault::LostAndDeclined, zv::CallOutcome::Unknown},
        {"never sent, not reconnected", Fault::NeverSentAndDeclined, zv::CallOutcome::Refused},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (!signedOn())
            start(hostArguments());
        ASSERT_TRUE(signedOn());
        // Puts a succeeding handler back, so that the error reply of an earlier row does not carry
        // over into this one.
        server.setHandler(QStringLiteral("ZZTEST STORE"), [](const zv::testkit::RpcContext &) {
            return zv::testkit::RpcReply::lines({QStringLiteral("1")});
        });
        switch (row.fault) {
        case Fault::ErrorReply:
            server.setHandler(QStringLiteral("ZZTEST STORE"), [](const zv::testkit::RpcContext &) {
                return zv::testkit::RpcReply::error(5, QStringLiteral("Not stored"));
            });
            break;
        case Fault::LostAndReconnected:
            // The server reads the request and then closes the connection without replying.
            server.injectFault({'R', QStringLiteral("ZZTEST STORE")},
                               zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
            prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"));
            expectSignonDialog();
            break;
        case Fault::LostAndDeclined:
            server.injectFault({'R', QStringLiteral("ZZTEST STORE")},
                               zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
            prompts.answer(zv::ui::IDNO, QStringLiteral("Do you wish to reconnect"));
            break;
        case Fault::NeverSentAndDeclined:
            server.closeAllConnections();
            // Waits until the server has no connection left, so that the call meets a closed one
            // from the start.
            ASSERT_TRUE(zv::testkit::waitFor([&] { return server.openConnections() == 0; }));
            prompts.answer(zv::ui::IDNO, QStringLiteral("Do you wish to reconnect"));
            break;
        }
        QStringList reply;
        try {
            shared->SharedListCall(QStringLiteral("ZZTEST STORE"), {QStringLiteral("x")}, reply);
            ADD_FAILURE() << "the call succeeded";
        } catch (const std::exception &e) {
            EXPECT_EQ(zv::CallOutcomeOf(e), row.outcome);
            // This variant takes no exception, so it is asked while the handler is still running.
            EXPECT_EQ(zv::CurrentCallOutcome(), row.outcome);
        }
        EXPECT_EQ(signedOn(), row.fault == Fault::ErrorReply || row.fault == Fault::LostAndReconnected);
        // Signed off: the main form's new sign-on is not this test's.
        if (!signedOn())
            main.reset();
    }
}

} // namespace
} // namespace zvManager::test
