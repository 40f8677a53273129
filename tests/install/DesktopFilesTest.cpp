// The installed desktop entries and AppStream metadata, checked by the desktop's own validators
// (desktop-file-utils, appstream), and what they name is installed.

#include "InstallTree.h"

#include "platform/settings/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Each name is used twice: as the program's file name in the bin folder and as the end of its id.
// zvDemoHost gives applications/org.zovanti.zvDemoHost.desktop and
// metainfo/org.zovanti.zvDemoHost.metainfo.xml, so a name added here needs both files installed.
const char *const desktopPrograms[] = {"zvManager", "zvDemoHost", "zvAppletPanel"};

struct Validation
{
    // Stays false when the tool is missing, fails to start, crashes or runs out of time. The tests
    // assert it before they look at exitCode, so a missing validator fails the test instead of
    // passing unnoticed.
    bool ran = false;
    int exitCode = -1;
    QString output;
};

Validation validate(const QString &tool, const QStringList &arguments)
{
    Validation v;
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty()) {
        v.output = tool + QStringLiteral(" is not installed (scripts/setup.sh installs it)");
        return v;
    }
    QProcess process;
    // Messages on standard error land in output too, where the test searches for "error:" and
    // "warning:".
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(path, arguments);
    // A crashed process also counts as finished, so the exit status is needed to tell it from a
    // normal end.
    v.ran = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    v.exitCode = process.exitCode();
    v.output = QString::fromLocal8Bit(process.readAll());
    return v;
}

class DesktopFiles : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests can take the tree as
    // complete.
    void SetUp() override { ASSERT_TRUE(tree().error.isEmpty()) << tree().error.toStdString(); }
    static const InstallTree &tree() { return installedTree(); }
    static QString entry(const char *program)
    {
        return tree().data(QStringLiteral("applications/org.zovanti.") + QLatin1String(program) + QStringLiteral(".desktop"));
    }
};

} // namespace

TEST_F(DesktopFiles, EntriesAreValidAndNameTheirInstalledProgramAndIcon)
{
    for (const char *program : desktopPrograms) {
        SCOPED_TRACE(program);
        const Validation v = validate(QStringLiteral("desktop-file-validate"), {entry(program)});
        ASSERT_TRUE(v.ran) << v.output.toStdString();
        EXPECT_EQ(v.exitCode, 0) << v.output.toStdString();
        // Hints are advice; warnings and errors are faults.
        EXPECT_FALSE(v.output.contains(QStringLiteral("error:"))) << v.output.toStdString();
        EXPECT_FALSE(v.output.contains(QStringLiteral("warning:"))) << v.output.toStdString();

        const zv::settings::IniFile desktop(entry(program));
        const QString group = QStringLiteral("Desktop Entry");
        // Keeps what stands before the first space, as Exec may carry arguments: "zvDemoHost %u"
        // would give "zvDemoHost".
        const QString exec = desktop.readString(group, QStringLiteral("Exec")).section(QLatin1Char(' '), 0, 0);
        EXPECT_EQ(exec, QLatin1String(program));
        EXPECT_TRUE(QFileInfo(tree().bin(exec)).isExecutable());
        const QString icon = desktop.readString(group, QStringLiteral("Icon"));
        // The Wayland application id is the entry's name, so the desktop finds its icon.
        EXPECT_EQ(icon, QStringLiteral("org.zovanti.") + QLatin1String(program));
        EXPECT_TRUE(QFileInfo::exists(tree().data(QStringLiteral("icons/hicolor/scalable/apps/") + icon + QStringLiteral(".svg"))));
        EXPECT_TRUE(QFileInfo::exists(tree().data(QStringLiteral("icons/hicolor/48x48/apps/") + icon + QStringLiteral(".png"))));
    }
}

TEST_F(DesktopFiles, AppStreamMetadataIsValidAndLaunchesItsEntry)
{
    for (const char *program : desktopPrograms) {
        SCOPED_TRACE(program);
        const QString id = QStringLiteral("org.zovanti.") + QLatin1String(program);
        const QString file = tree().data(QStringLiteral("metainfo/") + id + QStringLiteral(".metainfo.xml"));
        // Without --no-net the result would depend on the network and on the web addresses in the
        // file.
        const Validation v = validate(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), file});
        ASSERT_TRUE(v.ran) << v.output.toStdString();
        EXPECT_EQ(v.exitCode, 0) << v.output.toStdString();
        QFile metainfo(file);
        ASSERT_TRUE(metainfo.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(metainfo.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("<launchable type=\"desktop-id\">") + id + QStringLiteral(".desktop</launchable>")));
        // The closing quote is part of the text sought, so version 1.2 is not taken for 1.20.
        // Further attributes may follow it.
        EXPECT_TRUE(text.contains(QStringLiteral("<release version=\"" ZV_VERSION "\"")));
    }
}
