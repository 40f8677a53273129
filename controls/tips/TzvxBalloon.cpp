/*
 * Draws a tooltip-type window whose stem points at a spot of the parent widget, and keeps it
 * there. Event filters on the parent chain up to the form turn moves and resizes into one posted
 * reposition, and changes in the form's visibility into UpdateTracking(), which decides whether
 * the window shows. Relayout() finds the size and MoveToTip() the place; both end in
 * UpdateShape(), whose window mask has to agree with the outline paintEvent() draws. Mouse events
 * track a state for the close icon, and a completed click ends in one of two handlers.
 */
#include "controls/tips/TzvxBalloon.h"

#include "platform/ui/Guard.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>

namespace zv {
namespace {

constexpr Qt::WindowFlags kBalloonFlags = Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
// Posted to the balloon itself: give the activation back, and follow the parent.
constexpr QEvent::Type UMActivate = QEvent::Type(QEvent::User + 1);
constexpr QEvent::Type UMReposition = QEvent::Type(QEvent::User + 2);

// Relayout() measures with these and paintEvent() draws with them, so a change reaches both and
// the text still fits its space.
constexpr int kMargin = 8;
constexpr int kGap = 4;
constexpr int kIconSize = 16;
constexpr int kCloseSpace = 20;
constexpr int kStemHalfWidth = 8;
constexpr int kRadius = 6;

// The close icon in its three states, 13 x 13.
QPixmap closeBitmap(TzvxBalloon::TIconState state)
{
    QPixmap pixmap(13, 13);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    if (state != TzvxBalloon::isNormal) {
        p.setPen(QColor(80, 80, 80));
        p.setBrush(state == TzvxBalloon::isPressed ? QColor(160, 160, 160) : QColor(235, 235, 235));
        // A one pixel pen around a 12 x 12 rectangle covers pixels 0 to 12, the whole pixmap.
        p.drawRect(0, 0, 12, 12);
    }
    // The pressed cross moves one pixel right and down, so that it looks pushed in.
    const int shift = state == TzvxBalloon::isPressed ? 1 : 0;
    p.setPen(QPen(QColor(40, 40, 40), 1.6));
    p.setRenderHint(QPainter::Antialiasing);
    p.drawLine(QPointF(3.5 + shift, 3.5 + shift), QPointF(9.5 + shift, 9.5 + shift));
    p.drawLine(QPointF(9.5 + shift, 3.5 + shift), QPointF(3.5 + shift, 9.5 + shift));
    return pixmap;
}

} // namespace

TzvxBalloon::TzvxBalloon(QWidget *parent)
    : QWidget(parent, kBalloonFlags)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Without tracking, moves arrive only while a button is down, and the icon would not light up
    // under the pointer.
    setMouseTracking(true);
    // The enum values 0 to 2 index the array, so the order of the states and the array's size must
    // agree.
    for (int s = isNormal; s <= isPressed; ++s)
        m_closeBitmaps[s] = closeBitmap(TIconState(s));
    // If the form is already visible, this shows the balloon before the creator has set any text;
    // the setters then resize and place it again.
    ParentChanged();
}

TzvxBalloon::~TzvxBalloon()
{
    // Set before Unhook(), so that nothing set off by hiding the window posts a reposition or
    // shows it again.
    m_destroying = true;
    Unhook();
}

// --- properties ---

void TzvxBalloon::SetCaption(const QString &caption)
{
    m_caption = caption;
    Changed();
}

void TzvxBalloon::SetIcon(TBalloonIcon icon)
{
    m_icon = icon;
    Changed();
}

void TzvxBalloon::SetText(const QString &text)
{
    m_text = text;
    Changed();
}

void TzvxBalloon::SetCloseIcon(bool closeIcon)
{
    m_closeIcon = closeIcon;
    Changed();
}

void TzvxBalloon::SetTipWidth(int width)
{
    m_tipWidth = width;
    Changed();
}

void TzvxBalloon::Changed()
{
    // A shown balloon keeps pointing at its spot as it grows or shrinks.
    if (isVisible())
        MoveToTip();
    else
        Relayout();
}

void TzvxBalloon::SetTipHPosition(TTipHPosition position)
{
    m_hPosition = position;
    Reposition();
}

void TzvxBalloon::SetTipVPosition(TTipVPosition position)
{
    m_vPosition = position;
    Reposition();
}

void TzvxBalloon::SetTipHOffset(int offset)
{
    m_hOffset = offset;
    Reposition();
}

void TzvxBalloon::SetTipVOffset(int offset)
{
    m_vOffset = offset;
    Reposition();
}

void TzvxBalloon::SetColor(const QColor &color)
{
    m_color = color;
    update();
}

void TzvxBalloon::SetFontColor(const QColor &color)
{
    m_fontColor = color;
    update();
}

void TzvxBalloon::SetVisible(bool visible)
{
    // The wish is stored even when it cannot be met now; the form's next show or state change then
    // brings the balloon up.
    m_wantVisible = visible;
    UpdateTracking();
}

// --- parent and form ---

void TzvxBalloon::ParentChanged()
{
    // Without a parent nothing is hooked, and the balloon stays hidden.
    Unhook();
    if (QWidget *p = parentWidget())
        SetHook(p->window());
    Reposition();
}

void TzvxBalloon::SetHook(QWidget *form)
{
    Unhook();
    m_hook = form;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
        // The form may have an owner window of its own, but moving that does not carry the form
        // along, so the chain ends here.
        if (w == form)
            break;
    }
    // Takes over the form's present state; eventFilter() follows later changes.
    setEnabled(form->isEnabled());
    UpdateTracking();
}

void TzvxBalloon::Unhook()
{
    // A watched widget may have been destroyed meanwhile; its QPointer is then null and is
    // skipped.
    for (const QPointer<QWidget> &w : std::as_const(m_watched)) {
        if (w)
            w->removeEventFilter(this);
    }
    m_watched.clear();
    m_hook = nullptr;
    // Calls Qt's setVisible(), which leaves m_wantVisible alone, so the balloon can return once it
    // is hooked again.
    if (isVisible())
        QWidget::setVisible(false);
}

bool TzvxBalloon::ShouldShow() const
{
    return m_wantVisible && parentWidget() && m_hook && m_hook->isVisible() && !m_hook->isMinimized();
}

void TzvxBalloon::UpdateTracking()
{
    if (m_destroying)
        return;
    const bool active = ShouldShow();
    // Placed before it is shown, so that it does not appear at its old spot and jump.
    if (active)
        MoveToTip();
    if (active != isVisible())
        QWidget::setVisible(active);
    // A balloon that was hidden under the pointer would otherwise come back with the icon still
    // lit.
    SetIconState(isNormal);
    // Places it once more from the event queue, after geometry changes that are queued ahead.
    Reposition();
}

// --- position ---

QPoint TzvxBalloon::GetTipXY() const
{
    // For a parent of 200 x 100 with thpRight, tvpBottom and offsets -10 and 0, the local point is
    // (190, 100). The right and bottom edges count as the full width and height, one past the last
    // pixel.
    const QWidget *p = parentWidget();
    if (!p)
        return {};
    const int w = p->width();
    const int h = p->height();
    const int x = m_hPosition == thpLeft ? 0 : (m_hPosition == thpRight ? w : w / 2);
    const int y = m_vPosition == tvpTop ? 0 : (m_vPosition == tvpBottom ? h : h / 2);
    return p->mapToGlobal(QPoint(x + m_hOffset, y + m_vOffset));
}

void TzvxBalloon::Reposition()
{
    // The flag folds a burst of moves into one pending event; event() clears it when that event
    // arrives.
    if (m_destroying || m_repositionPosted)
        return;
    m_repositionPosted = true;
    QCoreApplication::postEvent(this, new QEvent(UMReposition));
}

void TzvxBalloon::Relayout()
{
    QFont title = font();
    title.setBold(true);
    const QFontMetrics fm(font());
    const QFontMetrics tfm(title);
    const bool hasTitle = !m_caption.isEmpty() || m_icon != biNone;
    const int closeSpace = m_closeIcon ? kCloseSpace : 0;
    // With a tip width of 300 and a close icon, 300 - 16 - 20 leaves 264 for the text. The floor
    // of 20 keeps the wrapping width positive for tiny tip widths.
    const int inner = std::max(m_tipWidth - 2 * kMargin - closeSpace, 20);

    int titleWidth = 0;
    int titleHeight = 0;
    if (hasTitle) {
        // The title does not wrap: it is capped here and paintEvent() elides what does not fit.
        titleWidth = std::min((m_icon != biNone ? kIconSize + 6 : 0) + tfm.horizontalAdvance(m_caption), inner);
        titleHeight = std::max(tfm.height(), m_icon != biNone ? kIconSize : 0);
    }
    // The height of 2^20 is in effect unlimited, so the width alone decides where lines break.
    const QRect text = m_text.isEmpty() ? QRect()
                                        : fm.boundingRect(QRect(0, 0, inner, 1 << 20), Qt::TextWordWrap, m_text);
    const int contentWidth = std::max({titleWidth, text.width(), 20});
    int contentHeight = titleHeight + text.height() + (hasTitle && !m_text.isEmpty() ? kGap : 0);
    if (m_closeIcon)
        contentHeight = std::max(contentHeight, 14);
    // A text 100 wide and 15 high, without a title but with a close icon, gives 100 + 16 + 20 =
    // 136 by 15 + 16 + 17 = 48.
    resize(contentWidth + 2 * kMargin + closeSpace, contentHeight + 2 * kMargin + StemHeight);
    UpdateShape();
}

void TzvxBalloon::MoveToTip()
{
    if (!parentWidget())
        return;
    // The size comes first, because the side and the left edge both depend on it.
    Relayout();
    const QPoint tip = GetTipXY();
    // screenAt() gives null for a point outside all screens; the parent's screen then serves.
    QScreen *screen = QGuiApplication::screenAt(tip);
    if (!screen)
        screen = parentWidget()->screen();
    // QRect::bottom() is the last row inside, hence the + 1 in the test. If the area ends at row
    // 1039, a tip at 1000 and a height of 60 need 1060, more than 1040, so the balloon goes above,
    // at y 940. When it fits on neither side it goes below.
    const QRect avail = screen ? screen->availableGeometry() : QRect(tip, size());
    // Below the spot when it fits, else above it.
    m_stemOnTop = tip.y() + height() <= avail.bottom() + 1 || tip.y() - height() < avail.top();
    // Centred on the tip, then pushed back onto the screen. With an area 1920 wide from 0, a tip
    // at 1900 and a width of 200, x goes from 1800 to 1720, and the stem sits at 1900 - 1720 =
    // 180. The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires, when the balloon is wider than the screen.
    const int x = std::clamp(tip.x() - width() / 2, avail.left(), std::max(avail.left(), avail.right() + 1 - width()));
    const int y = m_stemOnTop ? tip.y() : tip.y() - height();
    m_stemX = tip.x() - x;
    move(x, y);
    // The call inside Relayout() still used the old side and stem position.
    UpdateShape();
}

void TzvxBalloon::UpdateShape()
{
    // Keeps the stem's base clear of the rounded corners: for a width of 200 it may lie between 14
    // and 186.
    m_stemX = std::clamp(m_stemX, kRadius + kStemHalfWidth, std::max(kRadius + kStemHalfWidth, width() - kRadius - kStemHalfWidth));
    QPainterPath shape;
    const int top = m_stemOnTop ? StemHeight : 0;
    shape.addRoundedRect(QRectF(0, top, width(), height() - StemHeight), kRadius, kRadius);
    QPainterPath stem;
    // The base reaches one pixel into the body, so that the union is a single outline without a
    // seam.
    const qreal base = m_stemOnTop ? top + 1 : height() - StemHeight - 1;
    stem.moveTo(m_stemX, m_stemOnTop ? 0 : height());
    stem.lineTo(m_stemX - kStemHalfWidth, base);
    stem.lineTo(m_stemX + kStemHalfWidth, base);
    stem.closeSubpath();
    // The mask cuts the window to this outline; outside it nothing shows and clicks go to whatever
    // lies beneath.
    setMask(QRegion(shape.united(stem).toFillPolygon().toPolygon()));
    update();
}

// --- close icon ---

QRect TzvxBalloon::IconRect() const
{
    if (!m_closeIcon || !isVisible())
        return {};
    QRect rect(width() - 18, 4, 14, 14);
    // With the stem on top, the body starts lower by the stem's height.
    if (m_stemOnTop)
        rect.translate(0, StemHeight);
    return rect;
}

TzvxBalloon::TIconState TzvxBalloon::StateAt(const QPoint &pos, bool leftDown) const
{
    // An empty rectangle contains no point, so without a close icon the answer is always isNormal.
    if (!IconRect().contains(pos))
        return isNormal;
    return leftDown ? isPressed : isHighlight;
}

void TzvxBalloon::SetIconState(TIconState state)
{
    if (state == m_iconState)
        return;
    m_iconState = state;
    update(IconRect());
}

void TzvxBalloon::mouseMoveEvent(QMouseEvent *event)
{
    // With the left button held, moving onto the icon shows it pressed even if the press began
    // elsewhere; m_pressState still remembers where it began.
    SetIconState(StateAt(event->position().toPoint(), event->buttons() & Qt::LeftButton));
}

void TzvxBalloon::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const TIconState state = StateAt(event->position().toPoint(), true);
    SetIconState(state);
    m_pressState = state;
    m_pressed = true;
}

void TzvxBalloon::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    const QPoint pos = event->position().toPoint();
    // The state the press led to, compared before the release changes it.
    const TIconState released = StateAt(pos, true);
    SetIconState(StateAt(pos, false));
    // Press and release must fall in the same zone. Both on the icon cancel, both outside it
    // click, and a drag from one to the other does nothing. The release is judged as if the button
    // were still down, since isHighlight could never equal the stored isPressed.
    if (released != m_pressState)
        return;
    // Last, because the handler may free the balloon and no member may be touched afterwards.
    Fire(released == isNormal ? m_onClick : m_onCancel);
}

void TzvxBalloon::leaveEvent(QEvent *event)
{
    // While a button is held the balloon goes on receiving the moves, and these keep the state
    // right.
    if (!m_pressed)
        SetIconState(isNormal);
    QWidget::leaveEvent(event);
}

void TzvxBalloon::Fire(const TNotifyEvent &handler)
{
    const TNotifyEvent copy = handler; // the handler may replace itself or free the balloon
    if (copy)
        ui::guard([&] { copy(this); });
}

QString TzvxBalloon::HintAt(const QPoint &pos) const
{
    if (IconRect().contains(pos)) {
        if (m_iconState == isHighlight)
            return QStringLiteral("Click to cancel the alert.");
        if (m_iconState == isPressed)
            return {};
    }
    return m_hint;
}

void TzvxBalloon::ShowHint(const QPoint &pos, const QPoint &globalPos)
{
    const QString hint = HintAt(pos);
    // Removes a tip still showing from before, such as the icon's hint once the icon is pressed.
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globalPos, PlainTip(hint), this);
}

QString TzvxBalloon::PlainTip(const QString &text)
{
    // A tooltip takes anything that looks like markup as rich text.
    if (!Qt::mightBeRichText(text))
        return text;
    // Escaping makes a tag such as <b> appear as typed, and pre-wrap keeps the line breaks and
    // spaces that rich text would collapse.
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

// --- painting ---

void TzvxBalloon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int top = m_stemOnTop ? StemHeight : 0;
    QPainterPath shape;
    // The half pixel inset puts the one pixel outline on whole pixels inside the mask. Otherwise
    // the geometry repeats UpdateShape() and must change with it.
    shape.addRoundedRect(QRectF(0.5, top + 0.5, width() - 1, height() - StemHeight - 1), kRadius, kRadius);
    QPainterPath stem;
    const qreal base = m_stemOnTop ? top + 1.5 : height() - StemHeight - 1.5;
    stem.moveTo(m_stemX, m_stemOnTop ? 0.5 : height() - 0.5);
    stem.lineTo(m_stemX - kStemHalfWidth, base);
    stem.lineTo(m_stemX + kStemHalfWidth, base);
    stem.closeSubpath();
    p.setPen(m_color.darker(170));
    p.setBrush(m_color);
    p.drawPath(shape.united(stem));

    const int closeSpace = m_closeIcon ? kCloseSpace : 0;
    // Undoes the sum in Relayout(): a window 136 wide gives back 136 - 16 - 20 = 100, so the lines
    // break as they were measured.
    const int inner = width() - 2 * kMargin - closeSpace;
    int y = top + kMargin;
    QFont title = font();
    title.setBold(true);
    if (!m_caption.isEmpty() || m_icon != biNone) {
        int x = kMargin;
        const int lineHeight = std::max(QFontMetrics(title).height(), m_icon != biNone ? kIconSize : 0);
        if (m_icon != biNone) {
            // Indexed by TBalloonIcon. The first entry only keeps the positions aligned, since
            // biNone does not get here.
            static const QStyle::StandardPixmap icons[] = {QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxInformation,
                                                           QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical};
            const QPixmap icon = style()->standardIcon(icons[m_icon], nullptr, this).pixmap(kIconSize, kIconSize);
            p.drawPixmap(x, y + (lineHeight - kIconSize) / 2, icon);
            x += kIconSize + 6;
        }
        p.setFont(title);
        p.setPen(m_fontColor);
        // The right end stays at kMargin + inner, so an icon shortens the title: with inner 264, x
        // is 30 and 242 pixels remain.
        p.drawText(QRect(x, y, kMargin + inner - x, lineHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetrics(title).elidedText(m_caption, Qt::ElideRight, kMargin + inner - x));
        y += lineHeight + kGap;
    }
    if (!m_text.isEmpty()) {
        p.setFont(font());
        p.setPen(m_fontColor);
        p.drawText(QRect(kMargin, y, inner, height() - y), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_text);
    }
    const QRect icon = IconRect();
    if (!icon.isEmpty())
        p.drawPixmap(icon.topLeft(), m_closeBitmaps[m_iconState]);
}

// --- events ---

bool TzvxBalloon::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        // setParent makes a plain child of a window; the balloon stays a window of its own.
        // Both wait until the reparenting has finished.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // setWindowFlags() hides the widget, so ParentChanged() has to follow it to show
                // the balloon again.
                if (windowType() != Qt::ToolTip)
                    setWindowFlags(kBalloonFlags);
                ParentChanged();
            },
            Qt::QueuedConnection);
        break;
    case QEvent::WindowActivate:
        // Posted, so that the present activation is finished before it is handed back.
        QCoreApplication::postEvent(this, new QEvent(UMActivate));
        break;
    case QEvent::ToolTip: {
        auto *help = static_cast<QHelpEvent *>(event);
        ShowHint(help->pos(), help->globalPos());
        return true;
    }
    default:
        break;
    }
    if (event->type() == UMReposition) {
        // Cleared before the move, so that a change from here on can post a new event.
        m_repositionPosted = false;
        if (isVisible())
            MoveToTip();
        return true;
    }
    if (event->type() == UMActivate) {
        // The balloon never keeps the focus: the form gets it back.
        const bool enabled = isEnabled();
        setEnabled(false);
        if (m_hook)
            m_hook->activateWindow();
        // Restores the earlier state instead of plain true, because the balloon of a disabled form
        // is disabled too.
        setEnabled(enabled);
        return true;
    }
    return QWidget::event(event);
}

bool TzvxBalloon::eventFilter(QObject *watched, QEvent *event)
{
    if (m_destroying || !watched->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        // A move of any widget in the chain shifts the tip, so the sender is not checked here.
        Reposition();
        break;
    case QEvent::ParentChange:
        // The chain to the form changed; follow the new one.
        QMetaObject::invokeMethod(this, [this] { ParentChanged(); }, Qt::QueuedConnection);
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        // Only the form counts: hiding the parent widget alone leaves the balloon as it is.
        if (watched == m_hook.data())
            UpdateTracking();
        break;
    case QEvent::EnabledChange:
        if (watched == m_hook.data())
            setEnabled(m_hook->isEnabled());
        break;
    default:
        break;
    }
    // The filter only observes; the watched widgets still get their events.
    return false;
}

} // namespace zv
