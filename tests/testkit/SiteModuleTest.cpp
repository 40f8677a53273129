/*
 * Tests the site parameters a server keeps: their definitions, their values for each entity such
 * as SYS or PKG, and the templates that group them. A write is checked against the definition and
 * answers "0", or an error number and a reason separated by a caret. Such a refusal is still a
 * successful remote call. A template that does not exist, by contrast, makes the call itself fail.
 */
#include "testkit/broker/SiteModule.h"

#include "RawBrokerClient.h"

#include <gtest/gtest.h>

using namespace zv::testkit;

namespace {

class SiteModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fields are name, type, domain, label and help text. The domain 1:3600: lets 1 to
        // 3600 through and refuses 0, 3601 and the fraction 1.5.
        site.defineParameter({"XANQM TIMEOUT", QLatin1Char('N'), "1:3600:", "Time-out (seconds)", "Seconds before a session ends."});
        site.defineParameter({"XANQM AUDIT", QLatin1Char('Y'), "", "Audit changes", "Keep an audit trail."});
        site.defineParameter({"XANQM NOTE", QLatin1Char('W'), "", "Note", ""});
        // XANQM DEFAULT SOURCE is not defined in this fixture; the module already knows it.
        site.defineTemplate({"XANQM TEST", "SYS", {"XANQM DEFAULT SOURCE", "XANQM NOTE", "XANQM TIMEOUT", "XANQM AUDIT"}});
        server.installModule(site);
    }

    raw::Reply call(const QByteArray &rpc, const std::vector<QByteArray> &params)
    {
        // Parameters are numbered from 1 and sent as plain values, without subscripts.
        std::vector<raw::Entry> entries;
        int i = 0;
        for (const QByteArray &p : params)
            entries.push_back({++i, QByteArray(), p});
        return raw::split(socket.request(++sequence, raw::rpcPayload(rpc, entries)));
    }

    // For calls that must succeed. A failed one is reported with its data as the message, and the
    // test goes on; a test that expects an error uses call instead.
    QByteArray text(const QByteArray &rpc, const std::vector<QByteArray> &params)
    {
        const raw::Reply reply = call(rpc, params);
        EXPECT_EQ(reply.code, 0) << reply.data.constData();
        return reply.data;
    }

    SiteModule site;
    LoopbackBrokerServer server;
    raw::Socket socket = raw::Socket::connectTo(server.port());
    quint8 sequence = 0;
};

} // namespace

TEST_F(SiteModuleTest, VersionAnswersForThePackageOnly)
{
    EXPECT_EQ(text("XANQMRPC VERSION", {"XANQ"}), "1.1T2");
    site.setVersion("1.2V0");
    EXPECT_EQ(text("XANQMRPC VERSION", {"XANQ"}), "1.2V0");
    // Another package is not an error, just an empty answer.
    EXPECT_EQ(text("XANQMRPC VERSION", {"OTHER"}), "");
}

TEST_F(SiteModuleTest, ParametersRoundTripPerEntity)
{
    EXPECT_EQ(text("XANQMRPC GETPAR", {"XANQM DEFAULT SOURCE"}), "");
    // The C++ literal stands for \\repo\objects, and the backslashes have to come back unchanged.
    EXPECT_EQ(text("XANQMRPC SETPAR", {"XANQM DEFAULT SOURCE", "\\\\repo\\objects"}), "0"); // no entity: SYS
    EXPECT_EQ(text("XANQMRPC GETPAR", {"XANQM DEFAULT SOURCE"}), "\\\\repo\\objects");
    EXPECT_EQ(text("XANQMRPC GETPAR", {"XANQM DEFAULT SOURCE", "sys"}), "\\\\repo\\objects");
    // When an entity is named, a missing value is not looked up elsewhere: the one stored for SYS
    // does not show under PKG.
    EXPECT_EQ(text("XANQMRPC GETPAR", {"XANQM DEFAULT SOURCE", "PKG"}), "");

    EXPECT_EQ(text("XANQMRPC SETPAR", {"XANQM TIMEOUT", "300", "PKG"}), "0");
    EXPECT_EQ(text("XANQMRPC GETPAR", {"XANQM TIMEOUT", "PKG"}), "300");
    EXPECT_EQ(text("XANQMRPC GETPAR", {"XANQM TIMEOUT", ""}), "300"); // a read without entity falls back to PKG
    EXPECT_EQ(site.value("XANQM TIMEOUT", "PKG"), "300");

    // Yes/no values are stored as 1, whatever spelling was accepted. E as the fourth parameter
    // asks for the external form, YES.
    EXPECT_EQ(text("XANQMRPC SETPAR", {"XANQM AUDIT", "yes", "SYS"}), "0");
    EXPECT_EQ(text("XANQMRPC GETPAR", {"XANQM AUDIT", "SYS"}), "1");
    EXPECT_EQ(text("XANQMRPC GETPAR", {"XANQM AUDIT", "SYS", "1", "E"}), "YES");

    // The value "@" deletes the entry instead of being stored.
    EXPECT_EQ(text("XANQMRPC SETPAR", {"XANQM AUDIT", "@", "SYS"}), "0");
    EXPECT_EQ(text("XANQMRPC GETPAR", {"XANQM AUDIT", "SYS"}), "");
}

TEST_F(SiteModuleTest, RefusedWritesNameTheReasonInPieceTwoAndKeepTheValue)
{
    // Starting from a known value lets the check at the end tell a refused write from one that
    // changed or cleared it.
    site.setValue("XANQM TIMEOUT", "SYS", "60");
    struct Row
    {
        const char *name;
        std::vector<QByteArray> params;
        QByteArray reply;
    };
    // Each row has a single fault, so the reply can be traced to it: the value 5 is within range,
    // which leaves ELSEWHERE as the reason. Refusals for a value quote the label, not the
    // parameter's name.
    const Row rows[] = {
        {"unknown parameter", {"XANQM NOPE", "1", "SYS"}, "89895001^Parameter not found: XANQM NOPE"},
        {"bad entity", {"XANQM TIMEOUT", "5", "ELSEWHERE"}, "89895003^Invalid entity: ELSEWHERE"},
        {"below the minimum", {"XANQM TIMEOUT", "0", "SYS"}, "89895002^Invalid value for Time-out (seconds)"},
        {"above the maximum", {"XANQM TIMEOUT", "3601", "SYS"}, "89895002^Invalid value for Time-out (seconds)"},
        {"fraction for a whole number", {"XANQM TIMEOUT", "1.5", "SYS"}, "89895002^Invalid value for Time-out (seconds)"},
        {"not a number", {"XANQM TIMEOUT", "ten", "SYS"}, "89895002^Invalid value for Time-out (seconds)"},
        {"caret", {"XANQM DEFAULT SOURCE", "a^b", "SYS"}, "89895002^Invalid value for Default Source Path"},
        {"not yes or no", {"XANQM AUDIT", "maybe", "SYS"}, "89895002^Invalid value for Audit changes"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(text("XANQMRPC SETPAR", row.params), row.reply);
    }
    EXPECT_EQ(site.value("XANQM TIMEOUT", "SYS"), "60");
    EXPECT_EQ(site.value("XANQM DEFAULT SOURCE", "SYS"), "");
}

TEST_F(SiteModuleTest, TemplateListsEntityAndParameterLines)
{
    // The first line describes the template and its entity. The parameters follow in the
    // template's order, numbered from 1, with label, type, domain and help. Empty fields keep
    // their carets, so Note ends in "W^^".
    EXPECT_EQ(text("XANQUTPR GETTPL", {"XANQM TEST"}),
              "1^XANQM TEST^XANQM TEST^SYS\r\n"
              "1^XANQM DEFAULT SOURCE^Default Source Path^F^1;255^Where objects are retrieved from.\r\n"
              "2^XANQM NOTE^Note^W^^\r\n"
              "3^XANQM TIMEOUT^Time-out (seconds)^N^1:3600:^Seconds before a session ends.\r\n"
              "4^XANQM AUDIT^Audit changes^Y^^Keep an audit trail.");
    // Lines end in \r\n, so splitting at \n leaves the \r on the first one.
    EXPECT_EQ(text("XANQUTPR GETTPL", {"XANQM SITE PARAMETERS"}).split('\n').first(),
              "1^XANQM SITE PARAMETERS^XANQM SITE PARAMETERS^SYS\r");
    // Uses call because text would report the error code as a failure.
    const raw::Reply missing = call("XANQUTPR GETTPL", {"XANQM NONE"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.data, "1\rTemplate not found: XANQM NONE");
}
