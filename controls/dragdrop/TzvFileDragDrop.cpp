/*
 * Routes file drops on one widget to a callback by filtering the widget's events, and its
 * viewport's too if it is a scroll area. Attaching saves each widget's accept-drops flag before
 * switching it on, and detaching puts the saved flags back, so the two must stay paired. Drag
 * events that carry no local file pass through to the widget untouched. An accepted drop is
 * answered at once, while the callback runs later from the event loop.
 */
#include "controls/dragdrop/TzvFileDragDrop.h"

#include "platform/ui/Guard.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace zv {

TzvFileDragDrop::TzvFileDragDrop(QObject *owner)
    : QObject(owner)
{
}

TzvFileDragDrop::~TzvFileDragDrop()
{
    Detach();
}

void TzvFileDragDrop::SetDropTarget(QWidget *target)
{
    if (target == m_target)
        return;
    Detach();
    if (target)
        Attach(target);
}

// Takes the first local file and ignores the rest: a web URL followed by two local files gives the
// first of those two. Empty therefore means "no file here", which eventFilter relies on to leave a
// drag alone.
QString TzvFileDragDrop::FirstDroppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

void TzvFileDragDrop::Attach(QWidget *target)
{
    m_target = target;
    // Must be read before DragAccept(true) below overwrites the flag, or Detach would restore the
    // wrong state.
    m_targetAcceptedDrops = target->acceptDrops();
    target->installEventFilter(this);
    connect(target, &QObject::destroyed, this, &TzvFileDragDrop::Detach);
    if (auto *area = qobject_cast<QAbstractScrollArea *>(target)) {
        m_viewport = area->viewport();
        m_viewportAcceptedDrops = m_viewport->acceptDrops();
        m_viewport->installEventFilter(this);
    }
    DragAccept(true);
}

void TzvFileDragDrop::Detach()
{
    // A target being destroyed has already left the QPointer; nothing is given back to it.
    if (m_viewport) {
        m_viewport->removeEventFilter(this);
        m_viewport->setAcceptDrops(m_viewportAcceptedDrops);
    }
    if (m_target) {
        m_target->removeEventFilter(this);
        m_target->setAcceptDrops(m_targetAcceptedDrops);
        disconnect(m_target, &QObject::destroyed, this, &TzvFileDragDrop::Detach);
    }
    m_viewport = nullptr;
    m_target = nullptr;
}

void TzvFileDragDrop::DragAccept(bool accept)
{
    if (m_target)
        m_target->setAcceptDrops(accept);
    if (m_viewport)
        m_viewport->setAcceptDrops(accept);
}

bool TzvFileDragDrop::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_target.data() && watched != m_viewport.data())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (FirstDroppedFile(drag->mimeData()).isEmpty())
            return false; // not files: the widget's own handling decides
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString fileName = FirstDroppedFile(drop->mimeData());
        if (fileName.isEmpty())
            return false;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The drag source waits until the drop returns; the handler may ask the user
        // questions, so it runs once the drop has ended.
        QMetaObject::invokeMethod(this, [this, fileName] { FireDropFile(fileName); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}

void TzvFileDragDrop::FireDropFile(const QString &fileName)
{
    // A copy: the handler may replace itself or free this component.
    const TDropFileEvent handler = m_onDropFile;
    if (handler)
        ui::guard([&] { handler(this, fileName); });
}

} // namespace zv
