#include "imaging/webdav/ShareTransfer.h"

#include "imaging/webdav/TWebDavClient.h"
#include "platform/ui/Doors.h"
#include "testkit/webdav/SilentShare.h"
#include "tests/imaging/HeldShare.h"
#include "tests/imaging/ImagingHost.h"
#include "testkit/WaitFor.h"
#include "tests/imaging/TransferWindow.h"

#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

using namespace zvImaging70;
using zvImaging70::testing::HeldShare;

namespace {

class ShareTransfers : public ImagingHost
{
protected:
    void SetUp() override
    {
        ImagingHost::SetUp();
        imaging.shares = {QStringLiteral("1^share^^^^")};
    }
    int modelessShown() const
    {
        int n = 0;
        for (const auto &shown : prompts.shown())
            n += shown.kind == QLatin1String("modeless");
        return n;
    }
};

// A window whose closes are counted and refused, for input that must still arrive.
class Other : public QWidget
{
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closes;
        event->ignore();
    }
};

} // namespace

TEST_F(ShareTransfers, AQuickTransferShowsNoWindow)
{
    bool ran = false;
    EXPECT_TRUE(ShareTransfer::Run(QStringLiteral("Sending"), [&](const std::atomic<bool> &) { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(ShareTransfer::Running());
    EXPECT_EQ(modelessShown(), 0);
}

// A share that takes the request and never answers is waited on with the window open; its
// Cancel ends the request at once (no stall time-out is waited out: the default is 30 s), and
// the outcome says it was stopped, not that the share failed.
TEST_F(ShareTransfers, CancelStopsEachRequestToAShareThatNeverAnswers)
{
    const struct
    {
        const char *name;
        std::function<void(const QString &address)> run;
    } rows[] = {
        {"upload",
         [](const QString &address) {
             QString error;
             UploadOutcome outcome;
             EXPECT_FALSE(UploadResource(QStringLiteral("\"Consent\" image"), address, "data", error, &outcome));
             EXPECT_TRUE(outcome.stopped);
             EXPECT_TRUE(outcome.answered);
             EXPECT_TRUE(outcome.mayBeStored); // the file went out: it may have been stored
             EXPECT_TRUE(error.endsWith(QStringLiteral("(the transfer was stopped)"))) << qPrintable(error);
         }},
        {"delete",
         [](const QString &address) {
             QString error;
             bool answered = false;
             bool stopped = false;
             EXPECT_FALSE(DeleteResource(address, error, &answered, &stopped));
             EXPECT_TRUE(stopped);
             EXPECT_TRUE(answered);
             EXPECT_EQ(error, QStringLiteral("the transfer was stopped"));
         }},
        {"probe",
         [](const QString &address) {
             bool answered = false;
             bool stopped = false;
             EXPECT_EQ(ProbeResource(address, &answered, &stopped), ResourceState::Unknown);
             EXPECT_TRUE(stopped);
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        zv::testkit::SilentShare silent({QStringLiteral("MKCOL")});
        ASSERT_TRUE(silent.isRunning());
        QString shownText;
        zvImaging70::testing::whenTransferShows([&](QWidget &window) {
            EXPECT_TRUE(ShareTransfer::Running());
            shownText = window.findChild<QLabel *>(QStringLiteral("lblTransfer"))->text();
            QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
        });
        row.run(silent.url(QStringLiteral("/share/2024/QUN5001.JPG")));
        EXPECT_FALSE(shownText.isEmpty());
        EXPECT_FALSE(ShareTransfer::Running());
        EXPECT_EQ(zvImaging70::testing::transferWindow(), nullptr);
    }
}

// A share that answers slowly: the window shows while it waits, only the window takes the
// user's input meanwhile (a click elsewhere is dropped; a close of another window and the
// answer to a question put meanwhile arrive),
// and the answer, once it comes, is the transfer's.
TEST_F(ShareTransfers, ASlowShareIsWaitedForWithOnlyTheWindowTakingInput)
{
    HeldShare held({QStringLiteral("PUT")});
    ASSERT_TRUE(held.isRunning());
    Other other;
    auto *button = new QPushButton(QStringLiteral("Elsewhere"), &other);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    other.show();
    int answers = 0;
    zvImaging70::testing::whenTransferShows([&](QWidget &) {
        QTest::mouseClick(button, Qt::LeftButton);
        other.close();
        // A question put meanwhile (as the close's) takes its answer.
        QDialog question;
        question.setModal(true);
        auto *yes = new QPushButton(QStringLiteral("Yes"), &question);
        QObject::connect(yes, &QPushButton::clicked, [&] { ++answers; });
        question.show();
        QTest::mouseClick(yes, Qt::LeftButton);
        question.hide();
        ASSERT_TRUE(zv::testkit::waitFor([&] { return held.waiting() == 1; }));
        held.release();
    });
    QString error;
    UploadOutcome outcome;
    EXPECT_TRUE(UploadResource(QStringLiteral("\"Consent\" image"), held.url(QStringLiteral("/share/c.jpg")), "picture", error,
                               &outcome))
        << qPrintable(error);
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(held.file(QStringLiteral("/share/c.jpg")), QByteArray("picture"));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(other.closes, 1);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(modelessShown(), 1);
    // Afterwards the other window takes clicks again.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

// The wait is a door: what is let go while the share is waited on (a control deleted, a form
// closed) is freed only once the caller of the transfer is off the stack.
TEST_F(ShareTransfers, WhatIsLetGoDuringATransferIsFreedOnlyAfterIt)
{
    bool released = false;
    bool releasedDuring = true;
    std::atomic<bool> go{false};
    QTimer::singleShot(0, [&] {
        zv::ui::afterDoors([&] { released = true; });
        // A turn of the event loop later, still under the transfer.
        QTimer::singleShot(0, [&] {
            releasedDuring = released;
            go.store(true);
        });
    });
    EXPECT_TRUE(ShareTransfer::Run(QStringLiteral("Sending"), [&](const std::atomic<bool> &Stop) {
        while (!go.load() && !Stop.load())
            QThread::yieldCurrentThread();
    }));
    EXPECT_FALSE(releasedDuring);
    EXPECT_TRUE(zv::testkit::waitFor([&] { return released; }));
}
