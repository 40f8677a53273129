/*
 * Tests the launcher button by having it start a real helper program. The helper writes the
 * arguments and open descriptors it received to a file whose path it takes from an environment
 * variable. Each test sets the program and command line, clicks the button, and reads that file
 * through recorded() where it expects a launch. The fixture hosts the control on a window, as its
 * buttons need a parent to be found in, and terminates it before deleting that window.
 */
#include "common/components/FrameworkClassIds.h"
#include "common/components/ILauncher.h"
#include "common/session/zvInit.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/OleControl.h"
#include "testkit/WaitFor.h"
#include "testkit/controls/DateControlLibraries.h"
#include "testkit/host/FakeHost.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace zv;

namespace {

class TLauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReleaseAll();
        testkit::registerComponentFile(QStringLiteral(ZV_ZVLAUNCHER_FILE));
        record = dir.filePath(QStringLiteral("record.txt"));
        // The started program inherits this variable, so it must be set before the first click;
        // without it the recorder ends without writing anything.
        qputenv("ZV_LAUNCH_RECORD", record.toLocal8Bit());
        // The name is full of shell syntax: run through a shell, it would end one command, start
        // another and write a file called x.
        host.patient()->setPatientName(QStringLiteral("SMITH; echo $(id) >x"));
        host.session()->setMacroExpander([this](const QString &text) {
            return QString(text).replace(QStringLiteral("@PAT.NAME"), host.patient()->PatientName());
        });
        launcher = com::ClassRegistry::instance().create<ILauncher>(frameworkids::launcherProgId());
        window = new QWidget;
        com::requireInterface<com::IOleControl>(launcher)->controlWidget(window);
        window->show();
        button = window->findChild<QToolButton *>(QStringLiteral("Button"));
    }
    void TearDown() override
    {
        // The control is terminated and released while its window still exists. The QPointer turns
        // null if the window is already gone, and deleting null does nothing.
        com::requireInterface<com::IOleControl>(launcher)->controlTerminate();
        launcher.reset();
        delete window.data();
        qunsetenv("ZV_LAUNCH_RECORD");
        ReleaseAll();
    }

    // The recorder's lines once it has run.
    QStringList recorded()
    {
        // The file's existence is enough to wait for, because the recorder renames it into place
        // only once it is fully written.
        if (!testkit::waitFor([&] { return QFile::exists(record); }, 10000))
            return {QStringLiteral("<not started>")};
        QFile file(record);
        file.open(QIODevice::ReadOnly);
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        lines.removeAll(QString());
        // Removed so that a later launch is awaited afresh instead of being answered by this
        // record.
        QFile::remove(record);
        return lines;
    }

    QTemporaryDir dir;
    QString record;
    testkit::FakeHost host;
    std::shared_ptr<ILauncher> launcher;
    QPointer<QWidget> window;
    QToolButton *button = nullptr;
};

} // namespace

TEST_F(TLauncherTest, MacrosAreExpandedInsideEachArgumentAndNoShellRuns)
{
    EXPECT_EQ(launcher->WindowState(), TxShowWindow::swNormal);
    launcher->SetExeName(QStringLiteral(ZV_LAUNCH_RECORDER));
    launcher->SetCommandLine(QStringLiteral("--pt @PAT.NAME \"two words\""));
    QTest::mouseClick(button, Qt::LeftButton);
    QStringList lines = recorded();
    // The descriptor lines depend on what the process inherited, so they are taken out before the
    // arguments are compared.
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const QString &l) { return l.startsWith(QStringLiteral("fd ")); }),
                lines.end());
    // Splitting has to come before expansion. The command line yields three arguments, and the
    // patient's name, though it holds spaces, stays inside the second; expanding first would break
    // it into several.
    EXPECT_EQ(lines, (QStringList{"--pt", "SMITH; echo $(id) >x", "two words"}));
    EXPECT_FALSE(QFile::exists(QStringLiteral("x")));
}

TEST_F(TLauncherTest, TheProgramInheritsNoDescriptorOfOurs)
{
    // A socket of ours is open while the program starts, as the broker's is.
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(socket, 0);
    launcher->SetExeName(QStringLiteral(ZV_LAUNCH_RECORDER));
    QTest::mouseClick(button, Qt::LeftButton);
    const QStringList fds = recorded().filter(QStringLiteral("fd "));
    for (const QString &entry : fds) {
        // Drops the "fd " prefix, so "fd 7" becomes 7. The number is then looked up in this
        // process, where fcntl returns -1 for one that is not open; -1 has every bit set, so that
        // case fails the check as well.
        const int fd = entry.mid(3).toInt();
        EXPECT_NE(fd, socket);
        // Beyond the standard three, only what this process itself was given open by its
        // own parent can be there: nothing it opened, all of which closes on exec.
        if (fd > 2)
            EXPECT_EQ(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << entry.toStdString();
    }
    ::close(socket);
}

TEST_F(TLauncherTest, WithoutAProgramOrWithAMissingOneNothingStartsAndTheButtonStaysUsable)
{
    // Given once and kept: the third click, the only one with a program that exists, still passes
    // this command line.
    launcher->SetCommandLine(QStringLiteral("--pt @PAT.NAME"));
    QTest::mouseClick(button, Qt::LeftButton);
    launcher->SetExeName(dir.filePath(QStringLiteral("no-such-program")));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->isEnabled());

    launcher->SetExeName(QStringLiteral(ZV_LAUNCH_RECORDER));
    launcher->SetWindowState(TxShowWindow::swHide);
    QTest::mouseClick(button, Qt::LeftButton);
    // Also shows that the two earlier clicks did not leave the launcher unable to start something,
    // and that a hidden window state does not stop the launch.
    EXPECT_EQ(recorded().filter(QStringLiteral("--pt")).size(), 1);
    EXPECT_EQ(launcher->WindowState(), TxShowWindow::swHide);
}
