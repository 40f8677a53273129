#include "common/widgets/Resizer.h"

#include "platform/Error.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariant>

namespace zv {

namespace {

// One mouse, one drag: the state is shared by every resizer and grip.
bool s_dragging = false;
QPoint s_downPoint;
TGripTypes s_customAlignGrips;

constexpr TWhichAxis gripAxis[8] = {axHorz, axHorz, axVert, axVert, axBoth, axBoth, axBoth, axBoth};
constexpr Qt::CursorShape gripCursor[8] = {
    Qt::SizeHorCursor,   Qt::SizeHorCursor,   Qt::SizeVerCursor,   Qt::SizeVerCursor,
    Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor};

TGripTypes gripsFor(TAlign align)
{
    switch (align) {
    case alNone:
        return {gtLeft, gtRight, gtTop, gtBottom, gtTopLeft, gtBottomLeft, gtTopRight, gtBottomRight};
    case alTop:
        return {gtBottom, gtBottomLeft, gtBottomRight};
    case alBottom:
        return {gtTop, gtTopLeft, gtTopRight};
    case alLeft:
        return {gtRight, gtTopRight, gtBottomRight};
    case alRight:
        return {gtLeft, gtTopLeft, gtBottomLeft};
    case alClient:
        return {};
    case alCustom:
        return s_customAlignGrips;
    }
    return {};
}

// The thin frame round the target: a widget just under it, one pixel larger on every side,
// so the target covers all but the outline and the frame never hides a sibling's clicks.
class FrameWidget : public QWidget
{
public:
    explicit FrameWidget(TResizer *resizer)
        : m_resizer(resizer)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(m_resizer ? m_resizer->GetColor() : QColor(Qt::black));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    QPointer<TResizer> m_resizer;
};

} // namespace

DragStepResult DragStep(QWidget *control, const QMouseEvent &event, TWhichAxis axis)
{
    DragStepResult result;
    const QPoint point = control->mapFromGlobal(event.globalPosition().toPoint());
    if (event.buttons() & Qt::LeftButton) {
        if (!s_dragging) {
            // The widget under the press keeps the mouse until release, so no explicit grab.
            s_dragging = true;
            s_downPoint = point;
        }
        // The control moves with every step, so this is the movement since the last one.
        if (axis != axVert)
            result.dx = point.x() - s_downPoint.x();
        if (axis != axHorz)
            result.dy = point.y() - s_downPoint.y();
    } else if (s_dragging) {
        s_dragging = false;
        result.released = true;
    }
    return result;
}

int SnapDown(int value, int step)
{
    if (step <= 0)
        return value;
    return value / step * step;
}

QRect GripBounds(int left, int top, int width, int height)
{
    return QRect(left, top, qMax(width, 5), qMax(height, 5));
}

// ---- TResizer ----

TResizer::TResizer(QObject *owner)
    : QObject(owner)
{
    ensureGrips();
}

TResizer::~TResizer()
{
    SetTarget(nullptr);
    for (QPointer<TGrip> &grip : m_grips)
        delete grip.data();
    delete m_frame.data();
}

TGripTypes TResizer::GetCustomAlignGrips() const
{
    return s_customAlignGrips;
}

void TResizer::SetCustomAlignGrips(TGripTypes grips)
{
    s_customAlignGrips = grips;
}

void TResizer::ensureGrips()
{
    // The grips are children of the target's parent, which may delete them with itself.
    for (int i = 0; i < 8; ++i) {
        if (m_grips[i])
            continue;
        auto *grip = new TGrip(this);
        grip->SetGripType(TGripType(i));
        if (m_parent)
            grip->setParent(m_parent);
        m_grips[i] = grip;
    }
    if (!m_frame) {
        m_frame = new FrameWidget(this);
        if (m_parent)
            m_frame->setParent(m_parent);
    }
}

TGrip *TResizer::Grip(TGripType type) const
{
    return m_grips[type];
}

TAlign TResizer::TargetAlign() const
{
    if (!m_target)
        return alNone;
    bool ok = false;
    const int align = m_target->property("Align").toInt(&ok);
    if (!ok || align < alNone || align > alCustom)
        return alNone;
    return TAlign(align);
}

bool TResizer::IsGripAllowed(TGripType type) const
{
    return gripsFor(TargetAlign()).contains(type);
}

void TResizer::SetTarget(QWidget *target)
{
    m_busy = true;
    if (m_target) {
        HookTarget(false);
        disconnect(m_watch);
        m_target->update();   // repaint it without the frame
    }
    m_target = target;
    if (target) {
        m_watch = connect(target, &QObject::destroyed, this, &TResizer::Notification);
        HookTarget(true);
        SetParent(target->parentWidget());
    } else {
        SetParent(nullptr);
    }
    m_busy = false;
    InvalidateTarget();
    PositionGrips();
    updateShown();
}

void TResizer::SetParent(QWidget *parent)
{
    if (parent == m_parent)
        return;
    m_parent = parent;
    ensureGrips();
    for (QPointer<TGrip> &grip : m_grips)
        grip->setParent(parent);
    m_frame->setParent(parent);
    PositionGrips();
    updateShown();
}

void TResizer::HookTarget(bool hook)
{
    if (!m_target || hook == m_hooked)
        return;
    if (hook)
        m_target->installEventFilter(this);
    else
        m_target->removeEventFilter(this);
    m_hooked = hook;
}

void TResizer::Notification(QObject *)
{
    // The target is going: it must not be touched any more, and its parent may be going with
    // it, so the grips are only hidden here and move on with the next target.
    m_target = nullptr;
    m_hooked = false;
    m_parent = nullptr;
    disconnect(m_watch);
    updateShown();
}

void TResizer::SetColor(const QColor &color)
{
    m_color = color;
    Invalidate();
}

void TResizer::SetHasFrame(bool hasFrame)
{
    m_hasFrame = hasFrame;
    updateShown();
    if (hasFrame)
        PaintFrame();
    else
        InvalidateTarget();
}

void TResizer::SetSizerDim(int dim)
{
    if (dim < 2 || dim > 100)
        throw Error(QStringLiteral("Bad property value"));
    m_sizerDim = dim;
    m_halfSizer = dim / 2;
    PositionGrips();
}

void TResizer::SetVisible(bool visible)
{
    m_visible = visible;
    updateShown();
    PaintFrame();
}

void TResizer::updateShown()
{
    ensureGrips();
    const bool shown = m_visible && m_parent;
    for (QPointer<TGrip> &grip : m_grips)
        grip->setVisible(shown);
    m_frame->setVisible(shown && m_hasFrame && m_target);
}

void TResizer::PositionGrips()
{
    if (m_busy || !m_target || !m_parent)
        return;
    ensureGrips();
    m_target->raise();
    const QRect g = m_target->geometry();
    const int d = m_sizerDim;
    const int a = m_halfSizer;
    const int cols[3] = {g.left() - a, g.left() + (g.width() - d) / 2, g.left() + g.width() - a - 1};
    const int rows[3] = {g.top() - a, g.top() + (g.height() - d) / 2, g.top() + g.height() - a - 1};
    const struct { TGripType type; int col; int row; } places[8] = {
        {gtLeft, 0, 1},    {gtRight, 2, 1},      {gtTop, 1, 0},      {gtBottom, 1, 2},
        {gtTopLeft, 0, 0}, {gtBottomLeft, 0, 2}, {gtTopRight, 2, 0}, {gtBottomRight, 2, 2}};
    for (const auto &place : places) {
        TGrip *grip = m_grips[place.type];
        grip->setGeometry(cols[place.col], rows[place.row], d, d);
        grip->raise();
    }
    m_frame->setGeometry(g.adjusted(-1, -1, 1, 1));
    m_frame->stackUnder(m_target);
}

void TResizer::PaintFrame()
{
    if (m_visible && m_hasFrame && m_parent && m_target && m_frame)
        m_frame->update();
}

void TResizer::Invalidate()
{
    for (QPointer<TGrip> &grip : m_grips) {
        if (grip)
            grip->update();
    }
    PaintFrame();
}

void TResizer::InvalidateTarget()
{
    if (m_target)
        m_target->update();
}

void TResizer::DoSnapToGrid()
{
    if (!m_snapToGrid || !m_target)
        return;
    m_target->move(SnapDown(m_target->x(), m_gridDimX), SnapDown(m_target->y(), m_gridDimY));
}

bool TResizer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target && m_hooked)
        TargetHandler(event);
    return false;   // the target handles every event as it would unwatched
}

bool TResizer::TargetHandler(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        PositionGrips();
        break;
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        TargetMouse(static_cast<QMouseEvent *>(event), false);
        break;
    case QEvent::ParentChange:
        // A target that moves to another parent is no longer the one being edited.
        SetTarget(nullptr);
        break;
    default:
        break;
    }
    return false;
}

void TResizer::TargetMouse(QMouseEvent *event, bool fromGrip)
{
    if (!m_target || TargetAlign() != alNone)
        return;
    // A control with its own pointer (an edit's text cursor) keeps its own dragging; a move
    // handed on by a Ctrl-held grip is shown with the default cursor.
    if (!fromGrip && m_target->cursor().shape() != Qt::ArrowCursor)
        return;
    const DragStepResult step = DragStep(m_target, *event, axBoth);
    if (step.dx || step.dy)
        m_target->move(m_target->pos() + QPoint(step.dx, step.dy));
    if (step.released)
        DoSnapToGrid();
}

void TResizer::GripMouse(TGrip *grip, QMouseEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        grip->setCursor(Qt::ArrowCursor);
        TargetMouse(event, true);
        return;
    }
    grip->setCursor(gripCursor[grip->GripType()]);
    if (!m_target || !IsGripAllowed(grip->GripType()))
        return;
    const DragStepResult step = DragStep(grip, *event, grip->Axis());
    if (!step.dx && !step.dy)
        return;
    m_busy = true;
    const int cx = grip->x() + step.dx + grip->width() / 2;
    const int cy = grip->y() + step.dy + grip->height() / 2;
    const QRect g = m_target->geometry();
    const int left = g.left();
    const int top = g.top();
    const int right = g.left() + g.width();
    const int bottom = g.top() + g.height();
    // The grips on the right and bottom sides centre on the target's last pixel, so the new
    // size counts that pixel: a step of n pixels changes the size by n.
    const int wFromLeft = cx - left + 1;
    const int hFromTop = cy - top + 1;
    QRect bounds;
    switch (grip->GripType()) {
    case gtLeft:        bounds = GripBounds(cx, top, right - cx, g.height()); break;
    case gtRight:       bounds = GripBounds(left, top, wFromLeft, g.height()); break;
    case gtTop:         bounds = GripBounds(left, cy, g.width(), bottom - cy); break;
    case gtBottom:      bounds = GripBounds(left, top, g.width(), hFromTop); break;
    case gtTopLeft:     bounds = GripBounds(cx, cy, right - cx, bottom - cy); break;
    case gtBottomRight: bounds = GripBounds(left, top, wFromLeft, hFromTop); break;
    case gtBottomLeft:  bounds = GripBounds(cx, top, right - cx, hFromTop); break;
    case gtTopRight:    bounds = GripBounds(left, cy, wFromLeft, bottom - cy); break;
    }
    m_target->setGeometry(bounds);
    m_busy = false;
    PositionGrips();
}

// ---- TGrip ----

TResizer *TGrip::checkedOwner(QObject *owner)
{
    auto *resizer = qobject_cast<TResizer *>(owner);
    if (!resizer)
        throw Error(QStringLiteral("Owner must be a TResizer class"));
    return resizer;
}

TGrip::TGrip(QObject *owner)
    : QWidget(nullptr)
    , m_resizer(checkedOwner(owner))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoMousePropagation);
    setMouseTracking(true);   // the cursor follows Ctrl before any button goes down
    hide();
    SetGripType(gtLeft);
}

void TGrip::SetGripType(TGripType type)
{
    m_gripType = type;
    setCursor(gripCursor[type]);
}

TWhichAxis TGrip::Axis() const
{
    return gripAxis[m_gripType];
}

void TGrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_resizer ? m_resizer->GetColor() : QColor(Qt::black));
}

void TGrip::mouseMoveEvent(QMouseEvent *event)
{
    if (m_resizer)
        m_resizer->GripMouse(this, event);
}

void TGrip::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_resizer)
        m_resizer->GripMouse(this, event);
}

} // namespace zv
