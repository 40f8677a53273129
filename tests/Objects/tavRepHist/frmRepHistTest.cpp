/*
 * Drives the reproductive history form against scripted server replies and checks what it shows
 * and what it sends back. SetUp gives the server one caret-delimited record; a test then opens a
 * form, and run hands the open form to a lambda that types, clicks and closes it, after which the
 * logged calls are compared. Answers to prompts are queued in advance, because a question opens
 * while the form's own code is still running. The expected dates rest on a current day of
 * 12/15/2026, and the arguments begin with patient 42.
 */
#include "RepHistFixture.h"

#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/entry/UpDown.h"
#include "Objects/tavRepHist/frmRepHist.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace zv;
using KEPtavRepHist::frmRepHist;

class ReproductiveHistoryForm : public RepHistFixture
{
protected:
    void SetUp() override
    {
        RepHistFixture::SetUp();
        // The reply's pieces are formula, LMP, contraceptive method, its start date, estimation
        // method and delivery date. It has no pregnancy flag, yet the form must come up with the
        // pregnancy box checked and both pregnancy fields filled.
        server.reproductive = QStringLiteral("g10p3lc3sa1ta6^11/02/2026^oral contraceptives^01/05/2025^Sonogram^03/01/2027");
    }

    static QStringList counts(frmRepHist &form)
    {
        QStringList out;
        for (QLineEdit *box : form.txNumRH)
            out << box->text();
        return out;
    }
    // The stand-in date controls, in the order the form made them: LMP, FP began, delivery.
    FakeDateControl &date(int index) { return *dates.made.at(index); }
};

TEST_F(ReproductiveHistoryForm, TheStoredRecordLoadsAndSavesWholeWithServerDates)
{
    frmRepHist form;
    run(form, [&](frmRepHist &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Update Reproductive History"));
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVREP GET")), QStringList{"42"});
        EXPECT_EQ(counts(f), (QStringList{"10", "3", "3", "1", "6"}));
        EXPECT_EQ(f.udNumRH[0]->value(), 10);
        EXPECT_EQ(f.datLMP->value(), QStringLiteral("11/02/2026"));
        EXPECT_EQ(f.cboFP->currentText(), QStringLiteral("Oral Contraceptives"));
        EXPECT_EQ(f.datFP->value(), QStringLiteral("01/05/2025"));
        EXPECT_TRUE(f.chkPregnant->isChecked());
        EXPECT_TRUE(f.fraPregnant->isEnabled());
        EXPECT_EQ(f.datDelivery->value(), QStringLiteral("03/01/2027"));
        EXPECT_EQ(f.cboEstMethod->currentText(), QStringLiteral("Sonogram"));
        EXPECT_TRUE(f.cmdAdd->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), f.txNumRH[0]);
        EXPECT_EQ(f.txNumRH[0]->selectedText(), QStringLiteral("10")); // a digit typed replaces it
        QTest::mouseClick(f.cmdAdd, Qt::LeftButton);
    });
    // The SET order differs from the reply's: patient, formula, LMP, method, start date, pregnancy
    // flag, delivery date, estimation method. The formula goes out in capitals and dates without
    // leading zeros, so 01/05/2025 is sent as 1/5/2025.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVREP SET")),
              QStringList{"42^G10P3LC3SA1TA6^11/2/2026^Oral Contraceptives^1/5/2025^1^3/1/2027^Sonogram"});
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// Clearing the box disables the pregnancy frame but does not empty it: the flag piece becomes 0
// while 3/1/2027 and Sonogram are still sent after it.
TEST_F(ReproductiveHistoryForm, UncheckingPregnantSendsZeroAndThePregnancyPiecesAsTheyStand)
{
    frmRepHist form;
    run(form, [&](frmRepHist &f) {
        f.chkPregnant->click();
        EXPECT_FALSE(f.fraPregnant->isEnabled());
        f.cmdAdd->click();
    });
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVREP SET")),
              QStringLiteral("42^G10P3LC3SA1TA6^11/2/2026^Oral Contraceptives^1/5/2025^0^3/1/2027^Sonogram"));
}

TEST_F(ReproductiveHistoryForm, FormulasReadEachCountAfterItsLetters)
{
    // The result is in box order whatever the order in the text: TA2SA1LC9P8G7 gives 7, 8, 9, 1,
    // 2. At most two digits are taken, so G123 counts as 12, and letters with no digit after them,
    // or missing altogether, give 0.
    const struct
    {
        const char *formula;
        QStringList counts;
    } rows[] = {
        {"g10p3lc3sa1ta6", {"10", "3", "3", "1", "6"}},
        {"G1P0LC0SA0TA0", {"1", "0", "0", "0", "0"}},
        {"G123P4", {"12", "4", "0", "0", "0"}},
        {"GxP3", {"0", "3", "0", "0", "0"}},
        {"G", {"0", "0", "0", "0", "0"}},
        {"", {"0", "0", "0", "0", "0"}},
        {"TA2SA1LC9P8G7", {"7", "8", "9", "1", "2"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.formula);
        EXPECT_EQ(frmRepHist::FormulaCounts(QString::fromLatin1(row.formula)), row.counts);
    }
}

TEST_F(ReproductiveHistoryForm, CountBoxesTakeDigitsAloneWithinTheirRange)
{
    frmRepHist form;
    run(form, [&](frmRepHist &f) {
        // Each row types into an emptied box. The first count stops at 30 (45 becomes 30) and the
        // last at 20 (25 becomes 20); letters are dropped, and a box left empty shows 0. The caret
        // must stay out because it separates the pieces of the SET argument.
        const struct
        {
            int box;
            const char *typed;
            const char *shown;
        } rows[] = {{0, "45", "30"}, {4, "25", "20"}, {1, "a7b", "7"}, {2, "", "0"}, {3, "1^", "1"}};
        for (const auto &row : rows) {
            SCOPED_TRACE(row.typed);
            QLineEdit *box = f.txNumRH[row.box];
            box->setFocus();
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClicks(box, QString::fromLatin1(row.typed));
            EXPECT_EQ(box->text(), QString::fromLatin1(row.shown));
            EXPECT_EQ(f.udNumRH[row.box]->value(), box->text().toInt());
        }
        f.udNumRH[0]->setValue(12);
        EXPECT_EQ(f.txNumRH[0]->text(), QStringLiteral("12"));
        // Enter walks the boxes, from the last to the LMP date.
        f.txNumRH[3]->setFocus();
        QTest::keyClick(f.txNumRH[3], Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), f.txNumRH[4]);
        QTest::keyClick(f.txNumRH[4], Qt::Key_Return);
        EXPECT_TRUE(f.datLMP->isAncestorOf(QApplication::focusWidget()));
        EXPECT_EQ(f.txNumRH[4]->toolTip(), QStringLiteral("Therapeutic Abortions"));
        // Enter in the method lists goes on to the date beside it, and back to the first count.
        f.cboFP->setFocus();
        QTest::keyClick(f.cboFP, Qt::Key_Return);
        EXPECT_TRUE(f.datFP->isAncestorOf(QApplication::focusWidget()));
        f.cboEstMethod->setFocus();
        QTest::keyClick(f.cboEstMethod, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), f.txNumRH[0]);
        f.reject();
    });
    EXPECT_EQ(calls("TAVREP SET"), 0);
}

TEST_F(ReproductiveHistoryForm, AKeyboardUserMovesThroughAndOutOfTheCountBoxes)
{
    frmRepHist form;
    run(form, [&](frmRepHist &f) {
        QApplication::setActiveWindow(&f);
        ASSERT_EQ(QApplication::focusWidget(), f.txNumRH[0]);
        QTest::keyClick(f.txNumRH[0], Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), f.txNumRH[1]);
        QTest::keyClick(f.txNumRH[1], Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), f.txNumRH[0]);
        // Delete takes the digit after the cursor; a typed character other than a digit stays out.
        f.txNumRH[0]->setCursorPosition(0);
        // With 10 in the box and the cursor at 0, Delete removes the 1 and leaves 0. The cursor
        // stays in front, so the 2 typed next makes 20, and the space, letter and signs after it
        // add nothing.
        QTest::keyClick(f.txNumRH[0], Qt::Key_Delete);
        EXPECT_EQ(f.txNumRH[0]->text(), QStringLiteral("0"));
        QTest::keyClicks(f.txNumRH[0], QStringLiteral("2 x-.+"));
        EXPECT_EQ(f.txNumRH[0]->text(), QStringLiteral("20"));
        // Escape is Cancel, from a count box too.
        QTest::keyClick(f.txNumRH[0], Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(calls("TAVREP SET"), 0);
}

// Five loads, of which just the first may lead to a save. A woman without a record gets enabled
// fields with zero counts; another sex, too low an age, an error reply or a failed call leaves
// both the fields and OK disabled.
TEST_F(ReproductiveHistoryForm, OKWaitsForAGoodLoad)
{
    const struct
    {
        const char *name;
        const char *sex;
        double age;
        const char *reply; // "fail": the call fails
        bool fields;
        bool ok;
    } rows[] = {
        {"a woman without a record", "F", 30, "", true, true},
        {"a girl of 8", "F", 8, "g1", false, false},
        {"a man", "M", 30, "g1", false, false},
        {"an error reply", "F", 30, "-1^Record locked", false, false},
        {"a failed call", "F", 30, "fail", false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        host.patient()->setSex(QString::fromLatin1(row.sex));
        host.patient()->setAge(row.age);
        const QString reply = QString::fromLatin1(row.reply);
        if (reply == QLatin1String("fail")) {
            visit.onFailure(QStringLiteral("TAVREP GET"), QStringLiteral("link down"));
            prompts.answer(ui::IDOK, QStringLiteral("TAVREP GET"));
        } else {
            visit.onText(QStringLiteral("TAVREP GET"), reply);
            if (reply.startsWith(u'-'))
                prompts.answer(ui::IDOK, QStringLiteral("Record locked"), QStringLiteral("Error Loading Reproductive Factors"));
        }
        frmRepHist form;
        run(form, [&](frmRepHist &f) {
            EXPECT_EQ(f.fraWH->isEnabled(), row.fields);
            EXPECT_EQ(f.cmdAdd->isEnabled(), row.ok);
            // For the girl and the man the scripted reply is g1, which would read as a count of 1;
            // the zeros show that none of it reaches the boxes.
            EXPECT_EQ(counts(f), (QStringList{"0", "0", "0", "0", "0"}));
            f.cmdAdd->click();
            if (f.isVisible())
                f.reject();
        });
    }
    // The log runs over all five rows, so a single entry proves that the forms with OK disabled
    // sent nothing. Zero counts are written out as G0P0LC0SA0TA0, not left blank.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVREP SET")), QStringList{"42^G0P0LC0SA0TA0^^^^0^^"});
}

TEST_F(ReproductiveHistoryForm, ARefusedOrFailedSaveKeepsTheFormOpen)
{
    frmRepHist form;
    run(form, [&](frmRepHist &f) {
        visit.onText(QStringLiteral("TAVREP SET"), QStringLiteral("-1^Not saved"));
        prompts.answer(ui::IDOK, QStringLiteral("Not saved"));
        f.cmdAdd->click();
        EXPECT_TRUE(f.isVisible());
        visit.onFailure(QStringLiteral("TAVREP SET"), QStringLiteral("link down"));
        prompts.answer(ui::IDOK, QStringLiteral("TAVREP SET"));
        f.cmdAdd->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(counts(f), (QStringList{"10", "3", "3", "1", "6"}));
        f.reject();
    });
    EXPECT_EQ(calls("TAVREP SET"), 2);
}

TEST_F(ReproductiveHistoryForm, DateRulesHoldOnceLoadedAndAreQuietTheSecondTime)
{
    frmRepHist form;
    run(form, [&](frmRepHist &f) {
        // Boxes 0 and 1 refuse days after 12/15/2026 and go empty. Box 2 refuses days before it
        // and goes empty too, but a day beyond today + 270 leaves 09/11/2027, the last day
        // allowed. The rows share one form, so each starts from the value the row before it left.
        const struct
        {
            int box;
            const char *entered;
            const char *message; // "" none
            const char *after;
        } rows[] = {
            {0, "12/16/2026", "Future dates are not allowed.", ""},
            {0, "12/15/2026", "", "12/15/2026"},
            {1, "01/01/2027", "Future dates are not allowed.", ""},
            {2, "12/14/2026", "Past dates are not allowed.", ""},
            {2, "12/15/2026", "", "12/15/2026"},
            {2, "09/11/2027", "", "09/11/2027"}, // today + 270
            {2, "09/12/2027", "Date cannot be more than 9 months in the future.", "09/11/2027"},
        };
        for (const auto &row : rows) {
            SCOPED_TRACE(row.entered);
            if (*row.message)
                prompts.answer(ui::IDOK, QString::fromLatin1(row.message), QStringLiteral("Invalid Date"));
            // A calendar pick reports the date twice.
            date(row.box).enter(QString::fromLatin1(row.entered));
            // One answer is queued for a message, and the second report passes the value the check
            // left behind, so a corrected date must not raise the question again.
            date(row.box).enter(date(row.box).Value());
            EXPECT_EQ(date(row.box).Value(), QString::fromLatin1(row.after));
        }
        f.reject();
    });
}

TEST_F(ReproductiveHistoryForm, ADateReportedWhileLoadingIsLeftAlone)
{
    // Entered by hand, 12/31/2030 would be refused as a future LMP and cleared. Coming from the
    // record it has to survive, or opening the form would lose stored data.
    server.reproductive = QStringLiteral("G1^12/31/2030");
    frmRepHist form;
    run(form, [&](frmRepHist &f) {
        // The stored future date came in through the load, which checks nothing.
        EXPECT_EQ(f.datLMP->value(), QStringLiteral("12/31/2030"));
        f.reject();
    });
}

TEST_F(ReproductiveHistoryForm, AQuestionIsADoorForServerEventsAndTimers)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    chooseType(QStringLiteral("Reproductive History"));
    bool reloaded = false;
    prompts.onForm(QStringLiteral("frmRepHist"), [&](QDialog &dialog) {
        auto &f = static_cast<frmRepHist &>(dialog);
        prompts.answer(ui::IDOK, QStringLiteral("Future dates are not allowed.")).during(eventBehind(QStringLiteral("TKC.42.REP")));
        date(0).enter(QStringLiteral("12/20/2026"));
        // Counted inside the handler, while the form is still open, so that loads made after it
        // closes cannot make up the number.
        reloaded = calls("TAVREP GET") == 3; // the grid's first, the form's, the event's
        QTest::mouseClick(f.cmdAdd, Qt::LeftButton);
    });
    c.cmd[0]->click();
    EXPECT_TRUE(reloaded);
    // The LMP piece is empty because the refused date was cleared; the counts and the method still
    // stand after the reload behind the question.
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVREP SET")),
              QStringLiteral("42^G2P2LC2SA0TA0^^Oral Contraceptives^^0^^"));
}
