/*
 * Follows a component library from loading to registration: ComponentLibrary opens the file and
 * serves its factories, ClassRegistry writes and removes records for it, and
 * SettingsRegistrationStore keeps those records in the per-user registry folder. A second registry
 * with its own store object shows that the records on disk are enough to find the library again.
 * The last tests use the store alone, for its rules on ProgIDs.
 */
#include "ComTestInterfaces.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComponentLibrary.h"
#include "platform/com/RegistrationStore.h"
#include "platform/settings/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using zv::com::ClassRegistry;
using zv::com::ComError;
using zv::com::ComponentLibrary;
using zv::com::SettingsRegistrationStore;

namespace {

const QString libraryPath = QStringLiteral(ZV_COM_TEST_LIBRARY);

// Every test starts with an empty per-user registry.
class ComponentLibraryTest : public ::testing::Test
{
protected:
    // Clearing before the test as well as after it keeps out records left by a run that ended
    // before TearDown. The whole folder goes, with whatever registryFolder() holds.
    void SetUp() override { QDir(zv::settings::RegistryStore::registryFolder()).removeRecursively(); }
    void TearDown() override { QDir(zv::settings::RegistryStore::registryFolder()).removeRecursively(); }
};

} // namespace

TEST_F(ComponentLibraryTest, LoadsTheClassesALibraryServes)
{
    auto library = ComponentLibrary::load(libraryPath);
    ASSERT_EQ(library->classes().size(), 2);
    EXPECT_EQ(library->classes()[0].progId, comtest::greeterProgId());
    auto greeter = zv::com::requireInterface<ITestGreeter>(library->factory(comtest::greeterClass())->createInstance());
    EXPECT_EQ(greeter->greet(QStringLiteral("Ada")), QStringLiteral("Hello, Ada"));
    // A class id the library does not serve gives an empty factory, not an exception, so callers
    // of factory() have to check the result.
    EXPECT_FALSE(library->factory(QUuid::createUuid()));
}

TEST_F(ComponentLibraryTest, RefusesFilesThatAreNoComponentLibrary)
{
    QTemporaryDir dir;
    const QString junk = dir.filePath(QStringLiteral("junk.so"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library");
    // Closing flushes the buffered text, so load() meets a file with wrong content and not an
    // empty one.
    file.close();
    EXPECT_THROW(ComponentLibrary::load(junk), ComError);
    EXPECT_THROW(ComponentLibrary::load(dir.filePath(QStringLiteral("missing.so"))), ComError);
    // A real shared library without the entry point.
    EXPECT_THROW(ComponentLibrary::load(QStringLiteral(ZV_COM_NOT_A_COMPONENT)), ComError);
}

TEST_F(ComponentLibraryTest, RegisteringWritesRecordsThatFindTheLibraryLater)
{
    auto store = std::make_shared<SettingsRegistrationStore>();
    {
        // The registrar ends with this block, so the lookups that follow rest on the store and not
        // on a library the registrar holds.
        ClassRegistry registrar(store);
        const auto records = registrar.registerServer(libraryPath);
        ASSERT_EQ(records.size(), 2);
    }
    const auto record = store->find(comtest::greeterClass());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->progId, comtest::greeterProgId());
    EXPECT_EQ(record->description, QStringLiteral("Test Greeter"));
    // The absolute path is stored, so the record does not depend on the working directory of the
    // process that reads it.
    EXPECT_EQ(record->libraryPath, QFileInfo(libraryPath).absoluteFilePath());
    // ProgIDs are matched without regard to case: the library registered zvComTest.Greeter.
    EXPECT_EQ(store->clsidFromProgId(QStringLiteral("ZVCOMTEST.GREETER")), comtest::greeterClass());

    // A registry that has never seen the library finds it through the records.
    ClassRegistry fresh(std::make_shared<SettingsRegistrationStore>());
    auto greeter = fresh.create<ITestGreeter>(comtest::greeterProgId());
    auto counter = fresh.create<ITestCounter>(comtest::counterClass());
    EXPECT_EQ(greeter->greet(QStringLiteral("Bob")), QStringLiteral("Hello, Bob"));
    // The count starts at 0 and belongs to the object, so 1 and then 2 show that both calls reach
    // the same Counter.
    EXPECT_EQ(counter->next(), 1);
    EXPECT_EQ(counter->next(), 2);
    // An interface the object lacks gives an empty pointer here and does not throw.
    EXPECT_FALSE(greeter->queryInterface<ITestCounter>());
}

TEST_F(ComponentLibraryTest, UnregisteringRemovesTheRecords)
{
    auto store = std::make_shared<SettingsRegistrationStore>();
    ClassRegistry registry(store);
    registry.registerServer(libraryPath);
    registry.unregisterServer(libraryPath);
    EXPECT_FALSE(store->find(comtest::greeterClass()));
    EXPECT_FALSE(store->find(comtest::counterClass()));
    EXPECT_FALSE(store->clsidFromProgId(comtest::greeterProgId()));

    // A new registry with a new store object has only the files on disk to go by, and the class
    // must be gone by ProgID and by class id.
    ClassRegistry fresh(std::make_shared<SettingsRegistrationStore>());
    EXPECT_THROW(fresh.createInstance(comtest::greeterProgId()), ComError);
    EXPECT_THROW(fresh.createInstance(comtest::greeterClass()), ComError);
}

TEST_F(ComponentLibraryTest, RecordsFollowAClassThatChangesItsProgId)
{
    SettingsRegistrationStore store;
    const QUuid clsid = QUuid::createUuid();
    store.write({clsid, QStringLiteral("Old.Name"), QStringLiteral("x"), QStringLiteral("/lib/a.so")});
    // The second write for the same class id has to drop the name entry of the first, or Old.Name
    // would still lead to the class.
    store.write({clsid, QStringLiteral("New.Name"), QStringLiteral("x"), QStringLiteral("/lib/a.so")});
    EXPECT_FALSE(store.clsidFromProgId(QStringLiteral("Old.Name")));
    EXPECT_EQ(store.clsidFromProgId(QStringLiteral("New.Name")), clsid);

    // Another class taking over the name keeps it when the first class is removed.
    const QUuid other = QUuid::createUuid();
    store.write({other, QStringLiteral("New.Name"), QStringLiteral("y"), QStringLiteral("/lib/b.so")});
    // The first class was last written with New.Name too, so remove() may delete the name entry
    // only if it still points to the class being removed.
    store.remove(clsid);
    EXPECT_EQ(store.clsidFromProgId(QStringLiteral("New.Name")), other);
}

TEST_F(ComponentLibraryTest, ProgIdsThatCouldNameAPathAreRefused)
{
    SettingsRegistrationStore store;
    for (const char *bad : {"../evil", "a/b", "a\\b", "", "9Start", "with space"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(SettingsRegistrationStore::isValidProgId(QString::fromUtf8(bad)));
        // Looking up a malformed ProgID just finds nothing, whereas writing one throws, as the
        // last line checks.
        EXPECT_FALSE(store.clsidFromProgId(QString::fromUtf8(bad)));
    }
    EXPECT_TRUE(SettingsRegistrationStore::isValidProgId(QStringLiteral("LYS_User.User")));
    EXPECT_THROW(store.write({QUuid::createUuid(), QStringLiteral("../evil"), {}, QStringLiteral("/x.so")}), ComError);
}
