// The build installed into a staging folder as a package lays it out, and the installed
// programs run from there with nothing from the build: the demo server, and the demo host
// (offscreen) signed on to it, making a control by its ProgID from the installed components.

#include "InstallTree.h"

#include "testkit/dbus/PrivateSessionBus.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Relative to the tree's root: tree().path() resolves it for the file checks, and the binary test
// compares it with paths made by relativeFilePath().
const QString libraryFolder = QStringLiteral(ZV_INSTALL_LIBDIR);

class Install : public ::testing::Test
{
protected:
    // A fatal failure here skips the test body, for this class and for the one derived from it
    // below.
    void SetUp() override { ASSERT_TRUE(tree().error.isEmpty()) << tree().error.toStdString(); }
    static const InstallTree &tree() { return installedTree(); }
};

// Tells a binary by its first four bytes, since neither programs nor versioned libraries have one
// common ending. A file that can't be opened or is shorter than that counts as no binary.
bool isElf(const QString &fileName)
{
    QFile file(fileName);
    // The literal is in two pieces because a hex escape takes in every hex digit after it: written
    // as one, the E of ELF would become part of the number.
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArrayLiteral("\x7f" "ELF");
}

// What the loader reads from a binary to find its libraries. When error is set the other fields
// are empty and mean nothing, so check it first.
struct DynamicSection
{
    QStringList needed;
    QStringList runpath;
    QStringList rpath;
    QString soname;
    QString error;
};

DynamicSection readDynamicSection(const QString &fileName)
{
    QProcess readelf;
    // With -W readelf doesn't fold or shorten long lines, which the pattern below needs, as it
    // matches line by line.
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral("-W"), fileName});
    DynamicSection d;
    if (!readelf.waitForFinished(30000) || readelf.exitCode() != 0) {
        d.error = QStringLiteral("readelf failed: ") + QString::fromLocal8Bit(readelf.readAllStandardError());
        return d;
    }
    // Takes the tag and the bracketed value, and skips whatever wording stands between them. A
    // line ending in "(RUNPATH) Library runpath: [$ORIGIN/../lib]" gives RUNPATH and
    // $ORIGIN/../lib.
    static const QRegularExpression entry(QStringLiteral(R"(\((NEEDED|RUNPATH|RPATH|SONAME)\)\s+[^\[]*\[(.*)\])"));
    for (const QString &line : QString::fromLocal8Bit(readelf.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = entry.match(line);
        if (!m.hasMatch())
            continue;
        const QString tag = m.captured(1);
        const QString value = m.captured(2);
        // NEEDED comes once for each library, so its values add up. The two path tags hold a whole
        // list in one value, parted by colons.
        if (tag == QLatin1String("NEEDED"))
            d.needed << value;
        else if (tag == QLatin1String("RUNPATH"))
            d.runpath = value.split(QLatin1Char(':'));
        else if (tag == QLatin1String("RPATH"))
            d.rpath = value.split(QLatin1Char(':'));
        else
            d.soname = value;
    }
    return d;
}

// An environment with nothing of the build's or the test's: no library path, no component path,
// settings of its own.
QProcessEnvironment cleanEnvironment(const QString &home)
{
    // Starts from the caller's environment, so PATH and the session bus settings are kept for the
    // programs. What could lead back to the build or to a real display is then taken out.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LD_LIBRARY_PATH", "LD_PRELOAD", "ZV_COMPONENT_PATH", "ZV_CIPHER_TABLE", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    // Lets the host run with no display server, as both display variables are gone.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    // Nothing creates this folder, so settings installed system-wide on the test machine don't
    // reach the programs.
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), home + QStringLiteral("/xdg"));
    return environment;
}

// Reads the process's standard output into text until a line matches, or the bound passes.
QRegularExpressionMatch waitForLine(QProcess &process, QString &text, const QRegularExpression &line, int milliseconds)
{
    // One limit for the whole wait, however many reads it takes. The text is matched before each
    // wait, so a line that came in with an earlier call's output is still found. When the process
    // ends or time runs out, the match returned has hasMatch() false, and text holds what was read
    // for the failure message.
    const QDeadlineTimer deadline(milliseconds);
    for (;;) {
        const QRegularExpressionMatch m = line.match(text);
        if (m.hasMatch() || deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return m;
        // At least 1 ms, because waitForReadyRead() takes -1 as no limit.
        process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        text += QString::fromLocal8Bit(process.readAllStandardOutput());
    }
}

// The files a running process has mapped, its loaded libraries among them. It must be called
// before the process ends; afterwards the text is empty, and checks that a library is present
// fail.
QString mappedFiles(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(maps.readAll()) : QString();
}

// Asks first and kills after ten seconds. The last wait lets the process end before the caller
// reads its remaining output.
void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
}

} // namespace

TEST_F(Install, LaysEachFileWhereTheSystemLooksForIt)
{
    const QString so = QStringLiteral(".so." ZV_SO_VERSION);
    // Paths are relative to the installed tree's root. The install macros are string literals, so
    // they join with the text after them at compile time.
    QStringList present = {
        QStringLiteral(ZV_INSTALL_BINDIR "/zvManager"),
        QStringLiteral(ZV_INSTALL_BINDIR "/zvAppletPanel"),
        QStringLiteral(ZV_INSTALL_BINDIR "/zvDemoHost"),
        QStringLiteral(ZV_INSTALL_BINDIR "/zvDemoServer"),
        libraryFolder + QStringLiteral("/zv/zvManagerApplet.so"),
        libraryFolder + QStringLiteral("/zv/KepTavPatientED.so"),
        libraryFolder + QStringLiteral("/zv/KepTavE&M.so"),
        libraryFolder + QStringLiteral("/zv/zvDate.so"),
        libraryFolder + QStringLiteral("/zv/JOVContextAdapter.so"),
        libraryFolder + QStringLiteral("/zv/LYSUser.so"),
        QStringLiteral(ZV_INSTALL_DATADIR "/zv/zvCipher.txt"),
        QStringLiteral(ZV_INSTALL_DATADIR "/zv/help/zvManager.chm/index.htm"),
        QStringLiteral(ZV_INSTALL_DATADIR "/zv/help/zvManager.chm/210.htm"),
    };
    // Each library is expected under two names: the one ending in ZV_SO_VERSION, which the loader
    // asks for, and the real file ending in ZV_VERSION.
    for (const char *library : {"libzvPlatform", "libzvCommon20", "libzvControls", "libzvImaging70"}) {
        present << libraryFolder + QLatin1Char('/') + QLatin1String(library) + so
                << libraryFolder + QLatin1Char('/') + QLatin1String(library) + QStringLiteral(".so." ZV_VERSION);
    }
    for (const char *program : {"zvManager", "zvDemoHost", "zvAppletPanel"}) {
        const QString id = QStringLiteral("org.zovanti.") + QLatin1String(program);
        present << QStringLiteral(ZV_INSTALL_DATADIR "/applications/") + id + QStringLiteral(".desktop")
                << QStringLiteral(ZV_INSTALL_DATADIR "/metainfo/") + id + QStringLiteral(".metainfo.xml")
                << QStringLiteral(ZV_INSTALL_DATADIR "/icons/hicolor/scalable/apps/") + id + QStringLiteral(".svg");
        // arg() replaces both places of %1, so 16 gives icons/hicolor/16x16/apps/.
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
            present << QStringLiteral(ZV_INSTALL_DATADIR "/icons/hicolor/%1x%1/apps/").arg(size) + id + QStringLiteral(".png");
    }
    // Manual pages compressed, as man-db and Debian's tools expect.
    for (const char *program : {"zvManager", "zvDemoHost", "zvDemoServer", "zvAppletPanel"})
        present << QStringLiteral(ZV_INSTALL_MANDIR "/man1/") + QLatin1String(program) + QStringLiteral(".1.gz");
    // EXPECT rather than ASSERT, so one run names each missing file.
    for (const QString &file : present) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_TRUE(QFileInfo::exists(tree().path(file)));
    }

    // No link names for building against, no test libraries or programs, nothing beside the
    // programs but programs.
    const QStringList absent = {
        libraryFolder + QStringLiteral("/libzvCommon20.so"),
        libraryFolder + QStringLiteral("/zv/zvDemoTestControl.so"),
        libraryFolder + QStringLiteral("/zv/zvComTestLibrary.so"),
        libraryFolder + QStringLiteral("/zv/zvPlainModule.so"),
        QStringLiteral(ZV_INSTALL_BINDIR "/zvLaunchRecorder"),
    };
    for (const QString &file : absent) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(QFileInfo::exists(tree().path(file)));
    }
    // entryList() sorts by name, so the expected list must be in that order. Folders are listed as
    // well, so a stray one in the bin folder also fails the comparison.
    const QStringList programs = QDir(tree().path(QStringLiteral(ZV_INSTALL_BINDIR))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(programs, (QStringList{QStringLiteral("zvAppletPanel"), QStringLiteral("zvDemoHost"), QStringLiteral("zvDemoServer"),
                                     QStringLiteral("zvManager")}));
}

// Debian refuses a package without its copyright file and change log in its own documentation
// folder; compressed files carry no time stamp, so a rebuild lays the same bytes.
TEST_F(Install, EachPackageCarriesItsCopyrightAndChangeLog)
{
    // Gathers the change logs and the manual pages, which go through the same header check below.
    QStringList compressed;
    for (const char *package : {"zv-runtime", "zv-clinical", "zv-manager", "zv-demo"}) {
        SCOPED_TRACE(package);
        const QString folder = tree().data(QStringLiteral("doc/") + QLatin1String(package));
        QFile copyright(folder + QStringLiteral("/copyright"));
        ASSERT_TRUE(copyright.open(QIODevice::ReadOnly));
        // The leading newline ties the field to the start of a line, so the word inside running
        // text doesn't count.
        EXPECT_TRUE(copyright.readAll().contains("\nCopyright: "));
        compressed << folder + QStringLiteral("/changelog.Debian.gz");
    }
    for (const char *program : {"zvManager", "zvDemoHost", "zvDemoServer", "zvAppletPanel"})
        compressed << tree().path(QStringLiteral(ZV_INSTALL_MANDIR "/man1/") + QLatin1String(program) + QStringLiteral(".1.gz"));
    for (const QString &file : compressed) {
        SCOPED_TRACE(file.toStdString());
        QFile gz(file);
        ASSERT_TRUE(gz.open(QIODevice::ReadOnly));
        // The fixed part of a gzip header is ten bytes, with the flags in byte 3 and the
        // modification time in bytes 4 to 7.
        const QByteArray header = gz.read(10);
        // Must be fatal, as at(3) below may not be called on a shorter array.
        ASSERT_EQ(header.size(), 10);
        EXPECT_EQ(header.left(2), QByteArrayLiteral("\x1f\x8b"));
        // No original name (flag 8) and no modification time.
        EXPECT_EQ(header.at(3) & 0x08, 0);
        EXPECT_EQ(header.mid(4, 4), QByteArray(4, '\0'));
    }
    // Only the zv-runtime log is unpacked. The hyphen in the text compared below ends the version,
    // so "zv (1.2-" doesn't match a log that starts with "zv (1.2.1-1)".
    QProcess gunzip;
    gunzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), tree().data(QStringLiteral("doc/zv-runtime/changelog.Debian.gz"))});
    ASSERT_TRUE(gunzip.waitForFinished(30000));
    // The log's latest entry is the packages' version.
    EXPECT_TRUE(gunzip.readAllStandardOutput().startsWith("zv (" ZV_VERSION "-"));
}

TEST_F(Install, EveryBinaryFindsTheSuitesLibrariesRelativeToItself)
{
    QStringList binaries;
    // Links are skipped, so a library is examined once, under its full version name. That is why
    // the list at the end of this test names libzvCommon20 with ZV_VERSION.
    QDirIterator files(tree().root, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        if (!isElf(file))
            continue;
        // Kept so that the end of the test can show the walk reached each kind of binary. Without
        // that, a tree with no binaries would pass.
        binaries << QDir(tree().root).relativeFilePath(file);
        SCOPED_TRACE(file.toStdString());
        const DynamicSection d = readDynamicSection(file);
        ASSERT_TRUE(d.error.isEmpty()) << d.error.toStdString();
        // The loader searches an RPATH before LD_LIBRARY_PATH and a RUNPATH after it, so only the
        // second leaves the user a way to override it.
        EXPECT_TRUE(d.rpath.isEmpty()) << d.rpath.join(u':').toStdString();
        // Required of each binary in the tree, even one that needs none of the suite's libraries.
        ASSERT_FALSE(d.runpath.isEmpty());
        QStringList folders;
        for (const QString &entry : d.runpath) {
            // The loader replaces $ORIGIN with the folder of the binary itself, so the tree works
            // from the staging folder as well as from its final place.
            EXPECT_TRUE(entry.startsWith(QStringLiteral("$ORIGIN"))) << entry.toStdString();
            EXPECT_FALSE(entry.contains(QStringLiteral(ZV_BUILD_FOLDER))) << entry.toStdString();
            // Does by hand what the loader does: in a program under /stage/usr/bin, $ORIGIN/../lib
            // becomes /stage/usr/bin/../lib.
            folders << QString(entry).replace(QStringLiteral("$ORIGIN"), QFileInfo(file).absolutePath());
        }
        // Every library of the suite it needs lies in one of those folders.
        for (const QString &needed : d.needed) {
            // Libraries from outside the suite, such as Qt, are the system's to find.
            if (!needed.startsWith(QStringLiteral("libzv")))
                continue;
            EXPECT_TRUE(std::any_of(folders.cbegin(), folders.cend(),
                                    [&](const QString &folder) { return QFileInfo::exists(folder + QLatin1Char('/') + needed); }))
                << needed.toStdString();
        }
        const QString name = QFileInfo(file).fileName();
        if (name.startsWith(QStringLiteral("libzv"))) {
            // The soname carries the shorter version: with ZV_VERSION 1.2.3 and ZV_SO_VERSION 1,
            // the file libzvCommon20.so.1.2.3 must name itself libzvCommon20.so.1.
            EXPECT_EQ(d.soname, name.left(name.indexOf(QStringLiteral(".so."))) + QStringLiteral(".so." ZV_SO_VERSION));
            // The loader looks for the soname, so a link of that name has to lead to the real
            // file.
            EXPECT_TRUE(QFileInfo(tree().lib(d.soname)).isSymLink());
        }
    }
    // The programs, the runtime libraries, the applet and the component libraries were looked at.
    for (const QString &file : {QStringLiteral(ZV_INSTALL_BINDIR "/zvDemoHost"), libraryFolder + QStringLiteral("/libzvCommon20.so." ZV_VERSION),
                                libraryFolder + QStringLiteral("/zv/zvManagerApplet.so"), libraryFolder + QStringLiteral("/zv/KepTavVPOV.so")})
        EXPECT_TRUE(binaries.contains(file)) << file.toStdString();
}

// Adds a message bus that lives as long as the suite. The check of the installed tree in SetUp()
// is inherited and still runs before each test.
class InstalledPrograms : public Install
{
protected:
    // A bus of the suite's own, for the context adapter's announcement.
    static void SetUpTestSuite()
    {
        bus = new zv::testkit::PrivateSessionBus;
        ASSERT_TRUE(bus->start()) << bus->errorString().toStdString();
    }
    static void TearDownTestSuite()
    {
        // Also runs when the bus failed to start, so the object is freed either way.
        delete bus;
        bus = nullptr;
    }

    // Static because the suite's set-up and tear-down are static functions; inline so that it
    // needs no definition outside the class.
    static inline zv::testkit::PrivateSessionBus *bus = nullptr;
};

TEST_F(InstalledPrograms, TheHostMakesAControlOfTheInstalledComponentsOnTheInstalledServer)
{
    // Must listen before the host starts, or the announcements made at sign-on could be missed.
    zv::testkit::ContextAnnouncements listener(QStringLiteral("installListener"));
    ASSERT_TRUE(listener.isListening());
    // Declared before both processes, so it is destroyed after them. If an assertion ends the test
    // early, the QProcess destructors kill the programs before their home folder is removed.
    QTemporaryDir home;
    const QProcessEnvironment environment = cleanEnvironment(home.path());

    QProcess server;
    server.setProcessEnvironment(environment);
    // No fixed port is given; the server prints the one it listens on. From "listening on 41234"
    // the pattern takes 41234, which ends the host's -server argument. The lines starting with
    // "call" that are awaited further down are the log of calls.
    server.start(tree().bin(QStringLiteral("zvDemoServer")), {QStringLiteral("0"), QStringLiteral("--log-calls")});
    QString serverOutput;
    const QRegularExpressionMatch listening =
        waitForLine(server, serverOutput, QRegularExpression(QStringLiteral("^listening on (\\d+)$"), QRegularExpression::MultilineOption), 60000);
    ASSERT_TRUE(listening.hasMatch()) << serverOutput.toStdString() << server.readAllStandardError().toStdString();

    // The host's own output is not watched. That the control works is seen from the server's side,
    // in the call that reaches it.
    QProcess host;
    host.setProcessEnvironment(environment);
    host.start(tree().bin(QStringLiteral("zvDemoHost")),
               {QStringLiteral("-server=DEMO1:DEMO1VC!@127.0.0.1:") + listening.captured(1), QStringLiteral("KepTavPatientEd.tavPatEd")});
    // The education control, made by its ProgID, reads the demo patient's education.
    const QRegularExpressionMatch read =
        waitForLine(server, serverOutput, QRegularExpression(QStringLiteral("^call TAVVPED GET$"), QRegularExpression::MultilineOption), 60000);
    // Read while the host still runs and after the awaited call, by which time the control's
    // library has been loaded.
    const QString maps = mappedFiles(host.processId());
    // Also taken before the host is stopped, so both announcements must come from the running
    // session.
    const QStringList heard = listener.hear(2);
    // The host goes first, so it doesn't lose its server while still running.
    stop(host);
    stop(server);
    // Read once the host has ended, so that it is complete. The result of the wait is asserted
    // only now, which lets both programs be stopped in order and puts the output of both in the
    // failure message.
    const QString hostErrors = QString::fromLocal8Bit(host.readAllStandardError());
    ASSERT_TRUE(read.hasMatch()) << serverOutput.toStdString() << hostErrors.toStdString();

    // The control's library and the suite's libraries came from the installed tree; nothing from
    // the build was loaded.
    EXPECT_TRUE(maps.contains(QFileInfo(tree().lib(QStringLiteral("zv/KepTavPatientED.so"))).canonicalFilePath()));
    // The process map shows real files, not links, so the soname has to be resolved to its target
    // before the search.
    EXPECT_TRUE(maps.contains(QFileInfo(tree().lib(QStringLiteral("libzvCommon20.so." ZV_SO_VERSION))).canonicalFilePath()));
    // The slash keeps a folder whose name merely begins like the build folder's from matching.
    EXPECT_FALSE(maps.contains(QStringLiteral(ZV_BUILD_FOLDER "/"))) << maps.toStdString();
    // The context adapter, another installed component, announced the session.
    ASSERT_EQ(heard.size(), 2) << heard.join(u'\n').toStdString();
    for (const QString &announcement : heard)
        EXPECT_TRUE(announcement.contains(QStringLiteral("|BEG^CHART"))) << announcement.toStdString();
    // Only text with this prefix fails the test; other messages on the same stream, such as Qt's
    // warnings, are let through.
    EXPECT_FALSE(hostErrors.contains(QStringLiteral("zvDemoHost: "))) << hostErrors.toStdString();
}
