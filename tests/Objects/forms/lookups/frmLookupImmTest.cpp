/*
 * Tests the vaccine search, in which RunQuery() sends a search text to the server and returns true
 * only if a vaccine was chosen. Scripts registered beforehand act on the window while RunQuery()
 * is waiting, and the choice is then read from m_sRecId and m_sName. The scripted arguments
 * contain the search text and the screen of the current option, so a reply is found only when both
 * are right.
 */
#include "../FormsFixture.h"

#include "Objects/shared/forms/lookups/frmLookupImm.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace zv;
using modShared::frmLookupImm;

using VaccineSelection = FormsFixture;

namespace {

// Only the search text varies. It has to be given in capitals, since the form sends v as V.
const QString allActive = QStringLiteral("9999999.14^%1^^^^^.07'=1^^.01;1.14");

} // namespace

TEST_F(VaccineSelection, TypingAPrefixFindsTheRowAndArrowsMoveWithoutLeavingTheBox)
{
    // Of the five lines three become rows: the second line with id 1 is a repeat, and id 3 has an
    // empty second piece. With the heading that makes the four rows checked below.
    reply("TAVUTL DICLKUP", allActive.arg(QStringLiteral("V")),
          {QStringLiteral("1^x^INFLUENZA^Flu"), QStringLiteral("2^x^MMR^Measles"), QStringLiteral("1^x^INFLUENZA^Flu again"),
           QStringLiteral("3^^NOT LISTED^none"), QStringLiteral("4^x^TETANUS^Td")});
    frmLookupImm form;
    prompts.onForm(QStringLiteral("frmLookupImm"), [&](QDialog &dialog) {
        grid::Grid &grid = *form.fgLookup;
        ASSERT_EQ(grid.rows(), 4); // once each, the unlisted one left out
        EXPECT_EQ(grid.textMatrix(1, 1), QStringLiteral("INFLUENZA"));
        EXPECT_TRUE(form.resultsShown());
        form.txtSearch->clear();
        // Finds MMR in row 2 whatever the case, and makes Select the default button so that Enter
        // would take it.
        QTest::keyClicks(form.txtSearch, QStringLiteral("mm"));
        EXPECT_EQ(grid.row(), 2);
        EXPECT_TRUE(form.cmdSelect->isDefault());
        EXPECT_EQ(form.txtSearch->text(), QStringLiteral("mm"));
        // No name begins with mmx, so the default goes to Search and Enter would ask the server
        // instead.
        QTest::keyClicks(form.txtSearch, QStringLiteral("x"));
        EXPECT_TRUE(form.cmdSearch->isDefault());
        // Clears the unmatched text and goes on from MMR in row 2 to row 3.
        QTest::keyClick(form.txtSearch, Qt::Key_Down);
        EXPECT_TRUE(form.txtSearch->text().isEmpty());
        EXPECT_EQ(grid.row(), 3);
        QTest::keyClick(form.txtSearch, Qt::Key_Down); // the last row: stays
        EXPECT_EQ(grid.row(), 3);
        // Three rows fit on one page, so the page keys go straight to the first and last row.
        QTest::keyClick(form.txtSearch, Qt::Key_PageUp);
        EXPECT_EQ(grid.row(), 1);
        QTest::keyClick(form.txtSearch, Qt::Key_PageDown);
        EXPECT_EQ(grid.row(), 3);
        QTest::keyClick(form.txtSearch, Qt::Key_Up);
        EXPECT_EQ(grid.row(), 2);
        click(dialog, "cmdSelect");
    });
    EXPECT_TRUE(form.RunQuery(QStringLiteral("v"), false));
    EXPECT_EQ(form.m_sRecId, QStringLiteral("2"));
    EXPECT_EQ(form.m_sName, QStringLiteral("MMR"));
}

TEST_F(VaccineSelection, OneMatchIsTakenUnlessTheCallerWantsTheWindow)
{
    reply("TAVUTL DICLKUP", allActive.arg(QStringLiteral("MMR")), {QStringLiteral("2^x^MMR^Measles")});
    frmLookupImm form;
    // With false, a single match is taken without opening the window, so no form script is
    // registered yet.
    EXPECT_TRUE(form.RunQuery(QStringLiteral("mmr"), false));
    EXPECT_EQ(form.m_sRecId, QStringLiteral("2"));

    prompts.onForm(QStringLiteral("frmLookupImm"), [&](QDialog &dialog) {
        EXPECT_EQ(form.fgLookup->row(), 1);
        EXPECT_TRUE(form.cmdSelect->isDefault());
        click(dialog, "cmdCancel");
    });
    // With true, the window opens even for one match. Its cancel must also wipe the id 2 left by
    // the first search.
    EXPECT_FALSE(form.RunQuery(QStringLiteral("mmr"), true));
    EXPECT_TRUE(form.m_sRecId.isEmpty());
}

TEST_F(VaccineSelection, TheLotOptionScreensAndAnErrorReplyGivesFalse)
{
    // The stored option is read when the form is set up, and 1 changes the screen part of the
    // query, as the scripted argument shows.
    params.insert(QStringLiteral("Imm-LookupOpt"), QStringLiteral("1"));
    // A reply starting with -1 is an error: its text is shown without the trailing line break, and
    // RunQuery() gives false.
    replyText("TAVUTL DICLKUP",
              QStringLiteral("9999999.14^HEP^^^^^I $D(~EWDTIML(\"C\",Y)),$P($G(~EWDTIMM(Y,0)),U,7)'=1^^.01;1.14"),
              QStringLiteral("-1^No lots on record\r\n"));
    prompts.answer(ui::IDOK, QStringLiteral("No lots on record"), QStringLiteral("Error"));
    frmLookupImm form;
    EXPECT_FALSE(form.RunQuery(QStringLiteral("hep"), false));
    EXPECT_TRUE(form.optShow1->isChecked());
    EXPECT_TRUE(saved.isEmpty()); // selecting the saved option is not a choice
}

TEST_F(VaccineSelection, ChoosingAnOptionSavesItAndSearchesAgain)
{
    // The same text T is scripted with both screens, because switching the option repeats the
    // search: two vaccines under the first, only TDAP under the second.
    reply("TAVUTL DICLKUP", allActive.arg(QStringLiteral("T")),
          {QStringLiteral("4^x^TETANUS^Td"), QStringLiteral("5^x^TDAP^Tdap")});
    reply("TAVUTL DICLKUP",
          QStringLiteral("9999999.14^T^^^^^I $D(~EWDTIML(\"C\",Y)),$P($G(~EWDTIMM(Y,0)),U,7)'=1^^.01;1.14"),
          {QStringLiteral("5^x^TDAP^Tdap")});
    prompts.answer(ui::IDOK, QStringLiteral("Search found no matches."), QStringLiteral("Find Record"));
    replyText("TAVUTL DICLKUP", allActive.arg(QStringLiteral("QQ")), QString());
    frmLookupImm form;
    prompts.onForm(QStringLiteral("frmLookupImm"), [&](QDialog &dialog) {
        form.optShow1->click();
        EXPECT_TRUE(saved.contains(QStringLiteral("Imm-LookupOpt^1")));
        EXPECT_EQ(form.fgLookup->rows(), 2);
        // Goes back to the first option, since the empty QQ reply is scripted only with that
        // screen.
        form.optShow0->click();
        form.txtSearch->setText(QStringLiteral("qq"));
        click(dialog, "cmdSearch");
        click(dialog, "cmdCancel");
    });
    EXPECT_FALSE(form.RunQuery(QStringLiteral("t"), false));
}
