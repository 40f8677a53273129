/*
 * Takes server texts of the form user:password@host:port:UCI apart and checks what happens when no
 * host is named. In that case the configured server list supplies address, port and UCI, and an
 * empty list ends in a broker error that tells where to add servers. The port parameter works both
 * ways: it goes in as the caller's default and is replaced where the text or the list gives a
 * usable one.
 */
#include "broker/signon/ServerSpec.h"

#include "SignonFixture.h"
#include "broker/BrokerSettings.h"
#include "broker/EBrokerError.h"

using namespace zv;

namespace {

// Adds nothing; it gives these tests their own suite name on top of the settings fixture.
class ParseServerSpecTest : public signontest::SettingsTest
{
};

} // namespace

TEST_F(ParseServerSpecTest, SplitsUserPasswordHostPortAndUci)
{
    struct Row
    {
        const char *name;
        QString spec;
        QString host, uci, user, password;
        int port;
    } rows[] = {
        {"everything", "doc:secret@clinic.example:9200:PRD", "clinic.example", "PRD", "doc", "secret", 9200},
        {"no port keeps the caller's", "doc:secret@clinic", "clinic", "", "doc", "secret", 1234},
        {"password holding a colon keeps the text up to it", "doc:sec:ret@clinic:9300", "clinic", "", "doc", "sec", 9300},
        {"host only", "10.1.2.3", "10.1.2.3", "", "", "", 1234},
        {"port that is no number", "clinic:abc:UCI", "clinic", "UCI", "", "", 1234},
        {"port out of range", "clinic:70000", "clinic", "", "", "", 1234},
        {"user without password", "doc@clinic:9000", "clinic", "", "doc", "", 9000},
        {"second @ ends the host", "doc:pw@clinic@other", "clinic", "", "doc", "pw", 1234},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // User and password start out stale to show that they are overwritten even if the text has
        // neither. The port starts at 1234 and keeps that for abc, and for 70000, which is above
        // the highest port, 65535.
        QString host, uci, user = QStringLiteral("stale"), password = QStringLiteral("stale");
        int port = 1234;
        EXPECT_TRUE(ParseServerSpec(row.spec, host, uci, user, password, port));
        EXPECT_EQ(host, row.host);
        EXPECT_EQ(uci, row.uci);
        EXPECT_EQ(user, row.user);
        EXPECT_EQ(password, row.password);
        EXPECT_EQ(port, row.port);
    }
}

TEST_F(ParseServerSpecTest, WithoutHostTheServersListDecides)
{
    // Level 0 and a single entry: taken without asking.
    setServers({QStringLiteral("Production=10.0.0.5:9100:PROD")}, 0);
    QString host, uci, user, password;
    int port = 1;
    // The codes come from the text before the @, the rest from the list entry, so port 1 gives way
    // to 9100.
    EXPECT_TRUE(ParseServerSpec(QStringLiteral("doc:pw@"), host, uci, user, password, port));
    EXPECT_EQ(host, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(port, 9100);
    EXPECT_EQ(uci, QStringLiteral("PROD"));
    EXPECT_EQ(user, QStringLiteral("doc"));
    EXPECT_EQ(password, QStringLiteral("pw"));
}

TEST_F(ParseServerSpecTest, EmptyListWithoutAdHocServersRaises20001)
{
    QString host, uci, user, password;
    int port = 9000;
    try {
        ParseServerSpec(QString(), host, uci, user, password, port);
        FAIL() << "no error raised";
    } catch (const EBrokerError &e) {
        EXPECT_EQ(e.Code, XWB_M_REJECT);
        EXPECT_EQ(e.Action, QStringLiteral("Signon"));
        // The code's text first, then what to do and where the servers are read from.
        EXPECT_EQ(ErrorText(XWB_M_REJECT), QStringLiteral("No servers defined for this application"));
        EXPECT_TRUE(e.Error.startsWith(QLatin1String("No servers defined for this application.\r\n\r\n")));
        EXPECT_TRUE(e.Error.contains(QLatin1String("[Servers] section"))) << e.Error.toStdString();
        EXPECT_TRUE(e.Error.contains(QLatin1String("name=address:port:UCI")));
        for (const QString &file : BrokerSettingsFiles())
            EXPECT_TRUE(e.Error.contains(file)) << file.toStdString();
        // With no files the loop above would check nothing, so the list must not be empty.
        EXPECT_FALSE(BrokerSettingsFiles().isEmpty());
    }
}
