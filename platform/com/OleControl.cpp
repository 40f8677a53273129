#include "platform/com/OleControl.h"

#include "platform/com/ClassRegistry.h"
#include "platform/ui/Doors.h"

#include <QWidget>

#include <utility>

namespace zv::com {

IOleControl::~IOleControl() = default;

OleControlSite::~OleControlSite()
{
    // Destruction cannot report a failure; the control's own handlers ignore them too.
    try {
        terminate();
    } catch (...) {
    }
}

QWidget *OleControlSite::create(const QString &progId, QWidget *parent)
{
    return attach(ClassRegistry::instance().create<IOleControl>(progId), parent);
}

QWidget *OleControlSite::attach(const std::shared_ptr<IOleControl> &control, QWidget *parent)
{
    terminate();
    if (!control)
        IUnknown::throwNoInterface();
    m_control = control;
    m_widget = control->controlWidget(parent);
    m_shown = false;
    return m_widget;
}

void OleControlSite::show()
{
    if (!m_control || m_shown)
        return;
    m_shown = true;
    m_control->controlShow();
}

void OleControlSite::terminate()
{
    if (!m_control)
        return;
    auto control = std::exchange(m_control, nullptr);
    m_shown = false;
    QPointer<QWidget> widget = std::exchange(m_widget, nullptr);
    control->controlTerminate();
    // A host may let a control go from a timer or an event while one of the control's own
    // questions is open: its code is then still running under that question. The window
    // leaves the host's form at once (so the form may go) and is freed, with the object,
    // only once every question has closed and the event loop has turned.
    if (widget) {
        widget->hide();
        widget->setParent(nullptr);
    }
    zv::ui::afterDoors([control = std::move(control), widget]() mutable {
        delete widget.data();
        control.reset();
    });
}

} // namespace zv::com
