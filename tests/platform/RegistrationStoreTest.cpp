/*
 * Checks how registered classes are read back from the settings registry. The fixture has two ways
 * into the same data: the registration store under test, and a plain registry store opened at the
 * CLSID key, which writes entries that a class record does not carry. The tests write through both
 * and then ask the registration store for its class list or for one class's server details. The
 * registry folder is wiped around each test.
 */
#include "platform/com/RegistrationStore.h"
#include "platform/settings/RegistryStore.h"

#include <QDir>

#include <gtest/gtest.h>

using zv::com::ClassRecord;
using zv::com::SettingsRegistrationStore;
using zv::settings::RegistryRoot;
using zv::settings::RegistryStore;

namespace {

class RegistrationStoreTest : public ::testing::Test
{
protected:
    // Wiping beforehand as well covers a run that broke off before its TearDown. The two stores
    // are members and so are already constructed when the folder goes.
    void SetUp() override { QDir(RegistryStore::registryFolder()).removeRecursively(); }
    void TearDown() override { QDir(RegistryStore::registryFolder()).removeRecursively(); }

    // Class keys are written in braces and upper case, while QUuid gives lower case by itself.
    static QString key(const QUuid &clsid) { return clsid.toString(QUuid::WithBraces).toUpper(); }

    SettingsRegistrationStore store;
    RegistryStore classes{RegistryRoot::ClassesRoot, QStringLiteral("CLSID")};
};

TEST_F(RegistrationStoreTest, EnumeratesTheRegisteredClassesAndSkipsOtherNames)
{
    EXPECT_TRUE(store.classIds().isEmpty());
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    store.write(ClassRecord{a, QStringLiteral("zvDate.zvDates"), QStringLiteral("Dates"), QStringLiteral("/lib/zvdate.so")});
    // This class has no record, only a server subkey, and must still be listed.
    classes.writeString(key(b) + QStringLiteral("\\LocalServer32"), QString(), QStringLiteral("/opt/zv/launcher.exe"));
    // The name is no UUID, so it has to be skipped, which leaves two ids of the three keys.
    classes.writeString(QStringLiteral("NotAClass"), QString(), QStringLiteral("x"));
    const QList<QUuid> ids = store.classIds();
    ASSERT_EQ(ids.size(), 2);
    EXPECT_TRUE(ids.contains(a));
    EXPECT_TRUE(ids.contains(b));
}

TEST_F(RegistrationStoreTest, ServerInfoReadsTheKeysOfTheLocalChecks)
{
    const QUuid clsid = QUuid::createUuid();
    store.write(ClassRecord{clsid, QStringLiteral("zvPatPhoto.PatientPhoto.2"), QStringLiteral("Photo"),
                            QStringLiteral("C:\\Zovanti\\zvPatPhoto.ocx")});
    classes.writeString(key(clsid) + QStringLiteral("\\VersionIndependentProgID"), QString(),
                        QStringLiteral("zvPatPhoto.PatientPhoto"));
    // No value is written here: the key's presence alone makes the class insertable.
    classes.openKey(key(clsid) + QStringLiteral("\\Insertable"), true);
    classes.writeString(key(clsid) + QStringLiteral("\\LocalServer32"), QString(), QStringLiteral("photo.exe"));

    const zv::com::ClassServerInfo info = store.serverInfo(clsid);
    EXPECT_EQ(info.clsid, clsid);
    EXPECT_EQ(info.progId, QStringLiteral("zvPatPhoto.PatientPhoto.2"));
    EXPECT_EQ(info.versionIndependentProgId, QStringLiteral("zvPatPhoto.PatientPhoto"));
    EXPECT_EQ(info.inprocServer, QStringLiteral("C:\\Zovanti\\zvPatPhoto.ocx"));
    EXPECT_EQ(info.localServer, QStringLiteral("photo.exe"));
    EXPECT_TRUE(info.insertable);
    EXPECT_TRUE(info.treatAs.isEmpty());

    const QUuid other = QUuid::createUuid();
    classes.writeString(key(other) + QStringLiteral("\\TreatAs"), QString(), key(clsid));
    const zv::com::ClassServerInfo stand = store.serverInfo(other);
    EXPECT_EQ(stand.treatAs, key(clsid));
    EXPECT_FALSE(stand.insertable);
    // TreatAs is reported but not followed. The class it points to has a ProgID, yet this one's
    // stays empty.
    EXPECT_TRUE(stand.progId.isEmpty());
}

} // namespace
