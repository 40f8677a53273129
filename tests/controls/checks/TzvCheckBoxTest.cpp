/*
 * Drives check boxes and their image index sets through setters, simulated clicks and focus
 * changes, then reads back state, draw data, size or rendered pixels. The check state is the hub:
 * it picks the picture, enables or disables what sits in the associated widget, and within a group
 * unchecks the neighbours. Picture choice is read from GetDrawData, which gives either an index
 * into the caller's image list or, with -1 there, a shared picture, so those tests need no
 * painting. The focus test instead compares two grabs of a window, taken before and after focus
 * reaches the box.
 */
#include "controls/checks/TzvCheckBox.h"

#include "controls/lists/ControlSingletons.h"
#include "controls/lists/TImageList.h"
#include "controls/checks/TzvCBImageIndexes.h"
#include "testkit/Contrast.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zv;

namespace {

class CheckBox : public ::testing::Test
{
protected:
    // The controls use singletons that can outlive a single box, so they are reset after each test
    // to keep one test's state out of the next.
    void TearDown() override { ResetControlSingletons(); }
};

TEST_F(CheckBox, ImageIndexTextReadsAndWritesSixFields)
{
    TzvCBImageIndexes set;
    // A set with no indexes writes as an empty string, not as five bare commas.
    EXPECT_EQ(set.IdxString(), QString());
    // The first three fields are the checked, grayed and unchecked pictures of an enabled box. An
    // empty field reads as -1, and -1 is written back as an empty field.
    set.SetIdxString(QStringLiteral("1,2,3,,,"));
    EXPECT_EQ(set.CheckedEnabledIndex(), 1);
    EXPECT_EQ(set.GrayedEnabledIndex(), 2);
    EXPECT_EQ(set.UncheckedEnabledIndex(), 3);
    EXPECT_EQ(set.CheckedDisabledIndex(), -1);
    EXPECT_EQ(set.IdxString(), QStringLiteral("1,2,3,,,"));

    set.SetIdxString(QStringLiteral("x,5"));  // a non-number is -1, missing fields stay
    EXPECT_EQ(set.IdxString(), QStringLiteral(",5,3,,,"));
    // Zero is a real index, so it is written out, while the seventh field is dropped.
    set.SetIdxString(QStringLiteral("0,0,0,0,0,0,9"));
    EXPECT_EQ(set.IdxString(), QStringLiteral("0,0,0,0,0,0"));
    // Empty text clears the whole set, although a short text such as "x,5" leaves the fields it
    // does not reach alone.
    set.SetIdxString(QString());
    EXPECT_EQ(set.IdxString(), QString());
}

TEST_F(CheckBox, ClicksCycleThroughGrayedInTheChosenOrder)
{
    struct Row
    {
        const char *name;
        bool grayedToChecked;
        bool allowGrayed;
        // The states after the first, second and third click on a new box, which starts unchecked.
        // With grayed allowed, three clicks close the circle; without it, the third click repeats
        // the first.
        TCheckBoxState after[3];
    } rows[] = {
        {"grayed then checked", true, true, {cbGrayed, cbChecked, cbUnchecked}},
        {"checked then grayed", false, true, {cbChecked, cbGrayed, cbUnchecked}},
        {"no grayed", true, false, {cbChecked, cbUnchecked, cbChecked}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TzvCheckBox box;
        box.SetCaption(QStringLiteral("&Active"));
        box.SetGrayedToChecked(row.grayedToChecked);
        box.SetAllowGrayed(row.allowGrayed);
        box.resize(100, 20);
        for (TCheckBoxState expected : row.after) {
            QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(50, 10));
            EXPECT_EQ(box.State(), expected);
        }
    }
}

TEST_F(CheckBox, AGroupActsAsRadioButtons)
{
    for (bool allowAllUnchecked : {false, true}) {
        SCOPED_TRACE(allowAllUnchecked ? "all may be unchecked" : "one stays checked");
        QWidget parent;
        TzvCheckBox *boxes[3];
        for (auto *&box : boxes) {
            box = new TzvCheckBox(&parent);
            box->SetGroupIndex(1);
        }
        // Set on the first box only, yet the second box is the one unchecked below, so the setting
        // has to hold for the whole group.
        boxes[0]->SetAllowAllUnchecked(allowAllUnchecked);
        // Being on the stack and declared after its parent, this box is destroyed first and leaves
        // the parent's child list; the three heap boxes are deleted by the parent.
        TzvCheckBox other(&parent); // another group
        other.SetChecked(true);

        boxes[0]->SetChecked(true);
        boxes[1]->SetChecked(true);
        EXPECT_FALSE(boxes[0]->Checked());
        EXPECT_TRUE(boxes[1]->Checked());
        EXPECT_FALSE(boxes[2]->Checked());
        EXPECT_TRUE(other.Checked());

        boxes[1]->SetChecked(false);
        // Unchecking the last checked box is refused unless the group allows none, so the box
        // stays checked exactly when allowAllUnchecked is false.
        EXPECT_EQ(boxes[1]->Checked(), !allowAllUnchecked);
    }
}

TEST_F(CheckBox, TheAssociateFollowsTheCheckMark)
{
    QWidget panel;
    auto *edit = new QLineEdit(&panel);
    auto *label = new QLabel(QStringLiteral("Name"), &panel);
    auto *group = new QGroupBox(&panel);
    auto *inner = new QLabel(QStringLiteral("inside"), group);
    TzvCheckBox box;
    // The box is unchecked at this point, so the edit must be disabled at once, without waiting
    // for a change of state.
    box.SetAssociate(&panel);
    EXPECT_FALSE(edit->isEnabled());
    box.SetChecked(true);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(inner->isEnabled());
    box.SetChecked(false);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(group->isEnabled());
    // Qt reports a widget as disabled when its parent is, so the inner label goes off with its
    // group box, while a label directly on the panel stays enabled.
    EXPECT_FALSE(inner->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    EXPECT_TRUE(panel.isEnabled());
    {
        // The widget dies at the end of this block while still associated, so the box must forget
        // it or the next check would reach a dead pointer.
        QWidget gone;
        box.SetAssociate(&gone);
    }
    EXPECT_EQ(box.Associate(), nullptr);
    box.SetChecked(true); // no associate left: nothing to do
}

TEST_F(CheckBox, PicturesFollowStateStyleAndEnabling)
{
    struct Row
    {
        const char *name;
        TCheckBoxState state;
        bool enabled;
        bool radio;
        TGrayedStyle grayed;
        // The shared picture expected for the row. Disabling overrides the question mark's colour:
        // a blue one that is disabled gives iiDisQMark.
        TImageIndexes shared;
    } rows[] = {
        {"unchecked", cbUnchecked, true, false, gsNormal, iiUnchecked},
        {"checked", cbChecked, true, false, gsNormal, iiChecked},
        {"grayed", cbGrayed, true, false, gsNormal, iiGrayed},
        {"question mark", cbGrayed, true, false, gsQuestionMark, iiQMark},
        {"blue question mark", cbGrayed, true, false, gsBlueQuestionMark, iiBlueQMark},
        {"disabled blue question mark", cbGrayed, false, false, gsBlueQuestionMark, iiDisQMark},
        {"disabled grayed", cbGrayed, false, false, gsNormal, iiDisGrayed},
        {"disabled checked", cbChecked, false, false, gsNormal, iiDisChecked},
        {"radio", cbChecked, true, true, gsNormal, iiRadioChecked},
        {"disabled radio", cbUnchecked, false, true, gsNormal, iiRadioDisUnchecked},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TzvCheckBox box;
        box.SetState(row.state);
        box.setEnabled(row.enabled);
        box.SetRadioStyle(row.radio);
        box.SetGrayedStyle(row.grayed);
        const TzvCheckBox::DrawData d = box.GetDrawData();
        // No image list is set, so the index is -1 and the 13 by 13 shared picture is used.
        EXPECT_EQ(d.listIndex, -1);
        EXPECT_EQ(d.shared, row.shared);
        EXPECT_EQ(d.imageSize, QSize(13, 13));
    }
}

TEST_F(CheckBox, ListImagesStandInWhereTheSetNamesThem)
{
    // At 16 by 16 these pictures differ in size from the shared ones, so imageSize also tells
    // which source was chosen. The valid indexes are 0 to 3.
    TImageList images(16, 16);
    for (int i = 0; i < 4; ++i) {
        QPixmap p(16, 16);
        p.fill(QColor(i * 60, 0, 0));
        images.Add(p);
    }
    TzvCheckBox box;
    box.SetImageList(&images);
    box.SetImageIndexes(QStringLiteral("1,2,3,,,"));
    box.SetChecked(true);
    EXPECT_EQ(box.GetDrawData().listIndex, 1);
    EXPECT_EQ(box.GetDrawData().imageSize, QSize(16, 16));
    box.SetChecked(false);
    EXPECT_EQ(box.GetDrawData().listIndex, 3);
    box.setEnabled(false); // no disabled images: the shared set
    EXPECT_EQ(box.GetDrawData().listIndex, -1);
    EXPECT_EQ(box.GetDrawData().shared, iiDisUnchecked);
    box.setEnabled(true);
    // An index past the end falls back to the shared picture, but the text is kept as given rather
    // than corrected.
    box.SetImageIndexes(QStringLiteral("9,9,9,,,")); // outside the list
    EXPECT_EQ(box.GetDrawData().listIndex, -1);
    EXPECT_EQ(box.ImageIndexes(), QStringLiteral("9,9,9,,,"));
}

TEST_F(CheckBox, AutoSizeFitsTheCaptionAndImage)
{
    TzvCheckBox box;
    box.resize(300, 40);
    box.SetAutoSize(true);
    box.SetCaption(QStringLiteral("&Include inactive entries"));
    const TzvCheckBox::DrawData d = box.GetDrawData();
    const QFontMetrics metrics(box.font());
    const int textWidth = metrics.horizontalAdvance(QStringLiteral("Include inactive entries"));
    // Picture width 13, gap 5, the text without its "&" marker, and 1 spare pixel, give or take 2.
    // The text therefore starts at 13 + 5 = 18.
    EXPECT_NEAR(box.width(), 13 + 5 + textWidth + 1, 2);
    EXPECT_LE(box.height(), std::max(metrics.height(), 13) + 4);
    EXPECT_EQ(d.textRect.left(), 18);

    TzvCheckBox wrapped;
    wrapped.resize(80, 20);
    wrapped.SetWordWrap(true);
    wrapped.SetAutoSize(true);
    wrapped.SetCaption(QStringLiteral("A caption long enough to wrap over several lines"));
    // At a width of 80 the caption cannot fit on one line, so a wrapping box has to grow in
    // height, past two lines of text.
    EXPECT_GT(wrapped.height(), 2 * metrics.height());
}

} // namespace

// Focused by a key, the box's caption is framed by a mark that stands out from what lies around
// it, light or dark, and hides none of the caption's letters.
TEST_F(CheckBox, TheFocusFrameStandsOutInEveryPaletteAndHidesNoLetter)
{
    for (const zv::testkit::NamedPalette &p : zv::testkit::testPalettes()) {
        SCOPED_TRACE(p.name);
        const zv::testkit::PaletteGuard palette(p.palette);
        QWidget window;
        window.resize(240, 90);
        auto *before = new QPushButton(QStringLiteral("Before"), &window);
        before->setGeometry(10, 10, 80, 26);
        auto *box = new TzvCheckBox(&window);
        box->SetCaption(QStringLiteral("Exclude &inactive"));
        box->move(20, 50);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        window.setAttribute(Qt::WA_KeyboardFocusChange); // what a Tab leaves on its window
        // Another widget takes focus first, so the plain picture shows an active window with the
        // box unfocused, and the box's focus is what changes between the two grabs.
        before->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(zv::testkit::waitFor([&] { return before->hasFocus(); }));
        // Three extra pixels on each side take in a frame drawn at the box's edge and the
        // background it must stand out from.
        const QRect around = box->geometry().adjusted(-3, -3, 3, 3);
        const QImage plain = window.grab(around).toImage();
        box->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(zv::testkit::waitFor([&] { return box->hasFocus(); }));
        const QImage marked = window.grab(around).toImage();
        EXPECT_GE(zv::testkit::markContrast(plain, marked, p.palette), zv::ui::MarkContrast);
        const QColor text = p.palette.color(QPalette::Active, QPalette::WindowText);
        int letters = 0;
        int hidden = 0;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                // Only pixels of exactly the text colour count as letters; blended edge pixels are
                // passed over.
                if (QColor(plain.pixel(x, y)) != text)
                    continue;
                ++letters;
                hidden += plain.pixel(x, y) != marked.pixel(x, y);
            }
        }
        // Without any letter pixels the check for hidden ones would pass without testing anything.
        EXPECT_GT(letters, 0);
        EXPECT_EQ(hidden, 0) << "of " << letters;
    }
}
