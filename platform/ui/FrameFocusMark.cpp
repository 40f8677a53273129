#include "platform/ui/FrameFocusMark.h"

#include "platform/ui/PaletteColours.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>

namespace zv::ui {

namespace {

const QString frameFocusMarkName = QStringLiteral("zvFrameFocusMark");
constexpr int frameMarkWidth = 2;

// The focus mark's colour against the window beside the area and the base inside it, and
// against the header and the scroll bars it crosses, which styles shade from the button colour
// up to the light one (in a dark palette, lighter than the window).
QColor markColour(const QPalette &palette)
{
    QColor colour = focusMarkColour(palette, palette.color(QPalette::Window));
    for (const QPalette::ColorRole role : {QPalette::Button, QPalette::Light}) {
        if (contrastRatio(colour, palette.color(role)) < MarkContrast)
            colour = readableOn(colour, palette.color(role), MarkContrast);
    }
    return colour;
}

// The mark itself: a child laid over the whole area, above its viewport and scroll bars, shown
// only while it is wanted so that it costs the area nothing (a scroll is no longer a plain
// copy where a widget lies over the viewport) the rest of the time. Only its edge is part of
// it; the mouse goes through it.
class FrameFocusMark : public QWidget
{
public:
    FrameFocusMark(QAbstractScrollArea &area, std::function<bool()> showsFocusInside)
        : QWidget(&area), m_area(area), m_showsFocusInside(std::move(showsFocusInside))
    {
        setObjectName(frameFocusMarkName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
        m_area.installEventFilter(this);
        watchViewport();
        connect(static_cast<QApplication *>(QCoreApplication::instance()), &QApplication::focusChanged, this,
                [this] { follow(); });
    }

    bool wanted() const
    {
        const QWidget *focus = QApplication::focusWidget();
        return focus && (focus == &m_area || focus == m_area.viewport()) && m_area.isVisible()
               && !m_showsFocusInside();
    }

    // Shown or hidden as the area's focus and current item now ask.
    void follow()
    {
        m_pending = false;
        // The focus leaves an area while it is being destroyed, when it is no more than a
        // QWidget: there is nothing left to mark.
        if (!qobject_cast<const QAbstractScrollArea *>(&m_area))
            return;
        watchViewport();
        const bool want = wanted();
        if (want == !isHidden())
            return;
        if (want) {
            place();
            raise();
        }
        setVisible(want);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_area) {
            if (event->type() == QEvent::Resize)
                place();
            else if (event->type() == QEvent::ChildAdded && !isHidden())
                raise();
        } else if (watched == m_viewport && event->type() == QEvent::Paint && !m_pending) {
            // The current item can change, or go with a reset model, without a signal the area
            // could hear; whatever changes it repaints the viewport.
            m_pending = true;
            QMetaObject::invokeMethod(this, [this] { follow(); }, Qt::QueuedConnection);
        }
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        if (!wanted())
            return;
        const QColor colour = markColour(palette());
        QPainter painter(this);
        const QRect r = rect();
        const int w = frameMarkWidth;
        painter.fillRect(QRect(r.left(), r.top(), r.width(), w), colour);
        painter.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), colour);
        painter.fillRect(QRect(r.left(), r.top() + w, w, r.height() - 2 * w), colour);
        painter.fillRect(QRect(r.right() - w + 1, r.top() + w, w, r.height() - 2 * w), colour);
    }

private:
    void place()
    {
        const QRect r = m_area.rect();
        if (geometry() == r)
            return;
        setGeometry(r);
        setMask(QRegion(rect()) - QRegion(rect().adjusted(frameMarkWidth, frameMarkWidth, -frameMarkWidth, -frameMarkWidth)));
    }

    // An area may be given another viewport.
    void watchViewport()
    {
        if (m_viewport == m_area.viewport())
            return;
        if (m_viewport)
            m_viewport->removeEventFilter(this);
        m_viewport = m_area.viewport();
        if (m_viewport)
            m_viewport->installEventFilter(this);
    }

    QAbstractScrollArea &m_area; // the parent
    std::function<bool()> m_showsFocusInside;
    QPointer<QWidget> m_viewport;
    bool m_pending = false;
};

FrameFocusMark *markOf(const QAbstractScrollArea &area)
{
    for (QObject *child : area.children()) {
        if (child->objectName() == frameFocusMarkName) {
            if (auto *mark = dynamic_cast<FrameFocusMark *>(child))
                return mark;
        }
    }
    return nullptr;
}

} // namespace

void showFocusOnFrame(QAbstractScrollArea &area, std::function<bool()> showsFocusInside)
{
    if (markOf(area) || !showsFocusInside)
        return;
    (new FrameFocusMark(area, std::move(showsFocusInside)))->follow();
}

void removeFocusOnFrame(QAbstractScrollArea &area)
{
    // Later: the area may be leaving a style while the mark's own events run.
    if (FrameFocusMark *mark = markOf(area)) {
        mark->setObjectName(QString());
        mark->hide();
        mark->deleteLater();
    }
}

bool showsFocusOnFrame(const QAbstractScrollArea &area)
{
    const FrameFocusMark *mark = markOf(area);
    return mark && !mark->isHidden() && mark->wanted();
}

} // namespace zv::ui
