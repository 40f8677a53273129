/*
 * Drives the education event form through its widgets and checks the messages, the focus and the
 * exact text sent to TAVVPED SET. A test hands run a script that works on the open modal form,
 * then looks at the recorded calls. Server replies and prompt answers have to be in place before
 * the step that asks for them. The save text has 17 pieces parted by carets: topic in 2, patient
 * 3, visit 4, provider 5, comprehension 6, type 7, length 8, objective 12, event date 13, location
 * IEN and name 14 and 15, historical flag 16.
 */
#include "PatEdFixture.h"

#include "../TypedProviderSave.h"

#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/entry/frmAddHF.h"
#include "Objects/tavPatientED/frmAddPatEd.h"
#include "platform/com/OleDate.h"
#include "testkit/FakeClock.h"
#include "testkit/UserInput.h"
#include "testkit/WaitFor.h"
#include "testkit/Mnemonics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace zv;
using KepTavPatientED::frmAddPatEd;
using testkit::FakeReply;

// Carries the form's outcome past its lifetime: run destroys the form before it returns, so a test
// reads added or the recorded calls once run is over.
class EducationEventForm : public PatEdFixture
{
protected:
    void SetUp() override
    {
        PatEdFixture::SetUp();
        replyText("TAVVPED GETNAME", QStringLiteral("11"), QStringLiteral("DM-DIET"));
        reply("TAVVHF GET", QStringLiteral("7^1"), {});
        // The server's time is 9:30 while the local clock below stands at 10:00, so the two
        // sources give different values.
        session().setServerNow(com::toOleDate(QDateTime(QDate(2024, 3, 1), QTime(9, 30))));
    }

    // A form adding topic 11, run with script.
    void run(std::function<void(frmAddPatEd &)> script, std::function<void(frmAddPatEd &)> before = {})
    {
        frmAddPatEd form;
        form.m_sName = QStringLiteral("Dm-Diet");
        form.m_sEDTien = QStringLiteral("11");
        // The hook runs after the defaults and ahead of the modal loop, so it can replace topic 11
        // or fill in the fields of an existing event.
        if (before)
            before(form);
        // The script is registered before runModal because that call blocks until the form closes.
        // The form is made the active window first so that setFocus gives real focus changes, on
        // which the checks for leaving a box depend.
        prompts.onForm(QStringLiteral("frmAddPatEd"), [&](QDialog &d) {
            QApplication::setActiveWindow(&d);
            script(form);
            // A script may end with the form still open, as after a refused save. Rejecting it
            // here ends the modal loop, which would otherwise go on waiting.
            if (d.isVisible())
                d.reject();
        });
        ui::runModal(form);
        added = form.m_bAdded;
    }
    // Counts pieces from 1, so n = 1 is the empty piece ahead of the first caret and n = 7 is the
    // type. A piece past the end is an empty string too, so an empty result does not prove that
    // the piece is there.
    static QString piece(const QString &text, int n) { return text.section(u'^', n - 1, n - 1); }

    bool added = false;
    testkit::FakeClock clock{QDateTime(QDate(2024, 3, 1), QTime(10, 0))};
};

TEST_F(EducationEventForm, AnAddAtAReadyVisitStartsCurrentWithTheDefaults)
{
    run([&](frmAddPatEd &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Add Patient Education Event"));
        EXPECT_EQ(form.cmdOK->text(), QStringLiteral("&Add"));
        EXPECT_FALSE(form.chkHistorical->isChecked());
        EXPECT_TRUE(form.chkHistorical->isEnabled());
        EXPECT_FALSE(form.fraHistorical->isVisible());
        EXPECT_EQ(form.cboComp->currentText(), QStringLiteral("GOOD"));
        EXPECT_TRUE(form.optType[0]->isChecked());
        EXPECT_EQ(form.txtPrv->text(), QStringLiteral("DEMO,USER"));
        EXPECT_EQ(form.providerIen(), QStringLiteral("9"));
        for (QRadioButton *goal : form.optGoal)
            EXPECT_FALSE(goal->isChecked());
        EXPECT_EQ(form.txtEd->text(), QStringLiteral("Dm-Diet"));
        EXPECT_EQ(form.topicIen(), QStringLiteral("11"));
        EXPECT_TRUE(form.cmdOK->isDefault());
    });
}

TEST_F(EducationEventForm, WithoutAReadyVisitOnlyAHistoricalEventCanBeAdded)
{
    // Preparing the visit with 12 fails and there is no visit IEN, so the form has to start as
    // historical with the box locked. The IEN of 0 goes out as it is in piece 4.
    host.encounter()->setPrepareResult(12, false);
    host.encounter()->setVisitIEN(0);
    QString sent;
    // The fallback keeps the argument of the save, so that the whole text can be compared after
    // the form is gone.
    session().setFallback([&](const testkit::FakeCall &call) {
        if (call.name == QStringLiteral("TAVVPED SET")) {
            sent = call.params.toString();
            return FakeReply::text(QStringLiteral("105"));
        }
        return FakeReply::text(QString());
    });
    run([&](frmAddPatEd &form) {
        EXPECT_TRUE(form.chkHistorical->isChecked());
        EXPECT_FALSE(form.chkHistorical->isEnabled());
        EXPECT_TRUE(form.fraHistorical->isVisible());
        EXPECT_TRUE(form.pvDatEvent->value().isEmpty());
        prompts.answer(ui::IDOK, QStringLiteral("You must select a location and the date of the historical education event."),
                       QStringLiteral("Location or Date Missing"));
        form.cmdOK->click();
        // The refused save keeps the form open, so the missing entries can be added and the second
        // click can save.
        EXPECT_TRUE(form.isVisible());
        form.pvDatEvent->setValue(QStringLiteral("02/14/2024"));
        form.setLocation(QStringLiteral("Outside clinic"), QString());
        form.cmdOK->click();
    });
    EXPECT_TRUE(added);
    // The date 02/14/2024 goes out as 3240214: the year less 1700 (324), then month and day. The
    // location was given without an IEN, so piece 14 is empty and piece 15 holds its name.
    EXPECT_EQ(sent, QStringLiteral("^11^7^0^9^3^I^^^^^^3240214^^Outside clinic^1^"));
    // Saving a current event prepares the visit with 44. A historical one must not ask for that,
    // or it could not be saved without an active visit.
    EXPECT_FALSE(host.encounter()->prepareCalls().contains(44));
}

TEST_F(EducationEventForm, AHistoricalVisitStartsAtItsDateAndTheFacility)
{
    // Category E makes the visit itself historical, so the box is ticked and locked although there
    // is a visit. The date then comes from the visit and the place from the site.
    host.encounter()->setVisitCategory(QStringLiteral("E"));
    host.encounter()->setVisitDate(com::toOleDate(QDateTime(QDate(2023, 11, 5), QTime(14, 0))));
    host.site()->setFacilityName(QStringLiteral("Demo Clinic"));
    host.site()->setFacilityIEN(500);
    run([&](frmAddPatEd &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Add Historical Patient Education Event"));
        EXPECT_TRUE(form.chkHistorical->isChecked());
        EXPECT_FALSE(form.chkHistorical->isEnabled());
        EXPECT_EQ(form.txtLocation->text(), QStringLiteral("Demo Clinic"));
        EXPECT_EQ(form.locationIen(), QStringLiteral("500"));
        EXPECT_EQ(form.pvDatEvent->value(), QStringLiteral("11/05/2023"));
        // The visit's 14:00 is dropped and only the day goes out: 2023 less 1700 is 323, hence
        // 3231105. Unlike a location set by name alone, the facility has its IEN, 500, in piece
        // 14.
        EXPECT_EQ(form.VPedSaveArgs(), QStringLiteral("^11^7^456^9^3^I^^^^^^3231105^500^Demo Clinic^1^"));
    });
}

TEST_F(EducationEventForm, ASaveCountsOnlyWhenTheServerTookIt)
{
    // The same argument is answered in three ways in turn, so the outcome differs by the server's
    // reply alone.
    const QString args = QStringLiteral("^11^7^456^9^3^I^^^^^^^^^0^");
    run([&](frmAddPatEd &form) {
        EXPECT_EQ(form.VPedSaveArgs(), args);
        // A reply starting with -1 is a refusal, and the text after its caret is shown to the
        // user. The form must stay open with m_bAdded false, or its caller would take the event as
        // recorded.
        session().reply(QStringLiteral("TAVVPED SET"), com::Variant(args), FakeReply::text(QStringLiteral("-1^Visit is locked")));
        prompts.answer(ui::IDOK, QStringLiteral("Visit is locked"), QStringLiteral("Error"));
        form.cmdOK->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(form.m_bAdded);
        // A call that fails altogether gives another message than a refusal, and the entries stay
        // so that the user can try again.
        session().reply(QStringLiteral("TAVVPED SET"), com::Variant(args), FakeReply::failure(QStringLiteral("link down")));
        prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVVPED SET"), QStringLiteral("System Error"));
        form.cmdOK->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.txtEd->text(), QStringLiteral("Dm-Diet"));
        session().reply(QStringLiteral("TAVVPED SET"), com::Variant(args), FakeReply::text(QStringLiteral("104")));
        form.cmdOK->click();
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_TRUE(added);
    // Two failures and one success make three calls: each click sends the save anew.
    EXPECT_EQ(argumentsOf("TAVVPED SET").size(), 3);
}

TEST_F(EducationEventForm, ACurrentEventNeedsAnActiveVisit)
{
    // Only the preparation made at the save, with 44, fails here. The one with 12 is left alone,
    // so the form still starts as a current event.
    host.encounter()->setPrepareResult(44, false);
    run([&](frmAddPatEd &form) {
        prompts.answer(ui::IDOK, QStringLiteral("An active visit has not been selected."), QStringLiteral("Active Visit Not Selected"));
        form.cmdOK->click();
        EXPECT_TRUE(form.isVisible());
        // Now the topic and the visit are both lacking and the topic message is the one expected,
        // so the topic is checked before the visit.
        form.setTopic(QString(), QString());
        prompts.answer(ui::IDOK, QStringLiteral("You must select an education topic."), QStringLiteral("Select Topic"));
        form.cmdOK->click();
    });
    EXPECT_TRUE(argumentsOf("TAVVPED SET").isEmpty());
}

TEST_F(EducationEventForm, TheBoxesAreCheckedWhenTheyAreLeft)
{
    // Two kinds of limit appear here. A box's own filter changes the text as it comes in, as 101
    // characters are cut to 100 and 1e2 becomes 12; the check on leaving keeps the text and gives
    // a message. Both can apply: 1,000 loses its comma, becomes 1000 and is then refused.
    struct Case
    {
        const char *name;
        const char *box; // "comment", "objective" or "length"
        QString text;
        const char *message; // null: passes
        QString after;       // the box's text afterwards
    } cases[] = {
        {"a one-letter comment", "comment", "x", "Comment must be longer than 1 character.", "x"},
        {"a comment of 100", "comment", QString(100, u'c'), nullptr, QString(100, u'c')},
        {"a comment of 101", "comment", QString(101, u'c'), nullptr, QString(100, u'c')}, // the box holds no more
        {"an objective of 79", "objective", QString(79, u'o'), nullptr, QString(79, u'o')},
        {"an objective of 80", "objective", QString(80, u'o'), "Objective cannot be longer than 79 characters.", QString(80, u'o')},
        {"a length of 1.5", "length", "1.5", nullptr, "1.5"},
        {"a length of 999", "length", "999", nullptr, "999"},
        {"a length of 0", "length", "0", "Value must be between 1 and 999.", "0"},
        {"a length of 1000", "length", "1000", "Value must be between 1 and 999.", "1000"},
        // The length box takes digits and one point only: the rest never gets in.
        {"letters", "length", "ten", nullptr, ""},
        {"an exponent", "length", "1e2", nullptr, "12"},
        {"a grouped number", "length", "1,000", "Value must be between 1 and 999.", "1000"},
        {"a currency", "length", "$5", nullptr, "5"},
        {"two points", "length", "1.5.", nullptr, "1.5"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // An answer is queued for the failing rows only, and the look at unused() below shows that
        // the message really came.
        if (row.message)
            prompts.answer(ui::IDOK, QString::fromLatin1(row.message));
        run([&](frmAddPatEd &form) {
            const QString box = QString::fromLatin1(row.box);
            // The casts give the branches one common type, since the comment box and the line
            // edits are of different classes.
            QWidget *target = box == u"comment" ? static_cast<QWidget *>(form.txtComment)
                            : box == u"objective" ? static_cast<QWidget *>(form.txtGoal)
                                                  : static_cast<QWidget *>(form.txtTime);
            target->setFocus();
            if (box == u"comment")
                form.txtComment->setPlainText(row.text);
            else
                static_cast<QLineEdit *>(target)->setText(row.text);
            // Moving the focus away is what starts the check. Pending events are run before text
            // and focus are read, so that work queued by the focus change is done by then.
            form.cboComp->setFocus();
            QCoreApplication::processEvents();
            const QString now = box == u"comment" ? form.txtComment->toPlainText() : static_cast<QLineEdit *>(target)->text();
            EXPECT_EQ(now, row.after);
            // After a message the focus must be back in the box, so that the user can mend the
            // value at once.
            if (row.message) {
                EXPECT_EQ(QApplication::focusWidget(), target);
            }
        });
        EXPECT_TRUE(prompts.unused().isEmpty());
    }
}

TEST_F(EducationEventForm, AClickThatLeftABoxWhoseCheckFailedDoesNothingAndTheNextOkSaves)
{
    // One reply serves the four rows, as each of them ends in the same save: the length 15 in
    // piece 8 and the flag 0 in piece 16.
    replyText("TAVVPED SET", QStringLiteral("^11^7^456^9^3^I^15^^^^^^^^0^"), QStringLiteral("104"));
    struct Row
    {
        const char *name;
        std::function<QAbstractButton *(frmAddPatEd &)> target;
    };
    const Row rows[] = {
        {"Add", [](frmAddPatEd &f) { return f.cmdOK; }},
        {"Cancel", [](frmAddPatEd &f) { return f.cmdCancel; }},
        {"Historical", [](frmAddPatEd &f) { return f.chkHistorical; }},
        {"Display Outcome & Standard", [](frmAddPatEd &f) { return f.cmdStandard; }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The calls are cleared for each row because the counts below are meant per row.
        host.session()->clearCalls();
        prompts.answer(ui::IDOK, QStringLiteral("Value must be between 1 and 999."), QStringLiteral("Invalid Value"));
        run([&](frmAddPatEd &form) {
            testkit::typeInto(form.txtTime, QStringLiteral("1000"));
            // A real mouse click is needed: it moves the focus out of the length box first, which
            // QAbstractButton::click would not do. The failed check then has to swallow the click,
            // so that Add does not save, Cancel does not close, the historical box is not ticked
            // and no standard is fetched.
            testkit::clickWithMouse(row.target(form));
            QCoreApplication::processEvents();
            EXPECT_TRUE(form.isVisible());
            EXPECT_FALSE(form.chkHistorical->isChecked());
            EXPECT_EQ(form.focusWidget(), form.txtTime);
            // Mended, the next Add saves at the first click.
            testkit::typeInto(form.txtTime, QStringLiteral("15"));
            testkit::clickWithMouse(form.cmdOK);
        });
        EXPECT_TRUE(added);
        // A single save also shows that the swallowed click was not carried out later, on top of
        // the good one.
        EXPECT_EQ(argumentsOf("TAVVPED SET").size(), 1);
        EXPECT_TRUE(argumentsOf("TAVVPED GETOS").isEmpty());
    }
}

TEST_F(EducationEventForm, CaretsAndLineBreaksNeverReachTheSaveText)
{
    run([&](frmAddPatEd &form) {
        form.txtComment->setFocus();
        // A typed caret or Return is dropped, so the keys leave abcd. In text set as a whole the
        // caret and the line break each become one blank, with CR and LF counted as a pair, so
        // that words do not run together.
        QTest::keyClicks(form.txtComment, QStringLiteral("a^b"));
        QTest::keyClick(form.txtComment, Qt::Key_Return);
        QTest::keyClicks(form.txtComment, QStringLiteral("cd"));
        EXPECT_EQ(form.txtComment->toPlainText(), QStringLiteral("abcd"));
        form.txtComment->setPlainText(QStringLiteral("pasted\r\nline^two"));
        EXPECT_EQ(form.txtComment->toPlainText(), QStringLiteral("pasted line two"));
        form.txtGoal->setText(QStringLiteral("walk^daily"));
        form.txtGoal->insert(QStringLiteral("^x\ny"));
        form.txtLocation->setText(QStringLiteral("Main^Clinic"));
        form.txtTime->setText(QStringLiteral("5^3"));
        const QString args = form.VPedSaveArgs();
        // Seventeen pieces need 16 separators. One caret let through from a box would push the
        // pieces after it out of their places.
        EXPECT_EQ(args.count(u'^'), 16);
        EXPECT_FALSE(args.contains(u'\n'));
        EXPECT_FALSE(args.contains(u'\r'));
    });
}

TEST_F(EducationEventForm, ACaretTypedBetweenBlanksLeavesOneBlank)
{
    run([&](frmAddPatEd &form) {
        form.txtGoal->setFocus();
        // Dropping the caret alone would leave the blanks on both sides of it, two in a row, so
        // one of them has to go as well.
        QTest::keyClicks(form.txtGoal, QStringLiteral("Walk daily ^ 30 mins"));
        EXPECT_EQ(form.txtGoal->text(), QStringLiteral("Walk daily 30 mins"));
        form.txtComment->setFocus();
        QTest::keyClicks(form.txtComment, QStringLiteral("Walked ^ together"));
        EXPECT_EQ(form.txtComment->toPlainText(), QStringLiteral("Walked together"));
        EXPECT_EQ(piece(form.VPedSaveArgs(), 12), QStringLiteral("Walk daily 30 mins"));
    });
}

TEST_F(EducationEventForm, GroupComprehensionAndTypeFollowEachOther)
{
    run([&](frmAddPatEd &form) {
        // Group comprehension and group type imply each other, so setting either one has to set
        // the other.
        form.cboComp->setCurrentIndex(form.cboComp->findText(QStringLiteral("GROUP - NO ASSESSMENT")));
        EXPECT_TRUE(form.optType[1]->isChecked());
        // The individual type cannot keep the group comprehension, and the earlier GOOD is not
        // brought back: the list is left without a choice and piece 6 goes out empty.
        form.optType[0]->setChecked(true);
        EXPECT_EQ(form.cboComp->currentIndex(), -1);
        EXPECT_EQ(piece(form.VPedSaveArgs(), 6), QString());
        EXPECT_EQ(piece(form.VPedSaveArgs(), 7), QStringLiteral("I"));
        form.optType[1]->setChecked(true);
        EXPECT_EQ(form.cboComp->currentText(), QStringLiteral("GROUP - NO ASSESSMENT"));
        EXPECT_EQ(piece(form.VPedSaveArgs(), 6), QStringLiteral("4"));
        // Choosing REFUSED empties the length, so the 30 entered before cannot be saved with it.
        form.txtTime->setText(QStringLiteral("30"));
        form.cboComp->setCurrentIndex(form.cboComp->findText(QStringLiteral("REFUSED")));
        EXPECT_TRUE(form.txtTime->text().isEmpty());
    });
}

TEST_F(EducationEventForm, ATopicNamedByACodeHidesTheStandardButton)
{
    // The part ahead of the hyphen decides: 250 and 401.9 are numbers and hide the button, while
    // V65.3 starts with a letter and leaves it visible, just as Dm does.
    struct Case
    {
        const char *name;
        bool shown;
    } cases[] = {{"250-DIET", false}, {"Dm-Diet", true}, {"V65.3-EXERCISE", true}, {"401.9-MEDS", false}};
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        run([&](frmAddPatEd &form) { EXPECT_EQ(form.cmdStandard->isVisible(), row.shown); },
            [&](frmAddPatEd &form) { form.m_sName = QString::fromLatin1(row.name); });
    }
}

TEST_F(EducationEventForm, TheLearningHealthFactorsAreListedAndAddedAtTheVisit)
{
    // In a factor record piece 2 is the name, piece 6 the visit and piece 7 the entry number,
    // which the list keeps as the item's data.
    reply("TAVVHF GET", QStringLiteral("7^1"),
          {QStringLiteral("1^READINESS TO LEARN-EAGER^^^^456^55"), QStringLiteral("2^LEARNING BARRIER^^^^456^56")});
    reply("TAVVHF GETTYPES", QStringLiteral("2"), {QStringLiteral("LEARNING^^^C"), QStringLiteral("EAGER^LEARNING^^F^70")});
    run([&](frmAddPatEd &form) {
        ASSERT_EQ(form.lstHF->count(), 2);
        // The letter after the hyphen stays small here, unlike in topic names such as Dm-Diet.
        EXPECT_EQ(form.lstHF->item(0)->text(), QStringLiteral("Readiness To Learn-eager"));
        EXPECT_EQ(form.lstHF->item(1)->data(Qt::UserRole).toInt(), 56);

        prompts.onForm(QStringLiteral("frmAddHF"), [](QDialog &d) {
            auto &hf = static_cast<modShared::frmAddHF &>(d);
            EXPECT_TRUE(hf.m_bLearningHfOnly);
            EXPECT_EQ(hf.m_sVisit, QStringLiteral("456"));
            EXPECT_EQ(hf.m_sUser, QStringLiteral("9"));
            d.reject();
        });
        form.cmdHF->click();
        // The list is fetched again after the factor window closes, even when that was cancelled:
        // one call as the form opens and one after the button.
        EXPECT_EQ(argumentsOf("TAVVHF GET"), (QStringList{"7^1", "7^1"}));

        host.encounter()->setPrepareResult(44, false);
        prompts.answer(ui::IDOK, QStringLiteral("An active visit has not been selected."));
        form.cmdHF->click();
        // Without an active visit there is no window and no new fetch, so the count stays at two.
        EXPECT_EQ(argumentsOf("TAVVHF GET").size(), 2);
    });
}

// The health-factor window is no nameless one: adding a factor and editing one (a double
// click on it) both name it.
TEST_F(EducationEventForm, TheHealthFactorWindowHasATitleOfItsOwn)
{
    reply("TAVVHF GET", QStringLiteral("7^1"), {QStringLiteral("1^READINESS TO LEARN-EAGER^^^^456^55")});
    // The argument with the entry number 55 at its end is answered for the window that edits this
    // one factor.
    reply("TAVVHF GET", QStringLiteral("7^1^55"), {QStringLiteral("1^READINESS TO LEARN-EAGER^^^^456^55")});
    reply("TAVVHF GETTYPES", QStringLiteral("2"), {QStringLiteral("LEARNING^^^C"), QStringLiteral("EAGER^LEARNING^^F^70")});
    run([&](frmAddPatEd &form) {
        QStringList titles;
        const auto title = [&](QDialog &d) {
            titles << d.windowTitle();
            d.reject();
        };
        prompts.onForm(QStringLiteral("frmAddHF"), title);
        form.cmdHF->click();
        prompts.onForm(QStringLiteral("frmAddHF"), title);
        ASSERT_EQ(form.lstHF->count(), 1);
        // Closing the first window filled the list anew, so the item's place is taken only now.
        // The clicks go to the viewport, where an item view gets its mouse events.
        const QRect factor = form.lstHF->visualItemRect(form.lstHF->item(0));
        // Qt's item views take a double click as one only if the same item was pressed before,
        // hence the single click first.
        QTest::mouseClick(form.lstHF->viewport(), Qt::LeftButton, {}, factor.center());
        QTest::mouseDClick(form.lstHF->viewport(), Qt::LeftButton, {}, factor.center());
        EXPECT_EQ(titles, QStringList(2, QStringLiteral("Patient's Learning Health Factors")));
    });
}

TEST_F(EducationEventForm, AFactorRecordWithoutAnEntryNumberStopsTheList)
{
    reply("TAVVHF GET", QStringLiteral("7^1"),
          {QStringLiteral("1^EAGER^^^^456^55"), QStringLiteral("2^BROKEN^^^^456^x"), QStringLiteral("3^LATER^^^^456^57")});
    // The x in piece 7 cannot become a number, so the load gives this message and ends there: the
    // factor before it stays listed and the good one after it, LATER, is not reached. The answer
    // is queued ahead of run because the list loads as the form opens.
    prompts.answer(ui::IDOK, QStringLiteral("Error in module frmAddPatEd at LoadHF"), QStringLiteral("System Error"));
    run([&](frmAddPatEd &form) { EXPECT_EQ(form.lstHF->count(), 1); });
}

TEST_F(EducationEventForm, EachAccessKeyMarksOneCaptionAlsoWithTheHistoricalFrame)
{
    run([&](frmAddPatEd &form) {
        EXPECT_EQ(testkit::duplicateMnemonics(form), QStringList());
        // Shortcuts work only in the active window. The effect is awaited because the keys go to
        // the window and not straight to the box.
        ASSERT_TRUE(testkit::activate(&form));
        // Alt+S ticks "Historical" and unticks it again, from wherever the focus is.
        QTest::keyClick(form.windowHandle(), Qt::Key_S, Qt::AltModifier);
        ASSERT_TRUE(testkit::waitFor([&] { return form.chkHistorical->isChecked(); }));
        ASSERT_TRUE(form.fraHistorical->isVisible());
        // The shown frame brings in captions of its own, so the access keys are compared a second
        // time.
        EXPECT_EQ(testkit::duplicateMnemonics(form), QStringList());
        QTest::keyClick(form.windowHandle(), Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(testkit::waitFor([&] { return !form.chkHistorical->isChecked(); }));
        EXPECT_FALSE(form.fraHistorical->isVisible());
    });
}

TEST_F(EducationEventForm, EscapeKeepsTheFormAndTheCloseBoxCancels)
{
    run([&](frmAddPatEd &form) {
        form.txtComment->setPlainText(QStringLiteral("Keep me"));
        // A QDialog closes on Escape by default, so the form has to take the key itself to keep
        // the typed comment.
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_TRUE(form.isVisible());
        form.close();
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_FALSE(added);
    EXPECT_TRUE(argumentsOf("TAVVPED SET").isEmpty());
}

TEST_F(EducationEventForm, AnEventWithADiagnosisOpensTheSelectorOnItsDiseaseAndTopic)
{
    // The reply puts MEDICATIONS first, so row 0 is the topic matching the part of Htn-Medications
    // after the hyphen.
    reply("TAVVPED GETTOPIC", QString(), {QStringLiteral("103^MEDICATIONS"), QStringLiteral("101^DIET")});
    reply("TAVVPOV GET", QStringLiteral("456"), {});
    replyText("TAVVPED GETNAME", QStringLiteral("22"), QStringLiteral("HTN-MEDICATIONS"));
    run(
        [&](frmAddPatEd &form) {
            prompts.onForm(QStringLiteral("frmLookupEd"), [](QDialog &d) {
                auto &selector = static_cast<KepTavPatientED::frmLookupEd &>(d);
                EXPECT_TRUE(selector.fraDxTopic->isVisible());
                EXPECT_EQ(selector.txtIcd->text(), QStringLiteral("HYPERTENSION"));
                EXPECT_EQ(selector.icdKey(), QStringLiteral("401"));
                EXPECT_EQ(selector.lstTopic->currentRow(), 0);
                EXPECT_FALSE(selector.opt[3]->isVisible());
                selector.cmdCancel->click();
            });
            form.cmdEd->click();
            // Cancelling the selector leaves the event as it was, with lookup option 2 and topic
            // 22.
            EXPECT_EQ(form.m_iLookupOpt, 2);
            // The name would not hide the button by itself, as Htn is no number; an event with a
            // diagnosis hides it too.
            EXPECT_FALSE(form.cmdStandard->isVisible());
            EXPECT_EQ(form.topicIen(), QStringLiteral("22"));
        },
        [](frmAddPatEd &form) {
            form.m_sName = QStringLiteral("Htn-Medications");
            form.m_sEDTien = QStringLiteral("22");
            form.m_sVPEDien = QStringLiteral("102");
            form.m_sIcdIen = QStringLiteral("401");
            form.m_sICD = QStringLiteral("HYPERTENSION");
            form.m_iLookupOpt = 2;
        });
    EXPECT_EQ(argumentsOf("TAVVPED GETTOPIC").size(), 1);
}

TEST_F(EducationEventForm, CancellingTheLookupOfAnUnchangedProviderEmptiesTheBox)
{
    // The form starts with DEMO,USER and 9. Rejecting the lookup takes away name and IEN together,
    // although nothing was typed.
    run([&](frmAddPatEd &form) {
        form.txtPrv->setFocus(); // entering the box remembers its text
        prompts.onForm(QStringLiteral("frmLookup"), [](QDialog &d) { d.reject(); });
        form.cmdPrv->click();
        EXPECT_TRUE(form.txtPrv->text().isEmpty());
        EXPECT_TRUE(form.providerIen().isEmpty());
    });
}

TEST_F(EducationEventForm, LeavingAChangedTopicLooksItUpAndClearsItWhenNothingIsChosen)
{
    reply("TAVVPED GETTYPES", QStringLiteral("0"), {QStringLiteral("DIABETES^DIA^^^1^C"), QStringLiteral("DM-DIET^DIABETES^^^11^")});
    run([&](frmAddPatEd &form) {
        testkit::typeInto(form.txtEd, QStringLiteral("exercise"));
        bool asked = false;
        prompts.onForm(QStringLiteral("frmLookupEd"), [&](QDialog &d) {
            auto &selector = static_cast<KepTavPatientED::frmLookupEd &>(d);
            asked = true;
            EXPECT_EQ(selector.txtSearch->text(), QStringLiteral("exercise"));
            EXPECT_FALSE(selector.cmdPL->isVisible()); // a topic was chosen before
            selector.cmdCancel->click();
        });
        form.cboComp->setFocus();
        // The lookup may open only after setFocus has returned, so the test waits until the
        // selector was seen.
        EXPECT_TRUE(testkit::waitFor([&] { return asked; }));
        QCoreApplication::processEvents();
        // Text and IEN are cleared together: keeping 11 behind an empty box would save a topic the
        // user no longer sees.
        EXPECT_TRUE(form.txtEd->text().isEmpty());
        EXPECT_TRUE(form.topicIen().isEmpty());
    });
}

TEST_F(EducationEventForm, SaveClickedWithTheMouseLooksUpTheTypedProviderFirst)
{
    // The first 3 is the provider found by the lookup, in place of the user's own 9; the second 3
    // is the comprehension GOOD.
    const QString save = QStringLiteral("^11^7^456^3^3^I^^^^^^^^^0^");
    reply("TAVUTL DICLKUP", typedProvider::lookupArgument(), typedProvider::lookupRecords());
    replyText("TAVVPED SET", save, QStringLiteral("104"));
    for (const typedProvider::Row &row : typedProvider::rows) {
        SCOPED_TRACE(row.name);
        host.session()->clearCalls();
        typedProvider::answerLookup(prompts, row);
        bool stayedOpen = false;
        // Whether the form stayed open has to be noted inside the script, because run closes it in
        // any case.
        run([&](frmAddPatEd &form) { stayedOpen = typedProvider::saveOverTypedName(form, form.txtPrv, form.cmdOK); });
        EXPECT_EQ(stayedOpen, !row.saves);
        // The save goes out with the provider looked up or not at all. The old 9 must not be sent
        // while another name stands in the box.
        EXPECT_EQ(argumentsOf("TAVVPED SET"), row.saves ? QStringList{save} : QStringList());
        EXPECT_EQ(argumentsOf("TAVUTL DICLKUP").size(), 1);
    }
}

TEST_F(EducationEventForm, LeavingABoxForItsOwnButtonLooksUpOnce)
{
    // The argument holds JONES in capitals although jones is typed, so the text is raised before
    // the server is asked.
    reply("TAVUTL DICLKUP", QStringLiteral("200^JONES^^^250^^I $$ACTPRV(Y)^^.01"), {QStringLiteral("3^^JONES,CAL")});
    reply("TAVVPED GETTYPES", QStringLiteral("0"), {QStringLiteral("DM-DIET^DIABETES^^^11^")});
    int selectors = 0;
    run([&](frmAddPatEd &form) {
        prompts.onForm(QStringLiteral("frmLookup"), [](QDialog &d) { click(d, "cmdSelect"); });
        testkit::typeInto(form.txtPrv, QStringLiteral("jones"));
        // Leaving the box and clicking its button are each a reason for a lookup. Together they
        // must give one, or the user would have to choose twice.
        testkit::clickWithMouse(form.cmdPrv);
        QCoreApplication::processEvents();
        EXPECT_EQ(form.providerIen(), QStringLiteral("3"));

        prompts.onForm(QStringLiteral("frmLookupEd"), [&](QDialog &d) {
            ++selectors;
            d.reject();
        });
        testkit::typeInto(form.txtEd, QStringLiteral("exercise"));
        testkit::clickWithMouse(form.cmdEd);
        QCoreApplication::processEvents();
    });
    EXPECT_EQ(argumentsOf("TAVUTL DICLKUP").size(), 1);
    EXPECT_EQ(selectors, 1);
}
