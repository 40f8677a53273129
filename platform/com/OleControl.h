#pragma once

#include "platform/Export.h"
#include "platform/com/Unknown.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace zv::com {

// A control a host places in one of its windows (ActiveX containment). The class factory
// makes the object, which runs the control's initialisation; the host then asks for its
// window, tells it when it is first shown, and tells it when it is done with it. Events reach
// the host through the object's connection points.
class ZV_PLATFORM_EXPORT IOleControl : public virtual IUnknown
{
public:
    ZV_COM_INTERFACE("{3F1C3A52-6E0B-4B7A-9D61-2C58E7A4B901}")
    ~IOleControl() override;

    // The control's window, made on the first call under parent (which then owns it) and the
    // same window on later calls.
    virtual QWidget *controlWidget(QWidget *parent) = 0;
    // The host shows the control for the first time.
    virtual void controlShow() = 0;
    // The host releases the control; its window may be destroyed right after.
    virtual void controlTerminate() = 0;
};

// The host's side of one contained control: creates it by ProgID, places its window under a
// parent widget, shows it once and terminates it when the site goes or terminate() is called.
class ZV_PLATFORM_EXPORT OleControlSite
{
public:
    OleControlSite() = default;
    ~OleControlSite();
    OleControlSite(const OleControlSite &) = delete;
    OleControlSite &operator=(const OleControlSite &) = delete;

    // Raises ComError when the class is unknown or the object is no control.
    QWidget *create(const QString &progId, QWidget *parent);
    // Places an object made elsewhere (a test's control, a linked one).
    QWidget *attach(const std::shared_ptr<IOleControl> &control, QWidget *parent);

    // The control's Show, once; later calls do nothing.
    void show();
    // The control's Terminate, once, and releases it: the window leaves its parent at once
    // and is deleted, with the object, once no question is open and the event loop turns.
    void terminate();

    std::shared_ptr<IOleControl> control() const { return m_control; }
    QWidget *widget() const { return m_widget; }
    // The control as another of its interfaces; empty when it has none or there is none.
    template <class T>
    std::shared_ptr<T> as() const
    {
        return queryInterface<T>(m_control);
    }

private:
    std::shared_ptr<IOleControl> m_control;
    QPointer<QWidget> m_widget;
    bool m_shown = false;
};

} // namespace zv::com
