/*
 * Tests templates stored by name as lines of text, read with GETTEMPL and written or deleted with
 * SETTEMPL. The modules work on shared data: the names also appear in the file index, and the
 * default template for each level is an ordinary site parameter that TemplateModule lists. Writes
 * and deletions that succeed post a REGISTRY event. The modules depend on each other, so the
 * fixture declares fileMan and site before those built from them.
 */
#include "testkit/broker/FileIndexModule.h"
#include "testkit/broker/TemplateModule.h"

#include "RawBrokerClient.h"

#include <gtest/gtest.h>

using namespace zv::testkit;

namespace {

class TemplateModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        templates.setTemplate("%CLINIC", {"<Template NAME=\"%CLINIC\">", "</Template>"});
        server.installModule(fileMan);
        server.installModule(index);
        server.installModule(site);
        server.installModule(templates);
    }

    // Each inner list is one parameter. A single element is sent as a plain value, several as
    // lines under the quoted subscripts "1", "2" and so on. {"<a>", "</a>"} in third place becomes
    // two entries, both numbered 3.
    raw::Reply call(const QByteArray &rpc, const std::vector<std::vector<QByteArray>> &params)
    {
        std::vector<raw::Entry> entries;
        int i = 0;
        for (const auto &p : params) {
            ++i;
            if (p.size() == 1) {
                entries.push_back({i, QByteArray(), p.front()});
                continue;
            }
            int n = 0;
            for (const QByteArray &line : p)
                entries.push_back({i, "\"" + QByteArray::number(++n) + "\"", line});
        }
        return raw::split(socket.request(++sequence, raw::rpcPayload(rpc, entries)));
    }

    FileManModule fileMan;
    SiteModule site;
    FileIndexModule index{fileMan};
    TemplateModule templates{fileMan, site};
    LoopbackBrokerServer server;
    raw::Socket socket = raw::Socket::connectTo(server.port());
    quint8 sequence = 0;
};

TEST_F(TemplateModuleTest, TemplatesAreReadWrittenAndDeletedByName)
{
    EXPECT_EQ(call("XANQMCFG GETTEMPL", {{"%CLINIC"}}).data, "<Template NAME=\"%CLINIC\">\r\n</Template>");
    EXPECT_EQ(call("XANQMCFG GETTEMPL", {{"%NONE"}}).data, "");
    // The second parameter announces the number of lines, which has to match those sent. "1" means
    // the template was stored.
    EXPECT_EQ(call("XANQMCFG SETTEMPL", {{"%COPY"}, {"2"}, {"<Template NAME=\"%COPY\">", "</Template>"}}).data, "1");
    EXPECT_EQ(templates.templateLines("%COPY"), (QStringList{"<Template NAME=\"%COPY\">", "</Template>"}));
    // The index call sees the new template at once, next to the one from SetUp.
    EXPECT_EQ(call("XANQMRPC GETIDX", {{"19930.3"}, {"1"}}).data, "%CLINIC\r\n%COPY");
    // A count of 0 without lines deletes the template. The same call again finds nothing to delete
    // and answers "0".
    EXPECT_EQ(call("XANQMCFG SETTEMPL", {{"%COPY"}, {"0"}}).data, "1");
    EXPECT_EQ(templates.templateNames(), QStringList{"%CLINIC"});
    EXPECT_EQ(call("XANQMCFG SETTEMPL", {{"%COPY"}, {"0"}}).data, "0");
}

TEST_F(TemplateModuleTest, ALineCountThatDiffersOrABadNameIsRefused)
{
    // Refused in turn for two lines where three were announced, for a caret in the name, and for
    // an empty name.
    EXPECT_EQ(call("XANQMCFG SETTEMPL", {{"%X"}, {"3"}, {"<a>", "</a>"}}).data, "0");
    EXPECT_EQ(call("XANQMCFG SETTEMPL", {{"A^B"}, {"2"}, {"<a>", "</a>"}}).data, "0");
    EXPECT_EQ(call("XANQMCFG SETTEMPL", {{""}, {"2"}, {"<a>", "</a>"}}).data, "0");
    // A refused write must leave nothing behind, so the template from SetUp is still the sole one.
    EXPECT_EQ(templates.templateNames(), QStringList{"%CLINIC"});
}

TEST_F(TemplateModuleTest, ChangesPostTheTemplateEventToSubscribers)
{
    // Subscribed before the first change, so that storing and deleting %X are both counted.
    server.subscribe("0", "REGISTRY");
    call("XANQMCFG SETTEMPL", {{"%X"}, {"2"}, {"<a>", "</a>"}});
    call("XANQMCFG SETTEMPL", {{"%X"}, {"0"}});
    call("XANQMCFG SETTEMPL", {{"%X"}, {"0"}}); // nothing to delete: no event
    EXPECT_EQ(server.pendingCount("0"), 2);
}

TEST_F(TemplateModuleTest, AssociationsListEveryStoredDefault)
{
    // addItem returns the number of the new entry. Written after a backquote it makes the entity,
    // as in "DIV.`" followed by the number.
    const QString north = templates.addItem("4", "NORTH CLINIC");
    const QString ward = templates.addItem("44", "WARD 2");
    site.setValue(TemplateModule::defaultParameter(), "SYS", "%CLINIC");
    site.setValue(TemplateModule::defaultParameter(), "DIV.`" + north, "%CLINIC");
    site.setValue(TemplateModule::defaultParameter(), "LOC.`" + ward, "%WARD");
    // Each line gives the template, the level, the entry's name and its number. SYS has no entry,
    // so its last two pieces are empty. The lines do not follow the order of writing: SYS was set
    // first and comes last. %WARD is listed although no template of that name is stored.
    const QByteArray expected = "%CLINIC^DIV^NORTH CLINIC^" + north.toLatin1() + "\r\n%WARD^LOC^WARD 2^"
                                + ward.toLatin1() + "\r\n%CLINIC^SYS^^";
    EXPECT_EQ(call("XANQMCFG TMPLPARX", {}).data, expected);
    // The parameter takes the new levels' entities.
    EXPECT_EQ(call("XANQMRPC SETPAR", {{"XANQM DEFAULT TEMPLATE"}, {"%WARD"}, {"SRV.`3"}}).data, "0");
    // The external form of this value is the template name itself.
    EXPECT_EQ(call("XANQMRPC GETPAR", {{"XANQM DEFAULT TEMPLATE"}, {"SRV.`3"}, {"1"}, {"E"}}).data, "%WARD");
}

} // namespace
