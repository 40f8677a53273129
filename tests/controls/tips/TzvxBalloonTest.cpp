/*
 * Tests a balloon window that points its stem at a spot on a parent widget: where it sits, when it
 * shows, and how it answers clicks, hints and a change of parent. The fixture puts a form with a
 * button on screen, and each test builds its own balloon on that button. Window moves may take
 * effect late, so tests that depend on the place wait until followsTheTarget holds before they
 * read geometry or send mouse events. Clicks go through one helper that sends the press, the move
 * and the release in turn.
 */
#include "controls/tips/TzvxBalloon.h"

#include "platform/ui/Guard.h"
#include "testkit/WaitFor.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zv;
using testkit::waitFor;

namespace {

// A form with a button near its top-left corner for the balloon to point at.
class BalloonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.setGeometry(100, 80, 400, 300);
        target = new QPushButton(QStringLiteral("Save"), &form);
        target->setGeometry(40, 30, 120, 30);
        form.show();
        // A fatal failure in SetUp keeps the test body from running, so no balloon is measured
        // against a form that is not on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // Compares the window with the tip the balloon itself reports; whether that tip is the right
    // spot is checked separately with mapToGlobal. Without a stem on top, the tip lies on the row
    // just below the window, which is bottom() + 1 because QRect::bottom() is the last row inside.
    static bool followsTheTarget(const TzvxBalloon &balloon)
    {
        const QPoint tip = balloon.GetTipXY();
        const QRect g = balloon.geometry();
        // Half the width is rounded down: a balloon 201 wide must have its tip 100 pixels from the
        // left.
        const bool centred = tip.x() - g.left() == g.width() / 2 || g.left() == 0; // unless at the screen's edge
        return balloon.isVisible() && (balloon.StemOnTop() ? g.top() == tip.y() : g.bottom() + 1 == tip.y())
               && g.left() <= tip.x() && tip.x() <= g.right() && centred;
    }

    // The move is built by hand with the left button held, as in a real drag, so the balloon
    // learns the new pointer position before the release arrives.
    static void click(TzvxBalloon &balloon, QPoint press, QPoint release)
    {
        QTest::mousePress(&balloon, Qt::LeftButton, {}, press);
        QMouseEvent move(QEvent::MouseMove, release, balloon.mapToGlobal(release), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&balloon, &move);
        QTest::mouseRelease(&balloon, Qt::LeftButton, {}, release);
    }

    // Outlives the balloons, which are locals of the test bodies, so they are gone before the form
    // deletes its children.
    QWidget form;
    QPushButton *target = nullptr;
};

} // namespace

TEST_F(BalloonTest, TheStemPointsAtTheChosenSpotOfTheParent)
{
    TzvxBalloon balloon(target);
    // The button is 120 by 30, so its centre is (60, 15). In the last case the right centre (120,
    // 15) with offsets -5 and 7 gives (115, 22).
    struct Case
    {
        TzvxBalloon::TTipHPosition h;
        TzvxBalloon::TTipVPosition v;
        int dx;
        int dy;
        QPoint local;
    } cases[] = {
        {TzvxBalloon::thpCenter, TzvxBalloon::tvpCenter, 0, 0, QPoint(60, 15)},
        {TzvxBalloon::thpLeft, TzvxBalloon::tvpTop, 0, 0, QPoint(0, 0)},
        {TzvxBalloon::thpRight, TzvxBalloon::tvpBottom, 0, 0, QPoint(120, 30)},
        {TzvxBalloon::thpRight, TzvxBalloon::tvpCenter, -5, 7, QPoint(115, 22)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.local.x() << "," << c.local.y());
        balloon.SetTipHPosition(c.h);
        balloon.SetTipVPosition(c.v);
        balloon.SetTipHOffset(c.dx);
        balloon.SetTipVOffset(c.dy);
        EXPECT_EQ(balloon.GetTipXY(), target->mapToGlobal(c.local));
        EXPECT_TRUE(waitFor([&] { return followsTheTarget(balloon); }));
    }
    // Without a parent there is no widget to map from, so the tip falls back to the origin.
    TzvxBalloon orphan;
    EXPECT_EQ(orphan.GetTipXY(), QPoint(0, 0));
    EXPECT_FALSE(orphan.isVisible());
}

TEST_F(BalloonTest, ShowsAndHidesWithItsForm)
{
    TzvxBalloon balloon(target);
    balloon.SetCaption(QStringLiteral("Unsaved"));
    balloon.SetText(QStringLiteral("The visit has changes that are not saved."));
    EXPECT_TRUE(balloon.isVisible());
    // The hooked form is the window that holds the target, not the target itself.
    EXPECT_EQ(balloon.HookedForm(), &form);

    // isVisible() is the state of the window, Visible() the wish set by SetVisible. Hiding the
    // form changes only the first, which is how showing the form can bring the balloon back.
    form.hide();
    EXPECT_FALSE(balloon.isVisible());
    EXPECT_TRUE(balloon.Visible()); // still wanted
    // Moved while hidden, so the balloon has to find its place anew instead of returning to the
    // old one.
    form.move(150, 120);
    form.show();
    EXPECT_TRUE(balloon.isVisible());
    EXPECT_TRUE(waitFor([&] { return followsTheTarget(balloon); }));

    // Minimizing goes through the window system and may take effect later, so these checks wait,
    // while hide() and show() are checked at once.
    form.showMinimized();
    EXPECT_TRUE(waitFor([&] { return !balloon.isVisible(); }));
    form.showNormal();
    EXPECT_TRUE(waitFor([&] { return followsTheTarget(balloon); }));

    balloon.SetVisible(false);
    EXPECT_FALSE(balloon.isVisible());
    form.hide();
    form.show();
    EXPECT_FALSE(balloon.isVisible()); // not wanted any more
    balloon.SetVisible(true);
    EXPECT_TRUE(balloon.isVisible());

    form.setEnabled(false);
    EXPECT_FALSE(balloon.isEnabled());
    form.setEnabled(true);
    EXPECT_TRUE(balloon.isEnabled());
}

TEST_F(BalloonTest, FollowsItsParentWhenTheFormMovesOrScrolls)
{
    TzvxBalloon balloon(target);
    balloon.SetText(QStringLiteral("Check the dose."));
    ASSERT_TRUE(waitFor([&] { return followsTheTarget(balloon); }));
    const QPoint before = balloon.pos();
    // The button keeps its position inside the form and gets no move event of its own, so the
    // balloon has to react to the form.
    form.move(form.pos() + QPoint(30, 20));
    ASSERT_TRUE(waitFor([&] { return balloon.pos() != before && followsTheTarget(balloon); }));

    // Inside a scroll area the parent moves when the area scrolls.
    QWidget window;
    window.setGeometry(100, 80, 300, 200);
    auto *area = new QScrollArea(&window);
    area->setGeometry(0, 0, 300, 200);
    auto *content = new QWidget;
    content->resize(280, 1000);
    auto *field = new QPushButton(QStringLiteral("Dose"), content);
    field->setGeometry(10, 150, 100, 25);
    area->setWidget(content);
    window.show();
    TzvxBalloon scrolled(field);
    ASSERT_TRUE(waitFor([&] { return followsTheTarget(scrolled); }));
    const QPoint top = scrolled.pos();
    // The content is 1000 high in an area of 200, so 100 is within the scroll range. The field
    // goes from 150 to 50 in the view and stays visible, though its geometry inside the content
    // does not change.
    area->verticalScrollBar()->setValue(100);
    ASSERT_TRUE(waitFor([&] { return scrolled.pos() == top - QPoint(0, 100); }));
}

TEST_F(BalloonTest, TheCloseIconCancelsOnlyWhenPressedAndReleasedOnIt)
{
    TzvxBalloon balloon(target);
    balloon.SetCaption(QStringLiteral("Alert"));
    balloon.SetText(QStringLiteral("Allergy to penicillin."));
    ASSERT_TRUE(waitFor([&] { return followsTheTarget(balloon); }));
    int clicks = 0, cancels = 0;
    // The comparison adds 1 only when the handler is given this very balloon.
    balloon.SetOnClick([&](TzvxBalloon *sender) { clicks += sender == &balloon; });
    balloon.SetOnCancel([&](TzvxBalloon *sender) { cancels += sender == &balloon; });

    const QPoint on = balloon.IconRect().center();
    // Near the left edge at half height, away from the icon in the upper right corner.
    const QPoint off = QPoint(12, balloon.height() / 2);
    // A press and a release on different sides of the icon's edge count as neither a click nor a
    // cancel, so a slip of the pointer has no effect in either direction.
    struct Case
    {
        const char *name;
        QPoint press;
        QPoint release;
        int clicks;
        int cancels;
    } cases[] = {
        {"on and on", on, on, 0, 1},
        {"on, then off", on, off, 0, 0},
        {"off and off", off, off, 1, 0},
        {"off, then on", off, on, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clicks = cancels = 0;
        click(balloon, c.press, c.release);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(cancels, c.cancels);
    }
    EXPECT_EQ(balloon.IconState(), TzvxBalloon::isHighlight); // the mouse rests on it

    balloon.SetCloseIcon(false);
    EXPECT_TRUE(balloon.IconRect().isEmpty());
    clicks = cancels = 0;
    // With the icon gone its former spot is ordinary body, so the same press now counts as a
    // click.
    click(balloon, on, on);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(cancels, 0);
}

TEST_F(BalloonTest, TheCloseIconSitsBelowATopStem)
{
    TzvxBalloon balloon(target);
    balloon.SetText(QStringLiteral("Near the top of the screen the stem is on top."));
    ASSERT_TRUE(waitFor([&] { return followsTheTarget(balloon); }));
    ASSERT_TRUE(balloon.StemOnTop());
    // The icon is 14 square and 4 from the right edge, hence 18. A stem on top takes up StemHeight
    // rows of the window, so the icon moves down by that much.
    EXPECT_EQ(balloon.IconRect(), QRect(balloon.width() - 18, 4 + TzvxBalloon::StemHeight, 14, 14));

    // At the bottom of the screen the balloon goes above its spot.
    const QRect screen = form.screen()->availableGeometry();
    // The button starts 30 below the form's top, which leaves at most 10 pixels under it and no
    // room for the balloon there.
    form.move(form.x(), screen.bottom() - 40);
    ASSERT_TRUE(waitFor([&] { return !balloon.StemOnTop() && followsTheTarget(balloon); }));
    EXPECT_EQ(balloon.IconRect(), QRect(balloon.width() - 18, 4, 14, 14));
}

TEST_F(BalloonTest, TipWidthWrapsTheText)
{
    TzvxBalloon balloon(target);
    balloon.SetText(QStringLiteral("The patient has a documented allergy to penicillin and related antibiotics; "
                                   "check the order before signing it."));
    EXPECT_LE(balloon.width(), 300);
    const int wide = balloon.height();
    balloon.SetTipWidth(150);
    EXPECT_LE(balloon.width(), 150);
    EXPECT_GT(balloon.height(), wide);
    // A short text makes the window narrower than 150, so the tip width is an upper bound and not
    // a fixed size.
    balloon.SetText(QStringLiteral("OK"));
    EXPECT_LT(balloon.width(), 150);
}

TEST_F(BalloonTest, HintsOverTheCloseIconTellWhatAClickDoes)
{
    TzvxBalloon balloon(target);
    balloon.SetText(QStringLiteral("Allergy to penicillin."));
    balloon.SetHint(QStringLiteral("<b>Allergy</b> alert"));
    ASSERT_TRUE(waitFor([&] { return followsTheTarget(balloon); }));
    const QPoint icon = balloon.IconRect().center();
    const QPoint body(12, balloon.height() / 2);
    QMouseEvent hover(QEvent::MouseMove, icon, balloon.mapToGlobal(icon), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&balloon, &hover);
    ASSERT_EQ(balloon.IconState(), TzvxBalloon::isHighlight);
    EXPECT_EQ(balloon.HintAt(icon), QStringLiteral("Click to cancel the alert."));
    EXPECT_EQ(balloon.HintAt(body), QStringLiteral("<b>Allergy</b> alert"));
    // While the icon is held down it gives no hint at all, neither its own nor the balloon's.
    QTest::mousePress(&balloon, Qt::LeftButton, {}, icon);
    EXPECT_EQ(balloon.HintAt(icon), QString());
    QTest::mouseRelease(&balloon, Qt::LeftButton, {}, icon);

    // Shown as written, markup and all.
    EXPECT_EQ(TzvxBalloon::PlainTip(QStringLiteral("<b>Allergy</b> alert")),
              QStringLiteral("<p style='white-space:pre-wrap'>&lt;b&gt;Allergy&lt;/b&gt; alert</p>"));
    // QToolTip renders text that looks like HTML as rich text, so only such text needs escaping;
    // other text passes unchanged.
    EXPECT_EQ(TzvxBalloon::PlainTip(QStringLiteral("Allergy alert")), QStringLiteral("Allergy alert"));
    // Sent directly, so the test does not depend on the hover delay.
    QHelpEvent help(QEvent::ToolTip, body, balloon.mapToGlobal(body));
    QApplication::sendEvent(&balloon, &help);
    EXPECT_EQ(QToolTip::text(), TzvxBalloon::PlainTip(balloon.Hint()));
    // The tooltip is shared by the whole application and would otherwise stay up into later tests.
    QToolTip::hideText();
}

TEST_F(BalloonTest, AFailingHandlerIsReported)
{
    QStringList reported;
    const ui::ErrorReporter previous = ui::setErrorReporter([&](const QString &m) { reported << m; });
    TzvxBalloon balloon(target);
    ASSERT_TRUE(waitFor([&] { return followsTheTarget(balloon); }));
    // Qt does not support exceptions leaving an event handler, so the balloon has to catch this
    // one and pass its text to the installed reporter.
    balloon.SetOnClick([](TzvxBalloon *) { throw std::runtime_error("no alert service"); });
    click(balloon, QPoint(12, balloon.height() / 2), QPoint(12, balloon.height() / 2));
    ui::setErrorReporter(previous);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains(QStringLiteral("no alert service")));
}

TEST_F(BalloonTest, ANewParentMovesTheBalloonAndItsForm)
{
    // Declared before the balloon and so destroyed after it; a parent that went first would try to
    // delete a child living on the stack.
    QWidget other;
    other.setGeometry(500, 300, 200, 150);
    auto *label = new QPushButton(QStringLiteral("Other"), &other);
    label->setGeometry(10, 10, 80, 25);
    other.show();
    TzvxBalloon balloon(target);
    // QWidget::setParent hides the widget and clears its window type, so the balloon has to become
    // a window again and show itself.
    balloon.setParent(label);
    ASSERT_TRUE(waitFor([&] { return balloon.HookedForm() == &other; }));
    EXPECT_TRUE(balloon.isWindow());
    EXPECT_TRUE(waitFor([&] { return followsTheTarget(balloon); }));
    // The centre of an 80 by 25 button, with half of 25 rounded down to 12.
    EXPECT_EQ(balloon.GetTipXY(), label->mapToGlobal(QPoint(40, 12)));
    form.hide(); // the old form no longer matters
    EXPECT_TRUE(balloon.isVisible());
}
