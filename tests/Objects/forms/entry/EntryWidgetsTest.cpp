/*
 * Checks the small builders that entry forms share: the tab-order chain, a box joined to its
 * button, the three-option event type frame and the test for Escape. The widget tests hang what
 * they build on a QDialog on the stack, which deletes it when the test ends. The key events are
 * built by hand and passed straight to the function, so no window or event loop takes part.
 */
#include "../FormsFixture.h"

#include "Objects/shared/forms/entry/EntryWidgets.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace zv;

using EntryWidgets = FormsFixture;

TEST_F(EntryWidgets, ChainedWidgetsFollowEachOtherInTheTabOrder)
{
    QDialog form;
    // Qt appends each new child to the focus chain, so creation alone gives a, b, c, d. The order
    // checked below, a, c, b, d, can come only from the call.
    auto *a = new QLineEdit(&form);
    auto *b = new QPushButton(QStringLiteral("b"), &form);
    auto *c = new QLineEdit(&form);
    auto *d = new QPushButton(QStringLiteral("d"), &form);
    modShared::chainTabOrder({a, c, b, d});
    EXPECT_EQ(a->nextInFocusChain(), c);
    EXPECT_EQ(c->nextInFocusChain(), b);
    EXPECT_EQ(b->nextInFocusChain(), d);
    // One widget, or none, changes nothing.
    modShared::chainTabOrder({b});
    modShared::chainTabOrder({});
    EXPECT_EQ(a->nextInFocusChain(), c);
    EXPECT_EQ(c->nextInFocusChain(), b);
}

TEST_F(EntryWidgets, ABoxWithItsButtonTakesTheWidth)
{
    QDialog form;
    auto *box = new QLineEdit(&form);
    auto *button = modShared::ellipsisButton(QStringLiteral("cmdPrv"), QStringLiteral("Display Providers to Select"), &form);
    QHBoxLayout *row = modShared::boxWithButton(box, button);
    (new QVBoxLayout(&form))->addLayout(row);
    EXPECT_EQ(row->spacing(), 2);
    EXPECT_EQ(row->itemAt(0)->widget(), box);
    EXPECT_EQ(row->itemAt(1)->widget(), button);
    EXPECT_EQ(row->stretch(0), 1);
    EXPECT_EQ(row->stretch(1), 0);
    // -1: the style's spacing, as a row made without one.
    QHBoxLayout *styled = modShared::boxWithButton(new QLineEdit(&form), new QPushButton(&form), -1);
    auto *plain = new QHBoxLayout;
    // A QHBoxLayout without a spacing of its own asks its parent for one, and has none while it
    // has no parent. Both rows must therefore be in the form's layout before they are compared.
    static_cast<QVBoxLayout *>(form.layout())->addLayout(styled);
    static_cast<QVBoxLayout *>(form.layout())->addLayout(plain);
    EXPECT_EQ(styled->spacing(), plain->spacing());
}

TEST_F(EntryWidgets, TheEventTypeFrameOffersCurrentHistoricalAndRefusal)
{
    QDialog form;
    QList<QRadioButton *> types;
    QGroupBox *frame = modShared::newEventTypeFrame(&form, types);
    EXPECT_EQ(frame->objectName(), QStringLiteral("fraType"));
    EXPECT_EQ(frame->toolTip(), QStringLiteral("Select the type of exam event you wish to record."));
    // The loop below indexes 0 to 2, so a wrong size has to end the test here.
    ASSERT_EQ(types.size(), 3);
    const char *const captions[] = {"Curre&nt", "&Historical", "Ref&usal"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(types[i]->objectName(), QStringLiteral("optType(%1)").arg(i));
        EXPECT_EQ(types[i]->text(), QString::fromLatin1(captions[i]));
        EXPECT_EQ(types[i]->parentWidget(), frame);
        EXPECT_FALSE(types[i]->isChecked());
    }
}

TEST_F(EntryWidgets, OnlyEscapeIsTaken)
{
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // A QKeyEvent starts out accepted. Ignoring it first makes the accepted flag show what
    // takesEscape did.
    escape.ignore();
    EXPECT_TRUE(modShared::takesEscape(&escape));
    EXPECT_TRUE(escape.isAccepted());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    enter.ignore();
    EXPECT_FALSE(modShared::takesEscape(&enter));
    EXPECT_FALSE(enter.isAccepted());
}
