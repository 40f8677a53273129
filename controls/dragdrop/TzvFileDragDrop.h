#pragma once

#include "controls/zvControlsExport.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QMimeData;

namespace zv {

// Makes one widget a drop target for files dragged from the desktop's file manager: the
// first dropped file's full path goes to OnDropFile.
class ZV_CONTROLS_EXPORT TzvFileDragDrop : public QObject
{
    Q_OBJECT

public:
    using TDropFileEvent = std::function<void(TzvFileDragDrop *Sender, const QString &FileName)>;

    explicit TzvFileDragDrop(QObject *owner = nullptr);
    ~TzvFileDragDrop() override;

    // The widget that accepts dropped files; nullptr detaches. A target that is destroyed
    // detaches itself.
    QWidget *DropTarget() const { return m_target; }
    void SetDropTarget(QWidget *target);
    // An empty handler removes the routing.
    void SetOnDropFile(TDropFileEvent handler) { m_onDropFile = std::move(handler); }

    // The first local file among the dragged data's URLs, empty when there is none.
    static QString FirstDroppedFile(const QMimeData *data);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Attach(QWidget *target);
    void Detach();
    void DragAccept(bool accept);
    void FireDropFile(const QString &fileName);

    QPointer<QWidget> m_target;
    // A scroll area takes drops on its viewport; both are watched.
    QPointer<QWidget> m_viewport;
    bool m_targetAcceptedDrops = false;
    bool m_viewportAcceptedDrops = false;
    TDropFileEvent m_onDropFile;
};

} // namespace zv
