#include "BrokerFixture.h"

#include "broker/BrokerSettings.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/RegistryStore.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

using namespace zv;

namespace {

class BrokerSettings : public ::testing::Test
{
protected:
    void SetUp() override { QFile::remove(BrokerSettingsFile()); }
    void TearDown() override { QFile::remove(BrokerSettingsFile()); }
};

} // namespace

TEST_F(BrokerSettings, AbsentFileReadsEmptyAndAWriteCreatesIt)
{
    EXPECT_FALSE(QFileInfo::exists(BrokerSettingsFile()));
    EXPECT_EQ(ReadSetting(ssServers, QStringLiteral("Main")), QString());
    EXPECT_EQ(ReadSettingDef(ssSettings, QStringLiteral("Caption"), QStringLiteral("Logon")), QStringLiteral("Logon"));
    WriteSetting(ssServers, QStringLiteral("Main"), QStringLiteral("10.1.2.3:9200:VAH"));
    EXPECT_TRUE(QFileInfo::exists(BrokerSettingsFile()));
    EXPECT_EQ(ReadSetting(ssServers, QStringLiteral("main")), QStringLiteral("10.1.2.3:9200:VAH"));
    QStringList lines;
    ReadSection(ssServers, lines);
    EXPECT_EQ(lines, QStringList{QStringLiteral("Main=10.1.2.3:9200:VAH")});
    DeleteSetting(ssServers, QStringLiteral("Main"));
    EXPECT_EQ(ReadSetting(ssServers, QStringLiteral("Main")), QString());
}

TEST_F(BrokerSettings, NumbersAreClamped)
{
    struct Row
    {
        const char *key;
        const char *value;
        int expected;
        int (*read)();
    } rows[] = {
        {"ReadBufferSize", "8", 16, ReadBufferSizeSetting},
        {"ReadBufferSize", "1024", 512, ReadBufferSizeSetting},
        {"ReadBufferSize", "abc", 32, ReadBufferSizeSetting},
        {"ReadBufferSize", "64", 64, ReadBufferSizeSetting},
        {"ServerEdit", "5", 2, ServerEditLevel},
        {"ServerEdit", "-1", 0, ServerEditLevel},
        {"ServerEdit", "1", 1, ServerEditLevel},
        {"MaxReplySize", "x", 512, MaxReplySizeSetting},
        {"MaxReplySize", "0", 1, MaxReplySizeSetting},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.key) + "=" + row.value);
        WriteSetting(ssSettings, QString::fromLatin1(row.key), QString::fromLatin1(row.value));
        EXPECT_EQ(row.read(), row.expected);
    }
    DeleteSetting(ssSettings, QStringLiteral("ServerEdit"));
    EXPECT_EQ(ServerEditLevel(), 0);
}

TEST_F(BrokerSettings, ServerEntrySetsPortAndUci)
{
    WriteSetting(ssServers, QStringLiteral("Main"), QStringLiteral("127.0.0.1:9100:VAH"));
    WriteSetting(ssServers, QStringLiteral("NoPort"), QStringLiteral("127.0.0.1"));
    TzvRPCBroker broker;
    broker.SetServer(QStringLiteral("Main"));
    EXPECT_EQ(broker.Port(), 9100);
    EXPECT_EQ(broker.UCI(), QStringLiteral("VAH"));
    broker.SetServer(QStringLiteral("NoPort"));
    EXPECT_EQ(broker.Port(), 9000);
    EXPECT_EQ(broker.UCI(), QString());
    broker.SetServer(QStringLiteral("Absent"));
    EXPECT_EQ(broker.Port(), 9000);
}

TEST_F(BrokerSettings, DefaultServerIsTakenAtCreationAndConnectUsesTheEntry)
{
    testkit::LoopbackBrokerServer server;
    WriteSetting(ssServers, QStringLiteral("Loopback"), QStringLiteral("127.0.0.1:%1:ZZ").arg(server.port()));
    WriteSetting(ssSettings, QStringLiteral("DefaultServer"), QStringLiteral("Loopback"));
    WriteSetting(ssSettings, QStringLiteral("Caption"), QStringLiteral("Sign on here"));
    TzvRPCBroker broker;
    EXPECT_EQ(broker.Server(), QStringLiteral("Loopback"));
    EXPECT_EQ(broker.Caption, QStringLiteral("Sign on here"));
    ASSERT_TRUE(broker.ConnectBroker());
    EXPECT_EQ(server.requests().front().request.namedValue(u"UCI"), QStringLiteral("ZZ"));
    // The same name keeps the connection; another case of it is another server.
    broker.SetServer(QStringLiteral("Loopback"));
    EXPECT_TRUE(broker.Connected());
    broker.SetServer(QStringLiteral("LOOPBACK"));
    EXPECT_FALSE(broker.Connected());
    EXPECT_EQ(broker.Port(), server.port());
}

TEST_F(BrokerSettings, UserSectionsLiveInTheRegistryStoreAndPasswordsStayPrivate)
{
    WriteSetting(ssPreferences, QStringLiteral("SignonSize"), QStringLiteral("400,300"));
    WriteSetting(ssPasswords, QStringLiteral("127.0.0.1:9000:"), QStringLiteral("cipher"));
    EXPECT_EQ(ReadSetting(ssPreferences, QStringLiteral("SignonSize")), QStringLiteral("400,300"));
    EXPECT_EQ(ReadSetting(ssPasswords, QStringLiteral("127.0.0.1:9000:")), QStringLiteral("cipher"));
    // Not in the settings file an administrator hands around.
    EXPECT_EQ(settings::IniFile(BrokerSettingsFile()).value(QStringLiteral("Passwords"), QStringLiteral("127.0.0.1:9000:")),
              std::nullopt);
    const settings::RegistryStore store(settings::RegistryRoot::CurrentUser, QStringLiteral("Software\\Halvorn\\ZAZ Irazad"));
    const QFileInfo file(store.fileName());
    ASSERT_TRUE(file.exists());
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
}

TEST_F(BrokerSettings, PromptsReplaceTextsOfTheNamedFormOnly)
{
    WriteSetting(ssPrompts, QStringLiteral("frmSignon.Caption"), QStringLiteral("Welcome"));
    WriteSetting(ssPrompts, QStringLiteral("frmSignon.lblServer"), QStringLiteral("Host"));
    WriteSetting(ssPrompts, QStringLiteral("frmSignon.lblMissing"), QStringLiteral("ignored"));
    WriteSetting(ssPrompts, QStringLiteral("frmSignonX.lblServer"), QStringLiteral("wrong form"));
    QDialog form;
    form.setObjectName(QStringLiteral("frmSignon"));
    form.setWindowTitle(QStringLiteral("Logon"));
    auto *label = new QLabel(QStringLiteral("Server"), &form);
    label->setObjectName(QStringLiteral("lblServer"));
    ApplyPrompts(form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Welcome"));
    EXPECT_EQ(label->text(), QStringLiteral("Host"));
}
