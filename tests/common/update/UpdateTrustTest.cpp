#include "common/update/UpdateTrust.h"

#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zv;

namespace {

class UpdateTrustTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("repo/sub")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("repo2")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("other")));
        QFile(path("repo/a.so")).open(QIODevice::WriteOnly);
        QFile(path("other/b.so")).open(QIODevice::WriteOnly);
        // A link inside the trusted folder that leads out of it.
        ASSERT_TRUE(QFile::link(path("other/b.so"), path("repo/link.so")));
    }
    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(UpdateTrustTest, SourcesAreTrustedByLocationAndTransport)
{
    const UpdateSources sources{
        path("repo"),
        {QStringLiteral("https://objects.example.org/zv/"), QStringLiteral("http://mirror.example.org:8080/zv"),
         QStringLiteral("ftp://files.example.org/pub")}};
    const UpdateSources httpsDefault{QStringLiteral("https://repo.example.org/objects"), {}};
    const UpdateSources plainDefault{QStringLiteral("http://repo.example.org/objects"), {}};
    const UpdateSources none;
    const struct
    {
        const char *name;
        QString source;
        const UpdateSources &in;
        bool trusted;
    } rows[] = {
        {"in the default source folder", path("repo/a.so"), sources, true},
        {"below it", path("repo/sub/c.so"), sources, true},
        {"a folder that only starts alike", path("repo2/a.so"), sources, false},
        {"out through ..", path("repo/../other/b.so"), sources, false},
        {"out through a link", path("repo/link.so"), sources, false},
        {"another folder", path("other/b.so"), sources, false},
        {"https below a trusted location", QStringLiteral("https://objects.example.org/zv/a.so"), sources, true},
        {"https host in other case", QStringLiteral("HTTPS://Objects.Example.ORG/zv/a.so"), sources, true},
        {"https on another port", QStringLiteral("https://objects.example.org:8443/zv/a.so"), sources, false},
        {"https from another host", QStringLiteral("https://evil.example.org/zv/a.so"), sources, false},
        {"a login that names the trusted host", QStringLiteral("https://objects.example.org@evil.example.org/zv/a.so"), sources, false},
        {"an escaped way out", QStringLiteral("https://objects.example.org/zv/%2e%2e/x/a.so"), sources, false},
        {"a path that only starts alike", QStringLiteral("https://objects.example.org/zvx/a.so"), sources, false},
        {"https below an https default source", QStringLiteral("https://repo.example.org/objects/a.so"), httpsDefault, true},
        {"plain http below a listed http location", QStringLiteral("http://mirror.example.org:8080/zv/a.so"), sources, true},
        {"plain http below an https location", QStringLiteral("http://objects.example.org/zv/a.so"), sources, false},
        {"plain http below an http default source", QStringLiteral("http://repo.example.org/objects/a.so"), plainDefault, false},
        {"ftp with a login below a listed ftp location", QStringLiteral("ftp://joe:secret@files.example.org/pub/a.so"), sources, true},
        {"ftp elsewhere on that host", QStringLiteral("ftp://files.example.org/private/a.so"), sources, false},
        {"nothing known", path("repo/a.so"), none, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString refusal = UpdateSourceRefusal(row.source, row.in);
        EXPECT_EQ(refusal.isEmpty(), row.trusted) << refusal.toStdString();
        if (!row.trusted) {
            EXPECT_TRUE(refusal.contains(QStringLiteral("Settings\\TrustedSources in zvBroker.ini")));
            EXPECT_FALSE(refusal.contains(QStringLiteral("secret")));
        }
    }
}

TEST_F(UpdateTrustTest, TheSettingIsAListSeparatedBySemicolons)
{
    EXPECT_EQ(ParseTrustedSources(QStringLiteral(" /opt/zv ;;https://a.example/x; ")),
              (QStringList{QStringLiteral("/opt/zv"), QStringLiteral("https://a.example/x")}));
    EXPECT_TRUE(ParseTrustedSources(QString()).isEmpty());
}

TEST_F(UpdateTrustTest, SourcesAreShownWithoutTheirLogin)
{
    EXPECT_EQ(DisplaySource(QStringLiteral("ftp://joe:secret@files.example.org/pub/a.so")),
              QStringLiteral("ftp://files.example.org/pub/a.so"));
    EXPECT_EQ(DisplaySource(QStringLiteral("https://joe:secret@objects.example.org/a.so?x=1@2")),
              QStringLiteral("https://objects.example.org/a.so?x=1@2"));
    EXPECT_EQ(DisplaySource(path("repo/a.so")), path("repo/a.so"));
    EXPECT_FALSE(DisplaySource(QStringLiteral("https://joe:secret@bad host/")).contains(QStringLiteral("secret")));
}

TEST_F(UpdateTrustTest, OnlyRegisteringOrRunningNeedsTrust)
{
    const struct
    {
        const char *flags;
        bool needs;
    } rows[] = {{"", false}, {"r", true}, {"E", true}, {"un", false}, {"rp", false}, {"nrd", true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.flags);
        EXPECT_EQ(RegistersOrRuns({path("other/b.so"), path("dst.so"), QString::fromLatin1(row.flags)}), row.needs);
    }
    // Nothing to trust: nothing is asked and nothing refused.
    EXPECT_TRUE(ConfirmUpdate({path("other/b.so"), path("dst.so"), QStringLiteral("d")}));
    EXPECT_THROW(ConfirmUpdate({path("other/b.so"), path("dst.so"), QStringLiteral("r")}), Error);
}
