/*
 * Checks how broker settings are found, written and put to use, with real files on disk. Tests
 * write entries through the settings functions or as raw ini text, then read them back through
 * those functions, a new TzvRPCBroker or a form. The choice of file and folders is made through
 * free functions and outlives a single test, so the fixtures have to put it back. In the layered
 * tests an ordinary setting comes from the program's file first, then the system's, then the
 * user's, while a server entry in the user's file overrides the others. Folder choices are set
 * again after permissions change.
 */
#include "BrokerFixture.h"

#include "broker/BrokerSettings.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/RegistryStore.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

using namespace zv;

namespace {

// Starts a test with no settings file and leaves none behind. BrokerSettingsFile() is asked at the
// moment of removal, so whichever file is in force then is the one deleted.
class BrokerSettings : public ::testing::Test
{
protected:
    void SetUp() override { QFile::remove(BrokerSettingsFile()); }
    void TearDown() override { QFile::remove(BrokerSettingsFile()); }
};

// The settings file in its layers: program and system folders in a temporary folder, the
// user's file in the test's configuration folder. Puts the single test file back after.
class LayeredSettings : public BrokerSettings
{
protected:
    void SetUp() override
    {
        BrokerSettings::SetUp();
        // Kept before the path is cleared below, because TearDown needs it to return to the single
        // file that the other tests use.
        m_single = BrokerSettingsFile();
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("program")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("etc")));
        SetBrokerSettingsFile(QString());
        SetBrokerSettingsFolders(programFolder(), dir.filePath(QStringLiteral("etc")));
    }
    void TearDown() override
    {
        // A test may have left the folder without its write permission. Files in it could then not
        // be deleted, and the temporary folder, destroyed after TearDown, could not be cleared.
        QFile::setPermissions(programFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SetBrokerSettingsFolders(QString(), QString());
        // Must come before the base TearDown, which deletes whatever BrokerSettingsFile() names.
        // That has to be the single file again.
        SetBrokerSettingsFile(m_single);
        BrokerSettings::TearDown();
    }

    QString programFolder() const { return dir.filePath(QStringLiteral("program")); }
    QString programFile() const { return QDir(programFolder()).filePath(QStringLiteral("zvBroker.ini")); }
    QString systemFile() const { return dir.filePath(QStringLiteral("etc/zvBroker.ini")); }
    QString userFile() const { return QDir(settings::RegistryStore::configFolder()).filePath(QStringLiteral("zvBroker.ini")); }

    // Opening for writing empties an existing file, so a second call replaces the text. A failed
    // ASSERT_TRUE here marks the test as failed but leaves only this helper; the calling test goes
    // on.
    static void write(const QString &file, const QByteArray &text)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QTemporaryDir dir;
    QString m_single;
};

} // namespace

TEST_F(LayeredSettings, ReadsTakeEachKeyFromTheFirstFileThatHoldsIt)
{
    write(programFile(), "[Servers]\nMain=10.0.0.1:9000\n[Settings]\nCaption=Program\n");
    // Caption is also in the program's file, so its value here must lose. MAIN is the same key as
    // the program's Main, since names ignore case, and must not appear as a second server. Only
    // ServerEdit and Second are new in this layer.
    write(systemFile(), "[Settings]\nCaption=System\nServerEdit=1\n[Servers]\nSecond=10.0.0.2:9100\nMAIN=10.9.9.9\n");
    write(userFile(), "[Settings]\nCaption=User\nDefaultServer=Mine\n[Servers]\nMine=127.0.0.1:9300\n");
    EXPECT_EQ(BrokerSettingsFiles(), (QStringList{programFile(), systemFile(), userFile()}));
    EXPECT_EQ(ReadSetting(ssSettings, QStringLiteral("Caption")), QStringLiteral("Program"));
    EXPECT_EQ(ServerEditLevel(), 1);
    EXPECT_EQ(ReadSetting(ssSettings, QStringLiteral("DefaultServer")), QStringLiteral("Mine"));
    // SettingFile tells which layer supplied a value: ServerEdit is missing from the program's
    // file, so the system's file answers. A key that no layer holds gives an empty path.
    EXPECT_EQ(SettingFile(ssSettings, QStringLiteral("ServerEdit")), systemFile());
    EXPECT_EQ(SettingFile(ssSettings, QStringLiteral("Absent")), QString());
    QStringList servers;
    ReadSection(ssServers, servers);
    // The list follows the order of the files, and a name already taken from an earlier file is
    // skipped: Main from the program, Second from the system, Mine from the user.
    EXPECT_EQ(servers, (QStringList{QStringLiteral("Main=10.0.0.1:9000"), QStringLiteral("Second=10.0.0.2:9100"),
                                    QStringLiteral("Mine=127.0.0.1:9300")}));
    // The user's file is not in the temporary folder, so it has to be deleted by hand or the next
    // test would read it.
    QFile::remove(userFile());
}

TEST_F(LayeredSettings, TheSystemFoldersAreTheDesktopsConfigurationFolders)
{
    const QByteArray old = qgetenv("XDG_CONFIG_DIRS");
    // Two absolute folders with a relative one between them. The relative entry must be dropped,
    // while site stays ahead of vendor because the order of the variable is the order of
    // precedence.
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(dir.filePath(QStringLiteral("site")) + QStringLiteral(":relative:") + dir.filePath(QStringLiteral("vendor"))));
    // An empty system folder makes the list come from XDG_CONFIG_DIRS. The variable is therefore
    // set before this call, and the call is repeated after the variable changes.
    SetBrokerSettingsFolders(programFolder(), QString());
    const QStringList files = BrokerSettingsFiles();
    // An empty variable counts as unset, so the standard folder /etc/xdg is expected in its place.
    qputenv("XDG_CONFIG_DIRS", "");
    SetBrokerSettingsFolders(programFolder(), QString());
    const QStringList unset = BrokerSettingsFiles();
    qputenv("XDG_CONFIG_DIRS", old);
    EXPECT_EQ(files, (QStringList{programFile(), dir.filePath(QStringLiteral("site/zvBroker.ini")),
                                  dir.filePath(QStringLiteral("vendor/zvBroker.ini")), userFile()}));
    EXPECT_EQ(unset, (QStringList{programFile(), QStringLiteral("/etc/xdg/zvBroker.ini"), userFile()}));
}

// A server of the installation's file that the user replaces or deletes stays so for every
// connection after it; the change goes to the user's file.
TEST_F(LayeredSettings, AServerTheUserReplacedOrDeletedStaysSoOverTheInstallations)
{
    struct Row
    {
        const char *name;
        bool programReadOnly; // the installation's folder cannot be written
        bool inSystemFile;    // the installation's entry is in the system folder's file
    } rows[] = {
        {"read-only program folder", true, false},
        {"writable program folder", false, false},
        {"entry of the system folder, writable program folder", false, true},
        {"entry of the system folder, read-only program folder", true, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The row before may have locked the folder, and deleting a file needs write permission on
        // the folder that holds it. This has to come before the removals.
        QFile::setPermissions(programFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::remove(programFile());
        QFile::remove(systemFile());
        QFile::remove(userFile());
        // Main stands between First and Last so that the list checks can tell a replaced entry
        // that kept its place from one moved to the end.
        const QByteArray installed = "[Servers]\nFirst=10.0.0.1:9000:ONE\nMain=10.0.0.5:9000:PRD\nLast=10.0.0.9:9000\n";
        write(row.inSystemFile ? systemFile() : programFile(), installed);
        if (row.programReadOnly) {
            // In the rows that use the system's file there is no program file, and setting
            // permissions on a missing file would fail.
            if (QFileInfo::exists(programFile()))
                ASSERT_TRUE(QFile::setPermissions(programFile(), QFile::ReadOwner));
            // Locked only after the file is written. The execute permission stays, as without it
            // the files inside could not be reached for reading.
            ASSERT_TRUE(QFile::setPermissions(programFolder(), QFile::ReadOwner | QFile::ExeOwner));
        }
        SetBrokerSettingsFolders(programFolder(), dir.filePath(QStringLiteral("etc")));
        EXPECT_EQ(BrokerSettingsFile(), userFile());

        // Replaced: every later read, the list and a new connection's port and UCI take it.
        WriteSetting(ssServers, QStringLiteral("main"), QStringLiteral("10.7.7.7:9500:TST"));
        // Written as main and read as Main: the user's entry is found whatever the case, and the
        // list below still shows the installation's spelling.
        EXPECT_EQ(ReadSetting(ssServers, QStringLiteral("Main")), QStringLiteral("10.7.7.7:9500:TST"));
        QStringList servers;
        ReadSection(ssServers, servers);
        // In the user's file, read last, it keeps the installation's place.
        EXPECT_EQ(servers, (QStringList{QStringLiteral("First=10.0.0.1:9000:ONE"), QStringLiteral("Main=10.7.7.7:9500:TST"),
                                        QStringLiteral("Last=10.0.0.9:9000")}));
        {
            TzvRPCBroker broker;
            broker.SetServer(QStringLiteral("Main"));
            // Port and UCI come from the parts of the user's entry after the address, 9500 and
            // TST. The installation's entry would have given 9000 and PRD.
            EXPECT_EQ(broker.Port(), 9500);
            EXPECT_EQ(broker.UCI(), QStringLiteral("TST"));
        }

        // Deleted: gone from reads and from the list; the installation's file is untouched.
        DeleteSetting(ssServers, QStringLiteral("Main"));
        // Taking the user's line out would not be enough, since the installation's entry with port
        // 9000 would show through again. The deletion has to hide that entry too.
        EXPECT_EQ(ReadSetting(ssServers, QStringLiteral("Main")), QString());
        EXPECT_EQ(SettingFile(ssServers, QStringLiteral("Main")), QString());
        // ReadSection replaces what the list held: the three servers from the earlier call do not
        // stay in front of these two.
        ReadSection(ssServers, servers);
        EXPECT_EQ(servers, (QStringList{QStringLiteral("First=10.0.0.1:9000:ONE"), QStringLiteral("Last=10.0.0.9:9000")}));
        QFile original(row.inSystemFile ? systemFile() : programFile());
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        EXPECT_EQ(original.readAll(), installed);

        // Added again under the same name: it is back, with the new value.
        WriteSetting(ssServers, QStringLiteral("Main"), QStringLiteral("10.8.8.8:9600"));
        // The write has to undo the hiding left by the deletion, or the new value would stay out
        // of sight.
        EXPECT_EQ(ReadSetting(ssServers, QStringLiteral("Main")), QStringLiteral("10.8.8.8:9600"));
        // A server no other file lists is simply removed.
        WriteSetting(ssServers, QStringLiteral("Mine"), QStringLiteral("127.0.0.1:9300"));
        DeleteSetting(ssServers, QStringLiteral("Mine"));
        // Read straight from the user's file. With no other layer to hide, nothing may remain
        // under the name, not even an empty value.
        EXPECT_EQ(settings::IniFile(BrokerSettingsFile()).value(QStringLiteral("Servers"), QStringLiteral("Mine")),
                  std::nullopt);
    }
    // The loop clears files at the start of a row, so those of the last row are still there.
    QFile::remove(systemFile());
    QFile::remove(userFile());
}

// Settings other than the servers stay the installation's: the user's file only adds to them.
TEST_F(LayeredSettings, TheInstallationsSettingsStillWinOverTheUsersFile)
{
    write(programFile(), "[Settings]\nServerEdit=1\n");
    write(userFile(), "[Settings]\nServerEdit=2\nCaption=Mine\n");
    ASSERT_TRUE(QFile::setPermissions(programFile(), QFile::ReadOwner));
    ASSERT_TRUE(QFile::setPermissions(programFolder(), QFile::ReadOwner | QFile::ExeOwner));
    SetBrokerSettingsFolders(programFolder(), dir.filePath(QStringLiteral("etc")));
    ASSERT_EQ(BrokerSettingsFile(), userFile());
    // Both files hold ServerEdit and the program's 1 beats the user's 2, the opposite of what
    // happens with a server. Caption is only in the user's file and so comes through.
    EXPECT_EQ(ServerEditLevel(), 1);
    EXPECT_EQ(ReadSetting(ssSettings, QStringLiteral("Caption")), QStringLiteral("Mine"));
    QFile::remove(userFile());
}

// Run as root a program's folder can be written; settings still go to the user's file.
TEST_F(LayeredSettings, WritesGoToTheUsersFileAndNeverBesideTheProgram)
{
    for (const bool programReadOnly : {false, true}) {
        SCOPED_TRACE(programReadOnly ? "read-only program folder" : "writable program folder");
        const QByteArray installed = "[Servers]\nMain=10.0.0.1:9000\n";
        write(programFile(), installed);
        if (programReadOnly) {
            ASSERT_TRUE(QFile::setPermissions(programFile(), QFile::ReadOwner));
            ASSERT_TRUE(QFile::setPermissions(programFolder(), QFile::ReadOwner | QFile::ExeOwner));
        }
        SetBrokerSettingsFolders(programFolder(), dir.filePath(QStringLiteral("etc"))); // decide again
        EXPECT_EQ(BrokerSettingsFile(), userFile());

        WriteSetting(ssServers, QStringLiteral("Added"), QStringLiteral("10.2.3.4:9200"));
        EXPECT_EQ(ReadSetting(ssServers, QStringLiteral("Added")), QStringLiteral("10.2.3.4:9200"));
        // The new entry in the user's file does not hide the program's other servers; the two
        // files are read together.
        EXPECT_EQ(ReadSetting(ssServers, QStringLiteral("Main")), QStringLiteral("10.0.0.1:9000"));
        EXPECT_EQ(settings::IniFile(userFile()).value(QStringLiteral("Servers"), QStringLiteral("Added")),
                  QStringLiteral("10.2.3.4:9200"));
        QFile program(programFile());
        ASSERT_TRUE(program.open(QIODevice::ReadOnly));
        EXPECT_EQ(program.readAll(), installed);
        // The listing also catches a stray file created beside the program's own, which comparing
        // the contents would miss.
        EXPECT_EQ(QDir(programFolder()).entryList(QDir::Files), QStringList{QStringLiteral("zvBroker.ini")});
        // The folder is unlocked first so that the program's file can be deleted. If it stayed
        // behind read-only, the next pass could not open it for writing.
        QFile::setPermissions(programFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(programFile(), QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(programFile());
        QFile::remove(userFile());
    }
}

TEST_F(BrokerSettings, AbsentFileReadsEmptyAndAWriteCreatesIt)
{
    EXPECT_FALSE(QFileInfo::exists(BrokerSettingsFile()));
    EXPECT_EQ(ReadSetting(ssServers, QStringLiteral("Main")), QString());
    EXPECT_EQ(ReadSettingDef(ssSettings, QStringLiteral("Caption"), QStringLiteral("Logon")), QStringLiteral("Logon"));
    WriteSetting(ssServers, QStringLiteral("Main"), QStringLiteral("10.1.2.3:9200:PRD"));
    EXPECT_TRUE(QFileInfo::exists(BrokerSettingsFile()));
    // The key is found without regard to case, while the list below keeps the spelling it was
    // written with.
    EXPECT_EQ(ReadSetting(ssServers, QStringLiteral("main")), QStringLiteral("10.1.2.3:9200:PRD"));
    QStringList lines;
    ReadSection(ssServers, lines);
    EXPECT_EQ(lines, QStringList{QStringLiteral("Main=10.1.2.3:9200:PRD")});
    DeleteSetting(ssServers, QStringLiteral("Main"));
    EXPECT_EQ(ReadSetting(ssServers, QStringLiteral("Main")), QString());
}

TEST_F(BrokerSettings, NumbersAreClamped)
{
    // A number out of range moves to the nearest limit: for ReadBufferSize 8 becomes 16 and 1024
    // becomes 512. Text that is no number gives the default instead, 32 there and 512 for
    // MaxReplySize.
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
    // The last value written was 1, so 0 shows that the default is back and no earlier value is
    // remembered.
    EXPECT_EQ(ServerEditLevel(), 0);
}

TEST_F(BrokerSettings, ServerEntrySetsPortAndUci)
{
    WriteSetting(ssServers, QStringLiteral("Main"), QStringLiteral("127.0.0.1:9100:PRD"));
    WriteSetting(ssServers, QStringLiteral("NoPort"), QStringLiteral("127.0.0.1"));
    TzvRPCBroker broker;
    broker.SetServer(QStringLiteral("Main"));
    EXPECT_EQ(broker.Port(), 9100);
    EXPECT_EQ(broker.UCI(), QStringLiteral("PRD"));
    broker.SetServer(QStringLiteral("NoPort"));
    // The broker still held 9100 and PRD from Main. An entry without these parts must reset them
    // to 9000 and an empty UCI, not leave the old ones.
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
    // Created after the settings are written, because Server and Caption are filled from them
    // during construction.
    TzvRPCBroker broker;
    EXPECT_EQ(broker.Server(), QStringLiteral("Loopback"));
    EXPECT_EQ(broker.Caption, QStringLiteral("Sign on here"));
    ASSERT_TRUE(broker.ConnectBroker());
    // The first request the server logged already carries the UCI from the entry, so it was in
    // place before the connection was made.
    EXPECT_EQ(server.requests().front().request.namedValue(u"UCI"), QStringLiteral("ZZ"));
    // The same name keeps the connection; another case of it is another server.
    broker.SetServer(QStringLiteral("Loopback"));
    EXPECT_TRUE(broker.Connected());
    broker.SetServer(QStringLiteral("LOOPBACK"));
    EXPECT_FALSE(broker.Connected());
    // Looking up the entry ignores case even though the comparison of server names does not, so
    // LOOPBACK still gets the port of the Loopback entry and not 9000.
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
    // Has to hold before the permissions are checked: a missing file reports none at all and would
    // pass the check below for the wrong reason.
    ASSERT_TRUE(file.exists());
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
}

TEST_F(BrokerSettings, PromptsReplaceTextsOfTheNamedFormOnly)
{
    WriteSetting(ssPrompts, QStringLiteral("frmSignon.Caption"), QStringLiteral("Welcome"));
    WriteSetting(ssPrompts, QStringLiteral("frmSignon.LBLSERVER"), QStringLiteral("Host"));
    WriteSetting(ssPrompts, QStringLiteral("frmSignon.lblMissing"), QStringLiteral("ignored"));
    // Its name starts with frmSignon too. The whole form name before the dot has to match, or the
    // label could end up with this text.
    WriteSetting(ssPrompts, QStringLiteral("frmSignonX.lblServer"), QStringLiteral("wrong form"));
    QDialog form;
    form.setObjectName(QStringLiteral("frmSignon"));
    form.setWindowTitle(QStringLiteral("Logon"));
    auto *label = new QLabel(QStringLiteral("Server"), &form);
    label->setObjectName(QStringLiteral("lblServer"));
    // Caption sets the window title, and other keys find a child by its object name without regard
    // to case, so LBLSERVER reaches lblServer. The key for lblMissing finds no child and is passed
    // over.
    ApplyPrompts(form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Welcome"));
    EXPECT_EQ(label->text(), QStringLiteral("Host"));
}
