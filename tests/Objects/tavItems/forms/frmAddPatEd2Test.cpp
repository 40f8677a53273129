/*
 * Drives the education event form through its own boxes and buttons and checks the caret-joined
 * argument that its save sends as "TAVVPED SET". A test sets the form up with associated() and
 * hands run() a script, which acts on the open form and has to close it before run() returns.
 * Replies to message boxes are queued in prompts before the step that raises them, and the visit
 * fixture answers the server calls and logs their arguments. The lost-reply tests let the "TAVVPED
 * GET" and "TAVVPED SET" handlers share one list of events, so the form reads back just what the
 * scripted save stored.
 */
#include "../../SharedFixture.h"
#include "../../TypedProviderSave.h"

#include "Objects/shared/forms/lookups/frmLookupEd2.h"
#include "Objects/tavItems/forms/frmAddPatEd2.h"
#include "testkit/Mnemonics.h"
#include "testkit/TabStops.h"
#include "testkit/UserInput.h"
#include "testkit/host/LentSignOn.h"
#include "testkit/host/VisitFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <utility>
#include <functional>

using namespace zv;
using KepTavItems::frmAddPatEd2;
using testkit::FakeCall;
using testkit::FakeReply;

// Tests start from patient 77, user 42 and encounter visit 900, while associated() gives the form
// visit 950. The saved arguments carry 950, so they also show that the form's own visit is used
// and not the encounter's.
class EducationEvent : public SharedFixture
{
protected:
    void SetUp() override
    {
        SharedFixture::SetUp();
        host.patient()->setDFN(77);
        host.user()->setHandle(42);
        // The name is what the provider box shows on opening; the handle 42 set above is what the
        // fifth piece of the argument carries for it.
        host.user()->setName(QStringLiteral("DOCTOR,ONE"));
        host.encounter()->setVisitIEN(900);
        // Spelled with a blank, where associated() gives the form the hyphenated "DIABETES-DIET",
        // so the topic box and the caption beside it can be told apart.
        visit.topicNames.insert(QStringLiteral("301"), QStringLiteral("DIABETES DIET"));
    }

    // The form as the super-bill's store form opens it.
    void associated(frmAddPatEd2 &form)
    {
        // These three have to be set before run(): the form fills its topic, comprehension and
        // provider from them while opening. A form opened without them shows an empty
        // comprehension list and no provider.
        form.m_sVien = QStringLiteral("950");
        form.m_sName = QStringLiteral("DIABETES-DIET");
        form.m_sEDTien = QStringLiteral("301");
    }
    // Shows the form modally and plays the script on it. The script must end with the form closed,
    // by Add, Cancel or Escape, because runModal() returns after that and the checks that follow
    // run() depend on it.
    void run(frmAddPatEd2 &form, std::function<void(frmAddPatEd2 &)> script)
    {
        // The cast is unchecked, so the name given here must belong to no other dialog type. The
        // handler holds its own copy of the script, but what a script captures by reference must
        // still outlive the run.
        prompts.onForm(QStringLiteral("frmAddPatEd2"),
                       [script](QDialog &dialog) { script(static_cast<frmAddPatEd2 &>(dialog)); });
        ui::runModal(form);
    }
    // Makes a box run its leaving check without moving the real focus. sendEvent() delivers at
    // once, so the check and any message it raises are over when this returns, and it takes no
    // ownership, so the event may live on the stack.
    static void leave(QWidget *box)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &out);
    }

    // An event as "TAVVPED GET" lists what a "TAVVPED SET" argument stored as entry Ien: the
    // topic, comprehension by name, training type, length, comment, outcome by name,
    // objective, visit and educator.
    static QString eventLine(const QStringList &a, int Ien)
    {
        // Indexed by the level number the form sends: 3 gives "GOOD", 4 the group level, 5
        // "REFUSED". Index 0 stands for no level.
        static const char *const levels[] = {"", "POOR", "FAIR", "GOOD", "GROUP - NO ASSESSMENT", "REFUSED"};
        // An empty piece converts to 0, and value() gives an empty string past the end of a short
        // argument, so a save without a level lists an empty comprehension.
        const int level = a.value(5).toInt();
        const QString outcome = a.value(10);
        // Positions here count from 0, so p[13] is the fourteenth caret piece. For an argument
        // "^301^77^950^42^3^I^15..." the line gets "GOOD" in p[2], "INDIVIDUAL" in p[4], 15 in
        // p[5], visit 950 in p[14], topic 301 in p[15] and educator 42 in p[17].
        QStringList p(23);
        // The argument carries the topic's number and not its name, so the name is fixed to the
        // one associated() uses; a test with another topic would need another name here.
        p[0] = QStringLiteral("DIABETES-DIET");
        p[2] = level >= 1 && level <= 5 ? QString::fromLatin1(levels[level]) : QString();
        p[4] = a.value(6) == QLatin1String("G") ? QStringLiteral("GROUP") : QStringLiteral("INDIVIDUAL");
        p[5] = a.value(7);
        p[7] = a.value(9);
        // Any other code, an empty one included, lists no outcome.
        p[9] = outcome == QLatin1String("GS")    ? QStringLiteral("GOAL SET")
            : outcome == QLatin1String("GM")  ? QStringLiteral("GOAL MET")
            : outcome == QLatin1String("GNM") ? QStringLiteral("GOAL NOT MET")
                                              : QString();
        p[10] = a.value(11);
        p[13] = QString::number(Ien);
        p[14] = a.value(3);
        p[15] = a.value(1);
        p[17] = a.value(4);
        return p.join(u'^');
    }

    // Built on the session of the base fixture's host, which exists before this member does. Each
    // test gets a new fixture object, so handlers and logs do not pass between tests; a loop
    // inside one test has to clear the log itself.
    testkit::VisitFixture visit{*host.session()};
};

TEST_F(EducationEvent, OpensOnTheCallersTopicAndSavesTwelvePieces)
{
    frmAddPatEd2 form;
    associated(form);
    run(form, [](frmAddPatEd2 &f) {
        EXPECT_EQ(f.txtEd->text(), QStringLiteral("DIABETES-DIET"));
        EXPECT_EQ(f.lblEd->text(), QStringLiteral("(Diabetes Diet)"));
        EXPECT_EQ(f.cboComp->currentText(), QStringLiteral("GOOD"));
        EXPECT_EQ(f.txtPrv->text(), QStringLiteral("DOCTOR,ONE"));
        EXPECT_FALSE(f.cmdStandard->isHidden());
        EXPECT_EQ(f.cmdOK->text(), QStringLiteral("&Add"));
        f.txtTime->setText(QStringLiteral("15"));
        f.txtComment->setPlainText(QStringLiteral("Diet sheet given"));
        f.optGoal[1]->setChecked(true);
        f.txtGoal->setText(QStringLiteral("Keeps the diet"));
        f.cmdOK->click();
    });
    EXPECT_TRUE(form.m_bAdded);
    // The whole list is compared, so a second save would fail the test as well as a wrong one.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPED SET")),
              QStringList{QStringLiteral("^301^77^950^42^3^I^15^^Diet sheet given^GM^Keeps the diet")});
}

// Comprehension and training type pull on each other, so each row changes one of them on a form
// that opens with level 3 and individual training, saves, and looks at both in the argument.
TEST_F(EducationEvent, GroupTrainingAndTypedComprehension)
{
    // The set function runs on the open form just before Add; comprehension and type are what
    // pieces[5] and pieces[6] of the argument must then hold.
    struct Row
    {
        const char *name;
        std::function<void(frmAddPatEd2 &)> set;
        const char *comprehension;
        const char *type;
    };
    const Row rows[] = {
        {"group selects its level", [](frmAddPatEd2 &f) { f.optType[1]->setChecked(true); }, "4", "G"},
        {"the group level selects group",
         [](frmAddPatEd2 &f) {
             // Setting the index from code does not emit activated(), which Qt keeps for a choice
             // by the user, so the signal is sent by hand. Index 3 counts from 0 and is saved as
             // level 4.
             f.cboComp->setCurrentIndex(3);
             Q_EMIT f.cboComp->activated(3);
         },
         "4", "G"},
        {"individual again drops the group level",
         [](frmAddPatEd2 &f) {
             // Group first moves the level to 4; going back to individual then leaves no level at
             // all and does not restore the 3 the form opened with.
             f.optType[1]->setChecked(true);
             f.optType[0]->setChecked(true);
         },
         "", "I"},
        {"typed text is no level", [](frmAddPatEd2 &f) { f.cboComp->setEditText(QStringLiteral("SO-SO")); }, "", "I"},
        {"refused clears the length",
         [](frmAddPatEd2 &f) {
             f.txtTime->setText(QStringLiteral("10"));
             // Index 4 is saved as level 5, "REFUSED". The length is typed first, so that there is
             // something for this choice to clear.
             f.cboComp->setCurrentIndex(4);
             Q_EMIT f.cboComp->activated(4);
         },
         "5", "I"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Without this, a row that failed to save would be judged by the argument of the row
        // before it.
        visit.clearLog();
        frmAddPatEd2 form;
        associated(form);
        run(form, [&](frmAddPatEd2 &f) {
            row.set(f);
            f.cmdOK->click();
        });
        const QStringList pieces = visit.lastArgument(QStringLiteral("TAVVPED SET")).split(QLatin1Char('^'));
        // Ends the test here on a wrong count, since the indexes used below would otherwise reach
        // past the end of the list.
        ASSERT_EQ(pieces.size(), 12);
        EXPECT_EQ(pieces[5], QString::fromLatin1(row.comprehension));
        EXPECT_EQ(pieces[6], QString::fromLatin1(row.type));
        // The refused row is the one that typed a length, so it is the one where an empty length
        // proves something.
        if (QByteArray(row.name).startsWith("refused")) {
            EXPECT_EQ(pieces[7], QString());
        }
    }
}

// Three kinds of outcome are covered: text cut to fit (the comment), text refused with a message
// and left as it was (a comment of one character, an objective of 80, a length of 0.5), and text
// dropped silently (a length in letters).
TEST_F(EducationEvent, ChecksEachBoxAsItIsLeft)
{
    struct Row
    {
        const char *name;
        const char *box;
        QString text;
        const char *message; // "" passes
        QString after;
    };
    // The comment box holds no more than 100 characters; a pasted line break joins its lines
    // with a blank, which counts.
    const QString tooLong = QString(101, QLatin1Char('a')) + QStringLiteral("\r\n");
    // In the second row 50 letters, a line break and 50 letters become 50 letters, a blank and 49
    // letters: the blank takes one of the 100 places and the last letter falls off. In the first
    // row the cut at 100 comes before the line break, so no blank appears.
    const Row rows[] = {
        {"comment of 101 with a line break", "txtComment", tooLong, "", QString(100, QLatin1Char('a'))},
        {"comment of 100 with a line break", "txtComment", QString(50, QLatin1Char('a')) + QStringLiteral("\r\n") + QString(50, QLatin1Char('a')),
         "", QString(50, QLatin1Char('a')) + QLatin1Char(' ') + QString(49, QLatin1Char('a'))},
        {"comment of one", "txtComment", QStringLiteral("x"), "Comment must be longer than 1 character.", QStringLiteral("x")},
        {"comment of 100", "txtComment", QString(100, QLatin1Char('b')), "", QString(100, QLatin1Char('b'))},
        {"objective of 80", "txtGoal", QString(80, QLatin1Char('c')), "Objective cannot be longer than 79 characters.",
         QString(80, QLatin1Char('c'))},
        {"length of 0.5", "txtTime", QStringLiteral("0.5"), "Value must be between 1 and 999.", QStringLiteral("0.5")},
        {"length of 1.5", "txtTime", QStringLiteral("1.5"), "", QStringLiteral("1.5")},
        {"length of 999", "txtTime", QStringLiteral("999"), "", QStringLiteral("999")},
        {"length in letters", "txtTime", QStringLiteral("ten"), "", QString()}, // the box takes no letters
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A row that passes queues no answer. For a row with a message exactly one is queued,
        // which is why a second box on Add would have nothing to answer it.
        if (*row.message)
            prompts.answer(ui::IDOK, QString::fromLatin1(row.message));
        frmAddPatEd2 form;
        associated(form);
        run(form, [&](frmAddPatEd2 &f) {
            // Looks the box up by object name, so the names in the table have to match those the
            // form gives its widgets.
            QWidget *box = f.findChild<QWidget *>(QString::fromLatin1(row.box));
            ASSERT_NE(box, nullptr);
            // The comment box and the line boxes are different Qt classes with different setters,
            // so the cast decides which one is called; the null test covers a misspelt name before
            // that.
            if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
                plain->setPlainText(row.text);
            else
                static_cast<QLineEdit *>(box)->setText(row.text);
            leave(box);
            const QString now = qobject_cast<QPlainTextEdit *>(box) ? f.txtComment->toPlainText()
                                                                    : static_cast<QLineEdit *>(box)->text();
            EXPECT_EQ(now, row.after);
            // A failed check keeps the save back without asking twice; a length cleared
            // by its check is no length, which may be saved.
            f.cmdOK->click();
            // With "0.5" the message was shown and the text is still there, so Add keeps the form
            // open. With "1.5" nothing was wrong, and with "ten" the check emptied the box, so in
            // both cases Add saves and closes.
            EXPECT_EQ(f.isVisible(), *row.message != 0 && !row.after.isEmpty());
            if (f.isVisible())
                f.cmdCancel->click();
        });
    }
}

// Clearing the name has to clear the number kept with it. The expected argument
// "^301^77^950^^3^I^^^^^" has an empty fifth piece, where an untouched form sends 42.
TEST_F(EducationEvent, CancellingTheProviderLookupOfTheUntouchedBoxLeavesItEmptyAndSavesNoProvider)
{
    // Registered before the form opens, because the lookup appears in the middle of the click on
    // cmdPrv; the check after that click sees the box as the cancelled lookup left it.
    prompts.onForm(QStringLiteral("frmLookup"), [](QDialog &d) { d.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click(); });
    frmAddPatEd2 form;
    associated(form);
    run(form, [](frmAddPatEd2 &f) {
        EXPECT_EQ(f.txtPrv->text(), QStringLiteral("DOCTOR,ONE"));
        f.cmdPrv->click(); // the box was never entered
        EXPECT_EQ(f.txtPrv->text(), QString());
        f.cmdOK->click();
    });
    // What the box shows is what is saved.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPED SET")), QStringList{QStringLiteral("^301^77^950^^3^I^^^^^")});
}

// A caret separates the pieces, so one left in a text would push all later pieces along by one.
// The three ways in are tried: typed keys, text inserted into the comment, and text set in the
// objective.
TEST_F(EducationEvent, CaretsNeverReachTheArgument)
{
    frmAddPatEd2 form;
    associated(form);
    run(form, [](frmAddPatEd2 &f) {
        f.txtComment->setFocus();
        // Real key events, so the box's key filter takes part: the caret is refused and "ab"
        // remains.
        QTest::keyClicks(f.txtComment, QStringLiteral("a^b"));
        // Inserted text does not come as key presses and passes the filter, so this caret has to
        // be turned into a blank later, which gives "ab c".
        f.txtComment->insertPlainText(QStringLiteral("^c"));
        f.txtGoal->setText(QStringLiteral("x^y"));
        f.cmdOK->click();
    });
    const QStringList pieces = visit.lastArgument(QStringLiteral("TAVVPED SET")).split(QLatin1Char('^'));
    // Twelve pieces show that no caret got through; an extra one would make thirteen.
    ASSERT_EQ(pieces.size(), 12);
    EXPECT_EQ(pieces[9], QStringLiteral("ab c")); // the typed "^" was refused at once
    EXPECT_EQ(pieces[11], QStringLiteral("x y"));
}

// The save is refused with a message, refused without one, fails as a call, and then succeeds.
// After each of the first three the form must still be open with its entries, and the fourth click
// must send the same argument again.
TEST_F(EducationEvent, AFailedSaveKeepsTheEntriesForAnotherTry)
{
    int attempts = 0;
    visit.on(QStringLiteral("TAVVPED SET"), [&](const FakeCall &) {
        ++attempts;
        // A reply starting with -1 is a refusal, and the text after the caret is what the user is
        // shown.
        if (attempts == 1)
            return FakeReply::text(QStringLiteral("-1^Topic is inactive"));
        if (attempts == 2)
            return FakeReply::text(QStringLiteral("-1"));
        // A call that fails gets a box titled "System Error" that names the call, where a refusal
        // gets one titled "Error".
        if (attempts == 3)
            return FakeReply::failure(QStringLiteral("connection lost"));
        return FakeReply::text(QStringLiteral("1"));
    });
    // The answers are queued in the order of the attempts: the refusal with its text, the bare -1,
    // then the failed call.
    prompts.answer(ui::IDOK, QStringLiteral("Topic is inactive"), QStringLiteral("Error"));
    // A refusal without its message still names what was refused.
    prompts.answer(ui::IDOK,
                   QStringLiteral("The education event DIABETES-DIET was refused by the server (error 1), which gave no reason. "
                                  "Nothing was changed."),
                   QStringLiteral("Error"));
    prompts.answer(ui::IDOK, QStringLiteral("TAVVPED SET"), QStringLiteral("System Error"));
    frmAddPatEd2 form;
    associated(form);
    run(form, [](frmAddPatEd2 &f) {
        f.txtTime->setText(QStringLiteral("5"));
        for (int i = 0; i < 3; ++i) {
            f.cmdOK->click();
            EXPECT_TRUE(f.isVisible());
        }
        EXPECT_EQ(f.txtTime->text(), QStringLiteral("5"));
        f.cmdOK->click();
    });
    EXPECT_TRUE(form.m_bAdded);
    const QStringList sent = visit.argumentsOf(QStringLiteral("TAVVPED SET"));
    // Attempts that failed are logged too, so three failures and one success make four. The first
    // and last being equal shows that no failure changed what is sent.
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent[0], sent[3]);
}

// The topic is checked before the visit: the first form has no active visit either, yet both of
// its clicks bring the topic message. The second form has its topic and gets as far as the visit
// message.
TEST_F(EducationEvent, NeedsATopicAndAnActiveVisit)
{
    // With both results false the visit counts as not active, even though associated() gives the
    // second form a visit number.
    host.encounter()->setPrepareResult(12, false);
    host.encounter()->setPrepareResult(44, false);
    prompts.answer(ui::IDOK, QStringLiteral("You must select an education topic."), QStringLiteral("Education Topic Missing"));
    prompts.answer(ui::IDOK, QStringLiteral("You must select an education topic."), QStringLiteral("Education Topic Missing"));
    prompts.answer(ui::IDOK, QStringLiteral("An active visit has not been selected."), QStringLiteral("Active Visit Not Selected"));
    frmAddPatEd2 form;
    // Opened without associated(), so there is nothing to fill the comprehension list or the
    // provider from.
    run(form, [](frmAddPatEd2 &f) {
        EXPECT_EQ(f.cboComp->count(), 0);
        EXPECT_EQ(f.txtPrv->text(), QString());
        f.cmdOK->click();
        // A topic number and text in the box are still not enough for Add, which brings the same
        // message again; the script never sets m_sName.
        f.m_sEDTien = QStringLiteral("301");
        f.txtEd->setText(QStringLiteral("DIET"));
        f.cmdOK->click(); // the box has text but no topic yet
        f.cmdCancel->click();
    });
    frmAddPatEd2 second;
    associated(second);
    run(second, [](frmAddPatEd2 &f) {
        f.cmdOK->click();
        f.cmdCancel->click();
    });
    EXPECT_FALSE(second.m_bAdded);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPED SET")), 0);
}

// Escape cancels from every field, the comment and objective boxes too, whose key filter
// keeps only typed characters out; Tab leaves those boxes. Each access key marks one caption.
TEST_F(EducationEvent, EscapeCancelsAndTabMovesOnFromEveryField)
{
    // Filled by the first form and used by the last loop, so a field added to the form later is
    // tested for Escape without a change here.
    QStringList stops;
    {
        frmAddPatEd2 form;
        associated(form);
        run(form, [&](frmAddPatEd2 &f) {
            EXPECT_EQ(testkit::duplicateMnemonics(f), QStringList());
            stops = testkit::tabStops(f);
            f.cmdCancel->click();
        });
    }
    // A widget without an object name could not be found again by name in the loop below.
    stops.removeAll(QString()); // the comprehension box's own line
    ASSERT_TRUE(stops.contains(QStringLiteral("txtComment")));
    ASSERT_TRUE(stops.contains(QStringLiteral("txtGoal")));
    const std::pair<const char *, const char *> tabs[] = {{"txtComment", "txtPrv"}, {"txtGoal", "cmdOK"}};
    for (const auto &tab : tabs) {
        const char *from = tab.first;
        const char *to = tab.second;
        SCOPED_TRACE(from);
        frmAddPatEd2 form;
        associated(form);
        run(form, [&](frmAddPatEd2 &f) {
            // Qt gives keyboard focus to widgets of the active window, so without this
            // focusWidget() could be null.
            ASSERT_TRUE(testkit::activate(&f));
            auto *box = f.findChild<QWidget *>(QString::fromLatin1(from));
            box->setFocus(Qt::TabFocusReason);
            // By default a QPlainTextEdit takes Tab as a character, so the comment box has to be
            // set up for Tab to leave it.
            QTest::keyClick(box, Qt::Key_Tab);
            ASSERT_TRUE(QApplication::focusWidget());
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(to));
            f.cmdCancel->click();
        });
    }
    for (const QString &name : std::as_const(stops)) {
        SCOPED_TRACE(name.toStdString());
        frmAddPatEd2 form;
        associated(form);
        // Starts as true, so a script that stops early counts as a form that stayed open and fails
        // the check below.
        bool open = true;
        run(form, [&](frmAddPatEd2 &f) {
            ASSERT_TRUE(testkit::activate(&f));
            auto *field = f.findChild<QWidget *>(name);
            field->setFocus(Qt::TabFocusReason);
            // Sent to whatever holds the focus and not to the field itself, since a field may pass
            // its focus to another widget.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            open = f.isVisible();
            if (open)
                f.cmdCancel->click();
        });
        EXPECT_FALSE(open);
        EXPECT_FALSE(form.m_bAdded);
    }
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPED SET")), 0);
}

TEST_F(EducationEvent, AnErrorReplyForTheTopicItemsIsShownNotListed)
{
    visit.onText(QStringLiteral("TAVVPED GETTOPIC"), QStringLiteral("-1^Topic items are being rebuilt"));
    // Once here, once more from the selector, which asks for the items itself while its list is empty.
    prompts.answer(ui::IDOK, QStringLiteral("Topic items are being rebuilt"), QStringLiteral("Error"));
    prompts.answer(ui::IDOK, QStringLiteral("Topic items are being rebuilt"), QStringLiteral("Error"));
    // This script runs while the click on cmdEd is still going on, with the selector open over the
    // form; its Cancel lets that click finish.
    prompts.onForm(QStringLiteral("frmLookupEd2"), [](QDialog &dialog) {
        auto &selector = static_cast<modShared::frmLookupEd2 &>(dialog);
        EXPECT_EQ(selector.lstTopic->count(), 0);
        EXPECT_EQ(selector.txtIcd->text(), QStringLiteral("250.00 - DIABETES"));
        selector.cmdCancel->click();
    });
    frmAddPatEd2 form;
    associated(form);
    // Handed on to the selector, whose ICD box is expected to show the second of these texts.
    form.m_sIcdIen = QStringLiteral("250");
    form.m_sICD = QStringLiteral("250.00 - DIABETES");
    // Whatever the selector asks the server on its own is answered empty.
    for (const char *name : {"TAVVPED GETTYPES", "TAVVPOV GET", "TAVVCPT GET"})
        visit.onText(QString::fromLatin1(name), QString());
    run(form, [](frmAddPatEd2 &f) {
        f.cmdEd->click();
        f.cmdCancel->click();
    });
}

TEST_F(EducationEvent, ShowsTheOutcomeAndStandardOfATopic)
{
    visit.outcomes.insert(QStringLiteral("301"), QStringLiteral("Patient will follow the diet."));
    frmAddPatEd2 form;
    associated(form);
    run(form, [](frmAddPatEd2 &f) {
        f.cmdStandard->click();
        f.cmdCancel->click();
    });
    // front() on an empty list is undefined, so the test stops here if nothing was printed.
    ASSERT_EQ(host.print()->reports().size(), 1);
    EXPECT_EQ(host.print()->reports().front().title, QStringLiteral("Standard"));

    // A topic named by its code offers no outcome and standard.
    frmAddPatEd2 coded;
    coded.m_sName = QStringLiteral("250.00-DIABETES");
    prompts.answer(ui::IDOK, QStringLiteral("Select the education topic that you wish to display"), QStringLiteral("No Topic Selected"));
    run(coded, [](frmAddPatEd2 &f) {
        EXPECT_TRUE(f.cmdStandard->isHidden());
        // QAbstractButton::click() works on a hidden button as long as it is enabled, so the
        // handler's own test for a missing topic is reached.
        f.cmdStandard->click(); // no topic number: a warning, no call
        f.cmdCancel->click();
    });
    // Both forms share one log, so a count of 1 means the call came from the first form and the
    // coded topic made none.
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPED GETOS")), 1);
}

// The provider is typed but not looked up when Add is clicked. A row that saves sends provider 3
// in the fifth piece, where the signed-on user's 42 would be without the typed name; a row that
// does not save leaves the form open and sends nothing.
TEST_F(EducationEvent, AddClickedWithTheMouseLooksUpTheTypedProviderFirst)
{
    visit.dicLookups.insert(typedProvider::lookupArgument(), typedProvider::lookupRecords());
    for (const typedProvider::Row &row : typedProvider::rows) {
        SCOPED_TRACE(row.name);
        visit.clearLog();
        typedProvider::answerLookup(prompts, row);
        bool stayedOpen = false;
        frmAddPatEd2 form;
        associated(form);
        run(form, [&](frmAddPatEd2 &f) { stayedOpen = typedProvider::saveOverTypedName(f, f.txtPrv, f.cmdOK, f.cmdCancel); });
        EXPECT_EQ(stayedOpen, !row.saves);
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPED SET")),
                  row.saves ? QStringList{QStringLiteral("^301^77^950^3^3^I^^^^^")} : QStringList());
        // One lookup whether or not the row saves: leaving the box and saving must not each ask.
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVUTL DICLKUP")), 1);
    }
}

// An event whose reply is lost: the patient's events read back (those listed before the save
// are not it) tell whether it was stored. Stored, it counts as added; not stored, the form
// stays and Add sends it once more; not to be told, the form closes without counting it, for
// a second Add could store it twice.
TEST_F(EducationEvent, AnEventWhoseReplyIsLostIsStoredOnce)
{
    // ran tells whether the server stored the event before its reply was lost, and readFails
    // whether the read after it fails as well. added is the final m_bAdded, after a second Add
    // where the form stayed open.
    const struct
    {
        const char *name;
        bool ran;
        bool readFails;
        const char *told;
        bool added;
    } cases[] = {
        {"stored", true, false, "The server did not answer, but the education event DIABETES-DIET is on file.", true},
        {"not stored", false, false, "the education event DIABETES-DIET is not on file", true},
        {"unreadable", true, true, "it cannot be told whether the education event DIABETES-DIET was stored", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        visit.clearLog();
        prompts.clearShown();
        // An older event of the same topic at the same visit.
        QStringList events{QStringLiteral("DIABETES-DIET^^^^^^^^^^^^^7001^950^301")};
        int failReads = 0;
        bool losing = true;
        visit.on(QStringLiteral("TAVVPED GET"), [&](const FakeCall &) {
            // Counts down as it fails, so with 1 the next read fails and those after it give the
            // list again.
            if (failReads > 0 && failReads--)
                return FakeReply::failure(QStringLiteral("link down"));
            return FakeReply::list(events);
        });
        visit.on(QStringLiteral("TAVVPED SET"), [&](const FakeCall &call) {
            const QStringList a = testkit::VisitFixture::argumentText(call.params).split(u'^');
            // exchange() returns the old value, so the first save is the lost one and a repeated
            // save is answered normally.
            const bool lost = std::exchange(losing, false);
            // A lost save is stored when the case says it ran, a later one always. With one event
            // listed the new one gets number 7003, different from the older 7001.
            if (!lost || c.ran)
                events << eventLine(a, 7002 + int(events.size()));
            if (!lost)
                return FakeReply::text(QStringLiteral("7100"));
            // Set here and not at the start, so that the form's read before the save still
            // succeeds and it knows which events are old.
            failReads = c.readFails ? 1 : 0;
            return FakeReply::lost();
        });
        prompts.answer(ui::IDOK, QString::fromLatin1(c.told), QStringLiteral("No Reply from the Server"));
        frmAddPatEd2 form;
        associated(form);
        run(form, [&c](frmAddPatEd2 &f) {
            f.cmdOK->click();
            // The unreadable case closes the form too, although nothing is counted as added; the
            // form stays open just where the event is known not to be stored.
            EXPECT_EQ(f.isVisible(), !c.ran);
            if (f.isVisible())
                f.cmdOK->click();
            EXPECT_FALSE(f.isVisible());
        });
        EXPECT_EQ(form.m_bAdded, c.added);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPED SET")), c.ran ? 1 : 2);
        // The older event and one new one, whichever way the case went.
        EXPECT_EQ(events.size(), 2) << "stored once";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
}

// An event whose reply goes with the connection (No to reconnecting): nothing can be read, and
// the box offers the sign-on. Signed on from it, the events are read at once: stored, it counts
// as added; not run, the form stays and Add sends it once more. Not signed on, the form closes
// without counting it, as when the read cannot tell.
TEST_F(EducationEvent, AnEventLostWithTheConnectionIsReadBackOnceSignedOnFromItsBox)
{
    const struct
    {
        const char *name;
        bool ran;
        bool signsOn;
        const char *thenTold;
        bool added;
    } cases[] = {
        {"stored, signed on", true, true, "The server did not answer, but the education event DIABETES-DIET is on file.", true},
        {"not run, signed on", false, true, "the education event DIABETES-DIET is not on file", true},
        {"stored, the box answered OK", true, false, "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        visit.clearLog();
        prompts.clearShown();
        // A case ends signed off when the user declines, so each one starts by setting the
        // connection up again.
        session().setConnectionState(1);
        testkit::LentSignOn lent(session());
        QStringList events{QStringLiteral("DIABETES-DIET^^^^^^^^^^^^^7001^950^301")};
        bool losing = true;
        visit.on(QStringLiteral("TAVVPED GET"), [&](const FakeCall &) { return FakeReply::list(events); });
        visit.on(QStringLiteral("TAVVPED SET"), [&](const FakeCall &call) {
            const QStringList a = testkit::VisitFixture::argumentText(call.params).split(u'^');
            const bool lost = std::exchange(losing, false);
            if (!lost || c.ran)
                events << eventLine(a, 7002 + int(events.size()));
            if (!lost)
                return FakeReply::text(QStringLiteral("7100"));
            session().setConnectionState(0); // the user says No to reconnecting
            return FakeReply::lost();
        });
        // IDRETRY is the answer that takes the box's offer to sign on; IDOK declines it and leaves
        // the event untold.
        prompts.answer(c.signsOn ? ui::IDRETRY : ui::IDOK,
                       QStringLiteral("the connection to it is gone, so it cannot be told now whether the education event "
                                      "DIABETES-DIET was stored"),
                       QStringLiteral("No Reply from the Server"));
        // The second box reports what the read found, so it appears only after signing on.
        if (*c.thenTold)
            prompts.answer(ui::IDOK, QString::fromLatin1(c.thenTold), QStringLiteral("No Reply from the Server"));
        frmAddPatEd2 form;
        associated(form);
        run(form, [&c](frmAddPatEd2 &f) {
            f.cmdOK->click();
            EXPECT_EQ(f.isVisible(), c.signsOn && !c.ran);
            if (f.isVisible())
                f.cmdOK->click();
            EXPECT_FALSE(f.isVisible());
        });
        EXPECT_EQ(lent.signs(), c.signsOn ? 1 : 0);
        EXPECT_EQ(form.m_bAdded, c.added);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPED SET")), c.ran ? 1 : 2);
        EXPECT_EQ(events.size(), 2) << "stored once";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
    // The last case ends signed off; this leaves the session connected as the test ends.
    session().setConnectionState(1);
}

// After a lost reply, a new event of the topic at the visit is the save's only when it shows
// every field the save sent as sent: one with another comment, length, comprehension or
// outcome is someone else's, and the form stays for OK to store the event once.
TEST_F(EducationEvent, ALostEventIsOnFileOnlyWithEveryFieldItSent)
{
    const struct
    {
        const char *name;
        int piece;   // of the listed event, changed from what was sent (0 none)
        const char *value;
        bool found;
    } rows[] = {
        {"as sent", 0, "", true},
        {"another comment", 8, "NOT DISCUSSED", false},
        {"another length", 6, "45", false},
        {"another comprehension", 3, "POOR", false},
        {"another outcome", 10, "GOAL MET", false},
        {"another educator", 18, "77", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        visit.clearLog();
        prompts.clearShown();
        // No older event here, so whatever the read returns after the lost save is new and is
        // judged by its fields alone.
        QStringList events;
        bool losing = true;
        visit.on(QStringLiteral("TAVVPED GET"), [&](const FakeCall &) { return FakeReply::list(events); });
        visit.on(QStringLiteral("TAVVPED SET"), [&](const FakeCall &call) {
            QStringList a = testkit::VisitFixture::argumentText(call.params).split(u'^');
            // The repeated save stores its event exactly as sent and is answered, which lets the
            // form close.
            if (!std::exchange(losing, false)) {
                events << eventLine(a, 7100);
                return FakeReply::text(QStringLiteral("7100"));
            }
            // An event like it appears, as sent or with one field otherwise.
            QStringList p = eventLine(a, 7050).split(u'^');
            // The table counts caret pieces from 1 and the list from 0, so piece 8 is p[7], the
            // comment. Piece 0 leaves the line as sent.
            if (row.piece > 0)
                p[row.piece - 1] = QString::fromLatin1(row.value);
            events << p.join(u'^');
            return FakeReply::lost();
        });
        prompts.answer(ui::IDOK,
                       row.found ? QStringLiteral("but the education event DIABETES-DIET is on file")
                                 : QStringLiteral("the education event DIABETES-DIET is not on file"),
                       QStringLiteral("No Reply from the Server"));
        frmAddPatEd2 form;
        associated(form);
        run(form, [&row](frmAddPatEd2 &f) {
            f.txtComment->setPlainText(QStringLiteral("DISCUSSED DIET"));
            // These entries are chosen to differ from the table's values: 15 against 45,
            // "DISCUSSED DIET" against "NOT DISCUSSED", and a goal button other than the "GOAL
            // MET" one.
            f.txtTime->setText(QStringLiteral("15"));
            f.optGoal[0]->setChecked(true);
            f.cmdOK->click();
            EXPECT_EQ(f.isVisible(), !row.found);
            if (f.isVisible())
                f.cmdOK->click();
            EXPECT_FALSE(f.isVisible());
        });
        // True on both paths: either the read found the event, or the second Add stored it.
        EXPECT_TRUE(form.m_bAdded);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPED SET")), row.found ? 1 : 2);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
}
