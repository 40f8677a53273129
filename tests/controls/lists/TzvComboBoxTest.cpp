/*
 * Exercises the combo box through simulated keys, clicks and direct calls: completion while
 * typing, check-box marks, dropping and closing the list, long-list requests and the look of the
 * arrow and the focus mark. A fake clock stands in for time, so a typing pause passes exactly when
 * a test advances it. One combo at most is open at a time, and that state is shared between
 * combos, so each fixture resets it in TearDown. The dialog fixture counts default clicks and
 * rejections to show which keys the combo keeps for itself.
 */
#include "controls/lists/TzvComboBox.h"

#include "SortedOwner.h"
#include "controls/lists/ControlSingletons.h"
#include "testkit/Contrast.h"
#include "testkit/FakeClock.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zv;
using zv::testkit::SortedOwner;

namespace {

// Types into the edit part; "\b" is Backspace.
void type(QLineEdit *edit, const char *keys)
{
    // Keys go one by one, so each character runs its own search step, as in real typing. They are
    // sent straight to the edit, which therefore needs no focus.
    for (const char *k = keys; *k; ++k) {
        if (*k == '\b')
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, QString(QChar(*k)));
    }
}

class Combo : public ::testing::Test
{
protected:
    void TearDown() override { ResetControlSingletons(); }

    void fill(TzvComboBox &combo, const QStringList &records)
    {
        // Items read "id^text": piece 2 is displayed and searched, while the first piece serves as
        // the ID.
        combo.SetPieces(QStringLiteral("2"));
        combo.SetItems(records);
    }

    testkit::FakeClock clock;
};

TEST_F(Combo, TypingSearchesAndCompletes)
{
    struct Row
    {
        const char *name;
        const char *keys;
        bool listItemsOnly;
        bool unique;
        int charsNeedMatch;
        const char *text;
        const char *selected;
        int index;
        int changes; // search steps that raised OnChange
    } rows[] = {
        {"completes the first match", "asp", false, false, 1, "ASPIRIN", "IRIN", 0, 3},
        {"a text no item starts stays as typed", "aspx", false, false, 1, "ASPx", "", -1, 4},
        {"list items only goes back to the last completion", "aspx", true, false, 1, "ASPIRIN", "IRIN", 0, 3},
        {"list items only refuses a first wrong character", "x", true, false, 1, "", "", -1, 0},
        {"unique: two items start with ASP", "asp", false, true, 1, "asp", "", -1, 3},
        {"unique: one item starts with ASPI", "aspi", false, true, 1, "ASPIRIN", "RIN", 0, 4},
        {"too few characters select nothing", "as", false, false, 3, "as", "", -1, 2},
        {"enough characters", "bac", false, false, 3, "BACLOFEN", "LOFEN", 2, 3},
        {"fewer characters follow a selected item", "asp\b", false, false, 3, "ASPIRIN", "PIRIN", 0, 4},
        {"backspace drops the completion and a character", "asp\b", false, false, 1, "ASPIRIN", "PIRIN", 0, 4},
        {"backspace to nothing", "a\b", false, false, 1, "", "", -1, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new combo for each row keeps the text and selection of one row out of the next.
        TzvComboBox combo;
        fill(combo, {QStringLiteral("1^ASPIRIN"), QStringLiteral("2^ASPARTAME"), QStringLiteral("3^BACLOFEN")});
        combo.SetListItemsOnly(row.listItemsOnly);
        combo.SetUniqueAutoComplete(row.unique);
        combo.SetCharsNeedMatch(row.charsNeedMatch);
        // The handler is set after the items are filled, so the count covers typing alone.
        int changes = 0;
        combo.SetOnChange([&](TzvComboBox *sender) {
            EXPECT_EQ(sender, &combo);
            ++changes;
        });
        type(combo.Edit(), row.keys);
        EXPECT_EQ(combo.GetText(), QString::fromLatin1(row.text));
        EXPECT_EQ(combo.GetSelText(), QString::fromLatin1(row.selected));
        EXPECT_EQ(combo.GetItemIndex(), row.index);
        EXPECT_EQ(changes, row.changes);
    }
}

TEST_F(Combo, CharsNeedMatchStaysWithinOneToFifteen)
{
    TzvComboBox combo;
    combo.SetCharsNeedMatch(0);
    EXPECT_EQ(combo.CharsNeedMatch(), 1);
    combo.SetCharsNeedMatch(20);
    EXPECT_EQ(combo.CharsNeedMatch(), 15);
    combo.SetDropDownCount(0);
    // A count of 0 is not taken as it stands; the combo ends up with 8 rows.
    EXPECT_EQ(combo.DropDownCount(), 8);
}

TEST_F(Combo, SelectByIDShowsTheRecordOrNothing)
{
    TzvComboBox combo;
    fill(combo, {QStringLiteral("11^ASPIRIN"), QStringLiteral("12^BACLOFEN")});
    EXPECT_EQ(combo.SelectByID(QStringLiteral("12")), 1);
    EXPECT_EQ(combo.GetText(), QStringLiteral("BACLOFEN"));
    EXPECT_EQ(combo.GetItemID().toString(), QStringLiteral("12"));
    // An item is still selected from the call before, so this shows that an unknown ID clears the
    // selection, the text and the ID.
    EXPECT_EQ(combo.SelectByID(QStringLiteral("99")), -1);
    EXPECT_EQ(combo.GetItemIndex(), -1);
    EXPECT_EQ(combo.GetText(), QString());
    EXPECT_EQ(combo.GetItemID().toString(), QString());
}

TEST_F(Combo, CheckedItemsMakeTheEditText)
{
    TzvComboBox combo;
    fill(combo, {QStringLiteral("1^ASPIRIN"), QStringLiteral("2^ASPARTAME"), QStringLiteral("3^BACLOFEN")});
    combo.SetCheckBoxes(true);
    // The edit shows a summary of the ticked items rather than free text, so switching check boxes
    // on also forces list items only and turns off automatic selection.
    EXPECT_TRUE(combo.ListItemsOnly());
    EXPECT_FALSE(combo.AutoSelect());
    EXPECT_EQ(combo.EditControl()->objectName(), QStringLiteral("EditPanel"));
    combo.SetChecked(0, true);
    combo.SetChecked(2, true);
    // The texts are joined in list order with a comma and a space; the unticked item 1 leaves no
    // gap.
    EXPECT_EQ(combo.GetText(), QStringLiteral("ASPIRIN, BACLOFEN"));
    combo.SetOnCheckedText([&](TzvListBox *sender, int numChecked, QString &text) {
        EXPECT_EQ(sender, combo.List());
        // The text is passed by reference, so the handler can replace the joined names: three
        // marks give "3 items".
        text = QStringLiteral("%1 items").arg(numChecked);
    });
    // The string holds one character per item, with 1 for ticked.
    combo.SetCheckedString(QStringLiteral("111"));
    EXPECT_EQ(combo.GetText(), QStringLiteral("3 items"));
    // The link works in the other direction as well: allowing free text removes the check boxes
    // and brings the plain edit back.
    combo.SetListItemsOnly(false);
    EXPECT_FALSE(combo.CheckBoxes());
    EXPECT_EQ(combo.EditControl(), combo.Edit());
}

// A combo on a dialog with a default and a cancel button.
class ComboOnDialog : public Combo
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&dialog);
        combo = new TzvComboBox(&dialog);
        combo->SetStyle(orcsDropDown);
        combo->SetItemTipEnable(false);
        fill(*combo, {QStringLiteral("1^ASPIRIN"), QStringLiteral("2^ASPARTAME"), QStringLiteral("3^BACLOFEN")});
        auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setDefault(true);
        layout->addWidget(combo);
        layout->addWidget(ok);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++defaultClicks; });
        QObject::connect(&dialog, &QDialog::rejected, [this] { ++rejects; });
        combo->SetOnChange([this](TzvComboBox *) { ++changes; });
        // The dialog has to be shown for the combo to drop its list and for its edit to take the
        // focus.
        dialog.show();
        combo->Edit()->setFocus();
    }

    QLineEdit *edit() const { return combo->Edit(); }

    QDialog dialog;
    TzvComboBox *combo = nullptr;
    int defaultClicks = 0;
    int rejects = 0;
    int changes = 0;
};

TEST_F(ComboOnDialog, EscapeInACheckDropDownRestoresTheMarksAndStaysInTheList)
{
    combo->SetCheckBoxes(true);
    combo->SetChecked(0, true);
    // Opening the list fixes the marks that Escape goes back to, "100" here, so the toggle comes
    // after it.
    QTest::keyClick(edit(), Qt::Key_F4);
    ASSERT_TRUE(combo->DroppedDown());
    EXPECT_EQ(OpenCombo(), combo);
    combo->List()->ToggleCheckBox(1);
    EXPECT_EQ(combo->GetText(), QStringLiteral("ASPIRIN, ASPARTAME"));
    // The toggle may have raised OnChange itself; resetting the count limits the check to what
    // Escape does.
    changes = 0;

    QTest::keyClick(edit(), Qt::Key_Escape);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->GetCheckedString(), QStringLiteral("100"));
    EXPECT_EQ(combo->GetText(), QStringLiteral("ASPIRIN"));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(rejects, 0); // the dialog never saw it
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(ComboOnDialog, ACheckListSearchesAsTypedAndTheBlankTicksWhatWasFound)
{
    combo->SetCheckBoxes(true);
    // The steps run on one combo, and each row builds on the search text and marks the rows before
    // it left behind, so their order matters.
    struct Step
    {
        const char *keys; // "\b" is Backspace, " " ticks or unticks
        int index;
        const char *checks;
        const char *text;
    } steps[] = {
        {"bac", 2, "000", ""},                      // the edit shows the ticked items only
        {" ", 2, "001", "BACLOFEN"},
        {"a", 0, "001", "BACLOFEN"},                // continues nothing: a search from the letter
        {"spa", 1, "001", "BACLOFEN"},
        {" ", 1, "011", "ASPARTAME, BACLOFEN"},
        {"\b", 0, "011", "ASPARTAME, BACLOFEN"},   // "asp"
        {"x", 0, "011", "ASPARTAME, BACLOFEN"},     // a letter that finds nothing keeps the last match
        {" ", 0, "111", "ASPIRIN, ASPARTAME, BACLOFEN"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.keys);
        type(edit(), step.keys);
        EXPECT_EQ(combo->GetItemIndex(), step.index);
        EXPECT_EQ(combo->GetCheckedString(), QString::fromLatin1(step.checks));
        EXPECT_EQ(combo->GetText(), QString::fromLatin1(step.text));
    }
}

TEST_F(ComboOnDialog, OnKeyDownSeesTabBeforeTheFocusMovesAndMayKeepIt)
{
    QApplication::setActiveWindow(&dialog);
    edit()->setFocus();
    ASSERT_TRUE(edit()->hasFocus());
    QList<int> keys;
    bool keep = true;
    combo->SetOnKeyDown([&](TzvComboBox *sender, int &key, Qt::KeyboardModifiers) {
        EXPECT_EQ(sender, combo);
        keys << key;
        // The key is passed by reference, and setting it to 0 swallows it. The first Tab therefore
        // leaves the focus in the edit, while the second moves it to the button.
        if (keep)
            key = 0;
    });
    QTest::keyClick(edit(), Qt::Key_Tab);
    EXPECT_TRUE(edit()->hasFocus());
    keep = false;
    QTest::keyClick(edit(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog.findChild<QPushButton *>());
    EXPECT_EQ(keys, (QList<int>{Qt::Key_Tab, Qt::Key_Tab}));
}

TEST_F(ComboOnDialog, EnterInACheckDropDownKeepsTheMarksAndReportsTheChange)
{
    combo->SetCheckBoxes(true);
    combo->SetChecked(0, true);
    QTest::keyClick(edit(), Qt::Key_F4);
    ASSERT_TRUE(combo->DroppedDown());
    combo->List()->ToggleCheckBox(2);
    // Cleared after the toggle, so the count of 1 belongs to Enter, which reports the changed
    // marks once.
    changes = 0;

    QTest::keyClick(edit(), Qt::Key_Return);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->GetCheckedString(), QStringLiteral("101"));
    EXPECT_EQ(combo->GetText(), QStringLiteral("ASPIRIN, BACLOFEN"));
    EXPECT_EQ(changes, 1);
    // Enter was used up in closing the list and did not reach the default button.
    EXPECT_EQ(defaultClicks, 0);

    // Closed, the keys reach the dialog as usual.
    QTest::keyClick(edit(), Qt::Key_Return);
    EXPECT_EQ(defaultClicks, 1);
    QTest::keyClick(edit(), Qt::Key_Escape);
    EXPECT_EQ(rejects, 1);
}

TEST_F(ComboOnDialog, EnterPicksTheItemAndEscapeClosesAPlainDropDown)
{
    // The first Down drops the list; the second moves within it, to index 1, and the edit follows
    // at once.
    QTest::keyClick(edit(), Qt::Key_Down);
    ASSERT_TRUE(combo->DroppedDown());
    QTest::keyClick(edit(), Qt::Key_Down);
    EXPECT_EQ(combo->GetItemIndex(), 1);
    EXPECT_EQ(combo->GetText(), QStringLiteral("ASPARTAME"));
    QTest::keyClick(edit(), Qt::Key_Return);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->GetItemID().toString(), QStringLiteral("2"));
    EXPECT_EQ(defaultClicks, 0);

    QTest::keyClick(edit(), Qt::Key_F4);
    ASSERT_TRUE(combo->DroppedDown());
    // With no marks to restore, Escape just closes the list, and again the dialog is not rejected.
    QTest::keyClick(edit(), Qt::Key_Escape);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(rejects, 0);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(ComboOnDialog, ThePanelButtonsKeepOrRestoreTheMarks)
{
    combo->SetCheckBoxes(true);
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        // Each pass starts from the same marks, so Cancel must lead back to "100" and OK must keep
        // the toggled "110".
        combo->SetCheckedString(QStringLiteral("100"));
        QTest::keyClick(edit(), Qt::Key_F4);
        ASSERT_TRUE(combo->DroppedDown());
        combo->List()->ToggleCheckBox(1);
        auto *button = combo->DropPanel()->findChild<QToolButton *>(ok ? QStringLiteral("btnOK") : QStringLiteral("btnCancel"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), ok ? QStringLiteral("OK") : QStringLiteral("Cancel"));
        button->click();
        EXPECT_FALSE(combo->DroppedDown());
        EXPECT_EQ(combo->GetCheckedString(), ok ? QStringLiteral("110") : QStringLiteral("100"));
    }
}

TEST_F(ComboOnDialog, AClickOnAnItemSelectsItAndCloses)
{
    QTest::keyClick(edit(), Qt::Key_F4);
    ASSERT_TRUE(combo->DroppedDown());
    TzvListBox *list = combo->List();
    // While dropped, the list lives in the panel's window rather than the dialog's, so clicks go
    // to the list's own viewport.
    EXPECT_EQ(list->window(), combo->DropPanel());
    // Two and a half row heights down is the middle of the third row, index 2.
    const int y = list->ItemHeight() * 2 + list->ItemHeight() / 2;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, y));
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->GetText(), QStringLiteral("BACLOFEN"));
    EXPECT_EQ(combo->GetItemIndex(), 2);
}

TEST_F(ComboOnDialog, ACheckListStaysOpenWhileItemsAreTicked)
{
    combo->SetCheckBoxes(true);
    QTest::keyClick(edit(), Qt::Key_F4);
    TzvListBox *list = combo->List();
    // The point lies near the left edge, in the middle of the first row, where the click ticks the
    // box.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->ItemHeight() / 2));
    EXPECT_TRUE(combo->DroppedDown());
    EXPECT_EQ(combo->GetCheckedString(), QStringLiteral("100"));
    EXPECT_EQ(combo->GetText(), QStringLiteral("ASPIRIN"));
}

TEST_F(ComboOnDialog, OpeningASecondComboClosesTheFirst)
{
    auto *second = new TzvComboBox(&dialog);
    second->SetStyle(orcsDropDown);
    second->SetItems({QStringLiteral("1^X")});
    combo->SetDroppedDown(true);
    ASSERT_TRUE(combo->DroppedDown());
    // Opening the second combo closes the first through the shared record of the open one, with no
    // call to the first from here.
    second->SetDroppedDown(true);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_TRUE(second->DroppedDown());
    EXPECT_EQ(OpenCombo(), second);
    // Deleting an open combo has to clear that record, or OpenCombo() would return a dangling
    // pointer. Qt removes the deleted child from the dialog, so it is not deleted twice.
    delete second;
    EXPECT_EQ(OpenCombo(), nullptr);
}

TEST_F(ComboOnDialog, APressOutsideTheComboClosesTheList)
{
    combo->SetDroppedDown(true);
    auto *other = dialog.findChild<QPushButton *>();
    // The press alone has to close the list; the release further down just completes the click.
    QTest::mousePress(other, Qt::LeftButton);
    EXPECT_FALSE(combo->DroppedDown());
    QTest::mouseRelease(other, Qt::LeftButton);
}

TEST_F(Combo, DropDownRowsFollowTheListKind)
{
    TzvComboBox plain;
    plain.SetStyle(orcsDropDown);
    fill(plain, {QStringLiteral("1^A"), QStringLiteral("2^B")});
    plain.show();
    plain.SetDroppedDown(true);
    // Two items need two rows although the count allows more; the 5 extra pixels are on top of the
    // rows.
    EXPECT_EQ(plain.List()->height(), 2 * plain.ItemHeight() + 5);
    plain.SetDroppedDown(false);

    // a search before the list first drops leaves no empty rows below the last item
    TzvComboBox six;
    six.SetStyle(orcsDropDown);
    fill(six, {QStringLiteral("1^A"), QStringLiteral("2^B"), QStringLiteral("3^C"), QStringLiteral("4^D"),
               QStringLiteral("5^E"), QStringLiteral("6^F")});
    six.show();
    // The match is item 4 of six. All six fit in the default count of 8, so the list must open
    // from the top instead of scrolling the match up and leaving empty rows.
    six.SetTextAutoComplete(QStringLiteral("e"));
    EXPECT_EQ(six.GetItemIndex(), 4);
    six.SetDroppedDown(true);
    EXPECT_EQ(six.List()->TopIndex(), 0);
    six.SetDroppedDown(false);

    TzvComboBox longList;
    longList.SetStyle(orcsDropDown);
    longList.SetLongList(true);
    longList.SetDropDownCount(1);
    longList.show();
    longList.SetDroppedDown(true);
    // A count of 1 still gives three rows: a long list has that minimum, even with no items
    // loaded.
    EXPECT_EQ(longList.List()->height(), 3 * longList.ItemHeight() + 5);
}

TEST_F(Combo, F4DoesNothingInSimpleStyle)
{
    TzvComboBox combo;
    fill(combo, {QStringLiteral("1^A")});
    QTest::keyClick(combo.Edit(), Qt::Key_F4);
    EXPECT_FALSE(combo.DroppedDown());
    // A new combo starts in simple style, where the list is a direct child that is shown all the
    // time, so there is no panel to open.
    EXPECT_EQ(combo.DropPanel(), nullptr);
    EXPECT_EQ(combo.List()->parentWidget(), &combo);
    combo.SetStyle(orcsDropDownList);
    EXPECT_TRUE(combo.Edit()->isReadOnly());
    EXPECT_EQ(combo.List()->ParentCombo(), &combo);
    // Going back to simple style has to undo the link to the combo and bring the list home as its
    // child.
    combo.SetStyle(orcsSimple);
    EXPECT_EQ(combo.List()->ParentCombo(), nullptr);
    EXPECT_EQ(combo.List()->parentWidget(), &combo);
}

// A long-list combo over the 5,000-record owner.
class LongListCombo : public Combo
{
protected:
    void SetUp() override
    {
        combo.SetLongList(true);
        combo.SetPieces(QStringLiteral("2"));
        combo.SetItemTipEnable(false);
        combo.SetOnNeedData([this](QObject *sender, const QString &start, int direction, int insertAt) {
            // The request reports the combo as its sender, although the records go into the list
            // inside it.
            EXPECT_EQ(sender, &combo);
            owner.serve(*combo.List(), start, direction, insertAt);
        });
        // The handler is in place before this call, which asks for the first page at once; the
        // tests therefore start with one request already logged.
        combo.InitLongList(QString());
    }

    TzvComboBox combo;
    SortedOwner owner;
};

TEST_F(LongListCombo, OneRequestPerTypingPause)
{
    ASSERT_EQ(owner.requests.size(), 1);
    type(combo.Edit(), "asp");
    EXPECT_EQ(owner.requests.size(), 1);
    // The clock stands still between the keys, so the pause is measured from the last one: nothing
    // happens at 999 ms, and the search runs at 1000.
    clock.advance(999);
    EXPECT_EQ(owner.requests.size(), 1);
    clock.advance(1);
    ASSERT_EQ(owner.requests.size(), 2);
    EXPECT_EQ(owner.requests[1].start, QStringLiteral("ASO~"));
    EXPECT_EQ(combo.GetText(), QStringLiteral("ASPARAGINASE 0005MG"));
    EXPECT_EQ(combo.GetSelText(), QStringLiteral("ARAGINASE 0005MG"));

    // six more keys, one pause, one request
    type(combo.Edit(), "aragin");
    clock.advance(1000);
    ASSERT_EQ(owner.requests.size(), 3);
    // The text is now "ASPARAGIN", and the request steps its N back to M. It is a prefix of the
    // first loaded record and sorts before it, so it does not count as loaded.
    EXPECT_EQ(owner.requests[2].start, QStringLiteral("ASPARAGIM~"));

    // typing inside what is loaded asks for nothing
    type(combo.Edit(), "ase 01");
    clock.advance(1000);
    EXPECT_EQ(owner.requests.size(), 3);
    // "ASPARAGINASE 01" first matches strength 0100, the twentieth of that name and so within the
    // loaded page of 44.
    EXPECT_EQ(combo.GetText(), QStringLiteral("ASPARAGINASE 0100MG"));
    EXPECT_EQ(combo.GetSelText(), QStringLiteral("00MG"));
}

TEST_F(LongListCombo, EnterSearchesAtOnce)
{
    type(combo.Edit(), "war");
    QTest::keyClick(combo.Edit(), Qt::Key_Return);
    ASSERT_EQ(owner.requests.size(), 2);
    EXPECT_EQ(owner.requests[1].start, QStringLiteral("WAQ~"));
    EXPECT_TRUE(combo.GetText().startsWith(QStringLiteral("WARFARIN")));
    // Enter has taken the place of the pending pause: letting the full delay pass brings no second
    // search.
    clock.advance(1000);
    EXPECT_EQ(owner.requests.size(), 2);
}

TEST_F(Combo, LeavingTheComboRunsAPendingSearch)
{
    QWidget form;
    auto *combo = new TzvComboBox(&form);
    auto *other = new QLineEdit(&form);
    other->move(0, 120);
    SortedOwner owner;
    combo->SetLongList(true);
    combo->SetPieces(QStringLiteral("2"));
    combo->SetItemTipEnable(false);
    combo->SetOnNeedData([&](QObject *, const QString &start, int direction, int insertAt) {
        owner.serve(*combo->List(), start, direction, insertAt);
    });
    combo->InitLongList(QString());
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    combo->Edit()->setFocus();
    type(combo->Edit(), "war");
    EXPECT_EQ(owner.requests.size(), 1);
    other->setFocus();
    // The clock has not moved since typing, so this request comes from the loss of focus. The
    // later advance shows that the pause does not search again.
    ASSERT_EQ(owner.requests.size(), 2);
    EXPECT_EQ(owner.requests[1].start, QStringLiteral("WAQ~"));
    clock.advance(1000);
    EXPECT_EQ(owner.requests.size(), 2);
}

TEST_F(LongListCombo, KeyPauseFiresAfterTheDelay)
{
    int pauses = 0;
    combo.SetOnKeyPause([&](TzvComboBox *) { ++pauses; });
    // With the delay set to 300, the pause must come at exactly 299 + 1 ms after the key.
    combo.SetTimerDelay(300);
    type(combo.Edit(), "z");
    clock.advance(299);
    EXPECT_EQ(pauses, 0);
    clock.advance(1);
    EXPECT_EQ(pauses, 1);
}

} // namespace

// The drop button's arrow lies on the button: drawn in its text colour, it shows on a dark
// button as on a light one, and greyed while the box is disabled.
TEST_F(Combo, TheDropArrowShowsOnTheButtonInEveryPalette)
{
    QWidget window;
    auto *combo = new TzvComboBox(&window);
    combo->SetStyle(orcsDropDown);
    (new QVBoxLayout(&window))->addWidget(combo);
    window.show();
    auto *button = combo->findChild<QToolButton *>(QStringLiteral("DropButton"));
    ASSERT_NE(button, nullptr);
    // Returns the colour of the first fully opaque pixel, passing over the blended ones at the
    // edges. The icon is fetched on each call because it changes with the palette and the enabled
    // state. An icon without such a pixel gives an invalid colour, which fails the comparison.
    const auto arrow = [button] {
        const QImage image = button->icon().pixmap(QSize(7, 7)).toImage();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) == 255)
                    return QColor(image.pixel(x, y));
            }
        }
        return QColor();
    };
    for (const zv::testkit::NamedPalette &p : zv::testkit::testPalettes()) {
        SCOPED_TRACE(p.name);
        // The guard lives for one pass of the loop, so each palette is applied without the one
        // before it.
        const zv::testkit::PaletteGuard palette(window, p.palette);
        combo->setEnabled(true);
        EXPECT_EQ(arrow(), p.palette.color(QPalette::Active, QPalette::ButtonText));
        EXPECT_GE(zv::ui::contrastRatio(arrow(), p.palette.color(QPalette::Button)), zv::ui::MarkContrast);
        combo->setEnabled(false);
        EXPECT_EQ(arrow(), p.palette.color(QPalette::Disabled, QPalette::ButtonText));
    }
}

// With the focus, the combo shows the suite's focus mark round its whole box, standing out from
// the form beside it and from its edit part, light or dark: as an edit in its text kinds, and
// over the raised panel in its check-box kind, whose edit part covered all but a line of the
// style's faint frame.
TEST_F(Combo, TheFocusShowsRoundTheBoxInEveryPalette)
{
    struct Kind
    {
        const char *name;
        TzvComboStyle style;
        bool checkBoxes;
    };
    const Kind kinds[] = {
        {"drop-down", orcsDropDown, false},
        {"drop-down list", orcsDropDownList, false},
        {"check list", orcsDropDown, true},
    };
    for (const Kind &kind : kinds) {
        for (const zv::testkit::NamedPalette &p : zv::testkit::testPalettes()) {
            SCOPED_TRACE(std::string(kind.name) + ", " + p.name);
            // The palette is set before the window is built, so the widgets are created under it.
            const zv::testkit::PaletteGuard palette(p.palette);
            QWidget window;
            window.resize(240, 100);
            auto *before = new QPushButton(QStringLiteral("Before"), &window);
            before->setGeometry(10, 10, 80, 26);
            auto *combo = new TzvComboBox(&window);
            combo->SetStyle(kind.style);
            combo->SetCheckBoxes(kind.checkBoxes);
            fill(*combo, {QStringLiteral("1^Outpatient"), QStringLiteral("2^Inpatient")});
            combo->setGeometry(20, 50, 150, combo->height());
            window.show();
            window.activateWindow();
            QApplication::setActiveWindow(&window);
            window.setAttribute(Qt::WA_KeyboardFocusChange); // what a Tab leaves on its window
            // The focus starts on another widget so that the first picture shows the combo
            // unmarked.
            before->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(zv::testkit::waitFor([&] { return before->hasFocus(); }));
            // Three pixels of form are included on each side, so that the mark can be compared
            // with what lies next to the box.
            const QRect around = combo->geometry().adjusted(-3, -3, 3, 3);
            const QImage plain = window.grab(around).toImage();
            combo->setFocus(Qt::TabFocusReason);
            // The focus lands on a widget inside the combo, so the test asks for an ancestor
            // rather than for the combo itself.
            ASSERT_TRUE(zv::testkit::waitFor([&] { return combo->isAncestorOf(QApplication::focusWidget()); }));
            // Both pictures cover the same area and just the focus has moved in between, so the
            // pixels that differ are the mark.
            const QImage marked = window.grab(around).toImage();
            EXPECT_GE(zv::testkit::markContrast(plain, marked, p.palette), zv::ui::MarkContrast);
            // Round the whole box: on the middle of each side.
            const QRect box(3, 3, combo->width(), combo->height());
            for (const QPoint side : {QPoint(box.left(), box.center().y()), QPoint(box.right(), box.center().y()),
                                      QPoint(box.center().x(), box.top()), QPoint(box.center().x(), box.bottom())})
                EXPECT_NE(plain.pixel(side), marked.pixel(side)) << side.x() << "," << side.y();
        }
    }
}
