/*
 * Checks that PreviousInstance answers false to the first caller of a name and true to later ones,
 * and that a later call with the activate flag restores the first caller's minimised window. Each
 * test gets a new run folder, published through XDG_RUNTIME_DIR before the first call, so the
 * names and whatever is held on disk never mix. Both copies are played by one process, which is
 * why the window under test can be inspected directly.
 */
#include "common/utility/SingleInst.h"

#include "testkit/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace zv;

namespace {

// The tests get their own private runtime folder, so no lock or socket of a real program is
// met. It outlives what the first instances hold, which lasts until the process ends.
class SingleInstTest : public ::testing::Test
{
protected:
    static QTemporaryDir &dir()
    {
        static QTemporaryDir d;
        return d;
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir().isValid());
        m_base = dir().path() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::Id128);
        m_runtime = m_base + QStringLiteral("/run");
        ASSERT_TRUE(QDir().mkpath(m_runtime));
        // The XDG convention wants a runtime folder that only its owner can use, so group and
        // other rights left by the umask are taken away.
        QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime));
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_saved); }

    static QString uniqueName(const char *base)
    {
        return QString::fromLatin1(base) + QUuid::createUuid().toString(QUuid::Id128);
    }

    QString m_base;
    QString m_runtime;
    QByteArray m_saved;
};

} // namespace

TEST_F(SingleInstTest, FirstInstanceIsFalseLaterOnesAreTrue)
{
    const QString name = uniqueName("zvTest");
    EXPECT_FALSE(PreviousInstance(name, false));
    EXPECT_TRUE(PreviousInstance(name, false));
    EXPECT_TRUE(PreviousInstance(name, false));
    // Another name is another program.
    EXPECT_FALSE(PreviousInstance(uniqueName("zvOther"), false));
}

TEST_F(SingleInstTest, ActivateBringsTheFirstInstanceBackMaximised)
{
    const QString name = uniqueName("zvActivate");
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("First instance"));
    main.showMinimized();
    ASSERT_FALSE(PreviousInstance(name, true));

    // Without Activate the second copy only reports.
    EXPECT_TRUE(PreviousInstance(name, false));
    // A negative check has to wait the full 200 ms, because an unwanted restore could arrive late.
    EXPECT_FALSE(testkit::waitFor([&] { return !main.isMinimized(); }, 200));

    EXPECT_TRUE(PreviousInstance(name, true));
    EXPECT_TRUE(testkit::waitFor([&] { return main.isMaximized() && !main.isMinimized(); }));
    EXPECT_TRUE(main.isVisible());
}

TEST_F(SingleInstTest, NameNeverLeavesTheRuntimeFolder)
{
    const QString name = QStringLiteral("../../escape/") + uniqueName("x");
    EXPECT_FALSE(PreviousInstance(name, false));
    EXPECT_TRUE(PreviousInstance(name, false));
    EXPECT_FALSE(QDir(m_base + QStringLiteral("/escape")).exists());
    EXPECT_FALSE(QDir(m_base).entryList(QDir::Files).size() > 0);
    // QDir::System is needed for sockets, which QDir::Files alone does not list on Unix.
    const QStringList held = QDir(m_runtime).entryList(QDir::Files | QDir::System);
    EXPECT_FALSE(held.isEmpty());
    for (const QString &file : held)
        EXPECT_FALSE(file.contains(QLatin1Char('/')));
}
