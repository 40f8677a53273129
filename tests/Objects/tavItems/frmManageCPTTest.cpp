/*
 * Runs the super-bill manager window against scripted server replies, scripted child dialogs and
 * queued message-box answers, and checks its grids and the calls it makes. A test registers
 * replies by routine and exact argument and queues the prompts it expects, then run() opens the
 * window and hands it to a script that works the controls and closes it. Prompts are queued in the
 * order the window will raise them, so that order is part of what is tested. The background-query
 * tests add a fixture with a reply for the query itself and a helper that starts one.
 */
#include "ManagerFixture.h"

#include "Objects/shared/forms/picklists/frmAddCategory.h"
#include "Objects/shared/forms/lookups/frmLookupProcedure.h"
#include "Objects/tavItems/SuperBillFile.h"
#include "Objects/tavItems/frmEditQuickPick.h"
#include "Objects/tavItems/frmFilter2.h"
#include "platform/ui/Timer.h"
#include "testkit/FakeClock.h"
#include "testkit/Mnemonics.h"
#include "testkit/WaitFor.h"

#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

using namespace zv;
using KepTavItems::frmManageCPT;
using testkit::FakeReply;

using SuperBillManager = ManagerFixture;

TEST_F(SuperBillManager, OpensOnTheDefaultSuperBillWithItsItemsByNarrative)
{
    // Keyed by super-bill 5 and item 302, since 302 is the item on the first row once the list is
    // sorted by narrative.
    reply("TAVCPTPR GETASSOC", QStringLiteral("5^302"),
          {QStringLiteral("52^DTAP^CPT^1^0^1^0^900^1^^2"), QStringLiteral("250^V20.2^ICD Diagnosis^0^1^1^0^901^^^0"),
           QStringLiteral("7^DTAP VACCINE^Immunization^0^1^0^0^902^^^7")});
    frmManageCPT form;
    form.m_iDefaultCat = 5;
    run(form, [&](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Manage Super-Bills"));
        EXPECT_EQ(form.cboCategory->currentText(), QStringLiteral("Well Child"));
        EXPECT_EQ(form.cboCategory->itemText(1), QStringLiteral("Urgent Care"));
        grid::Grid &items = *form.fgItems;
        EXPECT_EQ(rowTexts(items, 0), (QStringList{"Freq", "Narrative", "CPT", "CPT Name", "CPT ien", "Unit Chrg.", "ITEM ien"}));
        // An item without a narrative shows its CPT name.
        EXPECT_EQ(rowTexts(items, 1), (QStringList{"0", "Dtap", "90700", "Dtap", "52", "", "302"}));
        // The sort works on the text shown, so the item that falls back to its CPT name takes its
        // place under "Dtap".
        EXPECT_EQ(column(items, frmManageCPT::ColNarrative), (QStringList{"Dtap", "Mmr vaccine", "Well child visit"}));
        // A charge is shown with a dollar sign and two decimals. A missing one stays blank and
        // does not turn into $0.00.
        EXPECT_EQ(column(items, frmManageCPT::ColCharge), (QStringList{"", "$12.50", "$85.00"}));
        // The CPT name and the two id columns are hidden but still filled: the rows are identified
        // by those ids.
        for (int c = 0; c < items.cols(); ++c)
            EXPECT_EQ(items.colHidden(c), c == 3 || c == 4 || c == 6) << c;
        EXPECT_EQ(items.row(), 1);
        EXPECT_EQ(items.toolTip(), QStringLiteral("Long Name Of 52"));
        // The current item's associations, grouped by type and ordered by record.
        grid::Grid &assoc = *form.fgAssoc;
        EXPECT_EQ(column(assoc, frmManageCPT::ColType), (QStringList{"CPT", "ICD Diagnosis", "Immunization"}));
        EXPECT_TRUE(assoc.isChecked(1, frmManageCPT::ColAuto));
        EXPECT_FALSE(assoc.isChecked(1, frmManageCPT::ColDefault));
        EXPECT_FALSE(form.fraAsync->isVisible());
        EXPECT_EQ(form.cmdQuery->toolTip(), QStringLiteral("Run query to populate items "));
        // Choosing another super-bill is enough to load its items; no button is pressed.
        form.cboCategory->setCurrentIndex(1);
        EXPECT_EQ(column(items, frmManageCPT::ColItemIen), QStringList{"601"});
        dialog.close();
    });
}

TEST_F(SuperBillManager, ADefaultNamingNoSuperBillShowsTheFirst)
{
    frmManageCPT form;
    // 99 is not the id of a listed super-bill, so the window falls back to the first entry, 5, and
    // does not open without a selection.
    form.m_iDefaultCat = 99;
    run(form, [&](QDialog &dialog) {
        EXPECT_EQ(form.currentCat(), 5);
        dialog.close();
    });
}

TEST_F(SuperBillManager, DecliningToCreateAFirstSuperBillClosesTheWindow)
{
    // An empty list of super-bills is what makes the window offer to create one.
    replyText("TAVCPTPR GETCATS", QStringLiteral("^^^42^0^2"), QString());
    prompts.answer(ui::IDNO, QStringLiteral("You do not have edit access to any categories. Do you wish to add a new category?"),
                   QStringLiteral("Add Category?"));
    frmManageCPT form;
    // Nothing here closes the window: it has to do so itself after the No, and the wait gives it
    // time for that.
    run(form, [&](QDialog &dialog) { ASSERT_TRUE(testkit::waitFor([&] { return !dialog.isVisible(); })); });
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(SuperBillManager, AddingACptAlreadyOnTheBillShowsItAndAsksFirst)
{
    const QString narrative = QStringLiteral("MMR^vaccine\r\n") + QString(260, QLatin1Char('x'));
    // The expected text, worked out: the caret, the carriage return and the line feed each become
    // one space, giving "MMR vaccine" plus two spaces, 13 characters. With 227 of the 260 x's that
    // makes 240.
    const QString sent = QStringLiteral("MMR vaccine  ") + QString(227, QLatin1Char('x'));
    replyText("TAVCPTPR SETITEM", QStringLiteral("5^53^") + sent + QStringLiteral("^^^^1"), QStringLiteral("304"));
    const auto chooseMmr = [&](QDialog &lookup) {
        auto &procedure = static_cast<modShared::frmLookupProcedure &>(lookup);
        procedure.m_sRecId = QStringLiteral("53");
        procedure.m_sNarrative = narrative;
        lookup.done(QDialog::Accepted);
    };
    // Three adds are queued in turn: a lookup answered with No, the same lookup answered with Yes,
    // and a lookup that is cancelled and so asks no question.
    prompts.onForm(QStringLiteral("frmLookupProcedure"), chooseMmr);
    prompts.answer(ui::IDNO, QStringLiteral("CPT code already exists in the pick list. Do you wish to add it again?"),
                   QStringLiteral("Add Duplicate CPT Entry"));
    prompts.onForm(QStringLiteral("frmLookupProcedure"), chooseMmr);
    prompts.answer(ui::IDYES, QStringLiteral("CPT code already exists in the pick list. Do you wish to add it again?"),
                   QStringLiteral("Add Duplicate CPT Entry"));
    prompts.onForm(QStringLiteral("frmLookupProcedure"), [](QDialog &lookup) { lookup.reject(); });
    frmManageCPT form;
    form.m_iDefaultCat = 5;
    run(form, [&](QDialog &dialog) {
        click(dialog, "cmdAdd"); // No: the existing row is made current, nothing is added
        EXPECT_EQ(form.fgItems->textMatrix(form.fgItems->row(), frmManageCPT::ColCptIen), QStringLiteral("53"));
        EXPECT_TRUE(argumentsOf("TAVCPTPR SETITEM").isEmpty());
        // Swapped in between two clicks, so that the reload after the second add contains the new
        // item. Its id 304 is the one SETITEM answers with, and its row becomes the current one.
        reply("TAVCPTPR GETITEMS", QStringLiteral("5"), items + QStringList{QStringLiteral("53^90707^MMR^MMRvaccine^0^^^^304^^")});
        click(dialog, "cmdAdd"); // Yes
        EXPECT_EQ(form.fgItems->textMatrix(form.fgItems->row(), frmManageCPT::ColItemIen), QStringLiteral("304"));
        click(dialog, "cmdAdd"); // the lookup cancelled
        dialog.close();
    });
    // Carets and line breaks never reach the argument; the narrative is cut to 240.
    EXPECT_EQ(argumentsOf("TAVCPTPR SETITEM"), QStringList{QStringLiteral("5^53^") + sent + QStringLiteral("^^^^1")});
}

TEST_F(SuperBillManager, DeletingThreeRowsStopsAtTheFirstError)
{
    frmManageCPT form;
    form.m_iDefaultCat = 5;
    // The arguments follow the grid's order by narrative (Dtap, Mmr vaccine, Well child visit),
    // not the order of the ids. A delete has 1 in the fourth piece and the item's id in the
    // eighth, as in 5^52^^1^^^^302.
    checkDeleteStopsAtTheFirstRefusal(parts(form), QStringLiteral("TAVCPTPR"),
                                      {"5^52^^1^^^^302", "5^53^^1^^^^303", "5^51^^1^^^^301"}, QStringLiteral("Item is in use"));
}

TEST_F(SuperBillManager, AFailedDeleteCallEndsTheLoopToo)
{
    // Here the call itself fails, unlike a refusal, which is a normal reply starting with -1. It
    // is reported as a system error naming the routine.
    session().reply(QStringLiteral("TAVCPTPR SETITEM"), com::Variant(QStringLiteral("5^52^^1^^^^302")),
                    FakeReply::failure(QStringLiteral("connection lost")));
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the selected entries?"));
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVCPTPR SETITEM"), QStringLiteral("System Error"));
    frmManageCPT form;
    form.m_iDefaultCat = 5;
    run(form, [&](QDialog &dialog) {
        // Row 0 holds the column titles, so the three items are rows 1 to 3.
        for (int r = 1; r <= 3; ++r)
            form.fgItems->setRowSelected(r, true);
        click(dialog, "cmdDelete");
        dialog.close();
    });
    // Three rows were selected, but only the first was sent: the failure keeps the loop from going
    // on to items 303 and 301.
    EXPECT_EQ(argumentsOf("TAVCPTPR SETITEM"), QStringList{"5^52^^1^^^^302"});
}

TEST_F(SuperBillManager, EditOffersTheCptNameForAnUnnamedItemAndReselectsIt)
{
    frmManageCPT form;
    form.m_iDefaultCat = 5;
    run(form, [&](QDialog &dialog) {
        // Row 1 is the item without a narrative, so the edit form receives the name the grid
        // shows, together with the ids of the CPT code, the item and the super-bill.
        prompts.onForm(QStringLiteral("frmEditQuickPick"), [&](QDialog &edit) {
            auto &e = static_cast<KepTavItems::frmEditQuickPick &>(edit);
            EXPECT_EQ(e.txtName->text(), QStringLiteral("Dtap"));
            EXPECT_EQ(e.lblCptCode->text(), QStringLiteral("90700"));
            EXPECT_EQ(e.m_sCPTien, QStringLiteral("52"));
            EXPECT_EQ(e.m_sItemIen, QStringLiteral("302"));
            EXPECT_EQ(e.m_sCat, QStringLiteral("5"));
            click(edit, "cmdExit");
        });
        form.fgItems->setRow(1);
        click(dialog, "cmdRename");
        // Leaving the edit form must not move the selection: the current row is found to be item
        // 302 again.
        EXPECT_EQ(form.fgItems->textMatrix(form.fgItems->row(), frmManageCPT::ColItemIen), QStringLiteral("302"));
        dialog.close();
    });
}

TEST_F(SuperBillManager, ZeroFreqReloadsAlsoAfterARefusal)
{
    // A reply of -1 is a refusal, and the text after the caret is what the user is shown.
    replyText("TAVCPTPR SETFREQ", QStringLiteral("5^^^0"), QStringLiteral("-1^Not allowed"));
    prompts.answer(ui::IDYES, QStringLiteral("Do you want to reset the frequency values to zero"), QStringLiteral("Reset Frequency Values"));
    prompts.answer(ui::IDOK, QStringLiteral("Not allowed"), QStringLiteral("Error"));
    frmManageCPT form;
    form.m_iDefaultCat = 5;
    run(form, [&](QDialog &dialog) {
        click(dialog, "cmdFreq");
        dialog.close();
    });
    // One load on opening and one after the refused reset, so the grid shows what the server holds
    // whatever the outcome.
    EXPECT_EQ(argumentsOf("TAVCPTPR GETITEMS").size(), 2);
}

TEST_F(SuperBillManager, ExportAndImportCarryTheItemsAndTheirAssociations)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("well child.zgs"));
    // Holds carets and line breaks of its own. The file must carry it inside a single cell and
    // give it back unchanged.
    const QString assoc = QStringLiteral("250^V20.2^ICD Diagnosis^0^1^1^0^901^^^0\r\n7^DTAP^Immunization^0^1^0^0^902^^^7\r\n");
    session().reply(QStringLiteral("TAVCPTPR GETASSOC"), com::Variant(QStringLiteral("5^302")), FakeReply::text(assoc));
    // The refusal for item 303 is shown, but the export goes on and the file is still written.
    replyText("TAVCPTPR GETASSOC", QStringLiteral("5^303"), QStringLiteral("-1^Lost associations"));
    prompts.onFile({file});
    prompts.answer(ui::IDOK, QStringLiteral("Lost associations"), QStringLiteral("Error"));
    prompts.answer(ui::IDOK, QStringLiteral("SuperBill was saved to the file named: ") + file, QStringLiteral("SuperBill Exported"));
    frmManageCPT form;
    form.m_iDefaultCat = 5;
    run(form, [&](QDialog &dialog) {
        click(dialog, "cmdExport");
        dialog.close();
    });
    QList<QStringList> lines;
    QString error;
    ASSERT_TRUE(KepTavItems::SuperBillFile::Read(file, lines, &error));
    // One title line and three items.
    ASSERT_EQ(lines.size(), 4);
    // Eleven cells to a line: the seven grid columns, three empty ones, and the associations at
    // index 10.
    EXPECT_EQ(lines[0], (QStringList{"Freq", "Narrative", "CPT", "CPT Name", "CPT ien", "Unit Chrg.", "ITEM ien", "", "", "", ""}));
    EXPECT_EQ(lines[1], (QStringList{"0", "Dtap", "90700", "Dtap", "52", "", "302", "", "", "", assoc}));
    EXPECT_EQ(lines[2][10], QString()); // its associations could not be read
    EXPECT_EQ(lines[3][1], QStringLiteral("Well child visit"));

    // Back in as a new super-bill named after the file, each item by its CPT code.
    replyText("TAVCPTPR SETCAT", QStringLiteral("WELL CHILD^^^^42^^^"), QStringLiteral("70"));
    // The id 70 returned by SETCAT starts the argument of the calls that follow, here joined with
    // user 42.
    replyText("TAVCPTPR SETMGR", QStringLiteral("70^42^1"), QStringLiteral("1"));
    reply("TAVCPTPR GETITEMS", QStringLiteral("70"), {});
    // An imported item is sent as super-bill, narrative, CPT code and frequency, for example
    // 70^^Mmr vaccine^^90707^2. The CPT and item ids stored in the file are not sent.
    for (const char *argument : {"70^^Dtap^^90700^0", "70^^Mmr vaccine^^90707^2", "70^^Well child visit^^99392^4"})
        replyText("TAVCPTPR SETITEM", QString::fromLatin1(argument), QStringLiteral("1"));
    prompts.onFile({file});
    prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &add) {
        auto &category = static_cast<modShared::frmAddCategory &>(add);
        EXPECT_EQ(category.txtCat->text(), QStringLiteral("Well Child"));
        EXPECT_FALSE(category.fraManagers->isVisible());
        // The list must include the new super-bill by the time OK triggers the reload. Both
        // entries are now called WELL CHILD, so the check for 70 afterwards shows that the
        // selection goes by id, not by name.
        reply("TAVCPTPR GETCATS", QStringLiteral("^^^42^0^2"), {QStringLiteral("WELL CHILD^5"), QStringLiteral("WELL CHILD^70")});
        click(add, "cmdOK");
    });
    frmManageCPT importer;
    run(importer, [&](QDialog &dialog) {
        click(dialog, "cmdImport");
        EXPECT_EQ(importer.currentCat(), 70);
        dialog.close();
    });
    EXPECT_EQ(argumentsOf("TAVCPTPR SETITEM"),
              (QStringList{"70^^Dtap^^90700^0", "70^^Mmr vaccine^^90707^2", "70^^Well child visit^^99392^4"}));
}

TEST_F(SuperBillManager, ReplacingAnExportFileAsksFirst)
{
    frmManageCPT form;
    form.m_iDefaultCat = 5;
    // The extra step clears the current row before exporting. The window then asks for a selection
    // and does not go on to the file question.
    checkReplacingAnExportFileAsksFirst(parts(form), QStringLiteral("kept.zgs"), [&](QDialog &dialog) {
        prompts.answer(ui::IDOK, QStringLiteral("You must first select the pick list entry that you wish to export."),
                       QStringLiteral("Select Entry"));
        form.fgItems->setRow(-1);
        click(dialog, "cmdExport"); // no current item
    });
}

TEST_F(SuperBillManager, AFileThatIsNoSuperBillCreatesNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("short.zgs"));
    // The data line has two cells where the CPT code would be the third, so the import fails on
    // reading it.
    writeFile(file, "Freq\tNarrative\tCPT\n3\tFlu shot\n");
    const QString header = dir.filePath(QStringLiteral("empty bill.zgs"));
    writeFile(header, "Freq\tNarrative\tCPT\n");
    const QString bill = dir.filePath(QStringLiteral("flu bill.zgs"));
    writeFile(bill, "Freq\tNarrative\tCPT\n3\tFlu shot\t90658\n");
    // The file answers are used up in the order of the four clicks below: the short file, the one
    // with titles only, the usable one, and none.
    prompts.onFile({file});
    prompts.answer(ui::IDOK, QStringLiteral("Error in module frmManageCPT at cmdImport_Click"), QStringLiteral("System Error"));
    prompts.onFile({header});
    prompts.answer(ui::IDOK,
                   QStringLiteral("The file '%1' holds no super-bill items: nothing was imported, and no super-bill was added.")
                       .arg(header),
                   QStringLiteral("Nothing to Import"));
    prompts.onFile({bill});
    prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &add) {
        EXPECT_EQ(static_cast<modShared::frmAddCategory &>(add).txtCat->text(), QStringLiteral("Flu Bill"));
        click(add, "cmdCancel");
    });
    // An empty list stands for a file question that was cancelled.
    prompts.onFile({});
    frmManageCPT form;
    form.m_iDefaultCat = 5;
    run(form, [&](QDialog &dialog) {
        click(dialog, "cmdImport"); // too few cells: no super-bill dialog at all
        click(dialog, "cmdImport"); // no item lines: no super-bill dialog either
        click(dialog, "cmdImport"); // the dialog cancelled
        click(dialog, "cmdImport"); // the file question cancelled
        dialog.close();
    });
    // Neither a super-bill nor an item was sent in any of the four attempts, so a rejected file or
    // a cancelled dialog leaves the server as it was.
    EXPECT_TRUE(argumentsOf("TAVCPTPR SETCAT").isEmpty());
    EXPECT_TRUE(argumentsOf("TAVCPTPR SETITEM").isEmpty());
}

// Adds the reply for a query into super-bill 6 to the shared background-query fixture. The
// argument is matched in full, so a test has to make exactly the choices that startQuery() makes.
class SuperBillQuery : public PickListQueryFixture<ManagerFixture>
{
protected:
    void SetUp() override
    {
        PickListQueryFixture::SetUp();
        replyText("TAVCPTPR QUERY", QStringLiteral("6^^44^^^3230302^3240301^^1^1^^^^^1^1^"), QStringLiteral("1"));
    }

    // Starts a background query into super-bill 6 by clinic 44, with the boxes as they open.
    void startQuery(QDialog &dialog, const QString &proposed)
    {
        // Queued before the click that opens the query form. The proposed target varies because a
        // started query puts its own target on view: a second start proposes URGENT CARE.
        prompts.onForm(QStringLiteral("frmFilter2"), [&, proposed](QDialog &filter) {
            auto &f = static_cast<KepTavItems::frmFilter2 &>(filter);
            EXPECT_TRUE(f.m_bUseAsync);
            EXPECT_EQ(f.cboTo->currentText(), proposed); // the super-bill on view
            f.cboTo->setCurrentIndex(1);
            f.setClinic(QStringLiteral("PEDS CLINIC"), QStringLiteral("44"));
            click(filter, "cmdOK");
        });
        click(dialog, "cmdQuery");
    }
    // The manager and the query form load their lists through the same routine, so opening the
    // query form adds to this count as well.
    int catLoads() const override { return int(argumentsOf("TAVCPTPR GETCATS").size()); }
};

TEST_F(SuperBillQuery, ThePanelCountsTheSecondsAndReloadsTheTargetAtTwenty)
{
    // The query form asks for its list with a shorter argument than the manager, which sends
    // ^^^42^0^2, so it needs a reply of its own. The order matters: index 1 must be super-bill 6.
    reply("TAVCPTPR GETCATS", QStringLiteral("^^^42^0"), {QStringLiteral("WELL CHILD^5"), QStringLiteral("URGENT CARE^6")});
    frmManageCPT form;
    form.m_iDefaultCat = 5;
    run(form, [&](QDialog &dialog) {
        // The start is passed as a callback so that the shared check decides when the query
        // begins; 6 is the super-bill the query fills.
        checkPanelCountsAndReloadsTheTarget(parts(form), [&] { startQuery(dialog, QStringLiteral("WELL CHILD")); }, 6, 0,
                                            QStringLiteral("The CPT pick list query has finished."));
        dialog.close();
    });
}

TEST_F(SuperBillQuery, CancelAbortsTheQueryButClosingLetsItAnnounceItsEnd)
{
    reply("TAVCPTPR GETCATS", QStringLiteral("^^^42^0"), {QStringLiteral("WELL CHILD^5"), QStringLiteral("URGENT CARE^6")});
    // Kept outside the block so that it can still be compared after the form has been destroyed.
    RpcHandle first = 0;
    {
        frmManageCPT form;
        form.m_iDefaultCat = 5;
        run(form, [&](QDialog &dialog) {
            startQuery(dialog, QStringLiteral("WELL CHILD"));
            // Read before Cancel is clicked, as the query is no longer running afterwards.
            first = form.runningQuery()->pendingHandle();
            click(dialog, "cmdCancel");
            EXPECT_EQ(session().abortedHandles(), QList<RpcHandle>{first});
            EXPECT_FALSE(form.fraAsync->isVisible());
            EXPECT_TRUE(form.cmdQuery->isEnabled());
            EXPECT_EQ(clock.activeTimers(), 0);

            // The second query is left running when the window closes, in contrast to the first,
            // which was cancelled.
            startQuery(dialog, QStringLiteral("URGENT CARE"));
            dialog.close();
        });
        // The form lets go of the query and its timer on closing, yet the call goes on without
        // being aborted.
        EXPECT_EQ(form.runningQuery(), nullptr);
        EXPECT_EQ(clock.activeTimers(), 0);
    }
    EXPECT_EQ(session().abortedHandles(), QList<RpcHandle>{first}); // only the cancelled one
    // The abandoned call's answer is dropped; the other one's end is still told.
    prompts.answer(ui::IDOK, QStringLiteral("The CPT pick list query has finished."), QStringLiteral("Information"));
    // Both held answers are released only now, with the form already gone, so the remaining notice
    // cannot depend on the window being alive.
    session().releaseAsyncReplies();
    EXPECT_TRUE(testkit::waitFor([&] { return prompts.unused().isEmpty(); }));
    // One more round of events gives a wrongly kept second notice the chance to appear before the
    // messages are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.messages().size(), 1);
}

// The notice of the end stays up while the panel's timer runs on: the run ends and the target
// is reloaded behind it, and the query form is still there when the box closes.
TEST_F(SuperBillQuery, TheFinishedNoticeMayStayUpPastSeveralTicks)
{
    reply("TAVCPTPR GETCATS", QStringLiteral("^^^42^0"), {QStringLiteral("WELL CHILD^5"), QStringLiteral("URGENT CARE^6")});
    frmManageCPT form;
    form.m_iDefaultCat = 5;
    run(form, [&](QDialog &dialog) {
        checkFinishedNoticeMayStayUp(parts(form), [&] { startQuery(dialog, QStringLiteral("WELL CHILD")); }, 6,
                                     QStringLiteral("The CPT pick list query has finished."));
        dialog.close();
    });
}

// The super-bill query shares the query form's handling of a start whose handle was lost.
TEST_F(SuperBillQuery, AQueryWhoseStartIsLostIsLookedForBeforeItRunsAgain)
{
    reply("TAVCPTPR GETCATS", QStringLiteral("^^^42^0"), {QStringLiteral("WELL CHILD^5"), QStringLiteral("URGENT CARE^6")});
    frmManageCPT form;
    form.m_iDefaultCat = 5;
    run(form, [&](QDialog &dialog) {
        // The callback repeats the choices of startQuery(), target index 1 and clinic 44, because
        // the registered reply matches only that argument.
        checkALostStartIsLookedForBeforeItRunsAgain(
            parts(form), dialog, QStringLiteral("frmFilter2"),
            [](modShared::frmFilter &f) {
                f.cboTo->setCurrentIndex(1);
                f.setClinic(QStringLiteral("PEDS CLINIC"), QStringLiteral("44"));
            },
            QStringLiteral("TAVCPTPR"), QStringLiteral("URGENT CARE"), QStringLiteral("The CPT pick list query has finished."));
        dialog.close();
    });
}

// A tick of the query behind the lookup's question shows the query's super-bill again; the
// item still goes into the super-bill it was added to.
TEST_F(SuperBillQuery, AddGoesIntoTheSuperBillOnViewWhenItWasAsked)
{
    reply("TAVCPTPR GETCATS", QStringLiteral("^^^42^0"), {QStringLiteral("WELL CHILD^5"), QStringLiteral("URGENT CARE^6")});
    // Registered for super-bill 5 only. An add that took its target from the view after the
    // question was answered would send 6 and find no match.
    replyText("TAVCPTPR SETITEM", QStringLiteral("5^53^Mmr again^^^^1"), QStringLiteral("304"));
    prompts.onForm(QStringLiteral("frmLookupProcedure"), [](QDialog &lookup) {
        auto &procedure = static_cast<modShared::frmLookupProcedure &>(lookup);
        procedure.m_sRecId = QStringLiteral("53");
        procedure.m_sNarrative = QStringLiteral("Mmr again");
        lookup.done(QDialog::Accepted);
    });
    frmManageCPT form;
    form.m_iDefaultCat = 5;
    run(form, [&](QDialog &dialog) {
        startQuery(dialog, QStringLiteral("WELL CHILD")); // into 6, now on view
        // Goes back to super-bill 5 while the query into 6 is still running, so that the add
        // starts from a different bill than the query's.
        form.cboCategory->setCurrentIndex(0);
        prompts.answer(ui::IDYES, QStringLiteral("CPT code already exists in the pick list. Do you wish to add it again?"),
                       QStringLiteral("Add Duplicate CPT Entry"))
            .during([&] {
                // Twenty seconds in milliseconds, the point at which the panel reloads its target.
                // It passes while the duplicate question is still open, and the view jumps from 5
                // to 6.
                clock.advance(20000);
                EXPECT_EQ(form.currentCat(), 6);
            });
        click(dialog, "cmdAdd");
        // Ends the query before the window closes; left running, it would still announce its end.
        click(dialog, "cmdCancel");
        dialog.close();
    });
    EXPECT_EQ(argumentsOf("TAVCPTPR SETITEM"), QStringList{"5^53^Mmr again^^^^1"});
}

TEST_F(SuperBillManager, ClosingTheWindowClosesTheDialogsItOpenedOnly)
{
    // Stands for a window the manager did not open. It must survive, so closing may not simply
    // sweep up every open dialog.
    QDialog unrelated;
    unrelated.show();
    frmManageCPT form;
    form.m_iDefaultCat = 5;
    bool editClosed = false;
    run(form, [&](QDialog &dialog) {
        prompts.onForm(QStringLiteral("frmEditQuickPick"), [&](QDialog &edit) {
            // Closes the manager from inside the handler of its own child dialog. The child has to
            // be gone by the time close() returns, which the next line records.
            dialog.close(); // the title bar, while the item is being edited
            editClosed = !edit.isVisible();
        });
        form.fgItems->setRow(1);
        click(dialog, "cmdRename");
    });
    EXPECT_TRUE(editClosed);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(unrelated.isVisible());
    // The edit was closed from outside and not confirmed, so no new name may reach the server.
    EXPECT_TRUE(argumentsOf("TAVCPTPR SETNAME").isEmpty());
}

TEST_F(SuperBillManager, CopyReloadsWhenItemsCameIntoTheBillOnView)
{
    // The copy form's own list, with a different argument and order: index 0 is URGENT CARE, so
    // picking it copies from 6 into 5, sent as 6^5.
    reply("TAVCPTPR GETCATS", QStringLiteral("^^^^1^2"), {QStringLiteral("URGENT CARE^6"), QStringLiteral("WELL CHILD^5")});
    replyText("TAVCPTPR CLONE", QStringLiteral("6^5"), QStringLiteral("1"));
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to copy items from URGENT CARE to"));
    frmManageCPT form;
    form.m_iDefaultCat = 5;
    run(form, [&](QDialog &dialog) {
        prompts.onForm(QStringLiteral("frmClone"), [&](QDialog &clone) {
            auto *from = clone.findChild<QComboBox *>(QStringLiteral("cboFrom"));
            ASSERT_NE(from, nullptr);
            from->setCurrentIndex(0);
            click(clone, "cmdOK");
        });
        click(dialog, "cmdTKC");
        dialog.close();
    });
    EXPECT_EQ(argumentsOf("TAVCPTPR CLONE"), QStringList{"6^5"});
    // Shown, read by the copy before it (a lost reply is told by the target's items), and
    // shown again.
    EXPECT_EQ(argumentsOf("TAVCPTPR GETITEMS"), (QStringList{"5", "5", "5"}));
}

TEST_F(SuperBillManager, ImportStopsAtTheFirstRefusedLine)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("flu.zgs"));
    // The caret in the first narrative would split the argument, so it is sent as "Flu shot". The
    // second line is refused, and the third must not be sent.
    writeFile(file, "Freq\tNarrative\tCPT\r\n3\tFlu^shot\t90658\r\n0\tBad code\t00000\r\n5\tNever sent\t90715\r\n");
    replyText("TAVCPTPR SETCAT", QStringLiteral("FLU^^^^42^^^"), QStringLiteral("71"));
    replyText("TAVCPTPR SETMGR", QStringLiteral("71^42^1"), QStringLiteral("1"));
    reply("TAVCPTPR GETITEMS", QStringLiteral("71"), {});
    replyText("TAVCPTPR SETITEM", QStringLiteral("71^^Flu shot^^90658^3"), QStringLiteral("1"));
    replyText("TAVCPTPR SETITEM", QStringLiteral("71^^Bad code^^00000^0"), QStringLiteral("-1^Unknown CPT code"));
    prompts.onFile({file});
    prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &add) { click(add, "cmdOK"); });
    prompts.answer(ui::IDOK, QStringLiteral("Unknown CPT code"), QStringLiteral("Error"));
    frmManageCPT form;
    form.m_iDefaultCat = 5;
    run(form, [&](QDialog &dialog) {
        click(dialog, "cmdImport");
        dialog.close();
    });
    // The first item was accepted and is not taken back; the refusal only ends the sending, so
    // 90715 does not appear.
    EXPECT_EQ(argumentsOf("TAVCPTPR SETITEM"), (QStringList{"71^^Flu shot^^90658^3", "71^^Bad code^^00000^0"}));
}

TEST_F(SuperBillManager, EachAccessKeyReachesOneControl)
{
    frmManageCPT form;
    form.m_iDefaultCat = 5;
    run(form, [&](QDialog &dialog) {
        // Checked while the window is open; an empty list means that no two controls share an
        // access key.
        EXPECT_EQ(testkit::duplicateMnemonics(dialog), QStringList());
        dialog.close();
    });
}
