/*
 * Drives TResizer with simulated mouse input and checks that dragging its grips, or the target
 * itself, gives the expected geometry. The fixture shows a form holding a 100 by 40 target at (50,
 * 60) and attaches a visible resizer, so the expected rectangles in the drag tests all start from
 * there. Drag paths are written in form coordinates and mapped to the dragged widget at each step.
 * Other tests cover what limits a drag, such as cursor, alignment and minimum size, and how the
 * resizer lets go of a target or parent that goes away.
 */
#include "common/widgets/Resizer.h"

#include "platform/Error.h"

#include <QApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace zv;

namespace {

class ResizerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_form = std::make_unique<QWidget>();
        m_form->resize(400, 300);
        // The form owns the target as its Qt parent, so m_target is never deleted here and dangles
        // once the form is gone.
        m_target = new QFrame(m_form.get());
        m_target->setGeometry(50, 60, 100, 40);
        // A child counts as visible only while its ancestors are shown, so the isVisible() checks
        // on grips and frame depend on this call.
        m_form->show();
        m_resizer = std::make_unique<TResizer>();
        m_resizer->SetTarget(m_target);
        m_resizer->SetVisible(true);
    }
    void TearDown() override
    {
        // The resizer goes first, while form and target still exist. Resetting an empty pointer
        // does nothing, so a test may already have released either one itself.
        m_resizer.reset();
        m_form.reset();
    }

    // geometry() is relative to the parent, so the result is in form coordinates only for a direct
    // child of the form, as the grips and the target are.
    QPoint centreInForm(QWidget *w) const { return w->geometry().center(); }

    // A left-button drag of w through points given in the form's coordinates, re-mapped at
    // every step because w moves while it is dragged.
    void drag(QWidget *w, QPoint from, const QList<QPoint> &steps)
    {
        QTest::mousePress(w, Qt::LeftButton, {}, w->mapFrom(m_form.get(), from));
        QTest::mouseMove(w, w->mapFrom(m_form.get(), from));
        // With an empty step list the release lands on the press point.
        QPoint last = from;
        for (const QPoint &p : steps) {
            QTest::mouseMove(w, w->mapFrom(m_form.get(), p));
            last = p;
        }
        QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFrom(m_form.get(), last));
    }

    void dragGrip(TGripType type, QPoint by)
    {
        TGrip *grip = m_resizer->Grip(type);
        const QPoint from = centreInForm(grip);
        // The halfway stop makes the drag two moves: a drag by (10, 0) passes +5 and then +10.
        // Displacements added up from the wrong base would miss the expected rectangle.
        drag(grip, from, {from + by / 2, from + by});
    }

    std::unique_ptr<QWidget> m_form;
    QFrame *m_target = nullptr;
    std::unique_ptr<TResizer> m_resizer;
};

} // namespace

TEST_F(ResizerTest, GripsSurroundTheTarget)
{
    m_resizer->SetSizerDim(6);
    struct Case
    {
        TGripType type;
        QPoint topLeft;
    } cases[] = {
        {gtTopLeft, {47, 57}},     {gtBottomRight, {146, 96}}, {gtLeft, {47, 77}},
        {gtRight, {146, 77}},      {gtTop, {97, 57}},          {gtBottom, {97, 96}},
        {gtBottomLeft, {47, 96}},  {gtTopRight, {146, 57}},
    };
    // Grips are centred on the edges, and half of 6 is 3: left grips start at 50 - 3 = 47, right
    // ones at 50 + 100 - 1 - 3 = 146, and the middle ones at 50 + 50 - 3 = 97.
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.type));
        TGrip *grip = m_resizer->Grip(c.type);
        ASSERT_NE(grip, nullptr);
        EXPECT_EQ(grip->parentWidget(), m_form.get());
        EXPECT_EQ(grip->geometry(), QRect(c.topLeft, QSize(6, 6)));
        EXPECT_TRUE(grip->isVisible());
    }

    // The grips follow the target when something else moves it.
    m_target->move(80, 90);
    EXPECT_EQ(m_resizer->Grip(gtTopLeft)->pos(), QPoint(77, 87));

    m_resizer->SetVisible(false);
    EXPECT_FALSE(m_resizer->Grip(gtTopLeft)->isVisible());
}

TEST_F(ResizerTest, BadSizerDimIsRefused)
{
    // Sizes from 2 to 100 are accepted. A refused one must leave both the property and the grips
    // at 5, the size in force because the fixture sets none.
    for (int dim : {1, 101, 0, -4}) {
        SCOPED_TRACE(dim);
        try {
            m_resizer->SetSizerDim(dim);
            ADD_FAILURE() << "accepted";
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Bad property value"));
        }
        EXPECT_EQ(m_resizer->SizerDim(), 5);
        EXPECT_EQ(m_resizer->Grip(gtTopLeft)->size(), QSize(5, 5));
    }
    m_resizer->SetSizerDim(2);
    m_resizer->SetSizerDim(100);
    EXPECT_EQ(m_resizer->SizerDim(), 100);
}

TEST(Resizer, GripNeedsAResizerOwner)
{
    QObject plain;
    // A missing owner and one of another class fail alike, with the exception leaving the
    // constructor.
    for (QObject *owner : {static_cast<QObject *>(nullptr), &plain}) {
        try {
            TGrip grip(owner);
            ADD_FAILURE() << "created";
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Owner must be a TResizer class"));
        }
    }
}

TEST(Resizer, SnapDownRoundsTowardZero)
{
    struct Case
    {
        // The division truncates, so -13 with step 8 gives -8 and not -16. A step of zero or less
        // returns the value unchanged.
        int value, step, expected;
    } cases[] = {{13, 8, 8}, {13, 0, 13}, {16, 8, 16}, {-13, 8, -8}, {13, -2, 13}, {7, 8, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << "/" << c.step);
        EXPECT_EQ(SnapDown(c.value, c.step), c.expected);
    }
    // Width 2 and height -3 are both raised to the minimum of 5, while the position stays as
    // given.
    EXPECT_EQ(GripBounds(10, 20, 2, -3), QRect(10, 20, 5, 5));
}

TEST_F(ResizerTest, DraggingGripsResizesTheTarget)
{
    struct Case
    {
        TGripType type;
        QPoint by;
        QRect expected;
    } cases[] = {
        {gtRight, {10, 0}, {50, 60, 110, 40}},
        {gtRight, {0, 10}, {50, 60, 100, 40}},   // a side grip keeps to its axis
        {gtBottom, {0, 8}, {50, 60, 100, 48}},
        {gtLeft, {-10, 0}, {40, 60, 110, 40}},
        {gtTop, {0, 6}, {50, 66, 100, 34}},
        {gtTopLeft, {4, 6}, {54, 66, 96, 34}},
        {gtBottomRight, {12, -10}, {50, 60, 112, 30}},
        {gtBottomLeft, {-6, 4}, {44, 60, 106, 44}},
        {gtTopRight, {6, -4}, {50, 56, 106, 44}},
    };
    // The edge opposite the grip stays put: gtLeft by -10 takes the left edge from 50 to 40 and
    // the width from 100 to 110.
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.type));
        // Each case starts from the same rectangle. The grips follow this call, so dragGrip finds
        // them at the fresh edges.
        m_target->setGeometry(50, 60, 100, 40);
        dragGrip(c.type, c.by);
        EXPECT_EQ(m_target->geometry(), c.expected);
        // Half of the default grip size 5 is 2 in integer division.
        EXPECT_EQ(m_resizer->Grip(gtTopLeft)->pos(), c.expected.topLeft() - QPoint(2, 2));
    }
}

TEST_F(ResizerTest, LeftGripStopsShrinkingAtFiveButKeepsFollowing)
{
    m_resizer->SetSnapToGrid(true);
    m_resizer->SetGridDimX(8);
    // The width would be 100 - 150 = -50 and is held at 5, while the left edge goes on to 50 + 150
    // = 200.
    dragGrip(gtLeft, {150, 0});
    // Resizing never snaps: the left edge is exactly where the mouse took it.
    EXPECT_EQ(m_target->geometry(), QRect(200, 60, 5, 40));
}

TEST_F(ResizerTest, DraggingTheTargetMovesItAndSnaps)
{
    struct Case
    {
        int gridX;
        bool snap;
        int expectedLeft;
    } cases[] = {{8, true, 8}, {0, true, 13}, {8, false, 13}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gridX);
        m_target->setGeometry(50, 60, 100, 40);
        m_resizer->SetSnapToGrid(c.snap);
        m_resizer->SetGridDimX(c.gridX);
        m_resizer->SetGridDimY(0);
        // The press is 10 pixels inside the target on both axes, so ending at (23, 77) puts its
        // corner at (13, 67). Grid 8 then snaps 13 to 8; grid 0 leaves 13, just as switching
        // snapping off does. The vertical grid of 0 keeps 67 in all cases.
        const QPoint from(60, 70);
        drag(m_target, from, {QPoint(40, 75), QPoint(23, 77)});
        EXPECT_EQ(m_target->geometry(), QRect(c.expectedLeft, 67, 100, 40));
    }
}

TEST_F(ResizerTest, TargetWithItsOwnCursorIsNotMoved)
{
    // A cursor set on the target itself makes the resizer leave its mouse drags alone.
    m_target->setCursor(Qt::IBeamCursor);
    drag(m_target, QPoint(60, 70), {QPoint(80, 90)});
    EXPECT_EQ(m_target->geometry(), QRect(50, 60, 100, 40));
}

TEST_F(ResizerTest, CtrlDraggingAGripMovesTheTarget)
{
    TGrip *grip = m_resizer->Grip(gtRight);
    const QPoint from = centreInForm(grip);
    QTest::mousePress(grip, Qt::LeftButton, Qt::ControlModifier, grip->mapFrom(m_form.get(), from));
    for (const QPoint &p : {from, from + QPoint(7, 3), from + QPoint(15, 5)}) {
        const QPoint local = grip->mapFrom(m_form.get(), p);
        // QTest::mouseMove takes no modifiers, so moves with Ctrl held are built and sent by hand.
        // The position is mapped afresh for each one because the grip travels with the target.
        QMouseEvent move(QEvent::MouseMove, local, grip->mapToGlobal(local), Qt::NoButton,
                         Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(grip, &move);
        EXPECT_EQ(grip->cursor().shape(), Qt::ArrowCursor);
    }
    QTest::mouseRelease(grip, Qt::LeftButton, Qt::ControlModifier,
                        grip->mapFrom(m_form.get(), from + QPoint(15, 5)));
    // Both axes move by the full (15, 5) and the size is kept, although gtRight would otherwise
    // change only the width.
    EXPECT_EQ(m_target->geometry(), QRect(65, 65, 100, 40));

    // With neither button nor Ctrl down, a move over the grip brings its own resize cursor back.
    QMouseEvent hover(QEvent::MouseMove, QPointF(1, 1), grip->mapToGlobal(QPoint(1, 1)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grip, &hover);
    EXPECT_EQ(grip->cursor().shape(), Qt::SizeHorCursor);
}

TEST_F(ResizerTest, AlignmentDecidesWhichGripsWork)
{
    struct Case
    {
        TAlign align;
        TGripType grip;
        QPoint by;
        QRect expected;
    } cases[] = {
        {alClient, gtRight, {10, 0}, {50, 60, 100, 40}},
        {alClient, gtTopLeft, {-5, -5}, {50, 60, 100, 40}},
        {alLeft, gtLeft, {-10, 0}, {50, 60, 100, 40}},
        {alLeft, gtRight, {10, 0}, {50, 60, 110, 40}},
        {alTop, gtBottom, {0, 5}, {50, 60, 100, 45}},
        {alTop, gtTop, {0, -5}, {50, 60, 100, 40}},
        {alBottom, gtTopLeft, {-4, -4}, {46, 56, 104, 44}},
        {alRight, gtRight, {5, 0}, {50, 60, 100, 40}},
        {alCustom, gtBottom, {0, 5}, {50, 60, 100, 45}},
        {alCustom, gtRight, {5, 0}, {50, 60, 100, 40}},
    };
    // This set matters only for alCustom, where gtBottom then works and gtRight does not.
    m_resizer->SetCustomAlignGrips({gtBottom});
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.align) << "/" << int(c.grip));
        // The resizer reads the alignment from a dynamic property on the target, so a plain QFrame
        // can stand for any aligned control.
        m_target->setProperty("Align", int(c.align));
        m_target->setGeometry(50, 60, 100, 40);
        // A grip that alignment disables stays visible; only its drag has no effect.
        EXPECT_TRUE(m_resizer->Grip(c.grip)->isVisible());
        dragGrip(c.grip, c.by);
        EXPECT_EQ(m_target->geometry(), c.expected);
        // An aligned target is not moved by dragging it.
        drag(m_target, QPoint(60, 70), {QPoint(70, 80)});
        EXPECT_EQ(m_target->geometry(), c.expected);
    }
    m_resizer->SetCustomAlignGrips({});
    EXPECT_TRUE(m_resizer->GetCustomAlignGrips().isEmpty());
}

TEST_F(ResizerTest, FrameShowsOnlyWhileVisibleWithHasFrame)
{
    // The frame has no accessor, so it is found as a visible widget that is neither target nor
    // grip and reaches one pixel beyond the target on each side.
    auto frameShown = [&] {
        for (QWidget *w : m_form->findChildren<QWidget *>()) {
            if (w != m_target && !qobject_cast<TGrip *>(w) && w->isVisible()
                && w->geometry() == m_target->geometry().adjusted(-1, -1, 1, 1))
                return true;
        }
        return false;
    };
    EXPECT_FALSE(frameShown());
    m_resizer->SetHasFrame(true);
    EXPECT_TRUE(frameShown());
    m_resizer->SetVisible(false);
    EXPECT_FALSE(frameShown());
    m_resizer->SetVisible(true);
    m_resizer->SetColor(Qt::red);
    EXPECT_EQ(m_resizer->Color(), QColor(Qt::red));
    const QImage grip = m_resizer->Grip(gtLeft)->grab().toImage();
    // (2, 2) is the centre of a 5 by 5 grip.
    EXPECT_EQ(grip.pixelColor(2, 2), QColor(Qt::red));
    m_resizer->SetHasFrame(false);
    EXPECT_FALSE(frameShown());
}

TEST_F(ResizerTest, TargetIsDroppedWhenReparentedOrFreed)
{
    // The reparented target now belongs to this widget, which also outlives the resizer because
    // that is reset in the test body.
    QWidget other;
    m_target->setParent(&other);
    EXPECT_EQ(m_resizer->Target(), nullptr);
    EXPECT_FALSE(m_resizer->Grip(gtLeft)->isVisible());
    // No longer hooked: moving it leaves the grips alone.
    m_target->move(5, 5);
    EXPECT_EQ(m_resizer->Target(), nullptr);

    auto *second = new QFrame(m_form.get());
    second->setGeometry(10, 10, 50, 50);
    m_resizer->SetTarget(second);
    EXPECT_EQ(m_resizer->Parent(), m_form.get());
    EXPECT_TRUE(m_resizer->Grip(gtLeft)->isVisible());
    delete second;
    EXPECT_EQ(m_resizer->Target(), nullptr);
    EXPECT_FALSE(m_resizer->Grip(gtLeft)->isVisible());

    // The grips went with a freed parent; a new target gets new ones.
    auto *third = new QFrame(m_form.get());
    third->setGeometry(100, 100, 30, 30);
    m_resizer->SetTarget(third);
    // Deletes the third target and the form the grips were children of, while the resizer lives
    // on.
    m_form.reset();
    EXPECT_EQ(m_resizer->Target(), nullptr);
    auto form2 = std::make_unique<QWidget>();
    auto *fourth = new QFrame(form2.get());
    fourth->setGeometry(20, 20, 40, 40);
    m_resizer->SetTarget(fourth);
    ASSERT_NE(m_resizer->Grip(gtTopLeft), nullptr);
    EXPECT_EQ(m_resizer->Grip(gtTopLeft)->pos(), QPoint(18, 18));
    m_resizer.reset();
    fourth->move(1, 1);   // unhooked by the resizer's end
}
