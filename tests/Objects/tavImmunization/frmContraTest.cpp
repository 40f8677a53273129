/*
 * Opens the contraindication form modally against scripted server replies and message boxes, and
 * checks how it loads its reasons, looks a vaccine up and hands its choice back. SetUp supplies
 * the reasons and one lookup answer. A test passes a script to run(), which acts as the user while
 * the form is open and has to close it before the test can go on. Replies and box answers are set
 * up before the step that uses them. What the form returns is read from the form object after
 * run(), since that object outlives the modal loop.
 */
#include "ImmFixture.h"

#include "Objects/tavImmunization/frmContra.h"
#include "platform/ui/Prompts.h"
#include "testkit/UserInput.h"

#include <QLineEdit>
#include <QTest>

using namespace zv;
using KepTavImmunization::frmContra;
using testkit::FakeReply;

class ContraindicationForm : public ImmFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, so that the reasons and the lookup below are put on top of what it
        // prepares.
        ImmFixture::SetUp();
        // Each line is IEN^text, and the order 4, 3, 9, 5 is not the order expected on screen. The
        // entry "9^" has no text; the load test expects three rows from these four lines.
        imm.reasons = {QStringLiteral("4^FEVER OVER 105"), QStringLiteral("3^ALLERGY TO EGG PROTEIN"), QStringLiteral("9^"),
                       QStringLiteral("5^PREVIOUS REACTION-SEVERE")};
        // One match only, so the lookup can take it without asking. Its first piece, 7, is what
        // vaccineTag() gives afterwards.
        visit.dicLookups.insert(QStringLiteral("9999999.14^FLU^^^^^.07'=1^^.01;1.14"), {QStringLiteral("7^FLU^FLU^INFLUENZA")});
    }
    // Runs the form modally; Script fills it.
    void run(frmContra &form, std::function<void(frmContra &)> script)
    {
        // Registered before runModal(), which does not return until the form is closed. The cast
        // relies on the name: only a frmContra may be opened under it.
        prompts.onForm(QStringLiteral("frmContra"), [script](QDialog &dialog) { script(static_cast<frmContra &>(dialog)); });
        ui::runModal(form);
    }
    static QStringList reasons(const frmContra &form)
    {
        QStringList out;
        // Row 0 is the header, so a form without reasons has rows() equal to 1 and gives an empty
        // list here.
        for (int row = 1; row < form.fg->rows(); ++row)
            out << form.fg->textMatrix(row, 0) + QLatin1Char('^') + form.fg->textMatrix(row, 1);
        return out;
    }
};

TEST_F(ContraindicationForm, ReasonsLoadInProperCaseSortedWithNoneChosen)
{
    frmContra form;
    run(form, [&](frmContra &f) {
        EXPECT_TRUE(f.isLoaded());
        // The texts set the order and the IENs travel with them. Only the first letter of a word
        // between blanks is kept large, so REACTION-SEVERE turns into Reaction-severe.
        EXPECT_EQ(reasons(f), (QStringList{"3^Allergy To Egg Protein", "4^Fever Over 105", "5^Previous Reaction-severe"}));
        EXPECT_TRUE(f.fg->colHidden(0));
        EXPECT_EQ(f.fg->header(1), QStringLiteral("Contraindication Reason"));
        // A current row of -1 means no reason is chosen. The form must not start on row 1, or Add
        // would take a reason nobody picked.
        EXPECT_EQ(f.fg->row(), -1);
        EXPECT_TRUE(f.cmdImm->isDefault());
        f.reject();
    });
    EXPECT_EQ(form.chosenReason(), QString());
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVIMM GETCONT")), QStringList{""});
}

TEST_F(ContraindicationForm, AFailedFetchIsAskedAgainWhenTheUserHasLookedAVaccineUp)
{
    // Set before the form opens, because the form asks for its reasons as it comes up. The box
    // with the RPC's name follows from this failure.
    visit.onFailure(QStringLiteral("TAVVIMM GETCONT"), QStringLiteral("link down"));
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVVIMM GETCONT"));
    frmContra form;
    run(form, [&](frmContra &f) {
        EXPECT_FALSE(f.isLoaded());
        EXPECT_EQ(f.fg->rows(), 1);
        // The fetch works again; the vaccine lookup closing over the form loads.
        visit.onList(QStringLiteral("TAVVIMM GETCONT"), {QStringLiteral("3^EGG")});
        f.txtImm->setText(QStringLiteral("FLU"));
        click(f, "cmdImm");
        EXPECT_EQ(f.vaccineTag(), QStringLiteral("7"));
        EXPECT_TRUE(f.isLoaded());
        EXPECT_EQ(reasons(f), QStringList{"3^Egg"});
        // Loaded, later activations ask nothing.
        QEvent deactivate(QEvent::WindowDeactivate);
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&f, &deactivate);
        QCoreApplication::sendEvent(&f, &activate);
        f.reject();
    });
    // One call failed as the form opened and one worked after the vaccine lookup. The activation
    // sent by hand at the end adds none.
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM GETCONT")), 2);
}

// An error box deactivates the form and, closing, activates it again: that activation is not
// the user's, and asking again there would put the next box up without end.
TEST_F(ContraindicationForm, ItsOwnErrorBoxDoesNotAskForTheReasonsAgain)
{
    const struct
    {
        const char *name;
        bool fails;
        const char *message;
    } rows[] = {
        {"refused", false, "Reasons are locked"},
        {"failed", true, "Error in remote procedure call: TAVVIMM GETCONT"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The log is shared by both rows, so it is emptied for the counts of 1 and 2 below to hold
        // for each row alone.
        visit.clearLog();
        // Two ways to get no reasons: the call itself fails, or it answers with -1^text. In the
        // first case the box names the RPC, in the second it shows the text after the caret.
        if (row.fails)
            visit.onFailure(QStringLiteral("TAVVIMM GETCONT"), QStringLiteral("link down"));
        else
            visit.onText(QStringLiteral("TAVVIMM GETCONT"), QStringLiteral("-1^Reasons are locked"));
        frmContra form;
        // The scripted box is no real window and takes no activation from the form, so the tests
        // send the two events by hand: this one while the box is open, the other once it has
        // closed.
        const auto boxDeactivates = [&form] {
            QEvent deactivate(QEvent::WindowDeactivate);
            QCoreApplication::sendEvent(&form, &deactivate);
        };
        const auto boxCloses = [&form] {
            QEvent activate(QEvent::WindowActivate);
            QCoreApplication::sendEvent(&form, &activate);
        };
        prompts.answer(ui::IDOK, QString::fromLatin1(row.message)).during(boxDeactivates);
        run(form, [&](frmContra &f) {
            // This is the activation left over from the box of the first load. The count must stay
            // at 1 after it.
            boxCloses();
            EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM GETCONT")), 1);
            // The user looks a vaccine up: the reasons are asked for once more.
            prompts.answer(ui::IDOK, QString::fromLatin1(row.message)).during(boxDeactivates);
            f.txtImm->setText(QStringLiteral("FLU"));
            click(f, "cmdImm");
            boxCloses();
            EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM GETCONT")), 2);
            EXPECT_FALSE(f.isLoaded());
            click(f, "cmdCancel");
        });
    }
}

TEST_F(ContraindicationForm, AddNeedsAVaccineAndAReasonAndLooksTypedTextUpFirst)
{
    frmContra form;
    run(form, [&](frmContra &f) {
        // Nothing chosen: the vaccine is asked for first. A server event and a tick come
        // while the box is open.
        prompts.answer(ui::IDOK, QStringLiteral("You must first select the vaccine related to the contraindication."),
                       QStringLiteral("Specify Vaccine"))
            .during([&] {
                session().fireServerEvent(QStringLiteral("TKC.7.IMM"));
                clock.advance(3000);
            });
        click(f, "cmdOK");
        // Typed text, never left, is looked up when Add is clicked: its single match is taken.
        testkit::typeInto(f.txtImm, QStringLiteral("flu"));
        prompts.answer(ui::IDOK, QStringLiteral("You must first select the contraindication that you wish to add."),
                       QStringLiteral("Specify Item to Add"));
        testkit::clickWithMouse(f.cmdOK);
        EXPECT_EQ(f.vaccineTag(), QStringLiteral("7"));
        EXPECT_EQ(f.txtImm->text(), QStringLiteral("FLU"));
        // Column 0 holds the IEN, so the row is found by its entry whatever place the sorting gave
        // it. Here IEN 4 is Fever Over 105, in row 2.
        f.fg->setRow(f.fg->findRow(QStringLiteral("4"), 0));
        click(f, "cmdOK");
    });
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.chosenReason(), QStringLiteral("4"));
    EXPECT_EQ(form.vaccineTag(), QStringLiteral("7"));
}

TEST_F(ContraindicationForm, CancelAndTheCloseBoxLeaveNoReason)
{
    for (const char *how : {"cmdCancel", "close box", "Esc"}) {
        SCOPED_TRACE(how);
        frmContra form;
        run(form, [&](frmContra &f) {
            // A reason is made current first. Without it the empty chosenReason() below would show
            // nothing about the three ways of leaving.
            f.fg->setRow(1);
            if (QByteArray(how) == "cmdCancel")
                click(f, "cmdCancel");
            else if (QByteArray(how) == "Esc")
                QTest::keyClick(&f, Qt::Key_Escape);
            else
                f.close();
        });
        EXPECT_EQ(form.chosenReason(), QString());
    }
}

TEST_F(ContraindicationForm, AVaccineLookupCancelledAfterLeavingTheBoxEmptiesIt)
{
    // An empty answer leaves the lookup nothing to take by itself, so its own form opens and can
    // be cancelled.
    visit.dicLookups.insert(QStringLiteral("9999999.14^XYZ^^^^^.07'=1^^.01;1.14"), {});
    frmContra form;
    run(form, [&](frmContra &f) {
        testkit::typeInto(f.txtImm, QStringLiteral("xyz"));
        prompts.onForm(QStringLiteral("frmLookupImm"), [](QDialog &lookup) { click(lookup, "cmdCancel"); });
        f.fg->setFocus(Qt::TabFocusReason);
        // The lookup begun by leaving the box need not be finished when setFocus() returns, so the
        // test waits for the text to go.
        ASSERT_TRUE(testkit::waitFor([&] { return f.txtImm->text().isEmpty(); }));
        EXPECT_EQ(f.txtImm->text(), QString());
        EXPECT_EQ(f.vaccineTag(), QString());
        // "..." cancelled keeps the typed text.
        f.txtImm->setText(QStringLiteral("xyz"));
        prompts.onForm(QStringLiteral("frmLookupImm"), [](QDialog &lookup) { click(lookup, "cmdCancel"); });
        click(f, "cmdImm");
        EXPECT_EQ(f.txtImm->text(), QStringLiteral("xyz"));
        click(f, "cmdCancel");
    });
}

// The focus alone chooses no reason, and a reason made current from the keyboard makes "&Add"
// the default, as a click does: Down and Enter in the reasons add the contraindication instead
// of looking the vaccine up again (which would drop it).
TEST_F(ContraindicationForm, DownAndEnterInTheReasonsAddTheVaccinePicked)
{
    const struct
    {
        const char *name;
        Qt::Key pick; // the key that looks the typed vaccine up
    } rows[] = {{"Enter in the box", Qt::Key_Return}, {"Tab out of the box", Qt::Key_Tab}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        visit.clearLog();
        frmContra form;
        run(form, [&](frmContra &f) {
            // The keyboard steps below depend on which widget has the focus, and hasFocus() is
            // true only in the active window.
            ASSERT_TRUE(testkit::activate(&f));
            f.txtImm->setFocus();
            QTest::keyClicks(f.txtImm, QStringLiteral("FLU"));
            QTest::keyClick(f.txtImm, row.pick);
            ASSERT_TRUE(testkit::waitFor([&] { return f.vaccineTag() == QLatin1String("7"); }));
            // The two ways of picking can leave the focus in different places. One more Tab is
            // sent only when the reasons do not have it yet.
            if (!f.fg->hasFocus())
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_TRUE(f.fg->hasFocus());
            EXPECT_EQ(f.fg->row(), -1);
            EXPECT_TRUE(f.cmdImm->isDefault());
            // From -1, Down goes to row 1, the first reason by text: Allergy To Egg Protein, IEN
            // 3, which is the choice expected below.
            QTest::keyClick(f.fg, Qt::Key_Down);
            EXPECT_TRUE(f.cmdOK->isDefault());
            QTest::keyClick(f.fg, Qt::Key_Return);
            EXPECT_FALSE(f.isVisible());
        });
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(form.vaccineTag(), "7");
        EXPECT_EQ(form.chosenReason(), "3");
        // One lookup in all, the one that picked the vaccine. A second would mean that Enter in
        // the reasons had pressed the lookup button.
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVUTL DICLKUP")), 1);
    }
}
