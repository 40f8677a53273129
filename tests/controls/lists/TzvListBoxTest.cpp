/*
 * Drives the list box through its public calls and through simulated keys, clicks and paints, then
 * checks what it reports or draws. An item is a record of pieces parted by ^, and the tests follow
 * it from the chosen pieces to the shown text, the identifiers, the check marks, the selection and
 * the caret. The base fixture holds a fake clock and resets the shared control singletons after a
 * test. A second fixture adds a box in long-list mode, whose callback lets an owner supply items
 * when the box asks for them.
 */
#include "controls/lists/TzvListBox.h"

#include "SortedOwner.h"
#include "controls/lists/ControlSingletons.h"
#include "controls/lists/FontPixels.h"
#include "controls/lists/ListDisplayRule.h"
#include "controls/lists/TImageList.h"
#include "controls/lists/TItemTip.h"
#include "platform/Error.h"
#include "platform/ui/FrameFocusMark.h"
#include "testkit/Contrast.h"
#include "testkit/FakeClock.h"

#include <QApplication>
#include <QDialog>
#include <QVBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace zv;
using zv::testkit::SortedOwner;

namespace {

class ListBox : public ::testing::Test
{
protected:
    // Boxes made in a test's body are gone by now, but the box that the long-list fixture holds as
    // a member still exists while the singletons are reset.
    void TearDown() override { ResetControlSingletons(); }

    // Adds the records one at a time in the given order, so in an empty, unsorted box the first
    // record gets index 0, the second index 1, and so on.
    void fill(TzvListBox &box, const QStringList &records)
    {
        for (const QString &r : records)
            box.Add(r);
    }

    // Being a member, it is in place before a test makes its first box and outlasts the boxes made
    // in the test's body.
    testkit::FakeClock clock;
};

// Pieces count from 1 and appear in the order they are listed, so "3,2" turns 12^A^B into "B A".
// They are joined by a blank, or by a tab character once tab positions are set. A missing piece
// leaves a blank at the end, which is trimmed: "2,3" on 12^A gives "A".
TEST_F(ListBox, ShowsTheChosenPiecesOfEachRecord)
{
    struct Row
    {
        const char *name;
        const char *pieces;
        const char *tabs;
        const char *record;
        const char *shown;
    } rows[] = {
        {"two pieces", "2,3", "", "12^ASPIRIN^81 MG^TAB", "ASPIRIN 81 MG"},
        {"on a tab stop", "2,3", "30", "12^ASPIRIN^81 MG^TAB", "ASPIRIN\t81 MG"},
        {"missing piece trimmed", "2,3", "", "12^A", "A"},
        {"no pieces: the record", "", "", "12^A^B", "12^A^B"},
        {"order as listed", "3,2", "", "12^A^B", "B A"},
        {"trailing blanks go", "2", "", "12^A  ^B", "A"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TzvListBox box;
        box.SetPieces(QString::fromLatin1(row.pieces));
        box.SetTabPositions(QString::fromLatin1(row.tabs));
        box.Add(QString::fromLatin1(row.record));
        EXPECT_EQ(box.GetDisplayText(0), QString::fromLatin1(row.shown));
        // Choosing pieces changes the shown text alone; the whole record stays readable, including
        // the pieces that are not shown.
        EXPECT_EQ(box.Strings(0), QString::fromLatin1(row.record));
    }
}

// Bad entries are dropped one by one rather than refusing the whole list: of "0,-1,3,x" just the 3
// is above zero and a number. Blanks around a number are accepted and do not come back when the
// property is read.
TEST_F(ListBox, NumberListsKeepOnlyGoodValuesAndAtMostForty)
{
    TzvListBox box;
    box.SetPieces(QStringLiteral("0,-1,3,x"));
    EXPECT_EQ(box.Pieces(), QStringLiteral("3"));
    box.SetPieces(QStringLiteral(" 2 , 4 "));
    EXPECT_EQ(box.Pieces(), QStringLiteral("2,4"));
    QStringList many;
    // 45 good values are five more than the limit, and the check below shows that the first forty
    // are the ones kept, in their order.
    for (int i = 1; i <= 45; ++i)
        many << QString::number(i);
    box.SetPieces(many.join(u','));
    EXPECT_EQ(ParseNumberList(box.Pieces(), [](int v) { return v > 0; }).size(), 40);
    EXPECT_EQ(box.Pieces(), many.mid(0, 40).join(u','));
}

// The order is judged by size without the sign: "10,-20" passes because 20 is above 10, while
// "-30,20" fails because 30 is above 20. Equal positions fail as well.
TEST_F(ListBox, TabPositionsMustAscend)
{
    struct Row
    {
        const char *tabs;
        bool accepted;
    } rows[] = {{"20,10", false}, {"10,-20", true}, {"10,10", false}, {"5,40", true}, {"-30,20", false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.tabs);
        TzvListBox box;
        // A known good value goes in first, so that a refused list can be shown to leave the
        // earlier positions untouched.
        box.SetTabPositions(QStringLiteral("7"));
        if (row.accepted) {
            box.SetTabPositions(QString::fromLatin1(row.tabs));
            EXPECT_EQ(box.TabPositions(), QString::fromLatin1(row.tabs));
        } else {
            try {
                box.SetTabPositions(QString::fromLatin1(row.tabs));
                // Reached when no exception came. This records a failure without throwing, so the
                // catch below does not take it for the expected error.
                ADD_FAILURE() << "accepted";
            } catch (const Error &e) {
                EXPECT_EQ(e.message(), QStringLiteral("Tab positions must be in ascending order"));
            }
            EXPECT_EQ(box.TabPositions(), QStringLiteral("7"));
        }
    }
}

TEST_F(ListBox, PixelTabsFollowTheAverageCharacterWidth)
{
    TzvListBox box;
    // Ten whole character widths are used, so the pixel figure can be converted to characters and
    // back without a remainder.
    const int w = FontWidthPixel(box.font());
    box.SetTabPosInPixels(true);
    box.SetTabPositions(QString::number(10 * w));
    EXPECT_EQ(box.TabPositions(), QString::number(10 * w));
    box.SetPieces(QStringLiteral("2,3"));
    box.Add(QStringLiteral("1^A^B"));
    EXPECT_EQ(box.GetDisplayText(0), QStringLiteral("A\tB"));
}

// Piece 1 is read in two ways: as text, where "012" and "12" differ, and as a number, where "ABC"
// gives 0. The last record's number does not fit in 32 bits, so it would come back changed if it
// were narrowed on the way.
TEST_F(ListBox, IdentifiersComeFromPieceOne)
{
    TzvListBox box;
    box.SetPieces(QStringLiteral("2"));
    fill(box, {QStringLiteral("012^X"), QStringLiteral("12^Y"), QStringLiteral("ABC^Z"), QStringLiteral("98765432109^BIG")});
    EXPECT_EQ(box.GetIEN(2), 0);
    EXPECT_EQ(box.GetIEN(3), Q_INT64_C(98765432109));
    EXPECT_EQ(box.GetStrID(0), QStringLiteral("012"));
    // An index past the end and a list with no selection both give an empty identifier, or 0 for
    // the number, instead of raising an error.
    EXPECT_EQ(box.GetID(9).toString(), QString());
    EXPECT_EQ(box.GetItemID().toString(), QString());
    EXPECT_EQ(box.GetItemIEN(), 0);

    // The identifiers are compared as text, so "12" passes over "012" at index 0 and finds index
    // 1.
    EXPECT_EQ(box.SelectByID(QStringLiteral("12")), 1);
    EXPECT_EQ(box.ItemIndex(), 1);
    EXPECT_EQ(box.GetItemID().toString(), QStringLiteral("12"));
    EXPECT_EQ(box.GetItemIEN(), 12);
    // A search that finds nothing returns -1 and leaves the earlier selection where it was.
    EXPECT_EQ(box.SelectByID(QStringLiteral("13")), -1);
    EXPECT_EQ(box.ItemIndex(), 1);
    EXPECT_EQ(box.SelectByIEN(Q_INT64_C(98765432109)), 3);
    // Number and shown text must both match, and the text is compared with regard to case: "Y" is
    // found, "y" is not.
    EXPECT_EQ(box.SetExactByIEN(12, QStringLiteral("Y")), 1);
    EXPECT_EQ(box.SetExactByIEN(12, QStringLiteral("y")), -1);
}

TEST_F(ListBox, ReferencesOutsideTheListRaise)
{
    TzvListBox box;
    // The index is the one at the time of adding. The insert at 0 that follows pushes this record
    // to index 1, and its reference moves with it.
    const int at = box.AddReference(QStringLiteral("1^A"), com::Variant(42));
    box.InsertReference(0, QStringLiteral("2^B"), com::Variant(QStringLiteral("x")));
    EXPECT_EQ(at, 0);
    EXPECT_EQ(box.GetReference(1), com::Variant(42));
    EXPECT_EQ(box.IndexOfReference(com::Variant(QStringLiteral("x"))), 0);
    EXPECT_EQ(box.IndexOfReference(com::Variant(7)), -1);
    box.Add(QStringLiteral("3^C"));
    // An item added without a reference has an empty one; reading it is allowed, because the index
    // is inside the list.
    EXPECT_TRUE(box.GetReference(2).isEmpty());
    // The list holds three items by now, so -1 and 3 are the nearest indexes outside it on either
    // side.
    for (int bad : {-1, 3}) {
        try {
            box.SetReference(bad, com::Variant(1));
            ADD_FAILURE() << bad;
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), QStringLiteral("List Index Out of Bounds"));
        }
        EXPECT_THROW(box.GetReference(bad), Error);
    }
}

// The string has one digit for an item, in list order: 0 unchecked, 1 checked, 2 grayed. With the
// check boxes off it is empty.
TEST_F(ListBox, CheckStringsReadAndWriteEveryItem)
{
    TzvListBox box;
    fill(box, {QStringLiteral("1^A"), QStringLiteral("2^B"), QStringLiteral("3^C")});
    EXPECT_EQ(box.GetCheckedString(), QString()); // check boxes off
    box.SetCheckBoxes(true);
    // Turning the check boxes on moves the box from the standard style to the owner-drawn one with
    // a fixed height.
    EXPECT_EQ(box.Style(), lbOwnerDrawFixed);
    box.SetCheckedState(1, cbChecked);
    box.SetCheckedState(2, cbGrayed);
    EXPECT_EQ(box.GetCheckedString(), QStringLiteral("012"));

    struct Row
    {
        const char *value;
        // Writing sets the whole list. Items beyond the end of a short string become unchecked
        // ("1" gives "100"), characters other than 0, 1 and 2 count as unchecked ("9x2" gives
        // "002"), and digits beyond the last item are ignored ("1111" gives "111").
        const char *result;
    } rows[] = {{"1", "100"}, {"210", "210"}, {"9x2", "002"}, {"3", "000"}, {"", "000"}, {"1111", "111"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.value);
        box.SetCheckedString(QString::fromLatin1(row.value));
        EXPECT_EQ(box.GetCheckedString(), QString::fromLatin1(row.result));
    }
}

// SetChecked(false) does not clear a grayed mark; SetCheckedState has to be used for that. The
// callback is told about an item when its state changes, so the second identical SetChecked on
// item 0 adds nothing to the list of reports.
TEST_F(ListBox, SetCheckedLeavesAGrayedItemGrayedAndReportsChanges)
{
    TzvListBox box;
    box.SetCheckBoxes(true);
    fill(box, {QStringLiteral("1^A"), QStringLiteral("2^B")});
    QList<int> clicked;
    box.SetOnClickCheck([&](TzvListBox *sender, int index) {
        EXPECT_EQ(sender, &box);
        clicked << index;
    });
    box.SetChecked(0, true);
    box.SetChecked(0, true);
    box.SetCheckedState(1, cbGrayed);
    box.SetChecked(1, false);
    EXPECT_EQ(box.GetCheckedState(1), cbGrayed);
    EXPECT_FALSE(box.GetChecked(-1));
    // Outside the list the two readers answer differently and neither raises: GetChecked says
    // false, GetCheckedState says grayed. Callers must not take grayed as proof that the item
    // exists.
    EXPECT_EQ(box.GetCheckedState(5), cbGrayed);
    EXPECT_EQ(clicked, QList<int>({0, 1}));
}

// With grayed allowed, the cycle from unchecked is grayed, checked, unchecked. With it not
// allowed, a toggle goes between checked and unchecked, and an item that is already grayed becomes
// unchecked first.
TEST_F(ListBox, ToggleCyclesThroughGrayedWhenAllowed)
{
    TzvListBox box;
    box.SetCheckBoxes(true);
    box.Add(QStringLiteral("1^A"));
    box.SetAllowGrayed(true);
    QList<TCheckBoxState> states;
    for (int i = 0; i < 3; ++i) {
        box.ToggleCheckBox(0);
        states << box.GetCheckedState(0);
    }
    EXPECT_EQ(states, QList<TCheckBoxState>({cbGrayed, cbChecked, cbUnchecked}));
    box.SetAllowGrayed(false);
    box.SetCheckedState(0, cbGrayed);
    box.ToggleCheckBox(0);
    EXPECT_EQ(box.GetCheckedState(0), cbUnchecked);
    box.ToggleCheckBox(0);
    EXPECT_EQ(box.GetCheckedState(0), cbChecked);
}

TEST_F(ListBox, ClickingTheCheckColumnOrBlankToggles)
{
    TzvListBox box;
    box.SetCheckBoxes(true);
    fill(box, {QStringLiteral("1^A"), QStringLiteral("2^B")});
    box.show();
    const int ih = box.ItemHeight();
    // An x of 5 lies in the check column, and the y is the middle of the second row. The click
    // both ticks the item and selects it.
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(5, ih + ih / 2));
    EXPECT_EQ(box.GetCheckedString(), QStringLiteral("01"));
    EXPECT_EQ(box.ItemIndex(), 1);
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(40, ih / 2)); // text, not the box
    EXPECT_EQ(box.GetCheckedString(), QStringLiteral("01"));
    EXPECT_EQ(box.ItemIndex(), 0);
    // Space acts on the item the last click left the caret on, which is item 0, so "01" becomes
    // "11".
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_EQ(box.GetCheckedString(), QStringLiteral("11"));
    // From here the whole row counts as the check box, so the same click on the text that only
    // selected before now unticks item 0.
    box.SetCheckEntireLine(true);
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(40, ih / 2));
    EXPECT_EQ(box.GetCheckedString(), QStringLiteral("01"));
}

// A change of pieces gives the items new display text and resets their marks, while whatever the
// caller attached to them, a reference or an object value, stays with its record.
TEST_F(ListBox, ChangingPiecesClearsCheckMarksAndKeepsReferences)
{
    TzvListBox box;
    box.SetCheckBoxes(true);
    box.AddReference(QStringLiteral("1^A^X"), com::Variant(5));
    box.AddObject(QStringLiteral("2^B^Y"), 77);
    box.SetChecked(0, true);
    box.SetPieces(QStringLiteral("3"));
    EXPECT_EQ(box.GetCheckedString(), QStringLiteral("00"));
    EXPECT_EQ(box.GetDisplayText(0), QStringLiteral("X"));
    EXPECT_EQ(box.GetReference(0), com::Variant(5));
    EXPECT_EQ(box.Objects(1), quintptr(77));
}

TEST_F(ListBox, HomeAndEndReachTheEndsOfAnOrdinaryList)
{
    TzvListBox box;
    box.SetItemTipEnable(false);
    for (int i = 0; i < 50; ++i)
        box.Add(QStringLiteral("%1^ITEM %1").arg(i));
    QTest::keyClick(&box, Qt::Key_End);
    EXPECT_EQ(box.ItemIndex(), 49);
    EXPECT_EQ(box.CaretIndex(), 49);
    // The last row has to be within a page of the top row, which shows that the list scrolled
    // along with the caret.
    EXPECT_GE(box.TopIndex() + box.PageRows(), 49);
    QTest::keyClick(&box, Qt::Key_Home);
    EXPECT_EQ(box.ItemIndex(), 0);
    EXPECT_EQ(box.TopIndex(), 0);
    QTest::keyClick(&box, Qt::Key_Down);
    QTest::keyClick(&box, Qt::Key_PageDown);
    // Down has moved from item 0 to item 1, and Page Down goes on from there by one full page of
    // rows.
    EXPECT_EQ(box.ItemIndex(), 1 + box.PageRows());

    // With no items, the keys must leave the caret and the selection at -1 instead of moving to
    // index 0.
    TzvListBox empty;
    QTest::keyClick(&empty, Qt::Key_End);
    EXPECT_EQ(empty.CaretIndex(), -1);
    QTest::keyClick(&empty, Qt::Key_Home);
    EXPECT_EQ(empty.CaretIndex(), -1);
    EXPECT_EQ(empty.ItemIndex(), -1);
}

// The callback follows the index of the selection, not just the user's choice: setting 1 reports
// 1, setting it again reports nothing, the insert above it reports 2, and deleting the selected
// record reports -1.
TEST_F(ListBox, OnChangeComesOnlyWhenTheSelectionMoves)
{
    TzvListBox box;
    fill(box, {QStringLiteral("1^A"), QStringLiteral("2^B"), QStringLiteral("3^C")});
    QList<int> changes;
    int clicks = 0;
    box.SetOnChange([&](TzvListBox *sender) { changes << sender->ItemIndex(); });
    box.SetOnClick([&](TzvListBox *) { ++clicks; });
    box.SetItemIndex(1);
    box.SetItemIndex(1);
    box.Insert(0, QStringLiteral("0^Z")); // the selected record moves down with it
    EXPECT_EQ(box.ItemIndex(), 2);
    box.Delete(2);
    EXPECT_EQ(changes, QList<int>({1, 2, -1}));
    box.SetItemTipEnable(false);
    // The deletion left nothing selected, so Down picks item 0. The arrow key counts as a change
    // but not as a click; Enter supplies the single click counted below.
    QTest::keyClick(&box, Qt::Key_Down);
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(changes.last(), 0);
}

// Enter does two things in one key press: it reports a click on the caret's item, and it also
// reaches the dialog, whose default button accepts it. The list must not keep the key to itself.
TEST_F(ListBox, EnterPicksTheCaretsItemAndPressesTheDialogsDefaultButton)
{
    QDialog dialog;
    auto *box = new TzvListBox(&dialog);
    box->SetItemTipEnable(false);
    fill(*box, {QStringLiteral("1^A"), QStringLiteral("2^B")});
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    int clicks = 0;
    box->SetOnClick([&](TzvListBox *) { ++clicks; });
    dialog.show();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ListBox, SortedListsKeepCaseBlindOrderAndTheSelection)
{
    TzvListBox box;
    box.SetPieces(QStringLiteral("2"));
    box.SetSorted(true);
    box.Add(QStringLiteral("1^delta"));
    box.Add(QStringLiteral("2^Alpha"));
    // Selects "delta" by its identifier, not by a fixed index, since the strings added next will
    // move it from index 1 to index 3.
    box.SetItemIndex(box.SelectByID(QStringLiteral("1")));
    box.AddStrings({QStringLiteral("3^charlie"), QStringLiteral("4^BRAVO"), QStringLiteral("5^echo")});
    QStringList shown;
    for (int i = 0; i < box.Count(); ++i)
        shown << box.GetDisplayText(i);
    EXPECT_EQ(shown, QStringList({"Alpha", "BRAVO", "charlie", "delta", "echo"}));
    EXPECT_EQ(box.GetItemID().toString(), QStringLiteral("1"));
    // Add returns the place where sorting put the record: "Bz" comes after "BRAVO" at 1, which
    // moves "charlie" to 3.
    EXPECT_EQ(box.Add(QStringLiteral("6^Bz")), 2);

    // prefix searches: the first match in order, the next one after a given item, wrapping
    EXPECT_EQ(box.SelectString(QStringLiteral("b")), 1);
    EXPECT_EQ(box.GetStringIndex(QStringLiteral("CH")), 3);
    EXPECT_EQ(box.SelectString(QStringLiteral("x")), -1);
    // Both "BRAVO" and "Bz" begin with b, so the prefix is not unique and the answer is -1. For c,
    // "charlie" is the one match, and its own index comes back.
    EXPECT_EQ(box.VerifyUnique(1, QStringLiteral("b")), -1);
    EXPECT_EQ(box.VerifyUnique(3, QStringLiteral("c")), 3);
    // an insert out of order: searching still finds it
    box.Insert(0, QStringLiteral("7^zulu"));
    EXPECT_EQ(box.SelectString(QStringLiteral("zu")), 0);
    // Echo is the sixth record in order, pushed from 5 to 6 by the insert at the front.
    EXPECT_EQ(box.SelectString(QStringLiteral("e")), 6);
}

// The tip belongs to the application, not to one box: it is moved from item to item by mouse
// movement, reached here through Existing. Markup in a record must come out as typed, not as bold
// text.
TEST_F(ListBox, ItemTipShowsTheWholeTextAsPlainText)
{
    TzvListBox box;
    box.SetPieces(QStringLiteral("2"));
    // The middle record has an empty first piece and a line of 76 underscores as its text, which
    // the box treats as a separator.
    fill(box, {QStringLiteral("1^R&D <b>bold</b>"), QStringLiteral("^") + QString(76, u'_'), QStringLiteral("3^C")});
    box.resize(200, 120);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const int ih = box.ItemHeight();
    QMouseEvent move(QEvent::MouseMove, QPointF(20, ih / 2), box.viewport()->mapToGlobal(QPointF(20, ih / 2)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &move);
    TItemTip *tip = TItemTip::Existing();
    // No tip can be relied on while the application is inactive, so the test is skipped there
    // rather than failed; this has to come before the pointer is checked and used.
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        GTEST_SKIP() << "the offscreen application is not active";
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->Box(), &box);
    EXPECT_EQ(tip->Text(), QStringLiteral("R&D <b>bold</b>"));
    EXPECT_TRUE(tip->isVisible());

    QMouseEvent move2(QEvent::MouseMove, QPointF(20, ih + ih / 2), box.viewport()->mapToGlobal(QPointF(20, ih + ih / 2)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &move2);
    EXPECT_EQ(tip->Item(), 1);
    EXPECT_EQ(tip->Text(), QStringLiteral(" ")); // the separator line shows a blank tip

    QTest::keyClick(&box, Qt::Key_A); // any key hides it
    EXPECT_FALSE(tip->isVisible());
    // Hiding also ends the tip's tie to the box, so it keeps no pointer to a box that may be
    // destroyed next.
    EXPECT_EQ(tip->Box(), nullptr);
}

TEST_F(ListBox, TheLastBoxOutFreesTheTip)
{
    {
        // Both boxes live in this inner scope. They are destroyed in reverse order at its end, b
        // before a, and the check after it sees the state with no box left.
        TzvListBox a;
        TzvListBox b;
        a.Add(QStringLiteral("1^A"));
        a.show();
        TItemTip::Instance()->Show(&a, 0, QPoint(0, 0), false);
        EXPECT_NE(TItemTip::Existing(), nullptr);
    }
    EXPECT_EQ(TItemTip::Existing(), nullptr);
}

// Hiding synonyms depends on long-list mode: asking for it earlier has no effect, and turning the
// mode off turns it off too. It also switches the box to the variable-height style, since a hidden
// item keeps its index but takes up no height.
TEST_F(ListBox, SynonymsHideOnlyInALongList)
{
    TzvListBox box;
    box.SetHideSynonyms(true);
    EXPECT_FALSE(box.HideSynonyms());
    box.SetLongList(true);
    box.SetHideSynonyms(true);
    EXPECT_TRUE(box.HideSynonyms());
    EXPECT_EQ(box.Style(), lbOwnerDrawVariable);
    box.SetPieces(QStringLiteral("2"));
    box.Add(QStringLiteral("1^ASPIRIN"));
    box.Add(QStringLiteral("2^ASPIRIN <ASA>"));
    box.Add(QStringLiteral("3^BAYER"));
    EXPECT_EQ(box.GetIndexFromY(box.ItemHeight() + 1), 2); // the synonym takes no row
    // The callback gets the shown text, so "BAY" matches although the record begins with 3^. It
    // can add synonyms to those the box finds itself: "ASPIRIN <ASA>" stays hidden though the
    // callback leaves its flag alone.
    box.SetOnSynonymCheck([](QObject *, const QString &text, bool &isSynonym) {
        if (text.startsWith(QStringLiteral("BAY")))
            isSynonym = true;
    });
    EXPECT_EQ(box.GetIndexFromY(1), 0);
    // Now that "BAYER" is hidden too, one row is left. A point below it gives 3, the item count,
    // and not -1.
    EXPECT_EQ(box.GetIndexFromY(box.ItemHeight() + 1), 3);
    box.SetLongList(false);
    EXPECT_FALSE(box.HideSynonyms());
}

TEST_F(ListBox, KeyMovesStepOverHiddenSynonyms)
{
    TzvListBox box;
    box.SetItemTipEnable(false);
    box.SetLongList(true);
    box.SetHideSynonyms(true);
    box.SetPieces(QStringLiteral("2"));
    // Indexes 1 and 2 are hidden synonyms between two visible names, so Down from 0 has to land on
    // 3 and Up from 3 on 0.
    for (const char *name : {"ASPIRIN", "ASPIRIN <ASA>", "ASPIRIN <BAYER>", "BACLOFEN", "CAPTOPRIL <CAPOTEN>"})
        box.Add(QStringLiteral("1^") + QLatin1String(name));
    box.SetFocusIndex(0);
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.ItemIndex(), 3);
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(box.ItemIndex(), 0);
}

TEST_F(ListBox, ARightClickSelectsWhenAsked)
{
    TzvListBox box;
    box.SetItemTipEnable(false);
    fill(box, {QStringLiteral("1^A"), QStringLiteral("2^B")});
    box.show();
    const int ih = box.ItemHeight();
    // Two pixels into the second row. By default a right click leaves the selection alone.
    QTest::mouseClick(box.viewport(), Qt::RightButton, {}, QPoint(20, ih + 2));
    EXPECT_EQ(box.ItemIndex(), -1);
    box.SetRightClickSelect(true);
    QTest::mouseClick(box.viewport(), Qt::RightButton, {}, QPoint(20, ih + 2));
    EXPECT_EQ(box.ItemIndex(), 1);
    // With the option on, a right click below the last item clears the selection; it does not keep
    // the old one.
    QTest::mouseClick(box.viewport(), Qt::RightButton, {}, QPoint(20, 5 * ih)); // past the last item
    EXPECT_EQ(box.ItemIndex(), -1);
}

TEST_F(ListBox, StateImagesAreRefusedWhileCheckBoxesAreOn)
{
    // Made before the box, so it outlives the box that holds a pointer to it.
    TImageList images(16, 16);
    QPixmap p(16, 16);
    p.fill(Qt::red);
    images.Add(p);
    TzvListBox box;
    box.SetCheckBoxes(true);
    // The refusal is silent: no error is raised, and the caller has to read the property back to
    // notice it.
    box.SetStateImages(&images);
    EXPECT_EQ(box.StateImages(), nullptr);
    box.SetCheckBoxes(false);
    box.SetStateImages(&images);
    EXPECT_EQ(box.StateImages(), &images);
    // The list holds one image, so index 0 is the sole valid one. Index 1 is refused and the value
    // stays at -1, no image.
    box.SetStateImageIndex(1);
    EXPECT_EQ(box.StateImageIndex(), -1);
    box.SetStateImageIndex(0);
    EXPECT_EQ(box.StateImageIndex(), 0);
}

// The later call wins: turning one mode on switches the other off. The standard style also
// switches the check boxes off, just as turning them on leaves that style.
TEST_F(ListBox, MultiSelectAndCheckBoxesExcludeEachOther)
{
    TzvListBox box;
    box.SetCheckBoxes(true);
    box.SetMultiSelect(true);
    EXPECT_FALSE(box.CheckBoxes());
    box.SetCheckBoxes(true);
    EXPECT_FALSE(box.MultiSelect());
    box.SetStyle(lbStandard);
    EXPECT_FALSE(box.CheckBoxes());
}

TEST_F(ListBox, MultiSelectClicksSelectOneToggleOrARange)
{
    TzvListBox box;
    box.SetItemTipEnable(false);
    box.SetMultiSelect(true);
    fill(box, {"1^A", "2^B", "3^C", "4^D", "5^E", "6^F"});
    // Room for eight rows keeps the six items in view without scrolling, so the click helper can
    // work out a row's y from its index alone.
    box.resize(200, 8 * box.ItemHeight());
    box.show();
    const auto click = [&](int index, Qt::KeyboardModifiers mods) {
        QTest::mouseClick(box.viewport(), Qt::LeftButton, mods, QPoint(20, index * box.ItemHeight() + box.ItemHeight() / 2));
    };
    const auto selected = [&] {
        QString marks;
        for (int i = 0; i < box.Count(); ++i)
            marks += box.Selected(i) ? u'x' : u'.';
        return marks;
    };
    // The steps share one box and run in order, so each row's marks depend on the rows above it.
    // The third step runs from the anchor 1 back to 0, and the fifth from the new anchor 5 back to
    // 3, clearing the rest.
    struct Step
    {
        int index;
        Qt::KeyboardModifiers mods;
        const char *marks;
    } steps[] = {
        {1, {}, ".x...."},
        {4, Qt::ShiftModifier, ".xxxx."},                         // from the anchor
        {0, Qt::ShiftModifier, "xx...."},                         // the anchor stays, the range turns round
        {5, Qt::ControlModifier, "xx...x"},                       // a toggle moves the anchor
        {3, Qt::ShiftModifier, "...xxx"},
        {0, Qt::ShiftModifier | Qt::ControlModifier, "xxxxxx"}, // Ctrl adds the range
        {2, {}, "..x..."},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.marks);
        click(step.index, step.mods);
        EXPECT_EQ(selected(), QString::fromLatin1(step.marks));
        // The caret goes to the clicked item in each step, even where the range starts at the
        // anchor elsewhere.
        EXPECT_EQ(box.CaretIndex(), step.index);
    }
}

TEST_F(ListBox, TheDrawItemEventDrawsOwnerDrawnItemsInsteadOfTheBox)
{
    TzvListBox box;
    box.SetItemTipEnable(false);
    fill(box, {"1^ALPHA", "2^BETA"});
    box.SetItemIndex(1);
    box.resize(200, 4 * box.ItemHeight());
    QList<int> drawn;
    QList<TOwnerDrawState> states;
    box.SetOnDrawItem([&](TzvListBox *control, QPainter &canvas, int index, const QRect &rect, TOwnerDrawState state) {
        EXPECT_EQ(control, &box);
        drawn << index;
        states << state;
        canvas.fillRect(rect, Qt::green);
    });
    int before = 0;
    box.SetOnBeforeDraw([&](TzvListBox *, int, const QRect &, TOwnerDrawState) { ++before; });

    // The standard style is the box's own drawing; owner-drawn styles ask the event.
    QImage image = box.viewport()->grab().toImage();
    EXPECT_TRUE(drawn.isEmpty());
    EXPECT_NE(image.pixelColor(100, box.ItemHeight() / 2), QColor(Qt::green));
    box.SetStyle(lbOwnerDrawFixed);
    image = box.viewport()->grab().toImage();
    EXPECT_EQ(drawn, (QList<int>{0, 1}));
    EXPECT_EQ(states, (QList<TOwnerDrawState>{0, odSelected}));
    // The before-draw event is sent in the standard style as well: two items in each of the two
    // grabs make four calls, while the draw event came for the second grab alone.
    EXPECT_EQ(before, 4);
    EXPECT_EQ(image.pixelColor(100, box.ItemHeight() / 2), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(100, box.ItemHeight() + box.ItemHeight() / 2), QColor(Qt::green));
}

// The callback receives the plain item height and may change it; here item 1 becomes three rows
// high. The measured heights then decide where an item is found, both by GetIndexFromY and by a
// click.
TEST_F(ListBox, TheMeasureItemEventGivesEachItemItsHeightInTheVariableStyle)
{
    TzvListBox box;
    box.SetItemTipEnable(false);
    fill(box, {"1^ONE", "2^TWO", "3^THREE", "4^FOUR"});
    const int ih = box.ItemHeight();
    box.resize(200, 10 * ih);
    int asked = 0;
    box.SetOnMeasureItem([&](TzvListBox *control, int index, int &height) {
        EXPECT_EQ(control, &box);
        ++asked;
        if (index == 1)
            height *= 3; // the item height comes in
    });
    EXPECT_EQ(box.ItemHeightOf(1), ih); // only the variable style measures
    box.SetStyle(lbOwnerDrawVariable);
    EXPECT_EQ(box.ItemHeightOf(0), ih);
    EXPECT_EQ(box.ItemHeightOf(1), 3 * ih);
    EXPECT_EQ(box.ItemHeightOf(1), 3 * ih);
    // Three heights were read in the variable style, yet the callback ran twice, once for item 0
    // and once for item 1.
    EXPECT_EQ(asked, 2); // kept once measured

    // Clicks and the mouse find the items where the heights put them.
    struct Row
    {
        int y;
        int index;
    } rows[] = {{ih / 2, 0}, {ih + 1, 1}, {4 * ih - 1, 1}, {4 * ih + 1, 2}, {5 * ih + 1, 3}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.y);
        EXPECT_EQ(box.GetIndexFromY(row.y), row.index);
    }
    box.show();
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(20, 4 * ih + ih / 2));
    EXPECT_EQ(box.ItemIndex(), 2);

    // A new item height measures anew.
    box.SetItemHeight(ih + 4);
    EXPECT_EQ(box.ItemHeightOf(0), ih + 4);
    EXPECT_EQ(box.ItemHeightOf(1), 3 * (ih + 4));
}

// The box and its owner: OnNeedData fills the list inside the call.
class LongListBox : public ListBox
{
protected:
    void SetUp() override
    {
        box.SetItemTipEnable(false);
        // Long-list mode is turned on while the box is empty, so nothing is taken over as a short
        // list and the owner's names start at index 0.
        box.SetLongList(true);
        box.SetPieces(QStringLiteral("2"));
        // The height is set in rows, because the page size and the number of items asked for
        // should not depend on the font in use.
        box.resize(200, 12 * box.ItemHeight());
        owner.fill = SortedOwner::ByAddAndInsert;
        box.SetOnNeedData([this](QObject *sender, const QString &start, int direction, int insertAt) {
            EXPECT_EQ(sender, &box);
            owner.serve(box, start, direction, insertAt);
        });
    }

    TzvListBox box;
    SortedOwner owner;
};

TEST_F(ListBox, ItemsAddedBeforeTheLongListTurnsOnBecomeItsShortList)
{
    TzvListBox box;
    box.SetItemTipEnable(false);
    box.SetPieces(QStringLiteral("2"));
    fill(box, {QStringLiteral("7^RECENT ONE"), QStringLiteral("8^RECENT TWO")});
    box.SetLongList(true);
    // Turning the mode on is what takes the two existing items over into the short list; the long
    // part is still empty.
    EXPECT_EQ(box.ShortCount(), 2);
    box.InsertSeparator();
    SortedOwner owner;
    box.SetOnNeedData([&](QObject *, const QString &start, int direction, int insertAt) { owner.serve(box, start, direction, insertAt); });
    box.InitLongList(QString());
    // The two records and the lines closing off the short list make four, so the owner's first
    // name sits at index 4. Code that looks for long-list items has to start from ShortCount, not
    // from 0.
    EXPECT_EQ(box.ShortCount(), 4);
    EXPECT_EQ(box.GetDisplayText(0), QStringLiteral("RECENT ONE"));
    EXPECT_EQ(box.GetDisplayText(1), QStringLiteral("RECENT TWO"));
    EXPECT_EQ(box.GetDisplayText(4), owner.names.first());
    QTest::keyClick(&box, Qt::Key_End); // a trim of the long part keeps them too
    QTest::keyClick(&box, Qt::Key_Home);
    EXPECT_EQ(box.GetDisplayText(0), QStringLiteral("RECENT ONE"));
    EXPECT_EQ(box.ShortCount(), 4);

    // Leaving the mode ends the split between the two parts, so the short count returns to 0.
    box.SetLongList(false);
    EXPECT_EQ(box.ShortCount(), 0);
}

TEST_F(LongListBox, EndAndHomeKeysLoadTheEnds)
{
    box.InitLongList(QString());
    EXPECT_EQ(owner.requests.size(), 1);
    EXPECT_GT(box.PageRows(), 3);
    QTest::keyClick(&box, Qt::Key_End);
    // Stops the test here if the second request did not come, since the next lines read it by
    // index.
    ASSERT_EQ(owner.requests.size(), 2);
    EXPECT_EQ(owner.requests[1].start, QString(QChar(0xFF)));
    // Direction -1 asks the owner to fill backwards from the start text, so the end of the names
    // is reached without loading what lies between.
    EXPECT_EQ(owner.requests[1].direction, -1);
    EXPECT_EQ(box.GetDisplayText(box.ItemIndex()), owner.names.last());
    // The bar runs from 0 to 100 whatever the number of names, so 100 stands for the end of the
    // file and not for an item index.
    EXPECT_EQ(box.LongListScrollBar()->value(), 100);
    QTest::keyClick(&box, Qt::Key_Home);
    EXPECT_EQ(box.GetDisplayText(box.ItemIndex()), owner.names.first());
    EXPECT_EQ(box.ItemIndex(), 0);
    EXPECT_EQ(box.LongListScrollBar()->value(), 0);
}

TEST_F(LongListBox, TheScrollBarStepsThroughTheFile)
{
    box.InitLongList(QString());
    QScrollBar *bar = box.LongListScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), 100);
    // The bar is worked with the mouse; Tab must pass over it, so that the list stays one stop in
    // the form.
    EXPECT_FALSE(bar->focusPolicy() & Qt::TabFocus);
    const QString first = box.GetDisplayText(box.TopIndex());
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // A page step on the bar moves the top row by a page of rows, not by a fixed share of the 100
    // units.
    EXPECT_EQ(box.TopIndex(), box.PageRows());
    EXPECT_NE(box.GetDisplayText(box.TopIndex()), first);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(box.TopIndex(), box.PageRows() - 1);
    // After a step the bar is set back to the place the box works out for its top row, so the two
    // cannot drift apart.
    EXPECT_EQ(bar->value(), box.PositionThumb());
}

} // namespace

// A list's records are taken up again by the lists made after it has gone: each of those
// starts with records holding nothing of the old ones.
TEST_F(ListBox, AListMadeAfterAnotherHasGoneHoldsNothingOfItsRecords)
{
    // Several hundred items are used so that more than one block of records is given back and
    // taken up again.
    constexpr int count = 700; // records of a few blocks
    {
        TzvListBox old;
        old.SetCheckBoxes(true);
        old.SetMultiSelect(true);
        for (int i = 0; i < count; ++i) {
            old.AddReference(QStringLiteral("%1^OLD %1").arg(i), com::Variant(QStringLiteral("kept %1").arg(i)));
            // The value is i + 1 so that even item 0 carries something other than the 0 expected
            // of a new record.
            old.SetObjects(i, quintptr(i + 1));
            old.SetCheckedState(i, cbChecked);
            old.SetSelected(i, true);
        }
    }
    // Made after the inner scope has ended, so the old list is already destroyed when this one
    // asks for its records.
    TzvListBox box;
    box.SetCheckBoxes(true);
    box.SetMultiSelect(true);
    for (int i = 0; i < count; ++i)
        box.Add(QStringLiteral("%1^NEW %1").arg(i));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(box.GetCheckedState(i), cbUnchecked);
        EXPECT_FALSE(box.Selected(i));
        EXPECT_EQ(box.Objects(i), 0u);
        EXPECT_TRUE(box.GetReference(i).isEmpty());
        EXPECT_EQ(box.Strings(i), QStringLiteral("%1^NEW %1").arg(i));
    }
}


// Whatever the palette, the box shows where its focus is: on the caret's row, chosen or not, a
// mark that stands out from the row; with no caret row yet, along its own edge, until a key
// chooses one.
TEST_F(ListBox, TheFocusShowsOnTheCaretsRowOrOnTheBoxsEdgeInEveryPalette)
{
    for (const zv::testkit::NamedPalette &p : zv::testkit::testPalettes()) {
        SCOPED_TRACE(p.name);
        // Set before the window is made, so the widgets are created under this palette, and
        // destroyed after the window at the end of the round.
        const zv::testkit::PaletteGuard palette(p.palette);
        QWidget window;
        auto *before = new QPushButton(QStringLiteral("Before"), &window);
        auto *box = new TzvListBox(&window);
        box->SetItemTipEnable(false);
        fill(*box, {QStringLiteral("1^ASTHMA"), QStringLiteral("2^COUGH"), QStringLiteral("3^FEVER")});
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(box);
        window.resize(240, 200);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        box->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(zv::testkit::waitFor([&] { return box->hasFocus(); }));
        // Taking the focus does not choose a row. This is the state in which the mark has to be on
        // the box's edge.
        ASSERT_EQ(box->CaretIndex(), -1);
        EXPECT_TRUE(zv::ui::showsFocusOnFrame(*box));
        EXPECT_GE(zv::testkit::frameFocusContrast(*box), zv::ui::MarkContrast) << "no caret row";

        QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->CaretIndex(), 0);
        // The mark leaves the edge once there is a caret row to carry it; the wait allows for the
        // change coming a little later than the key.
        EXPECT_TRUE(zv::testkit::waitFor([&] { return !zv::ui::showsFocusOnFrame(*box); }));
        const QRect row(0, 0, box->viewport()->width(), box->ItemHeightOf(0));
        EXPECT_GE(zv::testkit::frameContrast(box->viewport()->grab().toImage(), row), zv::ui::MarkContrast) << "chosen";
        // Takes the selection off but leaves the caret, so the row loses its selected colours and
        // the focus mark must show without them.
        box->SetSelected(0, false);
        EXPECT_GE(zv::testkit::frameContrast(box->viewport()->grab().toImage(), row), zv::ui::MarkContrast) << "not chosen";

        before->setFocus(Qt::TabFocusReason);
        // Without the focus the contrast has to drop, which proves that the earlier readings came
        // from the mark and not from the row's own colours.
        EXPECT_LT(zv::testkit::frameContrast(box->viewport()->grab().toImage(), row), 1.5) << "the focus left";
    }
}
