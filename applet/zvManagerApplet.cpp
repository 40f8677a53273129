// The management utility's control panel applet library: one applet.

#include "applet/ControlPanelApplet.h"
#include "applet/CplApplet.h"
#include "platform/ui/Guard.h"

#include <memory>

namespace {

// Null until CPL_INIT and again once CPL_EXIT has released it, so the messages that use the applet
// test it first.
std::unique_ptr<zvManagerApplet::TApplet> &applet()
{
    static std::unique_ptr<zvManagerApplet::TApplet> instance;
    return instance;
}

} // namespace

extern "C" __attribute__((visibility("default"))) std::intptr_t CPlApplet(void *parentWindow, unsigned message,
                                                                         std::intptr_t param1, void *param2)
{
    Q_UNUSED(parentWindow);
    using namespace zvApplet;
    // Stays 0 if the guarded code throws before setting it; for CPL_INIT the panel takes that as a
    // refusal to start.
    std::intptr_t result = 0;
    // Nothing the utility throws goes back into the panel.
    zv::ui::guard([&] {
        switch (message) {
        case CPL_INIT:
            // A repeated INIT keeps the existing applet, which may still be running after an
            // earlier EXIT.
            if (!applet())
                applet() = std::make_unique<zvManagerApplet::TApplet>();
            result = 1;
            break;
        case CPL_GETCOUNT:
            result = 1;
            break;
        case CPL_NEWINQUIRE:
            // GETCOUNT answers 1, so 0 is the one valid applet number.
            if (param1 == 0 && param2) {
                auto *inquiry = static_cast<CplInquiry *>(param2);
                inquiry->name = zvManagerApplet::TApplet::Caption();
                inquiry->info = zvManagerApplet::TApplet::Help();
                inquiry->icon = zvManagerApplet::TApplet::AppletIcon();
            }
            break;
        case CPL_DBLCLK:
            if (param1 == 0 && applet())
                applet()->AppletModuleActivate();
            break;
        case CPL_STARTWPARMS:
            if (param1 == 0 && applet()) {
                applet()->AppletModuleStartWParms(param2 ? *static_cast<const QString *>(param2) : QString());
                result = 1;
            }
            break;
        case CPL_STOP:
            break;
        case CPL_EXIT:
            // RunUtility() waits in a nested event loop, so the panel can close and send EXIT
            // while that call is still on the stack. Destroying the applet then would take away
            // the members it is using, so a running one is kept.
            if (applet() && !applet()->isRunning())
                applet().reset();
            break;
        default:
            break;
        }
    });
    return result;
}
