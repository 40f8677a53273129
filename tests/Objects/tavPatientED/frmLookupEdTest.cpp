/*
 * Exercises the topic selector, one window with five ways to find a topic, numbered by option:
 * category tree 0, name list 1, disease 2, pick list 3 and service 4. The run helper opens a
 * selector in a given option, lets a script work on it and keeps its outcome once it is gone.
 * Settings stored earlier are put into params before the selector opens, and those it writes back
 * are looked up in saved.
 */
#include "PatEdFixture.h"

#include "Objects/shared/forms/picklists/frmManageEd.h"
#include "Objects/tavPatientED/frmLookupEd.h"
#include "platform/grid/Grid.h"
#include "testkit/Mnemonics.h"
#include "testkit/UserInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace zv;
using KepTavPatientED::frmLookupEd;
using testkit::FakeReply;

class PickListSelector : public PatEdFixture
{
protected:
    void SetUp() override
    {
        PatEdFixture::SetUp();
        // One category and two topics make three records, and the item count takes in all of them,
        // hence the 3 items expected below.
        reply("TAVVPED GETTYPES", QStringLiteral("0"),
              {QStringLiteral("DIABETES^DIA^^^1^C"), QStringLiteral("DM-DIET^DIABETES^^^11^"),
               QStringLiteral("DM-EXERCISE^DIABETES^^^12^")});
        reply("TAVVPED GETTOPIC", QString(), {QStringLiteral("101^DIET"), QStringLiteral("102^EXERCISE")});
        reply("TAVVPOV GET", QStringLiteral("456"), {});
        reply("TAVVCPT GET", QStringLiteral("^^456^SURGICAL"), {});
        reply("TAVEDTPR GETCATS", QStringLiteral("^12^9^^0"), {QStringLiteral("DIABETES CARE^1"), QStringLiteral("GENERAL^2")});
        // The last piece asks for all pick lists: with 1 the reply also has EVERYONE. Pieces 2 and
        // 3 are the fixture's location 12 and user 9.
        reply("TAVEDTPR GETCATS", QStringLiteral("^12^9^^1"),
              {QStringLiteral("DIABETES CARE^1"), QStringLiteral("GENERAL^2"), QStringLiteral("EVERYONE^3")});
        reply("TAVEDTPR GETITEMS", QStringLiteral("1^456"),
              {QStringLiteral("11^DM-DIET^^1"), QStringLiteral("12^DM-EXERCISE-OLD^^"), QStringLiteral("15^NUTRITION^^")});
        reply("TAVEDTPR GETITEMS", QStringLiteral("2^456"), {QStringLiteral("31^TO-QUIT SMOKING^^")});
        reply("TAVEDTPR GETITEMS", QStringLiteral("3^456"), {});
    }

    // Runs a selector starting in option with script; the selector is unloaded afterwards.
    int run(int option, std::function<void(frmLookupEd &)> script, std::function<void(frmLookupEd &)> before = {})
    {
        auto selector = std::make_unique<frmLookupEd>();
        selector->m_iLookupOpt = qint16(option);
        if (before)
            before(*selector);
        prompts.onForm(QStringLiteral("frmLookupEd"), [&](QDialog &d) {
            script(*selector);
            if (d.isVisible())
                d.reject();
        });
        const int result = ui::runModal(*selector);
        // The outcome is copied before reset destroys the selector, since the tests read it after
        // run.
        cancelled = selector->m_bCancelled;
        lookupOpt = selector->m_iLookupOpt;
        selector.reset();
        return result;
    }
    // Names the panel by what is visible. One frame serves both the disease and the service
    // option, so its title is returned to tell them apart.
    static QString shownPanel(frmLookupEd &s)
    {
        if (s.fraPickList->isVisible())
            return QStringLiteral("pick list");
        if (s.fraDxTopic->isVisible())
            return s.fraDx->title();
        if (s.fgEDList->isVisible() && s.txtSearch->isVisible())
            return QStringLiteral("name list");
        if (s.fgEd->isVisible())
            return QStringLiteral("category tree");
        return QStringLiteral("none");
    }

    bool cancelled = false;
    int lookupOpt = -1;
};

TEST_F(PickListSelector, EachOptionStartsOnItsOwnPanel)
{
    struct Case
    {
        int option;
        const char *panel;
        const char *ok;
        const char *count; // lblItemsCount: the lists load only for options 0 and 1
        const char *focus; // where the user starts: the panel's own list or box
    } cases[] = {
        {0, "category tree", "&Select", "3 items", "fgEd"},
        {1, "name list", "&Select", "3 items", "txtSearch"},
        {2, "Disease/Condition/Illness Selection", "&OK", "0 items", "txtIcd"},
        {3, "pick list", "&OK", "0 items", "cboCat"},
        {4, "Service Selection", "&OK", "0 items", "txtIcd"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.option);
        run(row.option, [&](frmLookupEd &s) {
            EXPECT_EQ(shownPanel(s), QString::fromLatin1(row.panel));
            EXPECT_EQ(s.cmdOK->text(), QString::fromLatin1(row.ok));
            EXPECT_EQ(s.lblItemsCount->text(), QString::fromLatin1(row.count));
            EXPECT_TRUE(s.opt[row.option]->isChecked());
            EXPECT_EQ(s.cmdStandard->isVisible(), row.option < 2);
            EXPECT_EQ(testkit::duplicateMnemonics(s), QStringList());
            // A failed ASSERT leaves the script here, ahead of the next line, which uses the
            // pointer.
            ASSERT_NE(s.focusWidget(), nullptr);
            EXPECT_EQ(s.focusWidget()->objectName(), QString::fromLatin1(row.focus));
        });
    }
}

TEST_F(PickListSelector, AnEntryOptionLoadsTheListsOnlyWhenTheTreeIsFirstAskedFor)
{
    run(2, [&](frmLookupEd &s) {
        // Nothing is loaded while the disease panel shows. The first look at the tree fetches the
        // records and the name list then uses the same ones, so one call serves both.
        EXPECT_TRUE(argumentsOf("TAVVPED GETTYPES").isEmpty());
        s.cmdCat->click();
        EXPECT_EQ(shownPanel(s), QStringLiteral("category tree"));
        EXPECT_EQ(s.lblItemsCount->text(), QStringLiteral("3 items"));
        s.opt[1]->click();
        EXPECT_EQ(shownPanel(s), QStringLiteral("name list"));
        EXPECT_EQ(argumentsOf("TAVVPED GETTYPES").size(), 1);
    });
}

TEST_F(PickListSelector, AHiddenPickListStartsInTheCategoryList)
{
    // The pick list is hidden either by the flag or by a topic passed in. Both ways option 3 has
    // to give way to the category tree, and the passed topic 12 is not kept.
    for (bool byPreselection : {false, true}) {
        SCOPED_TRACE(byPreselection);
        run(3,
            [&](frmLookupEd &s) {
                EXPECT_FALSE(s.cmdPL->isVisible());
                EXPECT_FALSE(s.opt[3]->isVisible());
                EXPECT_EQ(shownPanel(s), QStringLiteral("category tree"));
                EXPECT_TRUE(s.m_sRecId.isEmpty());
            },
            [&](frmLookupEd &s) {
                if (byPreselection)
                    s.m_sRecId = QStringLiteral("12");
                else
                    s.m_bHidePickList = true;
            });
    }
}

TEST_F(PickListSelector, ThePickListShowsTheCategoryItemsAndTicksNoneTheVisitHasAlready)
{
    params.insert(QStringLiteral("PedPL-OldCat"), QStringLiteral("1"));
    run(3, [&](frmLookupEd &s) {
        EXPECT_EQ(s.cboCat->currentText(), QStringLiteral("Diabetes Care"));
        ASSERT_EQ(s.lstItems->count(), 3);
        EXPECT_EQ(s.lstItems->item(0)->text(), QStringLiteral("Dm-Diet"));
        // The server's DM-EXERCISE-OLD loses its third part and is shown in mixed case.
        EXPECT_EQ(s.lstItems->item(1)->text(), QStringLiteral("Dm-Exercise"));
        // A name without "-" shows as it is, with no "-" after it.
        EXPECT_EQ(s.lstItems->item(2)->text(), QStringLiteral("Nutrition"));
        // "Dm-Diet" is on the visit already (piece 4): ticked, OK would record it twice.
        EXPECT_EQ(s.tickedTopics(), QStringList{});
        EXPECT_TRUE(s.lstItems->selectedItems().isEmpty());
        s.cboCat->setCurrentIndex(1);
        EXPECT_EQ(s.tickedTopics(), QStringList{});
        EXPECT_EQ(s.lstItems->item(0)->text(), QStringLiteral("To-Quit Smoking"));
    });
    // One call for each category shown: opening on the stored category 1 must not load its items
    // twice.
    EXPECT_EQ(argumentsOf("TAVEDTPR GETITEMS"), (QStringList{"1^456", "2^456"}));
    EXPECT_TRUE(saved.contains(QStringLiteral("PedPL-OldCat^2")));
    EXPECT_TRUE(saved.contains(QStringLiteral("PedPL-ShowAll^0")));
}

// The first Down in the topics chooses the one the focus marks, as in every list: when the
// focus comes in, and after a tick, which leaves the ticked topic marked but not chosen.
TEST_F(PickListSelector, TheFirstDownInThePickListChoosesTheMarkedTopic)
{
    params.insert(QStringLiteral("PedPL-OldCat"), QStringLiteral("1"));
    run(3, [&](frmLookupEd &s) {
        ASSERT_TRUE(testkit::activate(&s));
        ASSERT_EQ(s.lstItems->count(), 3);
        s.lstItems->setFocus(Qt::TabFocusReason);
        // Coming in by Tab marks a topic without choosing it. This row is the reference for the
        // steps below.
        const int marked = s.lstItems->currentRow();
        ASSERT_GE(marked, 0);
        EXPECT_TRUE(s.lstItems->selectedItems().isEmpty());
        // A plain Qt list would move on to the next row here, passing over the marked one.
        QTest::keyClick(s.lstItems, Qt::Key_Down);
        ASSERT_EQ(s.lstItems->selectedItems().size(), 1);
        EXPECT_EQ(s.lstItems->row(s.lstItems->selectedItems().first()), marked);
        QTest::keyClick(s.lstItems, Qt::Key_Down);
        // With row 0 marked at first, the second Down has chosen row 1, Space ticks it and drops
        // the choice, and the next Down chooses row 1 again instead of moving to row 2.
        QTest::keyClick(s.lstItems, Qt::Key_Space);
        EXPECT_EQ(s.tickedTopics(), QStringList{QString::number(s.lstItems->item(marked + 1)->data(Qt::UserRole).toInt())});
        EXPECT_TRUE(s.lstItems->selectedItems().isEmpty());
        QTest::keyClick(s.lstItems, Qt::Key_Down);
        EXPECT_EQ(s.lstItems->currentRow(), marked + 1);
        EXPECT_EQ(s.lstItems->selectedItems().size(), 1);
    });
}

TEST_F(PickListSelector, ThePickListTakesTheLengthTheEventFormTakes)
{
    struct Row
    {
        const char *name;
        const char *length;
        bool taken;
    };
    // Letters never get into the box: it is left without a length.
    const Row rows[] = {{"1000", "1000", false}, {"0", "0", false}, {"letters", "ten", true},
                        {"999", "999", true},    {"1.5", "1.5", true}, {"none", "", true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.taken)
            prompts.answer(ui::IDOK, QStringLiteral("Value must be between 1 and 999."), QStringLiteral("Invalid Value"));
        bool stayedOpen = false;
        const int result = run(3, [&](frmLookupEd &s) {
            s.lstItems->item(1)->setCheckState(Qt::Checked);
            s.txtTime->setText(QString::fromLatin1(row.length));
            s.cmdOK->click();
            // Noted here because run rejects a selector that is still open, which would hide the
            // difference.
            stayedOpen = s.isVisible();
        });
        // The values 0 and 1000 lie just outside 1 to 999 and keep the selector open. An empty
        // length is allowed, so the letters, which leave the box empty, pass too.
        EXPECT_EQ(result == QDialog::Accepted, row.taken);
        EXPECT_EQ(stayedOpen, !row.taken);
    }
}

TEST_F(PickListSelector, AnUnknownStoredCategorySelectsTheFirstAndShowAllAsksForEveryList)
{
    // There is no 99 among the categories 1 and 2, so the first is taken, and its 1 is stored in
    // place of the 99.
    params.insert(QStringLiteral("PedPL-OldCat"), QStringLiteral("99"));
    run(3, [&](frmLookupEd &s) {
        EXPECT_EQ(s.cboCat->currentIndex(), 0);
        // The tick fetches the categories again with 1 in the last piece, which brings in the
        // third.
        s.chkShowAll->click();
        EXPECT_EQ(s.cboCat->count(), 3);
    });
    EXPECT_EQ(argumentsOf("TAVEDTPR GETCATS"), (QStringList{"^12^9^^0", "^12^9^^1"}));
    EXPECT_TRUE(saved.contains(QStringLiteral("PedPL-OldCat^1")));
    EXPECT_TRUE(saved.contains(QStringLiteral("PedPL-ShowAll^1")));
}

TEST_F(PickListSelector, NameTextThatMatchesNoTopicLeavesNoneHighlightedToSelect)
{
    constexpr int topicCol = 2; // the name list's topic column
    prompts.answer(ui::IDOK, QStringLiteral("Select the education topic that you wish to add."), QStringLiteral("No Topic Selected"));
    const int result = run(1, [&](frmLookupEd &s) {
        ASSERT_GT(s.fgEDList->rows(), 2);
        const QString second = s.fgEDList->textMatrix(2, topicCol);
        QTest::keyClicks(s.txtSearch, second.left(4));
        // The expected row is searched for and not taken to be 2, as an earlier topic may begin
        // with the same four letters. The search starts at row 1 to pass over the header.
        EXPECT_EQ(s.fgEDList->row(), s.fgEDList->findRowPrefix(second.left(4), topicCol, 1));
        EXPECT_GT(s.fgEDList->row(), 0);
        QTest::keyClicks(s.txtSearch, QStringLiteral("qqq")); // now nothing begins so
        // The -1 means that no row is highlighted. Were the last match left so, OK would take a
        // topic that the typed text does not name.
        EXPECT_EQ(s.fgEDList->row(), -1);
        s.cmdOK->click(); // takes nothing: asks for a topic, stays open
        EXPECT_TRUE(s.isVisible());
        EXPECT_TRUE(s.m_sRecId.isEmpty());

        // Typing on to a match highlights again.
        s.txtSearch->clear();
        QTest::keyClicks(s.txtSearch, second);
        EXPECT_EQ(s.fgEDList->textMatrix(s.fgEDList->row(), topicCol), second);
    });
    EXPECT_EQ(result, QDialog::Rejected);
}

TEST_F(PickListSelector, ConfirmationsStoreTheOptionUsedAndCancelStoresNothing)
{
    // OK is accepted without a ticked topic and still stores the option used.
    EXPECT_EQ(run(3, [](frmLookupEd &s) { s.cmdOK->click(); }), QDialog::Accepted);
    EXPECT_EQ(lookupOpt, 3);
    EXPECT_TRUE(saved.contains(QStringLiteral("VPatED-LookupOpt^3")));

    // The argument joins the service 99213 chosen below with 102, the topic in the second row.
    replyText("TAVVPED SETPXTOP", QStringLiteral("99213^102"), QStringLiteral("1201^CPT 99213-EXERCISE"));
    run(4, [](frmLookupEd &s) {
        s.txtIcd->setText(QStringLiteral("OFFICE VISIT"));
        // The service is put into the list by hand with its key as item data, so no search is
        // needed first.
        s.lstDx->addItem(QStringLiteral("OFFICE VISIT"));
        s.lstDx->item(0)->setData(Qt::UserRole, 99213);
        s.lstDx->setCurrentRow(0);
        s.lstTopic->setCurrentRow(1);
        s.cmdOK->click();
    });
    EXPECT_EQ(lookupOpt, 4);
    EXPECT_TRUE(saved.contains(QStringLiteral("VPatED-LookupOpt^4")));

    // Cleared so that an option stored by the confirmed runs above cannot be taken for one stored
    // by the cancelled run.
    saved.clear();
    run(0, [](frmLookupEd &s) { s.cmdCancel->click(); });
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(saved.join(u' ').contains(QStringLiteral("VPatED-LookupOpt")));
    // Closing the window leaves m_bCancelled false, unlike the cancel button, so the flag tells
    // these two ways out apart.
    run(0, [](frmLookupEd &s) { s.close(); }); // the close box
    EXPECT_FALSE(cancelled);
}

TEST_F(PickListSelector, TheManagerNeedsThePickListKeyOnlyWhenRequired)
{
    run(3, [&](frmLookupEd &s) {
        prompts.answer(ui::IDOK, QStringLiteral("You do not have the 'TAVZ CAC' security key, thus you cannot edit the pick lists."),
                       QStringLiteral("Insufficient Permissions"));
        s.cmd->click();
    }, [](frmLookupEd &s) { s.m_bRequireCACKey = true; });

    // Without the flag the same user gets to the manager, which starts on the category shown in
    // the selector, here 1.
    run(3, [&](frmLookupEd &s) {
        prompts.onForm(QStringLiteral("frmManageEd"), [](QDialog &d) {
            EXPECT_EQ(static_cast<modShared::frmManageEd &>(d).m_iDefaultCat, 1);
            d.reject();
        });
        prompts.answerAnyWith(ui::IDNO); // the manager's own loading is its business
        s.cmd->click();
    });
    // The selector's two loads and its reload after the manager closed.
    EXPECT_EQ(argumentsOf("TAVEDTPR GETCATS").count(QStringLiteral("^12^9^^0")), 3);
}

TEST_F(PickListSelector, TheItemCountIsTheNumberOfLines)
{
    QStringList many;
    // The %1 stands twice and arg fills both, so i = 5 gives T5-X^CAT^^^5^. No record describes
    // CAT itself, and the count is still the full 120.
    for (int i = 0; i < 120; ++i)
        many << QStringLiteral("T%1-X^CAT^^^%1^").arg(i);
    reply("TAVVPED GETTYPES", QStringLiteral("0"), many);
    run(0, [&](frmLookupEd &s) { EXPECT_EQ(s.lblItemsCount->text(), QStringLiteral("120 items")); });
}
