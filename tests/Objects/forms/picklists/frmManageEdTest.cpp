/*
 * Drives the education quick-pick manager's window against scripted server replies and compares
 * the argument strings it sends, the boxes it shows and the grid it leaves. The fixture registers
 * replies for pick lists 5 and 6; a test adds its own, queues the answers to the boxes, file
 * dialogs and child forms, and then presses buttons inside run. Those answers have to be queued
 * before the press, since the box or form comes up during it. QuickPickQuery adds background
 * queries, a clock moved by hand and replies held until the test releases them.
 */
#include "PickListManagerFixture.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/forms/picklists/frmAddCategory.h"
#include "Objects/shared/forms/picklists/frmFilter.h"
#include "Objects/shared/forms/lookups/frmLookupEd2.h"
#include "Objects/shared/forms/picklists/PickListReadBack.h"
#include "Objects/shared/forms/picklists/frmManageEd.h"
#include "Objects/shared/forms/picklists/frmRename.h"
#include "platform/ui/Timer.h"
#include "testkit/FakeClock.h"
#include "testkit/Mnemonics.h"
#include "testkit/UserInput.h"
#include "testkit/WaitFor.h"
#include "testkit/host/LentSignOn.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zv;
using modShared::frmManageEd;
using testkit::FakeReply;

// Education pick lists 5 "DIABETES" (one item) and 6 "ASTHMA CARE" (three) the user may edit.
class QuickPickManager : public PickListManagerFixture
{
protected:
    void SetUp() override
    {
        PickListManagerFixture::SetUp();
        // A reply belongs to a procedure and its exact argument. Tests register the same pair
        // again to change what the next read finds.
        reply("TAVEDTPR GETCATS", QStringLiteral("^^^42^0"), {QStringLiteral("DIABETES^5"), QStringLiteral("ASTHMA CARE^6")});
        reply("TAVEDTPR GETITEMS", QStringLiteral("6"), items);
        reply("TAVEDTPR GETITEMS", QStringLiteral("5"), {QStringLiteral("31^FOOT CARE^1^^^301^FC")});
    }

    // Gives the checks shared by the pick list managers this form's controls. They are the form's
    // own, so the form must live as long as the result is used.
    static Parts parts(frmManageEd &form)
    {
        return {&form, form.cboCat, form.fgItems, form.fraQuery, form.prgQuery, form.cmdQuery, form.tmrQuery};
    }

    // The records are out of name order, to show the grid's sorting, and one name holds a tab, to
    // show what an export does with it. The x and y stand in pieces that no column of the grid
    // takes.
    const QStringList items = {
        QStringLiteral("12^INHALER USE^7^x^y^102^INH"),
        QStringLiteral("11^ASTHMA\tTRIGGERS^3^^^101^TRIG"),
        QStringLiteral("13^PEAK FLOW^0^^^103^PF"),
    };
};

TEST_F(QuickPickManager, OpensOnTheDefaultPickListWithItsItemsByTopic)
{
    frmManageEd form;
    form.m_iDefaultCat = 6;
    run(form, [&](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Manage Education Quick Picks"));
        EXPECT_EQ(form.cboCat->currentText(), QStringLiteral("Asthma Care"));
        EXPECT_EQ(form.cboCat->itemText(0), QStringLiteral("Diabetes"));
        grid::Grid &grid = *form.fgItems;
        EXPECT_EQ(rowTexts(grid, 0), (QStringList{"Freq", "Education Topic", "EDT ien", "ITEM ien", "Mnemonic"}));
        // The row takes pieces 3, 2, 1, 6 and 7 of the record "11^ASTHMA\tTRIGGERS^3^^^101^TRIG".
        // On screen the tab is kept; only the export replaces it.
        EXPECT_EQ(rowTexts(grid, 1), (QStringList{"3", "ASTHMA\tTRIGGERS", "11", "101", "TRIG"}));
        // In order of name, though the server lists INHALER USE first.
        EXPECT_EQ(column(grid, frmManageEd::ColTopic), (QStringList{"ASTHMA\tTRIGGERS", "INHALER USE", "PEAK FLOW"}));
        // Only the frequency and the name are seen. The later columns stay in the grid because the
        // commands and the export take their values from them.
        for (int c = 0; c < grid.cols(); ++c)
            EXPECT_EQ(grid.colHidden(c), c >= frmManageEd::ColEdtIen) << c;
        // The first item is already the current row, so a command on an item has one to work on as
        // soon as the window opens.
        EXPECT_EQ(grid.row(), 1);
        EXPECT_FALSE(form.fraQuery->isVisible());
        EXPECT_EQ(form.cmdQuery->toolTip(), QStringLiteral("Run Query to populate Items "));
        form.cboCat->setCurrentIndex(0); // the user picks another list
        EXPECT_EQ(column(grid, frmManageEd::ColItemIen), QStringList{"301"});
        dialog.close();
    });
    // Choosing another list reads its items, but not the pick lists again.
    EXPECT_EQ(argumentsOf("TAVEDTPR GETCATS").size(), 1);
}

TEST_F(QuickPickManager, WithoutAnEditablePickListItOffersToAddOne)
{
    replyText("TAVEDTPR GETCATS", QStringLiteral("^^^42^0"), QString());
    // Answers the offer made while the window opens; the No leaves it open with an empty combo box
    // and only the title row.
    prompts.answer(ui::IDNO, QStringLiteral("You do not have edit access to any categories. Do you wish to add a new category?"),
                   QStringLiteral("Add Category?"));
    frmManageEd form;
    run(form, [&](QDialog &dialog) {
        EXPECT_EQ(form.cboCat->count(), 0);
        EXPECT_EQ(form.fgItems->rows(), 1);
        // Yes makes one; the list then comes back with it.
        prompts.answer(ui::IDYES, QStringLiteral("Do you wish to add a new category?"));
        // Runs while the add form is up. Its replies are registered before OK is pressed, because
        // the save and the reading of the pick lists that follows need them.
        prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &add) {
            replyText("TAVEDTPR SETCAT", QStringLiteral("MINE^^^^42^^^"), QStringLiteral("6"));
            replyText("TAVEDTPR SETMGR", QStringLiteral("6^42^1"), QStringLiteral("1"));
            reply("TAVEDTPR GETCATS", QStringLiteral("^^^42^0"), {QStringLiteral("DIABETES^5"), QStringLiteral("MINE^6")});
            static_cast<modShared::frmAddCategory &>(add).txtCat->setText(QStringLiteral("Mine"));
            click(add, "cmdOK");
        });
        replyText("TAVEDTPR GETCATS", QStringLiteral("^^^42^0"), QString());
        // Called directly to repeat the offer in the open window. GETCATS is still empty at this
        // point, and it is the add form's handler that changes the reply to include MINE.
        form.LoadCats();
        // The number the server gave to SETCAT becomes the default, so the reload lands on the new
        // list and not on DIABETES, which comes first.
        EXPECT_EQ(form.m_iDefaultCat, 6);
        EXPECT_EQ(form.cboCat->currentText(), QStringLiteral("Mine"));
        // The title row and the three items the fixture serves for list 6.
        EXPECT_EQ(form.fgItems->rows(), 4);
        dialog.close();
    });
}

TEST_F(QuickPickManager, ZeroFreqWithoutAPickListAsksNothing)
{
    replyText("TAVEDTPR GETCATS", QStringLiteral("^^^42^0"), QString());
    prompts.answer(ui::IDNO, QStringLiteral("Do you wish to add a new category?"), QStringLiteral("Add Category?"));
    frmManageEd form;
    run(form, [&](QDialog &dialog) {
        // The case under test: with no list in the combo box there is no list number to send for a
        // reset.
        ASSERT_EQ(form.cboCat->currentIndex(), -1);
        click(dialog, "cmdFreq");
        dialog.close();
    });
    EXPECT_TRUE(argumentsOf("TAVEDTPR SETFREQ").isEmpty());
    // The reset question would be a second message, so this shows that the command ends before
    // asking and not only before sending.
    EXPECT_EQ(prompts.messages().size(), 1) << "only the offer of a new pick list";
}

TEST_F(QuickPickManager, AddRenameAndZeroSendTheirItemTexts)
{
    reply("TAVVPED GETTYPES", QStringLiteral("0"), {QStringLiteral("ASTHMA^ASTHMA^^^^C"), QStringLiteral("AS-SPACER^ASTHMA^^^77^")});
    replyText("TAVEDTPR SETITEM", QStringLiteral("6^77^^^^^1"), QStringLiteral("104"));
    replyText("TAVEDTPR GETLNAME", QStringLiteral("12"), QStringLiteral("AS-INHALER USE"));
    replyText("TAVEDTPR SETFREQ", QStringLiteral("6^^^0"), QStringLiteral("1"));
    prompts.answer(ui::IDYES,
                   QStringLiteral("Note: the frequency values are either populated by a query or incremented when an item is "
                                  "added to a visit.\r\n\r\nDo you want to reset the frequency values to zero for all items in "
                                  "this pick list?"),
                   QStringLiteral("Reset Frequency Values"));
    frmManageEd form;
    form.m_iDefaultCat = 6;
    // Set here only to see it handed on: the lookup's handler below expects the same value in the
    // lookup.
    form.m_bRequireCACKey = true;
    run(form, [&](QDialog &dialog) {
        // Changed after the window has opened, so the first read shows three items and the read
        // after the add shows four.
        reply("TAVEDTPR GETITEMS", QStringLiteral("6"), items + QStringList{QStringLiteral("77^SPACER^0^^^104^SP")});
        prompts.onForm(QStringLiteral("frmLookupEd2"), [&](QDialog &selector) {
            auto &topic = static_cast<modShared::frmLookupEd2 &>(selector);
            EXPECT_TRUE(topic.m_bRequireCACKey);
            EXPECT_TRUE(topic.fgEd->isVisible()); // the category list
            // Row 1 is the heading ASTHMA. Opening it makes its topic AS-SPACER, number 77,
            // available in row 2, and 77 is what SETITEM then carries.
            topic.fgEd->toggleNode(1);
            topic.fgEd->setRow(2);
            click(selector, "cmdOK");
        });
        click(dialog, "cmdAdd");
        // The row is found by 104, the number SETITEM answered, so the new item is the current one
        // wherever sorting puts it.
        EXPECT_EQ(form.fgItems->textMatrix(form.fgItems->row(), frmManageEd::ColItemIen), QStringLiteral("104"));

        // Row 2 of the sorted grid is INHALER USE, between ASTHMA TRIGGERS and PEAK FLOW.
        form.fgItems->setRow(2);
        prompts.onForm(QStringLiteral("frmRename"), [&](QDialog &rename) {
            auto &r = static_cast<modShared::frmRename &>(rename);
            EXPECT_EQ(r.txtName->text(), QStringLiteral("INHALER USE"));
            EXPECT_EQ(r.m_sTableIen, QStringLiteral("12"));
            EXPECT_EQ(r.m_sItemIen, QStringLiteral("102"));
            EXPECT_EQ(r.m_sCat, QStringLiteral("6"));
            click(rename, "cmdCancel");
        });
        click(dialog, "cmdRename");
        // The items are read again even after a cancelled rename, and the current row goes back to
        // the same item.
        EXPECT_EQ(form.fgItems->textMatrix(form.fgItems->row(), frmManageEd::ColItemIen), QStringLiteral("102"));

        click(dialog, "cmdFreq");
        dialog.close();
    });
    EXPECT_EQ(argumentsOf("TAVEDTPR SETITEM"), QStringList{QStringLiteral("6^77^^^^^1")});
    EXPECT_EQ(argumentsOf("TAVEDTPR SETFREQ"), QStringList{QStringLiteral("6^^^0")});
    EXPECT_EQ(argumentsOf("TAVEDTPR GETITEMS").size(), 4); // opened, added, renamed, zeroed
}

TEST_F(QuickPickManager, DeletingSelectedItemsStopsAtTheFirstFailure)
{
    frmManageEd form;
    form.m_iDefaultCat = 6;
    // The expected deletes follow the grid's order, items 101, 102 and 103, not the order in which
    // the server listed them. Each carries the topic in its second piece, the 1 that marks a
    // delete in its fourth and the item in its eighth.
    checkDeleteStopsAtTheFirstRefusal(parts(form), QStringLiteral("TAVEDTPR"),
                                      {"6^11^^1^^^^101", "6^12^^1^^^^102", "6^13^^1^^^^103"}, QStringLiteral("Item in use"));
}

TEST_F(QuickPickManager, ActionsOnItemsNeedARow)
{
    // An empty list leaves the title row alone, so no row can stand for an item. Delete, Rename
    // and Export each answer with a box of their own, in the order queued here.
    reply("TAVEDTPR GETITEMS", QStringLiteral("6"), {});
    prompts.answer(ui::IDOK, QStringLiteral("You must first select the pick list entry that you wish to delete."), QStringLiteral("Select Entry"));
    prompts.answer(ui::IDOK, QStringLiteral("You must first select the pick list entry that you wish to rename."), QStringLiteral("Select Entry"));
    prompts.answer(ui::IDOK, QStringLiteral("There is no data to export for this pick list."), QStringLiteral("No Records"));
    frmManageEd form;
    form.m_iDefaultCat = 6;
    run(form, [&](QDialog &dialog) {
        EXPECT_EQ(form.fgItems->rows(), 1);
        click(dialog, "cmdDelete");
        click(dialog, "cmdRename");
        click(dialog, "cmdExport");
        dialog.close();
    });
}

TEST_F(QuickPickManager, ExportWritesTheGridWithPlainCellsAndImportReadsItBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("asthma care.zge"));
    prompts.onFile({file});
    prompts.answer(ui::IDOK, QStringLiteral("Pick list was saved to the file named: ") + file, QStringLiteral("Pick List Exported"));
    frmManageEd form;
    form.m_iDefaultCat = 6;
    run(form, [&](QDialog &dialog) {
        click(dialog, "cmdExport");
        dialog.close();
    });
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The export writes the hidden columns too, since the import needs the topic's number from the
    // third. The tab inside ASTHMA\tTRIGGERS becomes a space; kept, it would split the name and
    // push the number one column on.
    EXPECT_EQ(QString::fromUtf8(written.readAll()),
              QStringLiteral("Freq\tEducation Topic\tEDT ien\tITEM ien\tMnemonic\n"
                             "3\tASTHMA TRIGGERS\t11\t101\tTRIG\n"
                             "7\tINHALER USE\t12\t102\tINH\n"
                             "0\tPEAK FLOW\t13\t103\tPF\n"));
    // Closed before the import opens the same file.
    written.close();

    // Back in as a new pick list named after the file.
    replyText("TAVEDTPR SETCAT", QStringLiteral("ASTHMA CARE^^^^42^^^"), QStringLiteral("70"));
    replyText("TAVEDTPR SETMGR", QStringLiteral("70^42^1"), QStringLiteral("1"));
    reply("TAVEDTPR GETITEMS", QStringLiteral("70"), {});
    // Answers each SETITEM whatever its argument, so the items can be checked together at the end.
    // Any other call without a reply of its own fails and names itself.
    session().setFallback([](const testkit::FakeCall &call) {
        if (call.name == QStringLiteral("TAVEDTPR SETITEM"))
            return FakeReply::text(QStringLiteral("1"));
        return FakeReply::failure(QStringLiteral("no reply for ") + call.name);
    });
    prompts.onFile({file});
    prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &add) {
        auto &category = static_cast<modShared::frmAddCategory &>(add);
        // The name proposed comes from the file: "asthma care.zge" loses its extension and gets
        // capitals.
        EXPECT_EQ(category.txtCat->text(), QStringLiteral("Asthma Care"));
        EXPECT_FALSE(category.fraManagers->isVisible());
        // Registered only now, so list 70 appears in the pick lists read after the save and not
        // before.
        reply("TAVEDTPR GETCATS", QStringLiteral("^^^42^0"), {QStringLiteral("DIABETES^5"), QStringLiteral("ASTHMA CARE^70")});
        click(add, "cmdOK");
    });
    prompts.answer(ui::IDOK, QStringLiteral("The pick list items in file '") + file + QStringLiteral("' were imported."),
                   QStringLiteral("Items Imported"));
    frmManageEd importer;
    run(importer, [&](QDialog &dialog) {
        click(dialog, "cmdImport");
        // The import leaves its new list on view and makes it the default.
        EXPECT_EQ(importer.currentCat(), 70);
        EXPECT_EQ(importer.m_iDefaultCat, 70);
        dialog.close();
    });
    // The line "3\tASTHMA TRIGGERS\t11\t101\tTRIG" becomes "70^11^ASTHMA TRIGGERS^^^3": list,
    // topic, name and, in the sixth piece, the frequency. The old item number 101 and the mnemonic
    // are not sent; the new list's items get their own.
    EXPECT_EQ(argumentsOf("TAVEDTPR SETITEM"),
              (QStringList{"70^11^ASTHMA TRIGGERS^^^3", "70^12^INHALER USE^^^7", "70^13^PEAK FLOW^^^0"}));
}

TEST_F(QuickPickManager, ReplacingAnExportFileAsksFirst)
{
    frmManageEd form;
    form.m_iDefaultCat = 6;
    // The shared check does the work; the form only has to open on a list that has items to
    // export.
    checkReplacingAnExportFileAsksFirst(parts(form), QStringLiteral("kept.zge"));
}

// An import stops at the first item the server refuses or does not answer; the end says how
// many of the file's items went in, not that the file was imported.
TEST_F(QuickPickManager, ImportStopsAtTheFirstRefusedItemSaysHowManyWentAndStripsCarets)
{
    // A refusal comes as a reply that starts with -1 and its reason, a failure as no reply at all.
    // Both stop the import, but the user is told different things.
    const struct
    {
        const char *name;
        zv::testkit::FakeReply reply; // of the second item
        const char *told;
    } rows[] = {
        {"refused", zv::testkit::FakeReply::text(QStringLiteral("-1^Topic inactive")), "Topic inactive"},
        {"no reply", zv::testkit::FakeReply::failure(QStringLiteral("link down")), "TAVEDTPR SETITEM"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The calls are compared at the end of each pass, so those of the pass before must be
        // gone.
        session().clearCalls();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("wound CARE.ZGE"));
        // CR LF line ends as the old workstations wrote them; the first line is never an item.
        writeFile(file, "1\tTITLE ROW\t9\r\n2\tDRESS^ING\t21\r\n0\tBATHING\t22\r\n5\tLAST\t23\r\n");
        replyText("TAVEDTPR SETCAT", QStringLiteral("WOUND CARE.ZGE^^^^42^^^"), QStringLiteral("71"));
        replyText("TAVEDTPR SETMGR", QStringLiteral("71^42^1"), QStringLiteral("1"));
        // The caret in DRESS^ING is sent as a space. Since carets separate the pieces, keeping it
        // would move the frequency 2 from the sixth piece to the seventh.
        replyText("TAVEDTPR SETITEM", QStringLiteral("71^21^DRESS ING^^^2"), QStringLiteral("1"));
        // Goes straight to the session because the row holds a whole reply, which may be a failure
        // and not a text.
        session().reply(QStringLiteral("TAVEDTPR SETITEM"), zv::com::Variant(QStringLiteral("71^22^BATHING^^^0")), row.reply);
        reply("TAVEDTPR GETITEMS", QStringLiteral("71"), {});
        prompts.onFile({file});
        prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &add) {
            // A name in capitals keeps its extension.
            EXPECT_EQ(static_cast<modShared::frmAddCategory &>(add).txtCat->text(), QStringLiteral("Wound Care.zge"));
            click(add, "cmdOK");
        });
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told));
        // Of the file's three items DRESS ING went in, BATHING was refused or unanswered and LAST
        // was not sent, so the count is 1 of 3. The title row is not counted.
        prompts.answer(ui::IDOK,
                       QStringLiteral("1 of the 3 items in file '") + file
                           + QStringLiteral("' were imported; the others were refused or not sent."),
                       QStringLiteral("Items Not All Imported"));
        frmManageEd form;
        run(form, [&](QDialog &dialog) {
            click(dialog, "cmdImport");
            dialog.close();
        });
        // No call for LAST: the import ended at the second item.
        EXPECT_EQ(argumentsOf("TAVEDTPR SETITEM"), (QStringList{"71^21^DRESS ING^^^2", "71^22^BATHING^^^0"}));
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
}

// A line whose reply was lost may be stored: the import goes on with the next line, and the
// count it gives is what the new pick list holds, never one the server does not.
TEST_F(QuickPickManager, AnImportWithALostReplyCountsWhatTheNewPickListHolds)
{
    // The count is checked against the server's own list. When the lost line was stored the import
    // is reported as complete, when it was not the box says 2 of 3, and when the list cannot be
    // read no number is given.
    const struct
    {
        const char *name;
        bool stores;   // the line whose reply is lost was stored
        bool readable; // the new list can be read for the count
        QString told;
        const char *title;
    } cases[] = {
        {"stored", true, true, QStringLiteral("were imported."), "Items Imported"},
        {"not stored", false, true, QStringLiteral("2 of the 3 items in file '"), "Items Not All Imported"},
        {"list cannot be read", true, false, QStringLiteral("it cannot be told how many of them are on the pick list"),
         "No Reply from the Server"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session().clearCalls();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("wound.zge"));
        writeFile(file, "Freq\tEducation Topic\tEDT ien\n2\tDRESSING\t21\n0\tBATHING\t22\n5\tLAST\t23\n");
        replyText("TAVEDTPR SETCAT", QStringLiteral("WOUND^^^^42^^^"), QStringLiteral("71"));
        replyText("TAVEDTPR SETMGR", QStringLiteral("71^42^1"), QStringLiteral("1"));
        // What the new list holds on the server. The SETITEM handler fills it and the GETITEMS
        // handler reads it, so both share it and it lives as long as either of them.
        auto held = std::make_shared<QStringList>();
        const bool stores = c.stores;
        serve("TAVEDTPR SETITEM", [this, held, stores](const testkit::FakeCall &call) {
            const QStringList p = call.params.toString().split(QLatin1Char('^'));
            // The second line's reply is lost, whether or not it was stored.
            const bool second = p.value(1) == QLatin1String("22");
            // Asked for from inside the handler, so the line is handled first and only its answer
            // goes missing. The third line's reply arrives as usual.
            if (second)
                session().loseReplies(QStringLiteral("TAVEDTPR SETITEM"));
            // Keeps the pieces in the order GETITEMS lists them: "71^21^DRESSING^^^2" is held as
            // "21^DRESSING^2".
            if (!second || stores)
                *held << p.value(1) + QLatin1Char('^') + p.value(2) + QLatin1Char('^') + p.value(5);
            return FakeReply::text(QString::number(held->size()));
        });
        const bool readable = c.readable;
        serve("TAVEDTPR GETITEMS", [held, readable](const testkit::FakeCall &call) {
            EXPECT_EQ(call.params.toString(), QStringLiteral("71"));
            // The copy is made at the time of the call, so the read after the import sees whatever
            // was stored by then.
            return readable ? FakeReply::list(*held) : FakeReply::failure(QStringLiteral("link down"));
        });
        prompts.onFile({file});
        prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &add) { click(add, "cmdOK"); });
        prompts.answer(ui::IDOK, c.told, QString::fromUtf8(c.title));
        frmManageEd form;
        run(form, [&](QDialog &dialog) {
            click(dialog, "cmdImport");
            dialog.close();
        });
        // Every line sent once; the lost one never again.
        EXPECT_EQ(argumentsOf("TAVEDTPR SETITEM"), (QStringList{"71^21^DRESSING^^^2", "71^22^BATHING^^^0", "71^23^LAST^^^5"}));
        // In the third case the server holds all three, although the user was told that the number
        // is not known.
        EXPECT_EQ(held->size(), c.stores ? 3 : 2);
    }
}

TEST_F(QuickPickManager, ImportFillsTheNewPickListEvenWhenItsManagerWasNotSet)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("asthma.zge"));
    // Its blank lines are no items: none is sent, and the box counts the one item.
    writeFile(file, "Freq\tEducation Topic\tEDT ien\n\n3\tASTHMA TRIGGERS\t11\n \t\n");
    replyText("TAVEDTPR SETCAT", QStringLiteral("ASTHMA^^^^42^^^"), QStringLiteral("72"));
    // The list itself is stored as 72; only the entry that makes the user its manager is refused.
    replyText("TAVEDTPR SETMGR", QStringLiteral("72^42^1"), QStringLiteral("-1^Manager file locked"));
    replyText("TAVEDTPR SETITEM", QStringLiteral("72^11^ASTHMA TRIGGERS^^^3"), QStringLiteral("1"));
    reply("TAVEDTPR GETITEMS", QStringLiteral("72"), {});
    prompts.onFile({file});
    prompts.answer(ui::IDOK, QStringLiteral("was saved, but you could not be made its manager:\r\n\r\nManager file locked"),
                   QStringLiteral("Error"));
    // The refused manager entry keeps the form open after OK, so it is left with Cancel. The list
    // already exists by then, and the import goes on into 72 despite the Cancel.
    prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &add) {
        click(add, "cmdOK");
        click(add, "cmdCancel");
    });
    prompts.answer(ui::IDOK, QStringLiteral("were imported."), QStringLiteral("Items Imported"));
    frmManageEd form;
    run(form, [&](QDialog &dialog) {
        click(dialog, "cmdImport");
        EXPECT_EQ(form.m_iDefaultCat, 72);
        dialog.close();
    });
    // One save only: leaving the form and importing do not make the list a second time.
    EXPECT_EQ(argumentsOf("TAVEDTPR SETCAT").size(), 1);
    EXPECT_EQ(argumentsOf("TAVEDTPR SETITEM"), QStringList{"72^11^ASTHMA TRIGGERS^^^3"});
}

TEST_F(QuickPickManager, AFileThatCannotBeReadOrACancelledCategoryImportsNothing)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("gone.zge"));
    const QString present = dir.filePath(QStringLiteral("here.zge"));
    writeFile(present, "Freq\tEducation Topic\tEDT ien\n1\tX\t9\n");
    // Three presses of Import follow, and the answers are queued in their order: a missing file
    // with its error box, a readable file with the category form cancelled, and a cancelled file
    // dialog.
    prompts.onFile({missing});
    prompts.answer(ui::IDOK, QStringLiteral("Error in module frmManageEd at cmdImport_Click"), QStringLiteral("System Error"));
    prompts.onFile({present});
    prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &add) { click(add, "cmdCancel"); });
    prompts.onFile({}); // the open dialog cancelled
    frmManageEd form;
    form.m_iDefaultCat = 6;
    run(form, [&](QDialog &dialog) {
        click(dialog, "cmdImport"); // unreadable: no category dialog, no pick list
        click(dialog, "cmdImport"); // the category dialog cancelled
        click(dialog, "cmdImport");
        dialog.close();
    });
    EXPECT_TRUE(argumentsOf("TAVEDTPR SETCAT").isEmpty());
    EXPECT_TRUE(argumentsOf("TAVEDTPR SETITEM").isEmpty());
}

// A file without a line of items is refused before anything is made: the box names the file,
// and no pick list is added that would stay empty.
TEST_F(QuickPickManager, AFileWithoutItemLinesIsRefusedBeforeAPickListIsMade)
{
    // The first line is taken as titles, so a file needs a later line that is more than blanks and
    // tabs. The last row has two such lines and still counts as empty.
    const struct
    {
        const char *name;
        const char *text;
    } rows[] = {
        {"an empty file", ""},
        {"the column titles alone", "Freq\tEducation Topic\tEDT ien\n"},
        {"blank lines after the titles", "Freq\tEducation Topic\tEDT ien\r\n\r\n \t \t\n"},
    };
    QTemporaryDir dir;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = dir.filePath(QStringLiteral("nothing.zge"));
        writeFile(file, row.text);
        prompts.onFile({file});
        // The check comes before the category form: none is expected here, and the box is the one
        // answer queued after the file.
        prompts.answer(ui::IDOK,
                       QStringLiteral("The file '%1' holds no pick list items: nothing was imported, and no pick list was added.")
                           .arg(file),
                       QStringLiteral("Nothing to Import"));
        frmManageEd form;
        form.m_iDefaultCat = 6;
        run(form, [&](QDialog &dialog) {
            click(dialog, "cmdImport");
            dialog.close();
        });
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
    // Checked once after all rows, with the calls never cleared in between, so one save in any
    // pass would show.
    EXPECT_TRUE(argumentsOf("TAVEDTPR SETCAT").isEmpty());
    EXPECT_TRUE(argumentsOf("TAVEDTPR SETITEM").isEmpty());
}

// The new pick list's save lost its reply and the read-back failed too: the box names the steps
// not sent, the form stays, and left with Cancel nothing is imported into a list that cannot be
// told; the pick lists are read again, as the user is told, so the one the server made shows.
TEST_F(QuickPickManager, AnImportWhosePickListCannotBeToldImportsNothingAndShowsThePickLists)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("wound.zge"));
    writeFile(file, "Freq\tEducation Topic\tEDT ien\n2\tDRESSING\t21\n");
    const QString lists = QStringLiteral("^^^42^0");
    // The server does store the list as 71; only the answer is lost, by the loseReplies below.
    serve("TAVEDTPR SETCAT", [](const testkit::FakeCall &) { return FakeReply::text(QStringLiteral("71")); });
    prompts.onFile({file});
    prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &add) {
        // The reading of the pick lists fails only from here on, because the window needed the
        // good reply to open. This read is the one that would show whether WOUND was stored.
        session().reply(QStringLiteral("TAVEDTPR GETCATS"), com::Variant(lists), FakeReply::failure(QStringLiteral("link down")));
        session().loseReplies(QStringLiteral("TAVEDTPR SETCAT"));
        click(add, "cmdOK");
        // With the outcome unknown the form stays up, and SETCAT is not sent again on its own.
        EXPECT_TRUE(add.isVisible());
        click(add, "cmdCancel");
    });
    prompts.answer(ui::IDOK,
                   QStringLiteral("it cannot be told whether the category WOUND was stored. Not sent until that is known: your "
                                  "entry as a manager of WOUND and the 1 item of file '%1'.")
                       .arg(file),
                   modShared::LostReplyTitle())
        .during([&] {
            // The server answers again, the pick list on it.
            reply("TAVEDTPR GETCATS", lists,
                  {QStringLiteral("DIABETES^5"), QStringLiteral("ASTHMA CARE^6"), QStringLiteral("WOUND^71")});
        });
    frmManageEd form;
    form.m_iDefaultCat = 6;
    // Copied out while the window is open and compared after it has closed.
    QStringList shown;
    run(form, [&](QDialog &dialog) {
        click(dialog, "cmdImport");
        for (int i = 0; i < form.cboCat->count(); ++i)
            shown << form.cboCat->itemText(i);
        dialog.close();
    });
    EXPECT_TRUE(shown.contains(QStringLiteral("Wound"))) << shown.join(u'|').toStdString();
    // The save went out once. Sending it again could have made a second WOUND.
    EXPECT_EQ(argumentsOf("TAVEDTPR SETCAT").size(), 1);
    EXPECT_TRUE(argumentsOf("TAVEDTPR SETITEM").isEmpty());
}

// Runs the manager with queries in the background. The query's reply is held back, so a test can
// look at the window, move the clock, cancel or close while the query is still running.
class QuickPickQuery : public PickListQueryFixture<QuickPickManager>
{
protected:
    void SetUp() override
    {
        PickListQueryFixture::SetUp();
        // The only query answered here has list 5 in its first piece and clinic 44 in its third,
        // so a query form filled in differently would send an argument without a reply.
        replyText("TAVEDTPR QUERY", QStringLiteral("5^^44^^^3230302^3240301"), QStringLiteral("1"));
    }

    // Starts a background query into pick list 5 by clinic 44.
    void startQuery(QDialog &dialog)
    {
        // Has to be registered before the press below, which opens the query form and returns only
        // when the form has closed. The query is then still running.
        prompts.onForm(QStringLiteral("frmFilter"), [&](QDialog &filter) {
            auto &f = static_cast<modShared::frmFilter &>(filter);
            EXPECT_TRUE(f.m_bUseAsync);
            EXPECT_EQ(f.m_sRpcRoutine, QStringLiteral("TAVEDTPR"));
            EXPECT_EQ(f.cboTo->currentText(), QStringLiteral("ASTHMA CARE")); // the current list proposed
            // Moves the target from the proposed list 6 to DIABETES, list 5, so that the list on
            // view and the list being filled differ.
            f.cboTo->setCurrentIndex(0);
            f.setClinic(QStringLiteral("CHEST CLINIC"), QStringLiteral("44"));
            click(filter, "cmdOK");
        });
        click(dialog, "cmdQuery");
    }
    // Tells the shared checks how often the pick lists were read, counted from the calls so far.
    int catLoads() const override { return int(argumentsOf("TAVEDTPR GETCATS").size()); }
};

TEST_F(QuickPickQuery, ThePanelCountsTheSecondsAndRefreshesTheTargetEveryTwenty)
{
    frmManageEd form;
    form.m_iDefaultCat = 6;
    run(form, [&](QDialog &dialog) {
        // The start is passed as a function, so the check can look at the window before the query
        // and choose the moment it begins.
        checkPanelCountsAndReloadsTheTarget(parts(form), [&] { startQuery(dialog); }, 5, 1,
                                            QStringLiteral("The pick list query has finished."));
        dialog.close();
    });
}

TEST_F(QuickPickQuery, AQueryWhoseStartIsLostIsLookedForBeforeItRunsAgain)
{
    frmManageEd form;
    form.m_iDefaultCat = 6;
    run(form, [&](QDialog &dialog) {
        // The form is filled with the same list and clinic as in startQuery, so the argument sent
        // is the one SetUp has a reply for.
        checkALostStartIsLookedForBeforeItRunsAgain(
            parts(form), dialog, QStringLiteral("frmFilter"),
            [](modShared::frmFilter &f) {
                f.cboTo->setCurrentIndex(0);
                f.setClinic(QStringLiteral("CHEST CLINIC"), QStringLiteral("44"));
            },
            QStringLiteral("TAVEDTPR"), QStringLiteral("DIABETES"), QStringLiteral("The pick list query has finished."));
        dialog.close();
    });
}

// A tick of the query while the topic is being chosen shows the query's pick list again; the
// topic still goes into the pick list it was added to.
TEST_F(QuickPickQuery, AddGoesIntoThePickListOnViewWhenItWasAsked)
{
    reply("TAVVPED GETTYPES", QStringLiteral("0"), {QStringLiteral("ASTHMA^ASTHMA^^^^C"), QStringLiteral("AS-SPACER^ASTHMA^^^77^")});
    // Registered for list 6 alone: an add that followed the view into list 5 would send
    // "5^77^^^^^1" and find no reply.
    replyText("TAVEDTPR SETITEM", QStringLiteral("6^77^^^^^1"), QStringLiteral("104"));
    frmManageEd form;
    form.m_iDefaultCat = 6;
    run(form, [&](QDialog &dialog) {
        startQuery(dialog); // into 5, now on view
        // Back to ASTHMA CARE while the query goes on filling list 5.
        form.cboCat->setCurrentIndex(1);
        prompts.onForm(QStringLiteral("frmLookupEd2"), [&](QDialog &selector) {
            // Twenty seconds, the panel's refresh interval, pass while the topic is being chosen.
            // The refresh puts list 5 on view behind the lookup, as the next line confirms.
            clock.advance(20000);
            EXPECT_EQ(form.currentCat(), 5);
            auto &topic = static_cast<modShared::frmLookupEd2 &>(selector);
            topic.fgEd->toggleNode(1);
            topic.fgEd->setRow(2);
            click(selector, "cmdOK");
        });
        click(dialog, "cmdAdd");
        // Ends the query before the window closes, since closing alone would leave it running.
        click(dialog, "cmdCancelQuery");
        dialog.close();
    });
    // The list was fixed when Add was pressed, not when the topic was accepted; by then list 5 was
    // on view.
    EXPECT_EQ(argumentsOf("TAVEDTPR SETITEM"), QStringList{"6^77^^^^^1"});
}

TEST_F(QuickPickQuery, CancellingTheQueryAbandonsItsCall)
{
    frmManageEd form;
    form.m_iDefaultCat = 6;
    run(form, [&](QDialog &dialog) {
        startQuery(dialog);
        // Taken while the query is still running, to compare with the call the session is told to
        // abandon.
        const RpcHandle handle = form.runningQuery()->pendingHandle();
        click(dialog, "cmdCancelQuery");
        EXPECT_EQ(session().abortedHandles(), QList<RpcHandle>{handle});
        EXPECT_FALSE(form.fraQuery->isVisible());
        EXPECT_TRUE(form.cmdQuery->isEnabled());
        // Neither the panel's timer nor another may go on after the cancel.
        EXPECT_EQ(clock.activeTimers(), 0);
        dialog.close();
    });
    // Counted again after the window has closed: closing does not abandon the same call a second
    // time.
    EXPECT_EQ(session().abortedHandles().size(), 1);
}

TEST_F(QuickPickQuery, ClosingTheWindowLeavesARunningQueryToAnnounceItsEnd)
{
    {
        // In a block of its own, so the form is destroyed before the reply is released and the
        // notice cannot depend on it.
        frmManageEd form;
        form.m_iDefaultCat = 6;
        run(form, [&](QDialog &dialog) {
            startQuery(dialog);
            dialog.close();
        });
        EXPECT_EQ(form.runningQuery(), nullptr);
        // The window's timer ends with the window, while the call itself is left alone: no handle
        // is aborted.
        EXPECT_EQ(clock.activeTimers(), 0);
    }
    EXPECT_TRUE(session().abortedHandles().isEmpty());
    // Queued before the release, since the notice may come up as soon as the reply is in.
    prompts.answer(ui::IDOK, QStringLiteral("The pick list query has finished."), QStringLiteral("Information"));
    session().releaseAsyncReplies();
    // The notice comes by way of the event loop, so the test waits for it to be shown and does not
    // check at once.
    EXPECT_TRUE(testkit::waitFor([&] { return prompts.unused().isEmpty(); }));
}

// The notice of the end stays up while the panel's timer runs on: the run ends and the target
// is reloaded behind it, and the query form is still there when the box closes.
TEST_F(QuickPickQuery, TheFinishedNoticeMayStayUpPastSeveralTicks)
{
    frmManageEd form;
    form.m_iDefaultCat = 6;
    run(form, [&](QDialog &dialog) {
        // The query fills list 5 while the form was opened on 6, so the check has a target that
        // differs from the default list.
        checkFinishedNoticeMayStayUp(parts(form), [&] { startQuery(dialog); }, 5,
                                     QStringLiteral("The pick list query has finished."));
        dialog.close();
    });
}

TEST_F(QuickPickQuery, ClosingTheWindowWhileTheQueryFormIsOpenLeavesNothingBehind)
{
    frmManageEd form;
    form.m_iDefaultCat = 6;
    run(form, [&](QDialog &dialog) {
        // Closes the manager from behind its own open query form, so the press of Query comes back
        // to a window that is already closed.
        prompts.onForm(QStringLiteral("frmFilter"), [&](QDialog &) { dialog.close(); });
        click(dialog, "cmdQuery");
    });
    // The press must not go on to start a query: nothing is running, the timer is idle and no
    // QUERY call was made.
    EXPECT_EQ(form.runningQuery(), nullptr);
    EXPECT_TRUE(form.cmdQuery->isEnabled());
    EXPECT_FALSE(form.tmrQuery->isActive());
    EXPECT_TRUE(session().callsOf(QStringLiteral("TAVEDTPR QUERY")).isEmpty());
}

TEST_F(QuickPickQuery, ACancelledQueryFormRunsNothing)
{
    frmManageEd form;
    form.m_iDefaultCat = 6;
    run(form, [&](QDialog &dialog) {
        prompts.onForm(QStringLiteral("frmFilter"), [&](QDialog &filter) { click(filter, "cmdCancel"); });
        click(dialog, "cmdQuery");
        // After a cancel the window has to be ready for another query, with no run left over and
        // the panel hidden.
        EXPECT_EQ(form.runningQuery(), nullptr);
        EXPECT_TRUE(form.cmdQuery->isEnabled());
        EXPECT_FALSE(form.fraQuery->isVisible());
        dialog.close();
    });
}

// Each access key reaches one control: Alt+E exports, and Edit Pick Lists has a key of its own.
TEST_F(QuickPickManager, EachAccessKeyReachesOneControl)
{
    frmManageEd form;
    run(form, [&](QDialog &dialog) {
        // The function returns the access keys used more than once, so a clash shows up in the
        // failure text.
        EXPECT_EQ(testkit::duplicateMnemonics(dialog), QStringList());
        EXPECT_EQ(form.cmdExport->text(), QStringLiteral("&Export"));
        dialog.close();
    });
}

// Alt+E presses Export (it asks for the file), Alt+T Edit Pick Lists (once both were Alt+E,
// which only moved the focus).
TEST_F(QuickPickManager, AltEExportsAndAltTEditsThePickLists)
{
    // The flags are set when the dialogs really come up. A key that only moved the focus would
    // leave them false and the wait would run out.
    bool asked = false;
    prompts.onFile({}).during([&] { asked = true; });
    bool edited = false;
    prompts.onForm(QStringLiteral("frmCategories"), [&](QDialog &categories) {
        edited = true;
        click(categories, "cmdExit");
    });
    frmManageEd form;
    form.m_iDefaultCat = 6;
    run(form, [&](QDialog &dialog) {
        // A shortcut reaches only the active window, so activation is a condition for the key
        // press and not part of what is tested.
        ASSERT_TRUE(testkit::activate(&dialog));
        // The focus starts in the grid, away from the buttons, so the key has to work as a
        // shortcut of the window.
        form.fgItems->setFocus();
        QTest::keyClick(&dialog, Qt::Key_E, Qt::AltModifier);
        EXPECT_TRUE(testkit::waitFor([&] { return asked; }));
        // The file prompt has come and gone since the last key, so the window is made active again
        // before the next.
        ASSERT_TRUE(testkit::activate(&dialog));
        QTest::keyClick(&dialog, Qt::Key_T, Qt::AltModifier);
        EXPECT_TRUE(testkit::waitFor([&] { return edited; }));
        dialog.close();
    });
}

// With the connection gone (a lost reply, No to reconnecting) no command of the window reads or
// sends: each stops at once with one box that says so and offers the sign-on, no form opens, and
// the items stay as shown. Signed on from the box, the command goes on.
TEST_F(QuickPickManager, SignedOffEveryCommandStopsAtOnceAndTheItemsStay)
{
    // One row per command, with the words that end its box: each says what was not done.
    const struct
    {
        const char *button;
        const char *cannot;
    } rows[] = {
        {"cmdEditCat", "nothing was read or sent"},  {"cmdAdd", "nothing was added"},
        {"cmdRename", "nothing was renamed"},        {"cmdDelete", "nothing was deleted"},
        {"cmdTKC", "nothing was read or sent"},      {"cmdQuery", "no query was run"},
        {"cmdFreq", "nothing was reset"},            {"cmdImport", "nothing was imported"},
    };
    frmManageEd form;
    form.m_iDefaultCat = 6;
    run(form, [&](QDialog &dialog) {
        const QStringList shown = column(*form.fgItems, frmManageEd::ColTopic);
        ASSERT_EQ(shown.size(), 3);
        for (const auto &row : rows) {
            SCOPED_TRACE(row.button);
            // Delete and Rename need a current row. With one set, the box they show is about the
            // connection and not about a missing selection.
            form.fgItems->setRow(1);
            session().setConnectionState(0);
            // Counted before the press, so that even a failed attempt to call the server shows as
            // a difference.
            const qsizetype calls = session().calls().size();
            prompts.clearShown();
            prompts.answer(ui::IDOK, QStringLiteral("The connection to the server is gone, so ") + QString::fromLatin1(row.cannot),
                           QStringLiteral("Not Connected"));
            click(dialog, row.button);
            EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
            // One box only: the missing connection is not followed by a second error.
            EXPECT_EQ(prompts.shown().size(), 1);
            EXPECT_EQ(session().calls().size(), calls) << "nothing read or sent";
            EXPECT_EQ(column(*form.fgItems, frmManageEd::ColTopic), shown);
            // Both pick lists are still in the combo box, so nothing was emptied in an attempt to
            // read them again.
            EXPECT_EQ(form.cboCat->count(), 2);
        }

        // Signed on from the box, the reset goes on to its question.
        const testkit::LentSignOn lent(session());
        session().setConnectionState(0);
        // Retry is the answer that signs on. The command must then go on by itself to its
        // question, without a second press.
        prompts.answer(ui::IDRETRY, QStringLiteral("nothing was reset"), QStringLiteral("Not Connected"));
        // No to the reset question, so no counts are sent to be zeroed.
        prompts.answer(ui::IDNO, QString());
        click(dialog, "cmdFreq");
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        // A single sign-on serves the command, and the session is connected again afterwards.
        EXPECT_EQ(lent.signs(), 1);
        EXPECT_EQ(session().ConnectionState(), 1);
        dialog.close();
    });
}

// A query whose start was lost with the connection cannot be looked for: the words say the list
// cannot be read now, not that it is read again.
TEST_F(QuickPickManager, AQueryLostWithTheConnectionSaysTheListCannotBeReadNow)
{
    const struct
    {
        const char *name;
        int connection;
        const char *words;
    } rows[] = {
        {"connected", 1, "The list is read again: look at it in a while"},
        {"signed off", 0, "The connection to the server is gone, so the list cannot be read now: once you have signed on again, "
                          "look at it in a while"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        session().setConnectionState(row.connection);
        // The words are asked for directly, without a window or a query; only the session's
        // connection state differs between the two rows.
        const QString text = modShared::pickLists::LostQueryText(modShared::ReadBack::Unreadable, QStringLiteral("Asthma Care"));
        EXPECT_TRUE(text.contains(QString::fromLatin1(row.words))) << text.toStdString();
        // Checked both ways, so the signed-off text cannot promise a new read beside its own
        // words.
        EXPECT_EQ(text.contains(QStringLiteral("read again")), row.connection == 1);
    }
    // The last row leaves the session signed off, so the connection is put back before the fixture
    // is torn down.
    session().setConnectionState(1);
}
