/*
 * Lays out, scrolls and paints one graphic in a scroll area. Changes of graphic, zoom or widget
 * size go through ImageChanged, which computes the view size, sets the bars, recentres the origin
 * and then emits Changed. User scrolling by bar, wheel or drag ends in SetViewOrigin, which limits
 * the origin and moves the viewport. The origin is the picture point at the viewport's top left
 * corner, negative on an axis where the picture is narrower than the view. Two flags keep the
 * layout from re-entering itself and the code's own bar moves from being taken for the user's.
 */
#include "imaging/graphics/TzvGraphicScrollBox.h"

#include "imaging/graphics/GraphicUtils.h"
#include "imaging/graphics/TGraphicLink.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

namespace zvImaging70 {

TzvGraphicScrollBox::TzvGraphicScrollBox(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    // Paired with ShutdownGDIPlus in the destructor, which runs after the graphic has been
    // released.
    StartupGDIPlus();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_color = palette().color(QPalette::Window);
    // Qt no longer clears the viewport before painting, so paintEvent has to cover all of it.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(false);
}

TzvGraphicScrollBox::~TzvGraphicScrollBox()
{
    // Dropping the graphic here notifies no one.
    blockSignals(true);
    m_link.reset();
    m_graphic.reset();
    ShutdownGDIPlus();
}

void TzvGraphicScrollBox::SetImage(const IGraphicPtr &Graphic)
{
    // The old link goes first, so the previous graphic can no longer report through it while it is
    // being replaced.
    m_link.reset();
    m_graphic = Graphic;
    if (m_graphic) {
        m_graphic->SetScale(m_scale);
        m_link = m_graphic->GetLink();
        // The handlers hold a guarded pointer, which turns null when the widget is destroyed; a
        // late notification then does nothing.
        QPointer<TzvGraphicScrollBox> self(this);
        m_link->OnChanged = [self](IGraphic *) {
            if (self)
                self->ImageChanged();
        };
        m_link->OnLoaded = [self](IGraphic *) {
            if (self)
                Q_EMIT self->Loaded();
        };
        m_link->OnLoadError = [self](IGraphic *) {
            if (self)
                Q_EMIT self->LoadError();
        };
        m_link->OnDataChanged = [self](IGraphic *) {
            if (self)
                Q_EMIT self->DataChanged();
        };
        m_link->OnBusyChanged = [self](IGraphic *) {
            if (self)
                Q_EMIT self->BusyChanged();
        };
    } else {
        // RecalcImageSize returns at once without a graphic, so the origin and the repaint are
        // dealt with here.
        m_origin = QPoint();
        viewport()->update();
    }
    ImageChanged();
    Q_EMIT BusyChanged();
}

void TzvGraphicScrollBox::ImageChanged()
{
    // The layout is finished before the signal, so listeners read the new sizes and scale.
    RecalcImageSize();
    Q_EMIT Changed();
}

void TzvGraphicScrollBox::SetZoomMode(TZoomMode Mode)
{
    m_zoomMode = Mode;
    ImageChanged();
}

void TzvGraphicScrollBox::SetScale(double Value)
{
    // The scale is stored before the mode changes, because SetZoomMode lays the picture out with
    // it right away. A later fit mode overwrites the value.
    m_scale = Value;
    SetZoomMode(TZoomMode::zmScale);
}

void TzvGraphicScrollBox::SetCaption(const QString &Caption)
{
    m_caption = Caption;
    viewport()->update();
}

void TzvGraphicScrollBox::SetColor(const QColor &Color)
{
    m_color = Color;
    viewport()->update();
}

QSize TzvGraphicScrollBox::CalcViewSize(QSize Area)
{
    // Until the graphic is loaded the size is empty, which also keeps the divisions below from a
    // zero width or height.
    if (!m_graphic || !m_graphic->GetLoaded() || m_graphic->GetWidth() <= 0 || m_graphic->GetHeight() <= 0)
        return {0, 0};
    const int w = m_graphic->GetWidth();
    const int h = m_graphic->GetHeight();
    const auto fitWidth = [&] {
        const int width = Area.width();
        m_scale = double(width) / w;
        return QSize(width, MulDiv(h, width, w));
    };
    const auto fitHeight = [&] {
        const int height = Area.height();
        m_scale = double(height) / h;
        return QSize(MulDiv(w, height, h), height);
    };
    switch (m_zoomMode) {
    case TZoomMode::zmFitWidth:
        return fitWidth();
    case TZoomMode::zmFitHeight:
        return fitHeight();
    case TZoomMode::zmBestFit:
        // The side with the smaller ratio decides. A 1000 x 500 picture in an 800 x 600 area has
        // ratios 0.8 and 1.2, so the width is fitted: 800 x 400 at scale 0.8.
        return double(Area.width()) / w >= double(Area.height()) / h ? fitHeight() : fitWidth();
    case TZoomMode::zmScale:
        break;
    }
    // With a fixed scale the graphic works out its own size and Area plays no part.
    m_graphic->SetScale(m_scale);
    return {m_graphic->GetViewWidth(), m_graphic->GetViewHeight()};
}

void TzvGraphicScrollBox::RecalcImageSize()
{
    if (!m_graphic)
        return;
    const int frame = 2 * frameWidth();
    const QSize outer(width() - frame, height() - frame);
    const int barH = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int barW = barH;
    QSize area = outer;
    QSize size = CalcViewSize(area);
    // Room for a horizontal bar, so it does not cover the picture's bottom.
    for (int pass = 0; size.width() > area.width() && pass < barH; ++pass) {
        // Height is given up one pixel at a time, since a height-fitted picture narrows with it
        // and may fit before a whole bar is lost. An 800 x 600 picture fitted to the height of a
        // 396 x 300 area is 400 wide; after three passes it is 396 x 297 and the loop stops. At a
        // fixed scale the size stays the same and the loop runs for the full bar thickness.
        area.setHeight(area.height() - 1);
        size = CalcViewSize(area);
    }
    for (int pass = 0; size.height() > area.height() && pass < barW; ++pass) {
        area.setWidth(area.width() - 1);
        size = CalcViewSize(area);
    }
    if (m_graphic)
        m_graphic->SetViewSize(size.width(), size.height());
    // Changing the bars can resize the viewport and lead back here. The inner call still passes on
    // the view size but leaves bars and origin to the outer one.
    if (m_updating)
        return;
    m_updating = true;
    UpdateScrollbars();
    const QSize client = m_client;
    // A picture 300 wide in a client 500 wide gets origin -100 and so is drawn 100 pixels in. A
    // picture larger than the client starts again at its top left corner.
    const int x = size.width() < client.width() ? (size.width() - client.width()) / 2 : 0;
    const int y = size.height() < client.height() ? (size.height() - client.height()) / 2 : 0;
    m_origin = QPoint(x, y);
    {
        // The flag is saved and put back rather than cleared, so an outer block that had set it
        // keeps its protection.
        const bool scrolling = m_scrolling;
        m_scrolling = true;
        horizontalScrollBar()->setValue(std::max(x, 0));
        verticalScrollBar()->setValue(std::max(y, 0));
        m_scrolling = scrolling;
    }
    UpdateCursor();
    viewport()->update();
    m_updating = false;
}

void TzvGraphicScrollBox::UpdateScrollbars()
{
    const int vw = GetViewWidth();
    const int vh = GetViewHeight();
    const int frame = 2 * frameWidth();
    const int cw = width() - frame;
    const int ch = height() - frame;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // One bar takes room from the other axis and can force the second. With a 400 x 300 client, a
    // bar of 16 and a 390 x 310 view, the height needs a vertical bar; that leaves 384 of width,
    // so a horizontal one is needed too.
    const bool needV = vh > ch || (vw > cw && vh > ch - bar);
    const bool needH = vw > cw || (vh > ch && vw > cw - bar);
    const int pageW = cw - (needV ? bar : 0);
    const int pageH = ch - (needH ? bar : 0);
    // The viewport takes this size once the area has laid its bars out, which it does later.
    m_client = QSize(pageW, pageH);
    // The area shows and hides its bars as their ranges change; their moves are not the user's.
    const bool scrolling = m_scrolling;
    m_scrolling = true;
    m_scrollable = false;
    if (pageW < vw) {
        m_scrollable = true;
        // The bar's value is the origin itself, so its maximum is the part that does not fit: 390
        // - 384 = 6.
        horizontalScrollBar()->setRange(0, vw - pageW);
        horizontalScrollBar()->setPageStep(pageW);
        horizontalScrollBar()->setSingleStep(LineStep);
    } else {
        horizontalScrollBar()->setRange(0, 0);
    }
    if (pageH < vh) {
        m_scrollable = true;
        verticalScrollBar()->setRange(0, vh - pageH);
        verticalScrollBar()->setPageStep(pageH);
        verticalScrollBar()->setSingleStep(LineStep);
    } else {
        verticalScrollBar()->setRange(0, 0);
    }
    m_scrolling = scrolling;
}

void TzvGraphicScrollBox::UpdateCursor()
{
    if (m_panning)
        viewport()->setCursor(Qt::ClosedHandCursor);
    else if (m_scrollable)
        viewport()->setCursor(Qt::OpenHandCursor);
    else
        viewport()->unsetCursor();
}

QPoint TzvGraphicScrollBox::LimitedOrigin(QPoint wanted) const
{
    // Panning, bars and wheel all stop at the picture's edges; a narrow axis stays centred.
    const QSize client = m_client;
    const auto axis = [](int value, int view, int client) {
        if (view < client)
            return (view - client) / 2;
        // A view of 1000 in a client of 400 can start anywhere from 0 to 600.
        return std::clamp(value, 0, view - client);
    };
    return {axis(wanted.x(), GetViewWidth(), client.width()), axis(wanted.y(), GetViewHeight(), client.height())};
}

void TzvGraphicScrollBox::SetViewOrigin(QPoint Point)
{
    // Bar moves made by this class arrive while the flag is set and are dropped, which stops a
    // loop between the bars and the origin.
    if (m_scrolling || !m_graphic)
        return;
    const QPoint target = LimitedOrigin(Point);
    if (target == m_origin)
        return;
    const QPoint old = m_origin;
    m_origin = target;
    if (m_scrollable) {
        m_scrolling = true;
        horizontalScrollBar()->setValue(std::max(target.x(), 0));
        verticalScrollBar()->setValue(std::max(target.y(), 0));
        // The pixels on screen move against the origin, and only the strip uncovered has to be
        // painted: an origin moved from 0 to 10 shifts them 10 to the left.
        viewport()->scroll(old.x() - target.x(), old.y() - target.y());
        m_scrolling = false;
    } else {
        viewport()->update();
    }
}

void TzvGraphicScrollBox::scrollContentsBy(int, int)
{
    if (m_scrolling)
        return;
    // An axis without a range has its bar at 0, which says nothing about a centred picture, so the
    // current origin is used for it.
    const QPoint wanted(horizontalScrollBar()->maximum() > 0 ? horizontalScrollBar()->value() : m_origin.x(),
                        verticalScrollBar()->maximum() > 0 ? verticalScrollBar()->value() : m_origin.y());
    SetViewOrigin(wanted);
}

QRect TzvGraphicScrollBox::GetImageRect() const
{
    return QRect(-m_origin.x(), -m_origin.y(), GetViewWidth(), GetViewHeight());
}

void TzvGraphicScrollBox::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const QRect client = viewport()->rect();
    const QRect picture = m_graphic ? GetImageRect() : QRect();
    // The picture's own area is never erased, so it does not flicker while it is repainted.
    const QRegion background = QRegion(client).subtracted(QRegion(picture & client));
    for (const QRect &r : background)
        painter.fillRect(r, m_color);
    if (!m_graphic || picture.isEmpty()) {
        if (!m_caption.isEmpty()) {
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(client, Qt::AlignCenter | Qt::TextWordWrap, m_caption);
        }
        return;
    }
    // Adding the origin turns viewport coordinates into picture coordinates, the ones Render is
    // given here. With origin 50 the viewport's left edge is column 50 of the view.
    const QRect visible = (client & picture).translated(m_origin);
    painter.save();
    painter.setClipRect(client);
    m_graphic->Render(painter, visible);
    painter.restore();
}

void TzvGraphicScrollBox::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    ImageChanged();
}

void TzvGraphicScrollBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        if (m_scrollable) {
            m_panning = true;
            UpdateCursor();
        }
        m_lastMouse = event->position().toPoint();
    }
    event->accept();
}

void TzvGraphicScrollBox::mouseMoveEvent(QMouseEvent *event)
{
    if (m_panning) {
        const QPoint point = event->position().toPoint();
        // Dragging 5 pixels to the right lowers the origin by 5, so the picture follows the hand.
        const QPoint wanted = m_origin + m_lastMouse - point;
        // The position is stored even if the origin is held at an edge, so the picture moves again
        // as soon as the hand turns back.
        m_lastMouse = point;
        SetViewOrigin(wanted);
    }
    event->accept();
}

void TzvGraphicScrollBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_panning = false;
        UpdateCursor();
    }
    event->accept();
}

void TzvGraphicScrollBox::wheelEvent(QWheelEvent *event)
{
    // A positive delta, the wheel turned away from the user, moves towards the top. The delta is
    // used as pixels, so a common notch of 120 scrolls 120 pixels.
    SetViewOrigin(m_origin.x(), m_origin.y() - event->angleDelta().y());
    event->accept();
}

int TzvGraphicScrollBox::GetViewWidth() const
{
    // Without a graphic the sizes are 0, which lets the layout and painting code call these
    // without a check of its own.
    return m_graphic ? m_graphic->GetViewWidth() : 0;
}

int TzvGraphicScrollBox::GetViewHeight() const
{
    return m_graphic ? m_graphic->GetViewHeight() : 0;
}

int TzvGraphicScrollBox::GetFrameCount() const
{
    return m_graphic ? m_graphic->GetFrameCount() : 0;
}

int TzvGraphicScrollBox::GetActiveFrame() const
{
    return m_graphic ? m_graphic->GetActiveFrame() : 0;
}

bool TzvGraphicScrollBox::GetBusy() const
{
    return m_graphic && m_graphic->GetBusy();
}

void TzvGraphicScrollBox::SetActiveFrame(int Page)
{
    if (!m_graphic)
        return;
    m_graphic->SetActiveFrame(Page);
    viewport()->update();
}

void TzvGraphicScrollBox::RotateRight()
{
    if (!m_graphic)
        return;
    // This asks for a repaint only; sizes and bars are worked out again when the link's OnChanged
    // handler runs.
    m_graphic->RotateRight();
    viewport()->update();
}

void TzvGraphicScrollBox::RotateLeft()
{
    if (!m_graphic)
        return;
    m_graphic->RotateLeft();
    viewport()->update();
}

} // namespace zvImaging70
