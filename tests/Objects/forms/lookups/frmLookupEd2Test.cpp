/*
 * Drives the education topic selector the way a user does and checks what it hands back to its
 * caller. Each dialog test scripts the server replies and expected message boxes first, then
 * passes a script to run(), which acts on the open dialog and has to close it. The outcome is read
 * afterwards from the form's public fields, from the saved settings and from the recorded server
 * calls. Replies are matched by call name and argument, so the argument strings are themselves
 * part of what is tested.
 */
#include "../FormsFixture.h"

#include "Objects/shared/forms/lookups/frmLookupEd2.h"
#include "Objects/shared/forms/lookups/frmLookupPov.h"
#include "testkit/Mnemonics.h"
#include "testkit/UserInput.h"
#include "testkit/WaitFor.h"
#include "testkit/host/LentSignOn.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

using namespace zv;
using modShared::frmLookupEd2;
using testkit::FakeReply;

namespace {

// The first piece is the name, the second its category, the fifth the record id, and a sixth piece
// of C marks a category line. DM-DIET^DIABETES^^^11^ is thus topic 11 under DIABETES. The lines
// are deliberately out of order, because the tests expect sorted grids; changing one shifts the
// row numbers used below.
const QStringList types = {
    QStringLiteral("HYPERTENSION^X^^^2^C"),
    QStringLiteral("HTN-MEDICATIONS^HYPERTENSION^^^21^"),
    QStringLiteral("DIABETES^X^^^1^C"),
    QStringLiteral("DM-EXERCISE^DIABETES^^^12^"),
    QStringLiteral("DM-DIET^DIABETES^^^11^"),
    QStringLiteral("LONE TOPIC^^^^31^"),          // no category: in the name list only
    QStringLiteral("GEN-WELLNESS^ORPHAN^^^41^"), // a category without its own line
};

// Starts at row 1 because row 0 is the heading. Rows hidden under a collapsed category are
// included, so the result does not depend on what is open.
QStringList column(grid::Grid &grid, int col)
{
    QStringList out;
    for (int r = 1; r < grid.rows(); ++r)
        out << grid.textMatrix(r, col);
    return out;
}

// Joins the visible text and the key stored under Qt::UserRole, as in DIET=7, so one comparison
// catches a right label that carries a wrong key.
QStringList entries(const QListWidget &list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text() + QLatin1Char('=') + list.item(i)->data(Qt::UserRole).toString();
    return out;
}

} // namespace

class TopicSelector : public FormsFixture
{
protected:
    // The visit number 456 has to match the arguments scripted in replyEntryLists(), where both
    // the diagnosis and the procedure list are asked for by visit.
    void SetUp() override
    {
        FormsFixture::SetUp();
        reply("TAVVPED GETTYPES", QStringLiteral("0"), types);
        host.encounter()->setVisitIEN(456);
    }

    // Shows the selector with a script; the script closes it.
    void run(frmLookupEd2 &form, const std::function<void(QDialog &)> &script)
    {
        // The script is registered first because runModal() does not return until the dialog has
        // closed. Checks placed after run() therefore see the final state of the form.
        prompts.onForm(QStringLiteral("frmLookupEd2"), script);
        ui::runModal(form);
    }

    // Needed by the tests that use options 2 and 4, which pair a diagnosis or a procedure with a
    // generic topic.
    void replyEntryLists()
    {
        // The blank line ends the list: LOST comes after it and is expected not to appear, so only
        // DIET and EXERCISE are offered.
        reply("TAVVPED GETTOPIC", QString(), {QStringLiteral("7^DIET"), QStringLiteral("8^EXERCISE"), QString(), QStringLiteral("9^LOST")});
        // The second diagnosis carries x where a number belongs, which covers the non-numeric key:
        // it is expected to come out as 0.
        reply("TAVVPOV GET", QStringLiteral("456"),
              {QStringLiteral("1^^^^^DIABETES MELLITUS^^^^^^^^^^^250"), QStringLiteral("2^^^^^ASTHMA^^^^^^^^^^^x")});
        reply("TAVVCPT GET", QStringLiteral("^^456^SURGICAL"), {QStringLiteral("1^^^^^OFFICE VISIT^^^^^^^99213")});
    }
};

// These are static functions working on plain strings, so no fixture, dialog or server reply is
// needed.
TEST(TopicNames, DisplayShortAndRebuiltNames)
{
    // The part before the first hyphen is dropped, the category goes in front, and each word is
    // capitalised: DM- disappears and DIABETES becomes Diabetes-.
    EXPECT_EQ(frmLookupEd2::TopicDisplayName(QStringLiteral("DM-DIET AND EXERCISE^DIABETES")), QStringLiteral("Diabetes-Diet And Exercise"));
    // Without a category the hyphen still stands, which is why this topic sorts to the top of the
    // name list in the tests below.
    EXPECT_EQ(frmLookupEd2::TopicDisplayName(QStringLiteral("LONE TOPIC^")), QStringLiteral("-Lone Topic"));
    EXPECT_EQ(frmLookupEd2::TopicDisplayName(QStringLiteral("WELLNESS^GENERAL")), QStringLiteral("General-Wellness"));
    // The short name is what lies between the leading prefix and its next occurrence: after the
    // first DM- comes DIET-, and the second DM- ends it.
    EXPECT_EQ(frmLookupEd2::TopicShortName(QStringLiteral("DM-DIET-DM-MORE")), QStringLiteral("DIET-"));
    EXPECT_EQ(frmLookupEd2::TopicShortName(QStringLiteral("DM-FOOT CARE/X")), QStringLiteral("FOOT CARE/X"));
    // Reading stops at the first empty piece between hyphens, so DM and DIET are kept and EXTRA is
    // lost.
    EXPECT_EQ(frmLookupEd2::ProperTopicName(QStringLiteral("DM-DIET--EXTRA")), QStringLiteral("Dm-Diet"));
    EXPECT_EQ(frmLookupEd2::ProperTopicName(QStringLiteral("A-B-C-D-E-F-G-H-I-J-K")), QStringLiteral("A-B-C-D-E-F-G-H-I"));
}

// The sorted tree gives the row numbers used here: 1 DIABETES, 2 DIET, 3 EXERCISE, 4 HYPERTENSION,
// 5 MEDICATIONS, 6 WELLNESS of ORPHAN.
TEST_F(TopicSelector, TheCategoryTreeShowsCategoriesWithTheirTopicsAndConfirmsATopic)
{
    // Queued for the first OK click below, which comes while no row is chosen.
    prompts.answer(ui::IDOK, QStringLiteral("Select the education topic that you wish to add."), QStringLiteral("No Topic Selected"));
    frmLookupEd2 form;
    run(form, [&](QDialog &dialog) {
        EXPECT_TRUE(form.fgEd->isVisible());
        EXPECT_FALSE(form.fgEDList->isVisible());
        EXPECT_TRUE(form.opt[0]->isChecked());
        EXPECT_EQ(form.cmdOK->text(), QStringLiteral("&Select"));
        // Rows are ordered by category and then by short name, with the category line leading its
        // group. LONE TOPIC has no category and so is absent.
        EXPECT_EQ(column(*form.fgEd, 0), (QStringList{QStringLiteral("DIABETES"), QStringLiteral("DIABETES"), QStringLiteral("DIABETES"),
                                                      QStringLiteral("HYPERTENSION"), QStringLiteral("HYPERTENSION"), QStringLiteral("ORPHAN")}));
        // Category rows leave this column blank; the topic rows hold the name without its prefix,
        // so HTN-MEDICATIONS shows as MEDICATIONS.
        EXPECT_EQ(column(*form.fgEd, 3), (QStringList{QString(), QStringLiteral("DIET"), QStringLiteral("EXERCISE"), QString(),
                                                      QStringLiteral("MEDICATIONS"), QStringLiteral("WELLNESS")}));
        EXPECT_TRUE(form.fgEd->isNode(1));
        EXPECT_TRUE(form.fgEd->cellBold(1, 0));
        EXPECT_FALSE(form.fgEd->isNode(2));
        EXPECT_TRUE(form.fgEd->isRowHidden(2)); // collapsed to the categories
        EXPECT_TRUE(form.fgEd->isRowHidden(6)); // a topic without a category line hangs under the one above
        // Opening HYPERTENSION also uncovers row 6, since ORPHAN has no node of its own to open.
        form.fgEd->toggleNode(4);
        EXPECT_FALSE(form.fgEd->isRowHidden(6));
        // Opening a node must not count as choosing it, or the OK click below would find a row.
        EXPECT_EQ(form.fgEd->row(), -1);
        // The name list holds topics only, sorted by display name, and here LONE TOPIC does
        // appear.
        EXPECT_EQ(column(*form.fgEDList, 2),
                  (QStringList{QStringLiteral("-Lone Topic"), QStringLiteral("Diabetes-Diet"), QStringLiteral("Diabetes-Exercise"),
                               QStringLiteral("Hypertension-Medications"), QStringLiteral("Orphan-Wellness")}));
        click(dialog, "cmdOK"); // nothing chosen
        EXPECT_TRUE(dialog.isVisible());
        // Space acts by the kind of row: on a category it opens the node and the dialog stays, on
        // a topic it does the work of OK.
        form.fgEd->setRow(1);
        QTest::keyClick(form.fgEd, Qt::Key_Space); // a category opens
        EXPECT_FALSE(form.fgEd->isRowHidden(2));
        form.fgEd->setRow(2);
        QTest::keyClick(form.fgEd, Qt::Key_Space); // a topic confirms
    });
    // Row 2 is DM-DIET^DIABETES^^^11^, so the id is its fifth piece and the name is rebuilt from
    // the first two.
    EXPECT_EQ(form.m_sRecId, QStringLiteral("11"));
    EXPECT_EQ(form.m_sName, QStringLiteral("Diabetes-Diet"));
    EXPECT_EQ(form.m_iLookupOpt, 0);
    // The option in use is stored under its setting name when a topic is confirmed; the cancel
    // tests expect nothing stored.
    EXPECT_EQ(saved, QStringList{QStringLiteral("VPatED-LookupOpt^0")});
}

TEST_F(TopicSelector, APreselectedTopicIsShownUnderItsCategory)
{
    frmLookupEd2 form;
    // Id 21 is HTN-MEDICATIONS, row 5 of the sorted tree. Its category starts collapsed, so the
    // form has to open it for the row to be seen.
    form.m_sRecId = QStringLiteral("21");
    run(form, [&](QDialog &dialog) {
        EXPECT_TRUE(form.m_sRecId.isEmpty()); // used up by the activation
        EXPECT_EQ(form.fgEd->row(), 5);
        EXPECT_FALSE(form.fgEd->isRowHidden(5));
        click(dialog, "cmdOK");
    });
    // The id was emptied when the dialog opened, so this value comes from the confirmed row and is
    // not left over from the caller.
    EXPECT_EQ(form.m_sRecId, QStringLiteral("21"));
    EXPECT_EQ(form.m_sName, QStringLiteral("Hypertension-Medications"));
}

TEST_F(TopicSelector, APreselectedTopicOutOfViewIsScrolledNearTheTop)
{
    QStringList many{QStringLiteral("BIG^X^^^1^C")};
    // Topic i gets id 100+i and grid row i+1, because row 1 is the category. The number is padded
    // to three digits so that sorting by text keeps numeric order.
    for (int i = 1; i <= 60; ++i)
        many << QStringLiteral("B-T%1^BIG^^^%2^").arg(i, 3, 10, QLatin1Char('0')).arg(100 + i);
    reply("TAVVPED GETTYPES", QStringLiteral("0"), many);
    // A row beyond 21 is shown with twenty rows above it: 50 gives top row 30 and 22 gives 2. From
    // 21 down the found row itself becomes the top row, so 21 and 22 test both sides of the limit.
    struct Row
    {
        int found; // grid row of the topic (row 1 is the category)
        int top;
    } rows[] = {{50, 30}, {22, 2}, {21, 21}, {15, 15}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.found);
        frmLookupEd2 form;
        // Kept small so that the sixty topics cannot all fit and the grid has to scroll.
        form.resize(400, 220);
        // Turns the row back into its id: row 50 is topic 49, which has id 149.
        form.m_sRecId = QString::number(100 + row.found - 1);
        run(form, [&](QDialog &dialog) {
            EXPECT_EQ(form.fgEd->row(), row.found);
            EXPECT_EQ(form.fgEd->topRow(), row.top);
            dialog.reject();
        });
        // The preset id is cleared on opening and a rejected dialog does not put it back, so the
        // caller sees no choice.
        EXPECT_TRUE(form.m_sRecId.isEmpty());
    }
}

// The name list has five rows: 1 Lone Topic, 2 Diabetes-Diet, 3 Diabetes-Exercise, 4
// Hypertension-Medications, 5 Orphan-Wellness. The focus stays in the search box while its keys
// move the list.
TEST_F(TopicSelector, TheNameLookupFindsAsYouTypeAndMovesWithTheKeys)
{
    frmLookupEd2 form;
    form.m_iLookupOpt = 1;
    run(form, [&](QDialog &dialog) {
        EXPECT_TRUE(form.txtSearch->isVisible());
        EXPECT_TRUE(form.fgEDList->isVisible());
        EXPECT_FALSE(form.fgEd->isVisible());
        EXPECT_TRUE(form.opt[1]->isChecked());
        // Case is ignored and the first name with this beginning wins, so Diabetes-Diet in row 2
        // is found ahead of Diabetes-Exercise.
        QTest::keyClicks(form.txtSearch, QStringLiteral("dia"));
        EXPECT_EQ(form.fgEDList->row(), 2);
        QTest::keyClicks(form.txtSearch, QStringLiteral("zz")); // no name begins so: none is highlighted
        EXPECT_EQ(form.fgEDList->row(), -1);
        form.txtSearch->clear();
        QTest::keyClicks(form.txtSearch, QStringLiteral("dia"));
        EXPECT_EQ(form.fgEDList->row(), 2);
        // A page is longer than the three rows left, so the move ends at row 5. Moving by key also
        // empties the box, as the old text no longer describes the row.
        QTest::keyClick(form.txtSearch, Qt::Key_PageDown);
        EXPECT_EQ(form.fgEDList->row(), 5); // stops on the last row
        EXPECT_TRUE(form.txtSearch->text().isEmpty());
        QTest::keyClick(form.txtSearch, Qt::Key_Up);
        EXPECT_EQ(form.fgEDList->row(), 4);
        // Puts the list on its first topic to show that Up stops there and does not run onto the
        // heading or to no row.
        form.fgEDList->setRow(1);
        QTest::keyClick(form.txtSearch, Qt::Key_Up);
        EXPECT_EQ(form.fgEDList->row(), 1);
        // Goes from row 1 to row 2, which OK then confirms as topic 11.
        QTest::keyClick(form.txtSearch, Qt::Key_Down);
        click(dialog, "cmdOK");
    });
    EXPECT_EQ(form.m_sRecId, QStringLiteral("11"));
    EXPECT_EQ(form.m_sName, QStringLiteral("Diabetes-Diet"));
    EXPECT_EQ(form.m_iLookupOpt, 1);
}

// Enter in the search box chooses the topic the typed text or the arrow keys found; with none
// found it chooses nothing. The category list opens with the focus in the tree.
TEST_F(TopicSelector, EnterInTheNameLookupChoosesTheTopicFound)
{
    // The text diabetes-e passes over Diabetes-Diet and finds Exercise, id 12. Down with no row
    // chosen lands on row 1, the lone topic with id 31. The text zz leaves no row, so Enter must
    // not close the dialog.
    const struct
    {
        const char *name;
        std::function<void(QLineEdit *)> keys;
        const char *chosen; // "" when the selector stays open
    } rows[] = {
        {"typed", [](QLineEdit *box) { QTest::keyClicks(box, QStringLiteral("diabetes-e")); }, "12"},
        {"moved to", [](QLineEdit *box) { QTest::keyClick(box, Qt::Key_Down); }, "31"},
        {"none found", [](QLineEdit *box) { QTest::keyClicks(box, QStringLiteral("zz")); }, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        frmLookupEd2 form;
        form.m_iLookupOpt = 1;
        bool open = false;
        run(form, [&](QDialog &dialog) {
            ASSERT_EQ(form.focusWidget(), form.txtSearch);
            row.keys(form.txtSearch);
            QTest::keyClick(form.txtSearch, Qt::Key_Return);
            // Read straight after Enter, since the script must then close a dialog that stayed
            // open or run() would not return.
            open = dialog.isVisible();
            if (open)
                dialog.reject();
        });
        // An empty expected id means the selector stayed open; any other id means Enter closed it.
        EXPECT_EQ(open, !*row.chosen);
        EXPECT_EQ(form.m_sRecId, QString::fromLatin1(row.chosen));
    }
    // A second form with the default option checks the starting focus of the category tree.
    frmLookupEd2 tree;
    run(tree, [&](QDialog &dialog) {
        EXPECT_EQ(tree.focusWidget(), tree.fgEd);
        dialog.reject();
    });
}

// The tree opens with the focus marking its first category and no row chosen: Right, Left
// and Space open and close the marked category at once, without an arrow first, and Space on
// a topic confirms it.
TEST_F(TopicSelector, TheKeysOpenTheCategoryTheFocusMarks)
{
    const struct
    {
        const char *name;
        Qt::Key key;
    } keys[] = {{"Right", Qt::Key_Right}, {"Left", Qt::Key_Left}, {"Space", Qt::Key_Space}};
    for (const auto &k : keys) {
        SCOPED_TRACE(k.name);
        frmLookupEd2 form;
        run(form, [&](QDialog &dialog) {
            // Qt reports hasFocus() as true only inside the active window, so the dialog has to be
            // activated before the focus is checked.
            ASSERT_TRUE(testkit::activate(&dialog));
            ASSERT_TRUE(form.fgEd->hasFocus());
            // The two calls differ on purpose: row() is the chosen row and is still -1, while
            // currentRow() is where the focus mark stands.
            ASSERT_EQ(form.fgEd->row(), -1);
            ASSERT_EQ(form.fgEd->currentRow(), 1);
            ASSERT_TRUE(form.fgEd->isRowHidden(2));
            QTest::keyClick(form.fgEd, k.key);
            EXPECT_FALSE(form.fgEd->isRowHidden(2)) << "the marked category opens";
            EXPECT_EQ(form.fgEd->row(), 1);
            // The same key toggles in both directions, so Left also opens and Right also closes.
            QTest::keyClick(form.fgEd, k.key);
            EXPECT_TRUE(form.fgEd->isRowHidden(2)) << "and closes again";
            // The category is closed again at this point: Space reopens it, Down goes to DIET in
            // row 2, and the last Space confirms id 11.
            QTest::keyClick(form.fgEd, Qt::Key_Space);
            QTest::keyClick(form.fgEd, Qt::Key_Down);
            QTest::keyClick(form.fgEd, Qt::Key_Space); // a topic confirms
        });
        EXPECT_EQ(form.m_sRecId, QStringLiteral("11"));
    }
}

// A search text the caller puts in the box is kept when the name lookup opens: the caret
// stands after it, nothing selected, so what the user types goes on from it.
TEST_F(TopicSelector, TheNameLookupOpensWithTheCaretAfterThePresetText)
{
    frmLookupEd2 form;
    form.m_iLookupOpt = 1;
    // Set before the dialog opens, as a caller would do it, so the opening code has the chance to
    // keep or spoil it.
    form.txtSearch->setText(QStringLiteral("diabetes-di"));
    run(form, [&](QDialog &dialog) {
        ASSERT_TRUE(testkit::activate(&dialog));
        ASSERT_TRUE(form.txtSearch->hasFocus());
        EXPECT_FALSE(form.txtSearch->hasSelectedText());
        // The preset text has 11 characters, so position 11 is right behind its last one.
        EXPECT_EQ(form.txtSearch->cursorPosition(), 11);
        // Had the text been selected, this letter would have replaced it; appended, it gives
        // diabetes-die, which still leads to Diabetes-Diet.
        QTest::keyClicks(form.txtSearch, QStringLiteral("e"));
        EXPECT_EQ(form.txtSearch->text(), QStringLiteral("diabetes-die"));
        QTest::keyClick(form.txtSearch, Qt::Key_Return);
    });
    EXPECT_EQ(form.m_sRecId, QStringLiteral("11"));
}

TEST_F(TopicSelector, ADiagnosisAndAGenericTopicGiveTheServersTopic)
{
    replyEntryLists();
    // The argument is the diagnosis key and the generic topic's id: 250 from the caller and 8 for
    // EXERCISE. The reply holds the id and name of the topic that belongs to the pair.
    replyText("TAVVPED SETDXTOP", QStringLiteral("250^8"), QStringLiteral("88^DM-EXERCISE--EXTRA"));
    frmLookupEd2 form;
    form.m_iLookupOpt = 2;
    // The caller supplies both the text and its key, so the box is filled and OK needs no
    // diagnosis lookup.
    form.m_sICD = QStringLiteral("Diabetes");
    form.m_sIcdIen = QStringLiteral("250");
    run(form, [&](QDialog &dialog) {
        EXPECT_TRUE(form.fraDxTopic->isVisible());
        EXPECT_FALSE(form.cmdStandard->isVisible());
        EXPECT_EQ(form.cmdOK->text(), QStringLiteral("&OK"));
        EXPECT_EQ(form.lblICD[0]->text(), QStringLiteral("D&isease/Illness"));
        EXPECT_EQ(form.txtIcd->text(), QStringLiteral("Diabetes"));
        EXPECT_EQ(form.icdKey(), QStringLiteral("250"));
        EXPECT_EQ(entries(*form.lstTopic), (QStringList{QStringLiteral("DIET=7"), QStringLiteral("EXERCISE=8")}));
        EXPECT_EQ(entries(*form.lstDx), (QStringList{QStringLiteral("DIABETES MELLITUS=250"), QStringLiteral("ASTHMA=0")}));
        form.lstTopic->setCurrentRow(1);
        EXPECT_TRUE(form.cmdOK->isDefault());
        click(dialog, "cmdOK");
    });
    // Both values come from the reply and not from the list: id 88 instead of 8, and a name cut at
    // the double hyphen, so EXTRA is gone.
    EXPECT_EQ(form.m_sRecId, QStringLiteral("88"));
    EXPECT_EQ(form.m_sName, QStringLiteral("Dm-Exercise"));
    EXPECT_EQ(form.m_iLookupOpt, 2);
    EXPECT_EQ(saved, QStringList{QStringLiteral("VPatED-LookupOpt^2")});
}

TEST_F(TopicSelector, AProcedureConfirmationIsStoredAsOptionTwo)
{
    replyEntryLists();
    // Pairs service 99213 with topic 7, DIET. Procedures use a call of their own, unlike
    // diagnoses.
    replyText("TAVVPED SETPXTOP", QStringLiteral("99213^7"), QStringLiteral("90^OV-DIET"));
    frmLookupEd2 form;
    form.m_iLookupOpt = 4;
    run(form, [&](QDialog &dialog) {
        EXPECT_TRUE(form.opt[4]->isChecked());
        EXPECT_EQ(form.fraDx->title(), QStringLiteral("Service Selection"));
        EXPECT_EQ(entries(*form.lstDx), QStringList{QStringLiteral("OFFICE VISIT=99213")});
        form.lstDx->setCurrentRow(0); // fills the box without a lookup
        EXPECT_EQ(form.txtIcd->text(), QStringLiteral("OFFICE VISIT"));
        EXPECT_EQ(form.icdKey(), QStringLiteral("99213"));
        form.lstTopic->setCurrentRow(0);
        click(dialog, "cmdOK");
    });
    EXPECT_EQ(form.m_sRecId, QStringLiteral("90"));
    // The form was opened with option 4 but hands back 2, the option of the diagnosis entry.
    EXPECT_EQ(form.m_iLookupOpt, 2);
    // The chosen list entry brings its own code, so the server is not asked to look the text up.
    EXPECT_TRUE(session().callsOf(QStringLiteral("TAVVCPT CPTLKUP")).isEmpty());
}

// Takes one dialog through three failures in a row: a missing topic, a refusal with a message, and
// a failed call. The boxes are queued in that order.
TEST_F(TopicSelector, AnEntryConfirmationStaysOpenUntilItsCallSucceeded)
{
    replyEntryLists();
    prompts.answer(ui::IDOK, QStringLiteral("You must enter both an ICD diagnosis and topic."), QStringLiteral("ICD or Topic Missing"));
    prompts.answer(ui::IDOK, QStringLiteral("No topic for this pair"), QStringLiteral("Error"));
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVVPED SETDXTOP"), QStringLiteral("System Error"));
    frmLookupEd2 form;
    form.m_iLookupOpt = 2;
    form.m_sICD = QStringLiteral("Diabetes");
    form.m_sIcdIen = QStringLiteral("250");
    run(form, [&](QDialog &dialog) {
        click(dialog, "cmdOK"); // no topic chosen
        form.lstTopic->setCurrentRow(0);
        // Scripted between the clicks because the same call with the same argument has to answer
        // differently each time. An id of -1 marks a refusal, and the text after it is what the
        // user is shown.
        replyText("TAVVPED SETDXTOP", QStringLiteral("250^7"), QStringLiteral("-1^No topic for this pair"));
        click(dialog, "cmdOK");
        EXPECT_TRUE(dialog.isVisible());
        session().reply(QStringLiteral("TAVVPED SETDXTOP"), com::Variant(QStringLiteral("250^7")), FakeReply::failure(QStringLiteral("lost")));
        click(dialog, "cmdOK");
        EXPECT_TRUE(dialog.isVisible());
        // Both entries survive the failures, so the user can try again without filling them in
        // anew.
        EXPECT_EQ(form.txtIcd->text(), QStringLiteral("Diabetes"));
        EXPECT_EQ(form.lstTopic->currentRow(), 0);
        dialog.reject();
    });
    EXPECT_TRUE(form.m_sRecId.isEmpty());
    EXPECT_TRUE(saved.isEmpty());
}

// The server finds or makes the pair's topic: a lost reply is asked again once, and a second
// loss keeps the dialog with its entries and says that nothing was saved. A refusal without
// its message still names what was refused.
TEST_F(TopicSelector, AnEntryConfirmationWhoseReplyIsLostAsksOnceMoreAndABareRefusalIsNamed)
{
    const struct
    {
        const char *name;
        int option;       // 2 diagnosis, 4 procedure
        const char *reply;
        int lost;         // the replies lost, the first ones
        const char *told; // "" none
        bool confirmed;
    } rows[] = {
        {"a diagnosis, lost once", 2, "88^DM-DIET", 1, "", true},
        {"a diagnosis, lost twice", 2, "88^DM-DIET", 2,
         "The server did not answer when asked for the education topic of the diagnosis, so nothing was saved.", false},
        {"a diagnosis, refused without a word", 2, "-1", 0,
         "The education topic of the diagnosis was refused by the server (error 1), which gave no reason. Nothing was changed.", false},
        {"a procedure, refused without a word", 4, "-1", 0,
         "The education topic of the procedure was refused by the server (error 1), which gave no reason. Nothing was changed.", false},
    };
    replyEntryLists();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const bool procedure = row.option == 4;
        const QString rpc = procedure ? QStringLiteral("TAVVPED SETPXTOP") : QStringLiteral("TAVVPED SETDXTOP");
        replyText(procedure ? "TAVVPED SETPXTOP" : "TAVVPED SETDXTOP", procedure ? QStringLiteral("99213^7") : QStringLiteral("250^7"),
                  QString::fromLatin1(row.reply));
        // Applies to the first replies only: with one lost, the repeated call receives 88^DM-DIET;
        // with two lost, that answer is never seen.
        if (row.lost > 0)
            session().loseReplies(rpc, row.lost);
        // The rows share one fixture, so calls, saved settings and shown boxes are emptied to make
        // the counts below belong to this row alone.
        session().clearCalls();
        saved.clear();
        prompts.clearShown();
        if (*row.told)
            prompts.answer(ui::IDOK, QString::fromLatin1(row.told));
        frmLookupEd2 form;
        form.m_iLookupOpt = row.option;
        form.m_sICD = QStringLiteral("Diabetes");
        form.m_sIcdIen = QStringLiteral("250");
        bool stayed = false;
        run(form, [&](QDialog &dialog) {
            // The form is preset with diagnosis 250 in each row; choosing the service replaces
            // that key, which gives the argument 99213^7.
            if (procedure)
                form.lstDx->setCurrentRow(0);
            form.lstTopic->setCurrentRow(0);
            click(dialog, "cmdOK");
            stayed = dialog.isVisible();
            if (stayed) {
                EXPECT_EQ(form.lstTopic->currentRow(), 0) << "the entries stay";
                dialog.reject();
            }
        });
        EXPECT_EQ(stayed, !row.confirmed);
        EXPECT_EQ(form.m_sRecId, row.confirmed ? QStringLiteral("88") : QString());
        // A lost reply leads to exactly one repeat, even if that is lost too. A refusal is an
        // answer and is not asked again.
        EXPECT_EQ(session().callsOf(rpc).size(), row.lost > 0 ? 2 : 1);
        EXPECT_EQ(prompts.messages().size(), *row.told ? 1 : 0);
        EXPECT_EQ(saved.isEmpty(), !row.confirmed);
    }
}

TEST_F(TopicSelector, ACancelledDiagnosisLookupClearsTheTypedText)
{
    replyEntryLists();
    // The scripted argument starts with ZZ while the test types zz: the text is sent in capitals.
    reply("TAVICDLK ICDLKUP", QStringLiteral("ZZ^1^^^1^0"), {QStringLiteral("ZZ^5^SOMETHING^999.9")});
    frmLookupEd2 form;
    form.m_iLookupOpt = 2;
    // The diagnosis lookup opens from within the selector's script, so its own script has to be
    // registered before run().
    prompts.onForm(QStringLiteral("frmLookupPov"), [&](QDialog &dialog) { click(dialog, "cmdCancel"); });
    run(form, [&](QDialog &dialog) {
        QTest::keyClicks(form.txtIcd, QStringLiteral("zz"));
        // Typed text has no key until a diagnosis is chosen for it, and the cancel below therefore
        // leaves nothing worth keeping in the box.
        EXPECT_TRUE(form.icdKey().isEmpty());
        click(dialog, "cmdIcd");
        EXPECT_TRUE(form.txtIcd->text().isEmpty());
        dialog.reject();
    });
}

TEST_F(TopicSelector, OkClickedWithTheMouseLooksUpTheTypedDiagnosisFirst)
{
    replyEntryLists();
    // The patient number is part of the argument of the check scripted below, 45^123^, which
    // belongs to the chosen diagnosis 45.
    host.patient()->setDFN(123);
    reply("TAVICDLK ICDLKUP", QStringLiteral("ASTHMA^1^^^1^0"), {QStringLiteral("ASTHMA^45^ASTHMA^493.90")});
    replyText("TAVVPOV CHECK", QStringLiteral("45^123^"), QStringLiteral("1"));
    replyText("TAVVPED SETDXTOP", QStringLiteral("45^7"), QStringLiteral("89^ASTHMA-DIET"));
    struct Row
    {
        const char *name;
        const char *button; // of the diagnosis lookup
        // The pairing arguments expected at the server: 45^7 once ASTHMA is chosen, and none after
        // a cancel.
        QStringList pairings;
    } rows[] = {
        {"chosen", "cmdSelect", {"45^7"}},
        {"cancelled", "cmdCancel", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        host.session()->clearCalls();
        prompts.onForm(QStringLiteral("frmLookupPov"), [&](QDialog &dialog) {
            auto &lookup = static_cast<modShared::frmLookupPov &>(dialog);
            // The row is set in both cases, so the cancelled one shows that a highlighted
            // diagnosis alone is not taken.
            lookup.fgLookup->setRow(1);
            click(dialog, row.button);
        });
        frmLookupEd2 form;
        form.m_iLookupOpt = 2;
        bool stayedOpen = false;
        run(form, [&](QDialog &dialog) {
            form.lstTopic->setCurrentRow(0);
            // The box now holds text without a key, so OK has to run the lookup before it can ask
            // for the pair's topic.
            testkit::typeInto(form.txtIcd, QStringLiteral("asthma"));
            testkit::clickWithMouse(form.cmdOK);
            stayedOpen = dialog.isVisible();
            if (stayedOpen) {
                // After a cancelled lookup the user is put back in the diagnosis box, where the
                // entry is still missing.
                EXPECT_EQ(dialog.focusWidget(), form.txtIcd);
                dialog.reject();
            }
        });
        EXPECT_EQ(stayedOpen, row.pairings.isEmpty());
        // The typed text never goes to the server as the diagnosis.
        EXPECT_EQ(argumentsOf("TAVVPED SETDXTOP"), row.pairings);
        // One click must bring one lookup, whether it ends in a choice or in a cancel.
        EXPECT_EQ(argumentsOf("TAVICDLK ICDLKUP").size(), 1);
    }
}

TEST_F(TopicSelector, TheOutcomeAndStandardOfTheChosenTopicIsShown)
{
    // The box is expected twice: once with no row chosen and once with a category row.
    for (int i = 0; i < 2; ++i)
        prompts.answer(ui::IDOK, QStringLiteral("Select the education topic that you wish to display."), QStringLiteral("No Topic Selected"));
    reply("TAVVPED GETOS", QStringLiteral("12"), {QStringLiteral("OUTCOME: moves daily"), QStringLiteral("STANDARD: 30 min")});
    frmLookupEd2 form;
    run(form, [&](QDialog &dialog) {
        click(dialog, "cmdStandard");
        form.fgEd->setRow(1); // a category has no standard
        click(dialog, "cmdStandard");
        EXPECT_EQ(prompts.messages().size(), 2);
        // Row 3 is EXERCISE, id 12, and is hidden while DIABETES is collapsed, so the category is
        // opened before the row is set.
        form.fgEd->expandTo(3);
        form.fgEd->setRow(3);
        click(dialog, "cmdStandard");
        dialog.reject();
    });
    ASSERT_EQ(host.print()->reports().size(), 1);
    EXPECT_EQ(host.print()->reports().front().title, QStringLiteral("Standard"));
    // Each reply line ends in a carriage return and line feed, the last one included.
    EXPECT_EQ(host.print()->reports().front().text, QStringLiteral("OUTCOME: moves daily\r\nSTANDARD: 30 min\r\n"));
}

TEST_F(TopicSelector, OptionButtonsSwitchTheLookupAndCancelChoosesNothing)
{
    replyEntryLists();
    frmLookupEd2 form;
    run(form, [&](QDialog &dialog) {
        // Repeated after each switch because every option shows other controls and captions; V,
        // for instance, serves PO&V under option 2 and &Visit Services under option 4.
        EXPECT_EQ(testkit::duplicateMnemonics(form), QStringList());
        form.opt[1]->click();
        EXPECT_TRUE(form.fgEDList->isVisible());
        EXPECT_EQ(testkit::duplicateMnemonics(form), QStringList());
        form.opt[2]->click();
        EXPECT_TRUE(form.fraDxTopic->isVisible());
        EXPECT_EQ(form.lblICD[1]->text(), QStringLiteral("PO&V"));
        EXPECT_EQ(testkit::duplicateMnemonics(form), QStringList());
        form.opt[4]->click();
        EXPECT_EQ(form.lblICD[1]->text(), QStringLiteral("&Visit Services"));
        EXPECT_EQ(testkit::duplicateMnemonics(form), QStringList());
        EXPECT_EQ(session().callsOf(QStringLiteral("TAVVPED GETTOPIC")).size(), 1); // loaded once
        form.opt[0]->click();
        EXPECT_TRUE(form.fgEd->isVisible());
        // A row is set before the cancel to show that choosing a row alone neither fills the id
        // nor saves the option.
        form.fgEd->setRow(1);
        click(dialog, "cmdCancel");
    });
    EXPECT_TRUE(form.m_sRecId.isEmpty());
    EXPECT_TRUE(saved.isEmpty());
}

// Opened with the connection gone there is nothing to choose from: one box says so and offers
// the sign-on, nothing is read, and the selector gives way as a Cancel would. Signed on from the
// box, it reads its topics and stays for the choice.
TEST_F(TopicSelector, OpenedSignedOffItReadsNothingAndGivesWayUnlessSignedOnFromItsBox)
{
    for (const bool signOn : {false, true}) {
        SCOPED_TRACE(signOn ? "signed on from the box" : "left signed off");
        const testkit::LentSignOn lent(session());
        session().setConnectionState(0);
        session().clearCalls();
        prompts.clearShown();
        // Retry is the answer that signs on and lets the selector continue; Cancel leaves the
        // connection gone.
        prompts.answer(signOn ? ui::IDRETRY : ui::IDCANCEL,
                       QStringLiteral("The connection to the server is gone, so the education topics cannot be read."),
                       QStringLiteral("Not Connected"));
        frmLookupEd2 form;
        form.m_iLookupOpt = frmLookupEd2::CategoryList;
        // Left signed off, it gives way before the user could choose anything: the script never runs.
        bool shown = false;
        run(form, [&](QDialog &dialog) {
            shown = dialog.isVisible();
            dialog.reject();
        });
        EXPECT_EQ(shown, signOn);
        EXPECT_FALSE(form.isVisible());
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        EXPECT_EQ(prompts.messages().size(), 1);
        // The topics are read once and only after the sign-on, so a selector that gives way makes
        // no such call.
        EXPECT_EQ(session().callsOf(QStringLiteral("TAVVPED GETTYPES")).size(), signOn ? 1 : 0);
        // More than one row means topics were loaded, since the heading alone already counts as a
        // row.
        EXPECT_EQ(form.fgEd->rows() > 1, signOn);
    }
    // Puts the connected state back after the pass that left the session signed off or changed it.
    session().setConnectionState(1);
}
