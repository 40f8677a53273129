/*
 * Runs the general lookup, where a mode number selects the remote procedure, the request, the
 * window title and the columns. RunQuery takes the mode, the search text, whether a single match
 * may return without a window, and a screen expression, with "*" standing for the mode's own
 * screen. It returns whether a record was chosen, leaving the id in m_sRecId and the text in
 * m_sName. Tests script replies by exact argument, so a wrongly built request fails to match; they
 * also cover filtering, sorting, errors and the window's two sizes.
 */
#include "../FormsFixture.h"

#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "testkit/Mnemonics.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>

using namespace zv;
using modShared::frmLookup;
using testkit::FakeReply;

using GeneralLookup = FormsFixture;

namespace {

// One record of five pieces, so every column layout shows which piece it takes.
const QString record = QStringLiteral("11^22^BB CC^44^55");

// What one mode must produce from the shared record: its request, window title, columns and
// resulting name.
struct ModeCase
{
    int mode;
    const char *param;
    const char *rpc;
    // Caret-separated: the file number comes first where the mode sends one, then the search text,
    // the screen in the seventh piece and the field list in the ninth.
    const char *argument;
    const char *caption;
    QStringList headers;
    // One entry per column. The first is hidden in each case below, because it holds the id that
    // m_sRecId is taken from.
    QList<bool> hidden;
    // Compared with the whole row, hidden columns included.
    QStringList cells;
    const char *name; // m_sName after OK
};

} // namespace

TEST_F(GeneralLookup, EachModeAsksItsProcedureAndShowsItsColumns)
{
    // Each row tells which pieces of 11^22^BB CC^44^55 a mode reads. Mode 2 takes the id from
    // piece 1, the code from piece 4 and the name from piece 3; mode 12 takes them from pieces 2,
    // 4 and 1. Mode 10 uses piece 2 for both code and name. Modes 18, 19 and 23 return code and
    // text joined, such as 22 - 44. The search text is changed too: a^b is sent as A B, and
    // "250.00 - Diabetes" as 250.00.
    const QList<ModeCase> cases = {
        {0, "flu", "TAVUTL DICLKUP", "9999999.14^FLU^^^250^^.07'=1^^.01;1.14", "Lookup Immunization",
         {"ID", "Imm #", "Immunization", "Brand Name", "Long Name"}, {true, true, false, false, true},
         {"11", "", "BB CC", "44", "55"}, "BB CC"},
        {2, "", "TAVUTL DICLKUP", "60^^^^250^^^^.01", "Lookup Lab Test", {"ID", "Code", "Lab Test"},
         {true, true, false}, {"11", "44", "BB CC"}, "BB CC"},
        {8, "card", "TAVUTL DICLKUP", "40.7^CARD^^^250^^^^.01", "Lookup Clinic", {"ID", "Code", "Clinic"},
         {true, true, false}, {"11", "44", "Bb Cc"}, "Bb Cc"},
        {10, "a^b", "TAVUTL DICLKUP", "44^A B^^^250^^I $$ACTHLOC(Y)^^.01", "Lookup Hospital Location",
         {"ID", "Code", "Location"}, {true, true, false}, {"11", "22", "22"}, "22"},
        {11, "smith", "TAVUTL DICLKUP", "200^SMITH^^^250^^I $$ACTPRV(Y)^^.01", "Lookup Provider",
         {"ID", "Code", "Provider"}, {true, true, false}, {"11", "", "BB CC"}, "BB CC"},
        {12, "250.00 - Diabetes", "TAVICDLK ICDLKUP", "^250.00^^^250^^^^.01", "Lookup Diagnosis",
         {"ID", "Code", "Diagnosis"}, {true, true, false}, {"22", "44", "11"}, "11"},
        {15, "x", "TAVVCPT CPTLKUP", "^X^^^250^^^^.01", "Lookup CPT", {"ID", "Code", "CPT"}, {true, true, false},
         {"11", "44", "BB CC"}, "BB CC"},
        {18, "25", "TAVUTL DICLKUP", "9999999.88^25^^^250^B~C^^^.01;.02", "Lookup CPT Modifier",
         {"ID", "Code", "CPT Modifier"}, {true, false, false}, {"11", "22", "44"}, "22 - 44"},
        {19, "t", "TAVVTC CMLKUP", "^T^^^250^^^^.01;.07;.05;.06", "Lookup Transaction Code",
         {"ID", "Code", "Transaction Description", "CAN", "Class"}, {true, false, false, false, false},
         {"11", "22", "BB CC", "44", "55"}, "22 - BB CC"},
        {23, "app", "TAVUTL DICLKUP", "80.1^APP^^^250^^100'=1^^.01;10", "Lookup ICD Procedure",
         {"ID", "Code", "Procedure"}, {true, false, false}, {"11", "22", "44"}, "22 - 44"},
        {24, "doe", "TAVUTL DICLKUP", "2^DOE^^^250^^^^.01;.02;.03;.09", "Lookup Patient", {"ID", "Code", "Patient"},
         {true, true, false}, {"11", "44", "BB CC"}, "BB CC"},
    };
    for (const ModeCase &c : cases) {
        SCOPED_TRACE(c.mode);
        // The argument check at the end of the pass expects exactly one request, so calls from
        // earlier modes must be gone.
        session().clearCalls();
        reply(c.rpc, QString::fromUtf8(c.argument), {record});
        frmLookup form;
        prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &dialog) {
            EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.caption));
            grid::Grid &grid = *form.fgLookup;
            ASSERT_EQ(grid.cols(), c.headers.size());
            // The header row plus the one record.
            ASSERT_EQ(grid.rows(), 2);
            for (int col = 0; col < grid.cols(); ++col) {
                EXPECT_EQ(grid.header(col), c.headers[col]);
                EXPECT_EQ(grid.colHidden(col), c.hidden[col]) << col;
            }
            EXPECT_EQ(rowTexts(grid, 1), c.cells);
            EXPECT_EQ(grid.row(), 1); // the first row is current
            // The last column shown takes the room the others leave: no blank strip at the right.
            QCoreApplication::processEvents(); // laid out at its size
            EXPECT_EQ(shownColumnsRight(grid), grid.viewport()->width());
            EXPECT_TRUE(form.cmdSelect->isEnabled());
            // Shown as given, a caret between words the box cannot hold left as a blank.
            EXPECT_EQ(form.txtSearch->text(), QString::fromUtf8(c.param).replace(QLatin1Char('^'), QLatin1Char(' ')));
            click(dialog, "cmdSelect");
        });
        // Automatic return is off, so even this single match opens the window and the handler can
        // inspect it.
        EXPECT_TRUE(form.RunQuery(c.mode, QString::fromUtf8(c.param), false, QStringLiteral("*")));
        EXPECT_EQ(form.m_sRecId, c.cells[0]);
        EXPECT_EQ(form.m_sName, QString::fromUtf8(c.name));
        EXPECT_EQ(argumentsOf(c.rpc), QStringList{QString::fromUtf8(c.argument)});
    }
}

TEST_F(GeneralLookup, ASingleMatchReturnsAtOnceWithoutTheWindow)
{
    // The reply holds one record and automatic return is on, so no dialog handler is needed.
    reply("TAVUTL DICLKUP", QStringLiteral("9999999.28^PPD^^^250^^.03'=1^^.01"), {QStringLiteral("7^^PPD TEST^X")});
    frmLookup form;
    EXPECT_TRUE(form.RunQuery(1, QStringLiteral("ppd"), true, QStringLiteral("*")));
    EXPECT_EQ(form.m_sRecId, QStringLiteral("7"));
    EXPECT_EQ(form.m_sName, QStringLiteral("PPD TEST"));

    // The diagnosis modes return code and text.
    reply("TAVUTL ICDLEX", QStringLiteral("^DM^^^250^^^^.01"), {QStringLiteral("DIABETES^9^x^250.00")});
    // The same form object is used again with another mode, so the second result must fully
    // replace the first. Here the text comes from piece 1, the id from piece 2 and the code from
    // piece 4.
    EXPECT_TRUE(form.RunQuery(13, QStringLiteral("dm"), true, QStringLiteral("*")));
    EXPECT_EQ(form.m_sRecId, QStringLiteral("9"));
    EXPECT_EQ(form.m_sName, QStringLiteral("250.00 - Diabetes"));
    // Confirms that neither of the two queries put up a window.
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(GeneralLookup, TheScreenArgumentReplacesTheModesScreenUnlessStar)
{
    // The two requests differ in the seventh piece alone: an empty screen removes the mode's
    // .07'=1, while "*" keeps it.
    reply("TAVUTL DICLKUP", QStringLiteral("9999999.14^A^^^250^^^^.01;1.14"), {QStringLiteral("1^^A")});
    reply("TAVUTL DICLKUP", QStringLiteral("9999999.14^A^^^250^^.07'=1^^.01;1.14"), {QStringLiteral("1^^A")});
    frmLookup form;
    EXPECT_TRUE(form.RunQuery(0, QStringLiteral("a"), true, QString()));
    EXPECT_TRUE(form.RunQuery(0, QStringLiteral("a"), true, QStringLiteral("*")));
    EXPECT_EQ(argumentsOf("TAVUTL DICLKUP"),
              (QStringList{QStringLiteral("9999999.14^A^^^250^^^^.01;1.14"),
                           QStringLiteral("9999999.14^A^^^250^^.07'=1^^.01;1.14")}));
}

TEST_F(GeneralLookup, SearchingAgainFromTheFormKeepsTheCallersScreen)
{
    // Holds carets of its own, in ^(0). Unlike carets in the search text, which become blanks,
    // these must reach the server unchanged.
    const QString screen = QStringLiteral("I $$ACTPRV(Y),$P(^(0),U,3)=5");
    reply("TAVUTL DICLKUP", QStringLiteral("200^SMITH^^^250^^") + screen + QStringLiteral("^^.01"),
          {QStringLiteral("1^^SMITH,ANN"), QStringLiteral("2^^SMITH,BOB")});
    reply("TAVUTL DICLKUP", QStringLiteral("200^JONES^^^250^^") + screen + QStringLiteral("^^.01"),
          {QStringLiteral("3^^JONES,CAL"), QStringLiteral("4^^JONES,DEE")});
    // The mode's own screen, kept with "*", survives a search as well.
    reply("TAVUTL DICLKUP", QStringLiteral("9999999.14^FLU^^^250^^.07'=1^^.01;1.14"), {QStringLiteral("1^^FLU^A")});
    reply("TAVUTL DICLKUP", QStringLiteral("9999999.14^TD^^^250^^.07'=1^^.01;1.14"), {QStringLiteral("2^^TD^B")});
    frmLookup form;
    // Builds a handler that searches for the given text and then cancels. It captures the form by
    // reference, so the form has to outlive the RunQuery call that runs the handler.
    const auto searchFor = [&](const char *text) {
        return [&form, text](QDialog &dialog) {
            form.txtSearch->setText(QString::fromLatin1(text));
            click(dialog, "cmdSearch");
            click(dialog, "cmdCancel");
        };
    };
    prompts.onForm(QStringLiteral("frmLookup"), searchFor("jones"));
    // The screen passed here replaces the shorter one mode 11 has of its own, and the search for
    // jones must repeat it.
    form.RunQuery(11, QStringLiteral("smith"), false, screen);
    prompts.onForm(QStringLiteral("frmLookup"), searchFor("td"));
    form.RunQuery(0, QStringLiteral("flu"), false, QStringLiteral("*"));
    // Two requests per query, in order: the opening search and then the one made from the window,
    // each pair sharing its screen.
    EXPECT_EQ(argumentsOf("TAVUTL DICLKUP"),
              (QStringList{QStringLiteral("200^SMITH^^^250^^") + screen + QStringLiteral("^^.01"),
                           QStringLiteral("200^JONES^^^250^^") + screen + QStringLiteral("^^.01"),
                           QStringLiteral("9999999.14^FLU^^^250^^.07'=1^^.01;1.14"),
                           QStringLiteral("9999999.14^TD^^^250^^.07'=1^^.01;1.14")}));
}

TEST_F(GeneralLookup, AnErrorReplyIsShownAsAnErrorAndNeverAsARow)
{
    // The text after -1 goes into a message box. It must not be parsed as a record, or with
    // automatic return on it would be taken as the single match.
    replyText("TAVUTL DICLKUP", QStringLiteral("50^ZZZ^^^250^^^^.01"), QStringLiteral("-1^No such drug\r\n"));
    prompts.answer(ui::IDOK, QStringLiteral("No such drug"), QStringLiteral("Error"));
    frmLookup form;
    EXPECT_FALSE(form.RunQuery(6, QStringLiteral("zzz"), true, QStringLiteral("*")));
    EXPECT_TRUE(form.m_sRecId.isEmpty());
    EXPECT_FALSE(form.cmdSelect->isEnabled());
    EXPECT_FALSE(form.resultsShown());
    EXPECT_EQ(form.fgLookup->rows(), 1);
}

TEST_F(GeneralLookup, AFailedCallChoosesNothingAndOpensNoWindow)
{
    // The call itself fails here, in contrast to a -1 reply from a working server. The box
    // therefore carries the title System Error instead of Error.
    session().reply(QStringLiteral("TAVUTL DICLKUP"), com::Variant(QStringLiteral("71^X^^^250^^^^.01")),
                    FakeReply::failure(QStringLiteral("link down")));
    prompts.answer(ui::IDOK, QStringLiteral("link down"), QStringLiteral("System Error"));
    frmLookup form;
    EXPECT_FALSE(form.RunQuery(4, QStringLiteral("x"), false, QStringLiteral("*")));
    EXPECT_TRUE(form.m_sRecId.isEmpty());
}

TEST_F(GeneralLookup, SearchFoundNothingSaysSoAndKeepsTheWindowOpen)
{
    // Sent with NURSING first, so finding NURSE AIDE in row 1 shows that the grid sorts by name
    // and not by arrival.
    reply("TAVUTL DICLKUP", QStringLiteral("7^NURS^^^250^^^^.01"),
          {QStringLiteral("3^^NURSING^N"), QStringLiteral("4^^NURSE AIDE^A")});
    replyText("TAVUTL DICLKUP", QStringLiteral("7^QQ^^^250^^^^.01"), QStringLiteral("-1^Nothing found\r\n"));
    prompts.answer(ui::IDOK, QStringLiteral("Nothing found"), QStringLiteral("Error"));
    // The failed search raises two boxes in turn: the server's own text, then the form's statement
    // that nothing matched.
    prompts.answer(ui::IDOK, QStringLiteral("Search found no matches."), QStringLiteral("Find Record"));
    frmLookup form;
    prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &dialog) {
        EXPECT_EQ(form.fgLookup->rows(), 3);
        EXPECT_EQ(form.fgLookup->textMatrix(1, 2), QStringLiteral("NURSE AIDE")); // sorted by name
        form.txtSearch->setText(QStringLiteral("qq"));
        click(dialog, "cmdSearch");
        // A search without matches empties the results but leaves the window up, so the user can
        // enter another text.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(form.cmdSelect->isEnabled());
        EXPECT_FALSE(form.resultsShown());
        click(dialog, "cmdCancel");
    });
    EXPECT_FALSE(form.RunQuery(9, QStringLiteral("nurs"), false, QStringLiteral("*")));
    EXPECT_TRUE(form.m_sRecId.isEmpty());
}

TEST_F(GeneralLookup, AChosenRowFillsTheOutputFields)
{
    reply("TAVUTL DICLKUP", QStringLiteral("4^^^^250^^^^.01"),
          {QStringLiteral("5^^NORTH CLINIC^x"), QStringLiteral("6^^EAST CLINIC^y")});
    frmLookup form;
    prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &) {
        // Rows sort by name: EAST first. A double click on the second row chooses it.
        form.fgLookup->setRow(2);
        // The signal is emitted directly, so the current row is set first, as a real double click
        // would do. After sorting, row 2 is NORTH CLINIC with id 5.
        Q_EMIT form.fgLookup->cellDoubleClicked(2, 2);
    });
    EXPECT_TRUE(form.RunQuery(14, QString(), false, QStringLiteral("*")));
    EXPECT_EQ(form.m_sRecId, QStringLiteral("5"));
    EXPECT_EQ(form.m_sName, QStringLiteral("NORTH CLINIC"));

    // A double click on the header chooses nothing.
    prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &dialog) {
        Q_EMIT form.fgLookup->cellDoubleClicked(0, 2);
        EXPECT_TRUE(dialog.isVisible());
        dialog.reject(); // the title-bar close is Cancel
    });
    EXPECT_FALSE(form.RunQuery(14, QString(), false, QStringLiteral("*")));
    // The same form returned 5 from the previous query, so an empty id here shows that a cancelled
    // run does not leave the old result behind.
    EXPECT_TRUE(form.m_sRecId.isEmpty());
}

// What a row shows is what it chooses: a hospital location answered in a layout the mode does
// not read ("ien^^name", the name where mode 10 reads no piece) would show a blank row. Such a
// row is not offered: the rows beside it are, and alone it leaves nothing to choose, by OK or
// at once.
TEST_F(GeneralLookup, ARowThatWouldShowNothingIsNotOffered)
{
    // Every reply in this test answers the same request; what changes is where the name stands in
    // the records.
    const QString argument = QStringLiteral("44^^^^250^^I $$ACTHLOC(Y)^^.01");
    // Mode 10 reads the name from piece 2. That piece is empty in the first record, so it is
    // dropped, and WARD 2 is left as a single match that can return at once.
    reply("TAVUTL DICLKUP", argument, {QStringLiteral("3^^DEMO CLINIC"), QStringLiteral("4^WARD 2^WARD 2")});
    frmLookup form;
    // Beside a row that shows its name, the blank one is not there to be chosen at once either.
    EXPECT_TRUE(form.RunQuery(10, QString(), true, QStringLiteral("*")));
    EXPECT_EQ(form.m_sRecId, QStringLiteral("4"));
    EXPECT_EQ(form.m_sName, QStringLiteral("WARD 2"));

    reply("TAVUTL DICLKUP", argument, {QStringLiteral("3^^DEMO CLINIC")});
    prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &dialog) {
        EXPECT_EQ(form.fgLookup->rows(), 1); // the header alone
        click(dialog, "cmdSelect");          // chooses nothing, and the form stays
        EXPECT_TRUE(dialog.isVisible());
        click(dialog, "cmdCancel");
    });
    EXPECT_FALSE(form.RunQuery(10, QString(), false, QStringLiteral("*")));
    EXPECT_TRUE(form.m_sRecId.isEmpty());
    EXPECT_TRUE(form.m_sName.isEmpty());
    // Automatic return needs exactly one usable row. With none left the window opens even though
    // it is allowed, and the handler has to close it.
    prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &dialog) { click(dialog, "cmdCancel"); });
    EXPECT_FALSE(form.RunQuery(10, QString(), true, QStringLiteral("*")));
    EXPECT_TRUE(form.m_sRecId.isEmpty());

    // Read where the mode reads it, the name is shown and chosen.
    reply("TAVUTL DICLKUP", argument, {QStringLiteral("3^DEMO CLINIC^DEMO CLINIC")});
    EXPECT_TRUE(form.RunQuery(10, QString(), true, QStringLiteral("*")));
    EXPECT_EQ(form.m_sRecId, QStringLiteral("3"));
    EXPECT_EQ(form.m_sName, QStringLiteral("DEMO CLINIC"));
}

TEST_F(GeneralLookup, AnEmptyPatientSearchAsksNothingAndSearchWarns)
{
    // Answers the warning raised by pressing Search with an empty box.
    prompts.answer(ui::IDOK, QStringLiteral("You must first enter some text to be searched."),
                   QStringLiteral("Nothing to Search"));
    frmLookup form;
    prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &dialog) {
        // With no search made there are no results to show, so the grid stays hidden and OK
        // disabled.
        EXPECT_FALSE(form.fgLookup->isVisible());
        EXPECT_FALSE(form.cmdSelect->isEnabled());
        click(dialog, "cmdSearch");
        click(dialog, "cmdCancel");
    });
    EXPECT_FALSE(form.RunQuery(24, QString(), false, QStringLiteral("*")));
    // Mode 24 sends nothing for empty text, while modes 10 and 14 in the tests above do send a
    // request with an empty second piece.
    EXPECT_TRUE(session().calls().isEmpty());
}

TEST_F(GeneralLookup, ARecordWithoutItsClosingLineEndIsNotShown)
{
    // A record counts when \r\n closes it. The second one lacks that and is dropped, which leaves
    // a single match, so the automatic return gives id 1.
    replyText("TAVUTL DICLKUP", QStringLiteral("9999999.11^^^^250^^^^.01"),
              QStringLiteral("1^^ACME^a\r\n2^^BETA^b"));
    frmLookup form;
    EXPECT_TRUE(form.RunQuery(21, QString(), true, QStringLiteral("*")));
    EXPECT_EQ(form.m_sRecId, QStringLiteral("1"));
}

TEST_F(GeneralLookup, TheImmunizationModeShowsTheLongNameAsTooltip)
{
    reply("TAVUTL DICLKUP", QStringLiteral("9999999.14^^^^250^^.07'=1^^.01;1.14"),
          {QStringLiteral("1^^FLU^FLUZONE^INFLUENZA VACCINE"), QStringLiteral("2^^MMR^MMR II^MEASLES MUMPS RUBELLA")});
    frmLookup form;
    prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &dialog) {
        // The tooltip is the fifth piece of the record and belongs to the whole row: it is found
        // on the name column here and on column 0 below. The header has none.
        EXPECT_EQ(form.fgLookup->cellToolTip(1, 2), QStringLiteral("INFLUENZA VACCINE"));
        EXPECT_EQ(form.fgLookup->cellToolTip(2, 0), QStringLiteral("MEASLES MUMPS RUBELLA"));
        EXPECT_TRUE(form.fgLookup->cellToolTip(0, 2).isEmpty());
        dialog.reject();
    });
    form.RunQuery(0, QString(), false, QStringLiteral("*"));
}

TEST_F(GeneralLookup, TheSearchBoxRefusesCaretsAndLineBreaksTypedOrPasted)
{
    frmLookup form;
    // The caret separates the pieces of a request, so one typed into the box would shift the
    // pieces after it. Typing AB^C must leave ABC.
    QTest::keyClicks(form.txtSearch, QStringLiteral("AB^C"));
    EXPECT_EQ(form.txtSearch->text(), QStringLiteral("ABC"));
    form.txtSearch->clear();
    QApplication::clipboard()->setText(QStringLiteral("X^Y\r\nZ"));
    form.txtSearch->paste();
    // For pasted text the test asks just that the separators are gone, without fixing what stands
    // in their place.
    EXPECT_FALSE(form.txtSearch->text().contains(QLatin1Char('^')));
    EXPECT_FALSE(form.txtSearch->text().contains(QLatin1Char('\r')));
    EXPECT_FALSE(form.txtSearch->text().contains(QLatin1Char('\n')));
}

TEST_F(GeneralLookup, RendersWithItsResults)
{
    reply("TAVUTL DICLKUP", QStringLiteral("9999999.14^FLU^^^250^^.07'=1^^.01;1.14"),
          {QStringLiteral("1^^INFLUENZA^FLUZONE^INFLUENZA VIRUS VACCINE"),
           QStringLiteral("2^^INFLUENZA HIGH DOSE^FLUZONE HD^INFLUENZA VACCINE HIGH DOSE"),
           QStringLiteral("3^^INFLUENZA NASAL^FLUMIST^INFLUENZA VACCINE LIVE")});
    frmLookup form;
    prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &dialog) {
        const QImage image = dialog.grab().toImage();
        EXPECT_FALSE(image.isNull());
        // Twips are 1/1440 inch, so 4755 of them make 317 pixels at 96 dpi. One pixel of slack
        // allows for rounding.
        EXPECT_GE(image.height(), modShared::TwipsToPixels(&dialog, 4755) - 1);
        // Set ZV_SNAPSHOT_DIR to look at the window.
        const QString dir = qEnvironmentVariable("ZV_SNAPSHOT_DIR");
        // Without the variable no image is written, and the test rests on the size checks alone.
        if (!dir.isEmpty())
            image.save(dir + QStringLiteral("/frmLookup.png"));
        dialog.reject();
    });
    form.RunQuery(0, QStringLiteral("flu"), false, QStringLiteral("*"));

    // Before any results only the search line and the buttons show.
    frmLookup fresh;
    // A form that has run no query must be smaller than the height required above with results,
    // since the grid takes no room yet.
    const QImage compact = fresh.grab().toImage();
    EXPECT_LT(compact.height(), modShared::TwipsToPixels(&fresh, 4755));
    if (!qEnvironmentVariable("ZV_SNAPSHOT_DIR").isEmpty())
        compact.save(qEnvironmentVariable("ZV_SNAPSHOT_DIR") + QStringLiteral("/frmLookupCompact.png"));
}

TEST_F(GeneralLookup, EachAccessKeyMarksOneCaption)
{
    modShared::frmLookup form;
    // An empty list means that no two captions of this form share an access key.
    EXPECT_EQ(testkit::duplicateMnemonics(form), QStringList());
}
