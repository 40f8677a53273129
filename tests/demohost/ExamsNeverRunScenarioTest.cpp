// The exams control in zvDemoHost through the real broker: an edit of one field whose call
// reaches the server's socket and is never run is read back as not on file, and the next Save
// stores it; a lost store found on file with the host's patient changed behind its box is held
// once, for the patient it was made for.

#include "LostReplyDemo.h"

#include "Objects/tavExams/ExamRecord.h"
#include "host/DemoPatient.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/demo/DemoRecords.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QTest>

namespace {

namespace demo = zv::testkit::demo;
using KepTavExams::ExamRecord;

class ExamsNeverRunScenario : public LostReplyDemo
{
protected:
    QStringList withComment(int dfn, const QString &comment)
    {
        QStringList out;
        for (const QString &r : demo.exams().records(dfn)) {
            if (r.startsWith(QLatin1String("E^")) && r.section(u'^', 4, 4) == comment)
                out << r;
        }
        return out;
    }
};

} // namespace

TEST_F(ExamsNeverRunScenario, AnEditOfOnlyTheCommentNeverRunIsNotOnFileAndTheNextSaveStoresIt)
{
    QWidget *control = open(QStringLiteral("KepTavExams.tavExams"));
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_TRUE(grid);
    ASSERT_TRUE(pollUntil([&] { return grid->findRow(QStringLiteral("PULSES PRESENT"), ExamRecord::ColComment) > 0; }));
    ASSERT_EQ(withComment(7, QStringLiteral("PULSES PRESENT")).size(), 1);

    grid->setFocus();
    grid->setRow(grid->findRow(QStringLiteral("PULSES PRESENT"), ExamRecord::ColComment));
    // The exam before holds every other field as sent: only the comment tells.
    neverRunNext(QStringLiteral("TAVVEXAM SET"), QStringLiteral("exam is not on file"));
    bool stayed = false;
    prompts.onForm(QStringLiteral("frmAddExam"), [&](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        child<QPlainTextEdit>(&form, "txtComment")->setPlainText(QStringLiteral("PULSES WEAK ON THE LEFT"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_S));
        stayed = form.isVisible();
        if (stayed)
            EXPECT_TRUE(pressButton(&form, Qt::Key_S));
        EXPECT_FALSE(form.isVisible());
    });
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_TRUE(stayed);
    // The server counts the calls it ran: the second alone.
    EXPECT_EQ(calls(QStringLiteral("TAVVEXAM SET")), 1);
    EXPECT_TRUE(withComment(7, QStringLiteral("PULSES PRESENT")).isEmpty());
    EXPECT_EQ(withComment(7, QStringLiteral("PULSES WEAK ON THE LEFT")).size(), 1);
}

// The host commits the child behind the box that tells the edit is on file: the form closes on
// what the server holds for the first patient, no second Save goes, and the control shows the
// child's exams.
TEST_F(ExamsNeverRunScenario, AnEditStoredWithThePatientChangedBehindItsBoxIsHeldOnceForItsPatient)
{
    QWidget *control = open(QStringLiteral("KepTavExams.tavExams"));
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_TRUE(grid);
    ASSERT_TRUE(pollUntil([&] { return grid->findRow(QStringLiteral("PULSES PRESENT"), ExamRecord::ColComment) > 0; }));

    grid->setFocus();
    grid->setRow(grid->findRow(QStringLiteral("PULSES PRESENT"), ExamRecord::ColComment));
    server.injectFault({'R', QStringLiteral("TAVVEXAM SET")}, zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("exam is on file."), QStringLiteral("No Reply from the Server")).during([&] {
        EXPECT_TRUE(window->changePatient(demo::child.dfn));
    });
    bool closed = false;
    prompts.onForm(QStringLiteral("frmAddExam"), [&](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        child<QPlainTextEdit>(&form, "txtComment")->setPlainText(QStringLiteral("PULSES WEAK ON THE LEFT"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_S));
        closed = !form.isVisible();
    });
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_TRUE(closed);
    EXPECT_EQ(host->patient()->DFN(), demo::child.dfn);
    EXPECT_EQ(calls(QStringLiteral("TAVVEXAM SET")), 1);
    EXPECT_EQ(withComment(7, QStringLiteral("PULSES WEAK ON THE LEFT")).size(), 1);
    EXPECT_TRUE(withComment(demo::child.dfn, QStringLiteral("PULSES WEAK ON THE LEFT")).isEmpty());
    EXPECT_TRUE(pollUntil([&] { return grid->findRow(QStringLiteral("PASSED BOTH EARS"), ExamRecord::ColExam) > 0
                                       || grid->findRow(QStringLiteral("PASSED BOTH EARS"), ExamRecord::ColComment) > 0; }));
}
