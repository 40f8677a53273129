/*
 * Sends XANQMRPC and XANQMCFG calls through a loopback server and checks both the reply and what
 * the registry then holds. Each test starts from a freshly seeded fixture, and call() numbers the
 * parameters, sends one request over the raw socket and splits the reply. Saved lists are read
 * back from the registry object itself, so a wrong reply and a wrong store show up separately.
 */
#include "testkit/broker/FileIndexModule.h"
#include "testkit/broker/ObjectRegistryModule.h"

#include "RawBrokerClient.h"

#include <gtest/gtest.h>

using namespace zv::testkit;

namespace {

class ObjectRegistryModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registry.addCategory("Clinical");
        registry.addCategory("Imaging");
        registry.addKey("XANQ ADMIN");
        registry.addKey("XANQ PROGRAMMER");
        // The returned record number is kept because the save tests build their first parameter
        // from it.
        dates = registry.addObject({{".01", "zvDate.zvDates"}, {"1", "Date service"}, {"2", "1.0"}, {"3", "zvDate.dll"}});
        registry.addObject({{".01", "XAN_Frame.Main"}, {"1", "Frame"}, {"2", "2.0"}, {"3", "xanframe.dll"}});
        server.installModule(fileMan);
        server.installModule(index);
        server.installModule(registry);
    }

    // Parameters: a plain value, or a list when given several lines (or none: absent).
    raw::Reply call(const QByteArray &rpc, const std::vector<std::vector<QByteArray>> &params)
    {
        // Numbers count from 1, and an empty parameter still uses one up: {{iens}, {}, {"0"}}
        // sends only 1 and 3.
        std::vector<raw::Entry> entries;
        int i = 0;
        for (const auto &p : params) {
            ++i;
            if (p.size() == 1) {
                entries.push_back({i, QByteArray(), p.front()});
                continue;
            }
            // Lines share the parameter's number and differ by a subscript that includes its
            // quotes: {"Imaging", "Clinical"} in second place becomes (2, "1", Imaging) and (2,
            // "2", Clinical).
            int n = 0;
            for (const QByteArray &line : p)
                entries.push_back({i, "\"" + QByteArray::number(++n) + "\"", line});
        }
        return raw::split(socket.request(++sequence, raw::rpcPayload(rpc, entries)));
    }

    // Declaration order matters: index and registry are constructed from fileMan, and socket needs
    // the port of a server that already exists.
    FileManModule fileMan;
    FileIndexModule index{fileMan};
    ObjectRegistryModule registry{fileMan};
    QString dates;
    LoopbackBrokerServer server;
    raw::Socket socket = raw::Socket::connectTo(server.port());
    quint8 sequence = 0;
};

TEST_F(ObjectRegistryModuleTest, IndexListsNamesOrNumberedNamesByFile)
{
    // Names come back sorted, not in the order added: zvDate.zvDates was added first.
    EXPECT_EQ(call("XANQMRPC GETIDX", {{"19930.2"}}).data, "XAN_Frame.Main\r\nzvDate.zvDates");
    EXPECT_EQ(call("XANQMRPC GETIDX", {{"19930.21"}}).data, "Clinical\r\nImaging");
    EXPECT_EQ(call("XANQMRPC GETIDX", {{"19.1"}}).data, "XANQ ADMIN\r\nXANQ PROGRAMMER");
    // Other files answer IEN^name, unless the caller asks for names with "1".
    EXPECT_EQ(FileIndexModule::indexLines(FileManStore(), "4", false), QStringList());
    fileMan.withStore([](FileManStore &store) {
        store.defineFile({"4", "INSTITUTION", {}, {FileManField::freeText(".01", "NAME")}, {}, {}});
        store.addRecord("4", {}, {{".01", "North"}});
        store.addRecord("4", {}, {{".01", "East"}});
    });
    // North was added first and has number 1, yet East leads, as the sort is by name.
    EXPECT_EQ(call("XANQMRPC GETIDX", {{"4"}}).data, "2^East\r\n1^North");
    EXPECT_EQ(call("XANQMRPC GETIDX", {{"4"}, {"1"}}).data, "East\r\nNorth");
    EXPECT_EQ(call("XANQMRPC GETIDX", {{"999"}}).data, "");
}

TEST_F(ObjectRegistryModuleTest, SaveProceduresReplaceOneMultiple)
{
    const QByteArray iens = dates.toLatin1() + ",";
    EXPECT_EQ(call("XANQMCFG SETCAT", {{iens}, {"Imaging", "Clinical"}, {"0"}}).data, "1");
    // Unlike GETIDX, the saved list keeps the order in which it was sent.
    EXPECT_EQ(registry.list("zvDate.zvDates", ObjectRegistryModule::categoriesSubfile()),
              (QStringList{"Imaging", "Clinical"}));
    EXPECT_EQ(call("XANQMCFG SETCAT", {{iens}, {"Clinical"}, {"0"}}).data, "1");
    EXPECT_EQ(registry.list("zvDate.zvDates", ObjectRegistryModule::categoriesSubfile()), QStringList{"Clinical"});

    EXPECT_EQ(call("XANQMCFG SETKEYS", {{iens}, {"XANQ ADMIN"}, {"0"}}).data, "1");
    EXPECT_EQ(call("XANQMCFG SETUSES", {{iens}, {"XAN_Frame.Main"}, {"1"}}).data, "1");
    EXPECT_EQ(registry.list("zvDate.zvDates", ObjectRegistryModule::keysSubfile()), QStringList{"XANQ ADMIN"});
    EXPECT_EQ(registry.list("zvDate.zvDates", ObjectRegistryModule::usesSubfile()), QStringList{"XAN_Frame.Main"});

    // No second parameter is the empty set.
    EXPECT_EQ(call("XANQMCFG SETKEYS", {{iens}, {}, {"0"}}).data, "1");
    EXPECT_TRUE(registry.list("zvDate.zvDates", ObjectRegistryModule::keysSubfile()).isEmpty());
}

TEST_F(ObjectRegistryModuleTest, AnUnknownNameChangesNothingAndAnUnknownObjectIsAnError)
{
    const QByteArray iens = dates.toLatin1() + ",";
    ASSERT_EQ(call("XANQMCFG SETCAT", {{iens}, {"Clinical"}, {"0"}}).data, "1");
    // One bad name refuses the whole list, so Imaging, though known, is not stored either. The
    // refusal comes in the data, whereas an unknown object is told by the reply code.
    EXPECT_EQ(call("XANQMCFG SETCAT", {{iens}, {"Imaging", "Nowhere"}, {"0"}}).data, "0^Unknown entry: Nowhere");
    EXPECT_EQ(registry.list("zvDate.zvDates", ObjectRegistryModule::categoriesSubfile()), QStringList{"Clinical"});
    EXPECT_EQ(call("XANQMCFG SETCAT", {{"99,"}, {"Clinical"}, {"0"}}).code, 1);
    EXPECT_EQ(call("XANQMCFG SETCAT", {{""}, {"Clinical"}, {"0"}}).code, 1);
}

} // namespace
