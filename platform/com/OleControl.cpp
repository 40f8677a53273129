#include "platform/com/OleControl.h"

#include "platform/com/ClassRegistry.h"

#include <QWidget>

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
    auto control = std::move(m_control);
    m_control.reset();
    m_shown = false;
    QPointer<QWidget> widget = m_widget;
    m_widget = nullptr;
    control->controlTerminate();
    control.reset();
    delete widget.data();
}

} // namespace zv::com
