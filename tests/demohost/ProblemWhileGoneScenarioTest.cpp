// The problem list in zvDemoHost once the connection is gone through the real broker: a problem
// stored while its reply was lost, the user saying No to reconnecting, keeps its form open and
// offers the sign-on in the box that says it cannot be told now; signed on (from the box, or
// another way before the next Save) the form reads the list first and carries on from what it
// finds, so the problem and its note are held once. A load asked for while signed off reads
// nothing and keeps the rows; the sign-on's REFRESH reads them once.

#include "DemoScenario.h"

#include "Objects/shared/LostReply.h"
#include "Objects/tavProblem/ProblemClassIds.h"
#include "Objects/tavProblem/ProblemRecord.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/WaitFor.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPlainTextEdit>

namespace {

using namespace KepTavProblem;
using zv::testkit::Fault;

class ProblemWhileGoneScenario : public DemoScenario
{
protected:
    int stored(const QString &narrative)
    {
        int n = 0;
        for (const QString &record : demo.problems().problems(7))
            n += record.section(u'^', 5, 5) == narrative;
        return n;
    }
    QString record(const QString &narrative)
    {
        for (const QString &record : demo.problems().problems(7)) {
            if (record.section(u'^', 5, 5) == narrative)
                return record;
        }
        return {};
    }
    static QStringList column(const zv::grid::Grid *grid, int col)
    {
        QStringList out;
        for (int r = 1; r < grid->rows(); ++r)
            out << grid->textMatrix(r, col);
        return out;
    }
    // What the form's box says after the store's reply went with the connection.
    static QString heldWhileGone(const QString &narrative)
    {
        return QStringLiteral("so it cannot be told now whether the problem ") + narrative
            + QStringLiteral(" was stored. Your entries are kept: once you are signed on again, Save looks for it first and "
                             "sends only what is missing. Not sent until that is known: its note.");
    }
};

} // namespace

TEST_F(ProblemWhileGoneScenario, AProblemStoredAsTheConnectionWentIsFoundOnceSignedOnFromTheBox)
{
    QWidget *control = open(tavProblemProgId());
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_EQ(grid->rows(), 6);
    const QStringList before = column(grid, colNarrative);
    const int reads = calls(QStringLiteral("TAVPROB GET"));

    server.injectFault({'R', QStringLiteral("TAVPROB SET")}, Fault::dropping(Fault::Drop::CloseAfterRead));
    prompts.answer(zv::ui::IDNO, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    prompts.answer(zv::ui::IDRETRY, heldWhileGone(QStringLiteral("LOW BACK PAIN")), modShared::LostReplyTitle()).during([&] {
        EXPECT_FALSE(host->broker().Connected());
        EXPECT_EQ(calls(QStringLiteral("TAVPROB GET")), reads) << "nothing is read while signed off";
        EXPECT_EQ(column(grid, colNarrative), before);
    });
    prompts.answer(zv::ui::IDOK, QStringLiteral("The problem LOW BACK PAIN is on file: its note goes now."),
                   modShared::LostReplyTitle());
    bool closed = false;
    prompts.onForm(QStringLiteral("frmAddProblem"), [&](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        child<QPlainTextEdit>(&form, "txtNarrative")->setPlainText(QStringLiteral("LOW BACK PAIN"));
        child<QPlainTextEdit>(&form, "txtNotes")->setPlainText(QStringLiteral("WORSE WHEN SITTING"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_S));
        closed = !form.isVisible();
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_A));
    ASSERT_TRUE(zv::testkit::waitFor([&] { return prompts.unused().isEmpty(); })) << qPrintable(prompts.unused().join(u'|'));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(host->broker().Connected());
    for (const QString &told : prompts.messages())
        EXPECT_FALSE(told.contains(QStringLiteral("Error"))) << qPrintable(told);
    EXPECT_EQ(calls(QStringLiteral("TAVPROB SET")), 1);
    ASSERT_EQ(stored(QStringLiteral("LOW BACK PAIN")), 1);
    EXPECT_EQ(record(QStringLiteral("LOW BACK PAIN")).section(u'^', 10, 10), QStringLiteral("WORSE WHEN SITTING")) << "its note, once";
    ASSERT_TRUE(zv::testkit::waitFor([&] { return column(grid, colNarrative).count(QStringLiteral("LOW BACK PAIN")) == 1; }));
}

TEST_F(ProblemWhileGoneScenario, AProblemNeverRunAsTheConnectionWentIsStoredOnceByTheNextSaveAfterSigningOn)
{
    QWidget *control = open(tavProblemProgId());
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_EQ(grid->rows(), 6);

    server.injectFault({'R', QStringLiteral("TAVPROB SET")}, Fault::dropping(Fault::Drop::CloseBeforeRead));
    prompts.answer(zv::ui::IDNO, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    prompts.answer(zv::ui::IDOK, heldWhileGone(QStringLiteral("LOW BACK PAIN")), modShared::LostReplyTitle());
    prompts.answer(zv::ui::IDOK, QStringLiteral("The problem LOW BACK PAIN is not on file: this Save stores it now."),
                   modShared::LostReplyTitle());
    bool keptOpen = false;
    bool closed = false;
    prompts.onForm(QStringLiteral("frmAddProblem"), [&](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        auto *narrative = child<QPlainTextEdit>(&form, "txtNarrative");
        narrative->setPlainText(QStringLiteral("LOW BACK PAIN"));
        child<QPlainTextEdit>(&form, "txtNotes")->setPlainText(QStringLiteral("WORSE WHEN SITTING"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_S));
        keptOpen = form.isVisible() && narrative->toPlainText() == QLatin1String("LOW BACK PAIN");
        EXPECT_FALSE(host->broker().Connected());
        // Signed on another way; the next Save looks for the problem before it sends it.
        ASSERT_TRUE(host->signOnAgain());
        ASSERT_TRUE(activate(&form));
        EXPECT_TRUE(pressButton(&form, Qt::Key_S));
        closed = !form.isVisible();
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_A));
    ASSERT_TRUE(zv::testkit::waitFor([&] { return prompts.unused().isEmpty(); })) << qPrintable(prompts.unused().join(u'|'));
    EXPECT_TRUE(keptOpen) << "the form waits with its entries";
    EXPECT_TRUE(closed);
    for (const QString &told : prompts.messages())
        EXPECT_FALSE(told.contains(QStringLiteral("Error"))) << qPrintable(told);
    EXPECT_EQ(calls(QStringLiteral("TAVPROB SET")), 1) << "the server read the second Save's only";
    ASSERT_EQ(stored(QStringLiteral("LOW BACK PAIN")), 1);
    EXPECT_EQ(record(QStringLiteral("LOW BACK PAIN")).section(u'^', 10, 10), QStringLiteral("WORSE WHEN SITTING"));
    ASSERT_TRUE(zv::testkit::waitFor([&] { return column(grid, colNarrative).count(QStringLiteral("LOW BACK PAIN")) == 1; }));
}

// The lists of the problem list and of patient education: a REFRESH while signed off reads
// nothing, shows no box and keeps the rows; the sign-on's REFRESH reads each once.
TEST_F(ProblemWhileGoneScenario, AListLoadWhileSignedOffKeepsItsRowsAndRunsOnceAtTheSignOn)
{
    const struct
    {
        const char *progId;
        const char *reads;
    } lists[] = {
        {"KepTavProblem.tavProblem", "TAVPROB GET"},
        {"KepTavPatientEd.tavPatEd", "TAVVPED GET"},
    };
    for (const auto &list : lists) {
        SCOPED_TRACE(list.progId);
        QWidget *control = open(QString::fromLatin1(list.progId));
        ASSERT_TRUE(control);
        auto *grid = child<zv::grid::Grid>(control, "fgData");
        const QString rpc = QString::fromLatin1(list.reads);
        ASSERT_TRUE(zv::testkit::waitFor([&] { return grid->rows() > 1; }));
        const QStringList before = column(grid, 1);
        const int reads = calls(rpc);

        host->broker().SetConnected(false);
        ASSERT_FALSE(host->broker().Connected());
        prompts.clearShown();
        host->session()->refreshAfterSignOn();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(prompts.messages().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
        EXPECT_EQ(calls(rpc), reads);
        EXPECT_EQ(column(grid, 1), before);

        ASSERT_TRUE(host->signOnAgain());
        ASSERT_TRUE(zv::testkit::waitFor([&] { return calls(rpc) > reads; }));
        ASSERT_TRUE(zv::testkit::waitFor([&] { return column(grid, 1) == before; })) << qPrintable(column(grid, 1).join(u'|'));
        QCoreApplication::processEvents();
        EXPECT_EQ(calls(rpc), reads + 1);
        EXPECT_TRUE(prompts.messages().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
    }
}
