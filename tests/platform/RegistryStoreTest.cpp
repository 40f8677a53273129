/*
 * Drives the registry emulation against real files in a temporary folder and pins down both its
 * interface and its on-disk form. The fixture points XDG_CONFIG_HOME at that folder before a test
 * body creates a store, so a backslash-separated key path turns into an .ini file beneath it, with
 * subkeys as sections and values as name=value lines. Tests write through one store, then check
 * the result through the same store, a second one, or the file's bytes and permissions. Further
 * tests cover where the folders come from: HOME, XDG_CONFIG_HOME and the XDG_CONFIG_DIRS defaults
 * that lie under the machine's keys.
 */
#include "platform/settings/RegistryStore.h"

#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using zv::settings::FileProtection;
using zv::settings::RegistryRoot;
using zv::settings::RegistryStore;

namespace {

// Each test gets its own configuration folder, so files of one never reach another.
class RegistryStoreTest : public ::testing::Test
{
protected:
    // GoogleTest calls this before the test body, so a store built in the body already sees the
    // redirected folder. The old value has to be read first, because the next line overwrites it.
    void SetUp() override
    {
        m_saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", m_saved); }

    // Builds expected paths inside the temporary folder. It only joins names: nothing is created
    // and nothing has to exist yet.
    QString configPath(const QString &relative) const { return m_config.filePath(relative); }

    // GoogleTest builds a new fixture object for each test, and this member removes its folder and
    // the files in it when that object is destroyed, which is after TearDown.
    QTemporaryDir m_config;
    QByteArray m_saved;
};

// Backslashes separate the levels. All but the last become folders and the last names the file:
// Software/Halvorn/ZAZ Irazad.ini.
const QString kBrokerKey = QStringLiteral("Software\\Halvorn\\ZAZ Irazad");

} // namespace

// Follows a key from its path to its file: the root gives the top folder, the levels follow, and a
// subkey becomes a section inside the file.
TEST_F(RegistryStoreTest, KeysBecomeFilesUnderTheConfigurationFolder)
{
    RegistryStore broker(RegistryRoot::CurrentUser, kBrokerKey);
    EXPECT_EQ(broker.fileName(), configPath(QStringLiteral("zvRegistry/HKEY_CURRENT_USER/Software/Halvorn/ZAZ Irazad.ini")));
    // Building a store and asking for its file name must not create the key; that takes a write.
    EXPECT_FALSE(broker.keyExists());

    broker.writeString(QStringLiteral("Preferences"), QStringLiteral("SignonSize"), QStringLiteral("400,300"));
    // Reads the raw bytes instead of asking the store, so the file format itself is fixed: a
    // section line, the name=value line and nothing more.
    QFile file(broker.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[Preferences]\nSignonSize=400,300\n"));

    // Registry names ignore case, so another spelling opens the same file.
    const RegistryStore other(RegistryRoot::CurrentUser, QStringLiteral("\\software\\HALVORN\\zaz irazad\\"));
    // The second store has to find the spelling already on disk. Making a path from its own
    // spelling would give a second file on a case-sensitive file system. Its leading and trailing
    // backslashes drop out as well.
    EXPECT_EQ(other.fileName(), broker.fileName());
    EXPECT_EQ(other.readString(QStringLiteral("preferences"), QStringLiteral("signonsize")), QStringLiteral("400,300"));

    // A whole root is one file too, and roots never share one.
    const RegistryStore classes(RegistryRoot::ClassesRoot, QString());
    // An empty key path has no last level to name the file after, so the root's own name takes
    // that place.
    EXPECT_EQ(classes.fileName(), configPath(QStringLiteral("zvRegistry/HKEY_CLASSES_ROOT.ini")));
    EXPECT_FALSE(RegistryStore(RegistryRoot::LocalMachine, kBrokerKey).keyExists());

    // The mask leaves only the bit that lets other users read, and comparing with an empty set
    // demands that it is off. The remaining permission bits are not looked at here.
    EXPECT_EQ(QFileInfo(configPath(QStringLiteral("zvRegistry"))).permissions() & QFileDevice::ReadOther,
              QFileDevice::Permissions()) << "the registry folders are private to the user";
}

TEST_F(RegistryStoreTest, ReadsAndWritesValuesOfTheKeyAndItsSubkeys)
{
    RegistryStore grid(RegistryRoot::CurrentUser, QStringLiteral("Software\\Halvorn\\zvListGrid"));
    // A value that was never written reads as empty text and does not throw.
    EXPECT_EQ(grid.readString(QString(), QStringLiteral("frmMain.lvPatients")), QString());
    // The empty subkey means the key itself. Semicolons and commas in the text are plain data and
    // must come back unchanged.
    grid.writeString(QString(), QStringLiteral("frmMain.lvPatients"), QStringLiteral("400;120,1;200,1;80,0"));
    grid.writeInteger(QString(), QStringLiteral("Count"), -7);
    EXPECT_EQ(grid.readString(QString(), QStringLiteral("FRMMAIN.LVPATIENTS")), QStringLiteral("400;120,1;200,1;80,0"));
    EXPECT_EQ(grid.readInteger(QString(), QStringLiteral("Count")), -7);
    // Text that is no integer yields the caller's fallback, here 3, instead of an error.
    EXPECT_EQ(grid.readInteger(QString(), QStringLiteral("frmMain.lvPatients"), 3), 3);
    // Names are listed in the order they were written and in their first spelling, although the
    // lookup above used capitals.
    EXPECT_EQ(grid.valueNames(), QStringList({QStringLiteral("frmMain.lvPatients"), QStringLiteral("Count")}));

    RegistryStore manager(RegistryRoot::CurrentUser, QStringLiteral("Software\\Halvorn\\zvManager"));
    // A hard case for a line-based file: colons in the value name, and backslashes and outer
    // blanks in the text, none of which may be lost or taken for syntax.
    manager.writeString(QStringLiteral("Target Folder"), QStringLiteral("10.0.0.1:9200:ZAZ"), QStringLiteral(" C:\\Zovanti\\ "));
    EXPECT_EQ(manager.readString(QStringLiteral("Target Folder"), QStringLiteral("10.0.0.1:9200:ZAZ")),
              QStringLiteral(" C:\\Zovanti\\ ")) << "outer blanks survive";
    EXPECT_TRUE(manager.valueExists(QStringLiteral("target folder"), QStringLiteral("10.0.0.1:9200:zaz")));
    // A value belongs to exactly one subkey, so looking in the key itself does not find what
    // Target Folder holds.
    EXPECT_FALSE(manager.valueExists(QString(), QStringLiteral("10.0.0.1:9200:ZAZ")));

    EXPECT_TRUE(manager.deleteValue(QStringLiteral("Target Folder"), QStringLiteral("10.0.0.1:9200:ZAZ")));
    // The result tells whether there was anything to delete, so a second delete returns false and
    // does not throw.
    EXPECT_FALSE(manager.deleteValue(QStringLiteral("Target Folder"), QStringLiteral("10.0.0.1:9200:ZAZ")));
    EXPECT_TRUE(manager.keyExists(QStringLiteral("Target Folder"))) << "deleting a value keeps its key";

    // An equals sign in a name or a line break in a value could not be told apart from the file's
    // own name=value lines, so such writes are refused with an exception.
    EXPECT_THROW(manager.writeString(QString(), QStringLiteral("a=b"), QStringLiteral("v")), zv::Error);
    EXPECT_THROW(manager.writeString(QString(), QStringLiteral("k"), QStringLiteral("two\nlines")), zv::Error);
}

// Builds a small class registration below a whole root and checks how nested subkeys are created,
// listed and removed together.
TEST_F(RegistryStoreTest, SubkeysNestAndDeleteWithTheirChildren)
{
    RegistryStore classes(RegistryRoot::ClassesRoot, QString());
    const QString clsid = QStringLiteral("CLSID\\{11111111-2222-3333-4444-555555555555}");
    classes.writeString(clsid, QString(), QStringLiteral("Patient photo"));
    classes.writeString(clsid + QStringLiteral("\\InprocServer32"), QString(), QStringLiteral("/opt/zv/zvPatPhoto.so"));
    classes.writeString(clsid + QStringLiteral("\\ProgID"), QString(), QStringLiteral("zvPatPhoto.Photo.1"));
    classes.writeString(QStringLiteral("zvPatPhoto.Photo.1\\CLSID"), QString(),
                        QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    // The second argument decides what happens to a missing key: false only reports that it is
    // absent, true creates it. That is why Insertable appears in the list below without ever
    // getting a value.
    EXPECT_FALSE(classes.openKey(clsid + QStringLiteral("\\Insertable"), false));
    EXPECT_TRUE(classes.openKey(clsid + QStringLiteral("\\Insertable"), true));

    // The default value is the value with the empty name.
    EXPECT_EQ(classes.readString(QStringLiteral("\\CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32\\"),
                                 QString()),
              QStringLiteral("/opt/zv/zvPatPhoto.so"));
    // Asking about a missing subkey must not create it either: TreatAs is not in the list of
    // subkeys checked below.
    EXPECT_FALSE(classes.valueExists(clsid + QStringLiteral("\\TreatAs"), QString()));

    // Only direct children are listed, each once. CLSID appears once although several paths run
    // through it, and the dots in zvPatPhoto.Photo.1 separate nothing.
    EXPECT_EQ(classes.subKeyNames(), QStringList({QStringLiteral("CLSID"), QStringLiteral("zvPatPhoto.Photo.1")}));
    EXPECT_EQ(classes.subKeyNames(QStringLiteral("clsid")),
              QStringList{QStringLiteral("{11111111-2222-3333-4444-555555555555}")});
    // Children come in the order of their creation, so Insertable is last.
    EXPECT_EQ(classes.subKeyNames(clsid),
              QStringList({QStringLiteral("InprocServer32"), QStringLiteral("ProgID"), QStringLiteral("Insertable")}));
    EXPECT_TRUE(classes.keyExists(QStringLiteral("CLSID"))) << "a key with only subkeys exists";
    // Names are matched whole: CLS is merely the beginning of CLSID and must not count as a key.
    EXPECT_FALSE(classes.keyExists(QStringLiteral("CLS")));

    // Deleting a key takes its whole subtree with it and leaves its siblings alone. Deleting it
    // again finds nothing and returns false.
    EXPECT_TRUE(classes.deleteKey(QStringLiteral("CLSID")));
    EXPECT_FALSE(classes.keyExists(clsid + QStringLiteral("\\ProgID")));
    EXPECT_EQ(classes.subKeyNames(), QStringList{QStringLiteral("zvPatPhoto.Photo.1")});
    EXPECT_FALSE(classes.deleteKey(QStringLiteral("CLSID")));

    // With the empty subkey the store's own key goes, along with the zvPatPhoto.Photo.1 branch
    // that was still there.
    EXPECT_TRUE(classes.deleteKey(QString()));
    EXPECT_FALSE(classes.keyExists());
}

// Key names are data, not paths: whatever they contain, the file has to end up below zvRegistry.
TEST_F(RegistryStoreTest, KeyNamesCannotLeaveTheRegistryFolder)
{
    // Mixes what a file system would read as path syntax: two parent steps, a slash within a
    // level, a level that already ends in .ini and a last level that is a single dot.
    RegistryStore odd(RegistryRoot::CurrentUser, QStringLiteral("..\\..\\a/b\\x.ini\\."));
    odd.writeString(QString(), QStringLiteral("k"), QStringLiteral("v"));
    // Canonical paths resolve links and dots, so real locations are compared. They are empty for
    // missing files, hence the write comes first. The added slash keeps a sibling such as
    // zvRegistry2 from matching as a prefix.
    const QString registry = QDir(configPath(QStringLiteral("zvRegistry"))).canonicalPath();
    EXPECT_TRUE(QFileInfo(odd.fileName()).canonicalFilePath().startsWith(registry + u'/'))
        << odd.fileName().toStdString();
    // Nothing may turn up beside zvRegistry, which is where a parent step taken literally could
    // lead.
    EXPECT_EQ(QDir(m_config.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("zvRegistry")});
    // Ignoring case must still work for names that need special treatment: the capitals open the
    // file written above.
    EXPECT_EQ(RegistryStore(RegistryRoot::CurrentUser, QStringLiteral("..\\..\\A/B\\X.INI\\.")).readString(QString(), QStringLiteral("k")),
              QStringLiteral("v"));
}

TEST_F(RegistryStoreTest, EveryKeyNameTheFolderTakesCanBeWrittenAndItsValueDeleted)
{
    // The key's file name ("<name>.ini") at and near the folder's 255-byte limit, in one- and
    // two-byte characters: the write's temporary file must fit beside it every time.
    const struct
    {
        const char *name;
        // ".ini" adds 4 bytes, so 251 letters make exactly 255 and 240 make 244. In UTF-8
        // QChar(0xE9) takes two bytes: 125 of them make 250 + 4 = 254, and with a k in front 1 +
        // 250 + 4 = 255. That k also shifts the characters by one byte, so a cut at any byte
        // inside the run splits a character in one of the last two rows.
        QString key;
    } rows[] = {
        {"251 ASCII bytes", QString(251, u'k')},
        {"240 ASCII bytes", QString(240, u'k')},
        {"250 bytes of two-byte characters", QString(125, QChar(0xE9))},
        {"251 bytes, the last character cut", QString(1, u'k') + QString(125, QChar(0xE9))},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        RegistryStore store(RegistryRoot::CurrentUser, QStringLiteral("Software\\Fuzz\\") + row.key);
        // The temporary name is random: a fit by chance would hide the fault, so write often.
        for (int i = 0; i < 5; ++i) {
            // Both the write and the delete change the file, so both are tried on every pass,
            // right at the length limit.
            ASSERT_NO_THROW(store.writeString(QString(), QStringLiteral("n"), QString::number(i)));
            ASSERT_NO_THROW(store.deleteValue(QString(), QStringLiteral("n")));
        }
        EXPECT_FALSE(store.valueExists(QString(), QStringLiteral("n")));
        const QFileInfo file(store.fileName());
        // Hidden files are included because a temporary name may start with a dot, and filter()
        // finds .tmp anywhere in the name, not just at its end.
        EXPECT_EQ(QDir(file.absolutePath()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")),
                  QStringList()) << "no temporary file is left behind";
    }
}

// Checks the file mode after the first write and again after a delete, since each changes the
// file.
TEST_F(RegistryStoreTest, CredentialStoresAreOwnerOnly)
{
    // The third argument asks for the stricter protection; the other tests leave it out.
    RegistryStore passwords(RegistryRoot::CurrentUser, kBrokerKey, FileProtection::Credentials);
    passwords.writeString(QStringLiteral("Passwords"), QStringLiteral("10.0.0.1:9200:ZAZ"), QStringLiteral("0A1B2C"));
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(passwords.fileName()).constData(), &st), 0);
    // st_mode also holds the file type, which the mask removes. 0600 lets the owner read and write
    // and gives group and others nothing.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(passwords.deleteValue(QStringLiteral("Passwords"), QStringLiteral("10.0.0.1:9200:ZAZ")));
    // A change that puts a new file in place of the old one could bring back default permissions,
    // so the mode is read afresh.
    ASSERT_EQ(::stat(QFile::encodeName(passwords.fileName()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RegistryStoreTest, FallsBackToTheHomeConfigFolder)
{
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    // A relative folder would depend on the process's working directory. It counts as not set, so
    // the result must equal the one with the variable removed below.
    qputenv("XDG_CONFIG_HOME", "relative/ignored");
    EXPECT_EQ(RegistryStore::configFolder(), home.path() + QStringLiteral("/.config"));
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(RegistryStore::configFolder(), home.path() + QStringLiteral("/.config"));
    // The fixture looks after XDG_CONFIG_HOME only, so this test puts HOME back itself.
    qputenv("HOME", savedHome);
}

// Lays two installation folders under the user's one and checks the order of lookup: the user's
// value first, then the folders in the order XDG_CONFIG_DIRS names them.
TEST_F(RegistryStoreTest, TheMachinesKeysReadTheInstallationsDefaultsUnderTheUsersValues)
{
    QTemporaryDir site;
    QTemporaryDir vendor;
    const QByteArray oldDirs = qgetenv("XDG_CONFIG_DIRS");
    // The relative entry stands between two absolute ones to show that it is dropped while the
    // others keep their order.
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(site.path() + QStringLiteral(":relative:") + vendor.path()));
    EXPECT_EQ(RegistryStore::systemConfigFolders(), (QStringList{site.path(), vendor.path()}));
    // Writes a defaults file by hand, as an installation would, at the place where a store looks
    // for Software\Halvorn\LYS_User. A failed ASSERT in here leaves only the lambda, not the test.
    const auto writeDefaults = [](const QString &folder, const QString &root, const QByteArray &text) {
        const QString keyFolder = folder + QStringLiteral("/zvRegistry/") + root + QStringLiteral("/Software/Halvorn");
        ASSERT_TRUE(QDir().mkpath(keyFolder));
        QFile file(keyFolder + QStringLiteral("/LYS_User.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // The section with the empty name holds the key's own values. ESigMaxTries stands in both
    // folders with different numbers, so the result shows which file won.
    writeDefaults(site.path(), QStringLiteral("HKEY_LOCAL_MACHINE"), "[]\nESigMaxTries=5\nSiteOnly=site\n[Limits]\nA=1\n");
    writeDefaults(vendor.path(), QStringLiteral("HKEY_LOCAL_MACHINE"), "[]\nESigMaxTries=9\nVendorOnly=vendor\n");
    writeDefaults(site.path(), QStringLiteral("HKEY_CURRENT_USER"), "[]\nESigMaxTries=7\n");

    RegistryStore machine(RegistryRoot::LocalMachine, QStringLiteral("Software\\Halvorn\\LYS_User"));
    EXPECT_EQ(machine.readInteger({}, QStringLiteral("ESigMaxTries")), 5); // the first folder's
    // The search goes on value by value: the first folder has a file for this key, yet a name it
    // lacks is still found in the second.
    EXPECT_EQ(machine.readString({}, QStringLiteral("VendorOnly")), QStringLiteral("vendor"));
    EXPECT_TRUE(machine.valueExists({}, QStringLiteral("SiteOnly")));
    EXPECT_TRUE(machine.keyExists(QStringLiteral("Limits")));
    EXPECT_EQ(machine.subKeyNames(), QStringList{QStringLiteral("Limits")});
    // The lists are merged in folder order: the two names of the first folder, then what the
    // second adds. ESigMaxTries is in both and appears once.
    EXPECT_EQ(machine.valueNames(), (QStringList{QStringLiteral("ESigMaxTries"), QStringLiteral("SiteOnly"), QStringLiteral("VendorOnly")}));

    // The user's value stands over the defaults, and writes go to the user's file alone.
    machine.writeInteger({}, QStringLiteral("ESigMaxTries"), 3);
    EXPECT_EQ(machine.readInteger({}, QStringLiteral("ESigMaxTries")), 3);
    EXPECT_TRUE(machine.fileName().startsWith(RegistryStore::registryFolder()));
    ASSERT_TRUE(machine.deleteValue({}, QStringLiteral("ESigMaxTries")));
    // Deleting removed only the user's 3, so the installation's 5 shows through again.
    EXPECT_EQ(machine.readInteger({}, QStringLiteral("ESigMaxTries")), 5);
    EXPECT_FALSE(machine.deleteValue({}, QStringLiteral("SiteOnly"))); // not the user's to delete
    EXPECT_EQ(machine.readString({}, QStringLiteral("SiteOnly")), QStringLiteral("site"));

    // The user's own keys have no installation defaults.
    const RegistryStore user(RegistryRoot::CurrentUser, QStringLiteral("Software\\Halvorn\\LYS_User"));
    // The first folder does hold an HKEY_CURRENT_USER file with ESigMaxTries=7, written above just
    // to show that it is not read.
    EXPECT_FALSE(user.valueExists({}, QStringLiteral("ESigMaxTries")));
    qputenv("XDG_CONFIG_DIRS", oldDirs);
}

TEST_F(RegistryStoreTest, TheSystemConfigurationFolderIsEtcXdgWhenNoneIsNamed)
{
    const QByteArray oldDirs = qgetenv("XDG_CONFIG_DIRS");
    // An empty variable and one with only relative entries both leave no usable folder, so each
    // must lead to the fallback.
    for (const char *value : {"", "relative:also/relative"}) {
        SCOPED_TRACE(value);
        qputenv("XDG_CONFIG_DIRS", value);
        EXPECT_EQ(RegistryStore::systemConfigFolders(), QStringList{QStringLiteral("/etc/xdg")});
    }
    qputenv("XDG_CONFIG_DIRS", oldDirs);
}
