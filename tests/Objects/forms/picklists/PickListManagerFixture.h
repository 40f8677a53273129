#pragma once

#include "../FakeDateControl.h"
#include "../FormsFixture.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/forms/picklists/PickListManager.h"
#include "Objects/shared/forms/picklists/frmFilter.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/Timer.h"
#include "testkit/FakeClock.h"
#include "testkit/WaitFor.h"

#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QPointer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// What the tests of the pick-list managers share: user 42 signed on, a manager run modally as
// its control runs it, and checks that read a manager through its parts under their own names.
class PickListManagerFixture : public FormsFixture
{
protected:
    // The parts of one manager the shared checks look at.
    struct Parts
    {
        modShared::PickListManager *form = nullptr;
        QComboBox *cats = nullptr;
        zv::grid::Grid *items = nullptr;
        QFrame *queryPanel = nullptr;
        QProgressBar *progress = nullptr;
        QPushButton *query = nullptr;
        zv::ui::Timer *timer = nullptr;
    };

    void SetUp() override
    {
        FormsFixture::SetUp();
        host.user()->setHandle(42);
    }

    void run(modShared::PickListManager &form, std::function<void(QDialog &)> script)
    {
        prompts.onForm(form.objectName(), std::move(script));
        zv::ui::runModal(form);
    }
    static QStringList column(zv::grid::Grid &grid, int col)
    {
        QStringList out;
        for (int r = 1; r < grid.rows(); ++r)
            out << grid.textMatrix(r, col);
        return out;
    }
    static void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Three item rows selected, whose deletes go out as Arguments in row order; the second is
    // refused with Refusal. No sends nothing; the Delete key asks again, Yes sends the first
    // two, and the items load again once after the loop.
    void checkDeleteStopsAtTheFirstRefusal(const Parts &p, const QString &routine, const QStringList &arguments,
                                           const QString &refusal)
    {
        const QByteArray setItem = (routine + QStringLiteral(" SETITEM")).toUtf8();
        replyText(setItem.constData(), arguments[0], QStringLiteral("1"));
        replyText(setItem.constData(), arguments[1], QStringLiteral("-1^") + refusal);
        replyText(setItem.constData(), arguments[2], QStringLiteral("1"));
        const QString question = QStringLiteral("Are you sure you want to delete the selected entries?");
        prompts.answer(zv::ui::IDNO, question, QStringLiteral("Delete Entries?"));
        prompts.answer(zv::ui::IDYES, question, QStringLiteral("Delete Entries?"));
        prompts.answer(zv::ui::IDOK, refusal, QStringLiteral("Error"));
        run(*p.form, [&](QDialog &dialog) {
            for (int r = 1; r <= 3; ++r)
                p.items->setRowSelected(r, true);
            click(dialog, "cmdDelete"); // No
            EXPECT_TRUE(argumentsOf(setItem.constData()).isEmpty());
            QTest::keyClick(p.items, Qt::Key_Delete); // the Delete key asks the same
            dialog.close();
        });
        EXPECT_EQ(argumentsOf(setItem.constData()), arguments.mid(0, 2));
        EXPECT_EQ(argumentsOf((routine + QStringLiteral(" GETITEMS")).toUtf8().constData()).size(), 2);
    }

    // An export to a file that exists, named Name, replaces it only when the user agrees;
    // After runs in the manager's window once the user has declined.
    void checkReplacingAnExportFileAsksFirst(const Parts &p, const QString &name,
                                             const std::function<void(QDialog &)> &after = {})
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(name);
        writeFile(file, "old contents");
        prompts.onFile({file});
        prompts.answer(zv::ui::IDNO, file + QStringLiteral(" already exists.\r\nDo you want to replace it?"),
                       QStringLiteral("Replace File?"));
        run(*p.form, [&](QDialog &dialog) {
            click(dialog, "cmdExport");
            if (after)
                after(dialog);
            dialog.close();
        });
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old contents"));
    }

    FakeDateClass dates; // the query form's date boxes
};

// A manager fixture whose background queries are held until released, on a fake clock, with
// the checks of the query panel every manager shows alike. The fixture counts its GETCATS.
template <class ManagerFixture>
class PickListQueryFixture : public ManagerFixture
{
protected:
    using Parts = PickListManagerFixture::Parts;

    void SetUp() override
    {
        ManagerFixture::SetUp();
        this->session().setHoldAsyncReplies(true);
    }
    virtual int catLoads() const = 0;

    // Start runs a query into Target. The panel counts the seconds: nineteen reload nothing,
    // the twentieth shows the target again though the user chose entry Elsewhere meanwhile; the
    // end, told by Finished, hides the panel and reloads once more.
    void checkPanelCountsAndReloadsTheTarget(const Parts &p, const std::function<void()> &start, int target, int elsewhere,
                                             const QString &finished)
    {
        start();
        EXPECT_TRUE(p.queryPanel->isVisible());
        EXPECT_FALSE(p.query->isEnabled());
        EXPECT_EQ(p.progress->value(), 0);
        EXPECT_EQ(p.progress->maximum(), 20);
        EXPECT_EQ(p.timer->interval(), 1000);
        EXPECT_EQ(p.form->m_iDefaultCat, target);
        EXPECT_EQ(p.form->currentCat(), target); // the target is on view
        const int loads = catLoads();
        clock.advance(19000);
        EXPECT_EQ(p.progress->value(), 19);
        EXPECT_EQ(catLoads(), loads);
        p.cats->setCurrentIndex(elsewhere); // the user looks elsewhere meanwhile
        clock.advance(1000);
        EXPECT_EQ(p.progress->value(), 0);
        EXPECT_EQ(catLoads(), loads + 1);
        EXPECT_EQ(p.form->currentCat(), target); // back on the target

        this->prompts.answer(zv::ui::IDOK, finished, QStringLiteral("Information"));
        this->session().releaseAsyncReplies();
        ASSERT_TRUE(zv::testkit::waitFor([&] { return p.form->runningQuery() && p.form->runningQuery()->m_bCloned; }));
        clock.advance(1000);
        EXPECT_FALSE(p.queryPanel->isVisible());
        EXPECT_TRUE(p.query->isEnabled());
        EXPECT_EQ(p.form->runningQuery(), nullptr);
        EXPECT_EQ(catLoads(), loads + 2);
        EXPECT_EQ(clock.activeTimers(), 0);
    }

    // The notice of the end, Finished, stays up while the panel's timer runs on: the run ends
    // and the target is reloaded behind it, and the query form is still there when the box
    // closes; it goes afterwards.
    void checkFinishedNoticeMayStayUp(const Parts &p, const std::function<void()> &start, int target,
                                      const QString &finished)
    {
        start();
        QPointer<modShared::frmFilter> query = p.form->runningQuery();
        const int loads = catLoads();
        this->prompts.answer(zv::ui::IDOK, finished, QStringLiteral("Information")).during([&] {
            clock.advance(5000);
            EXPECT_FALSE(p.queryPanel->isVisible());
            EXPECT_EQ(p.form->runningQuery(), nullptr);
            EXPECT_EQ(catLoads(), loads + 1);
            EXPECT_EQ(p.form->currentCat(), target);
            EXPECT_FALSE(query.isNull());
        });
        this->session().releaseAsyncReplies();
        ASSERT_TRUE(zv::testkit::waitFor([&] { return this->prompts.unused().isEmpty(); }));
        EXPECT_TRUE(zv::testkit::waitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return query.isNull();
        }));
        EXPECT_TRUE(p.query->isEnabled());
        EXPECT_EQ(clock.activeTimers(), 0);
    }

    // A query into Target (routine Routine, its form FilterForm filled by Fill) whose start the
    // server ran and whose handle was lost, its items not changed yet: the user is told it cannot
    // be told, and nothing waits for an answer that cannot come. The next Query looks for it
    // first: No sends nothing, Yes runs it once more, and that run ends as any, told by Finished.
    void checkALostStartIsLookedForBeforeItRunsAgain(const Parts &p, QDialog &manager, const QString &filterForm,
                                                     const std::function<void(modShared::frmFilter &)> &fill,
                                                     const QString &routine, const QString &target, const QString &finished)
    {
        const QString query = routine + QStringLiteral(" QUERY");
        const auto sent = [&] { return this->session().callsOf(query).size(); };
        this->session().loseReplies(query);
        this->prompts.answer(zv::ui::IDOK,
                             QStringLiteral("the items of ") + target
                                 + QStringLiteral(" have not changed: it cannot be told whether the query was started"),
                             modShared::LostReplyTitle());
        this->prompts.onForm(filterForm, [&](QDialog &filter) {
            fill(static_cast<modShared::frmFilter &>(filter));
            PickListManagerFixture::click(filter, "cmdOK");
            EXPECT_FALSE(filter.isVisible());
        });
        PickListManagerFixture::click(manager, "cmdQuery");
        EXPECT_TRUE(this->prompts.unused().isEmpty()) << this->prompts.unused().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(p.queryPanel->isVisible());
        EXPECT_TRUE(p.query->isEnabled());
        EXPECT_EQ(p.form->runningQuery(), nullptr);
        EXPECT_EQ(clock.activeTimers(), 0);
        EXPECT_EQ(sent(), 1);

        const QString asked = QStringLiteral("The server did not confirm the last query into ") + target;
        this->prompts.answer(zv::ui::IDNO, asked, QStringLiteral("Run the Query Again?"));
        this->prompts.answer(zv::ui::IDYES, asked, QStringLiteral("Run the Query Again?"));
        this->prompts.onForm(filterForm, [&](QDialog &filter) {
            fill(static_cast<modShared::frmFilter &>(filter));
            PickListManagerFixture::click(filter, "cmdOK");
            EXPECT_TRUE(filter.isVisible()); // No: nothing sent
            EXPECT_EQ(sent(), 1);
            PickListManagerFixture::click(filter, "cmdOK");
        });
        PickListManagerFixture::click(manager, "cmdQuery");
        EXPECT_TRUE(p.queryPanel->isVisible());
        EXPECT_EQ(sent(), 2);
        this->prompts.answer(zv::ui::IDOK, finished, QStringLiteral("Information"));
        this->session().releaseAsyncReplies();
        ASSERT_TRUE(zv::testkit::waitFor([&] { return p.form->runningQuery() && p.form->runningQuery()->m_bCloned; }));
        clock.advance(1000);
        EXPECT_FALSE(p.queryPanel->isVisible());
        EXPECT_TRUE(p.query->isEnabled());
        EXPECT_EQ(clock.activeTimers(), 0);
    }

    zv::testkit::FakeClock clock{QDateTime(QDate(2024, 3, 1), QTime(10, 0))};
};
