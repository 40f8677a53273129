// The program launcher button library: one control class, a new control for every request.

#include "common/components/FrameworkClassIds.h"
#include "common/components/ILauncher.h"
#include "components/zvActiveForms/FormObject.h"
#include "components/zvLauncher/TLauncher.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

namespace zvLauncher {
namespace {

// Exposes a TLauncher through the ILauncher interface. Each getter and setter goes straight to the
// control that form() returns, so no second copy of the values can drift from it. A program or
// command line set here takes effect at the next click, because the control builds its arguments
// afresh each time.
class LauncherObject : public zvActiveForms::ButtonObject<TLauncher, zv::ILauncher>
{
public:
    zv::TxShowWindow WindowState() override { return form().WindowState(); }
    void SetWindowState(zv::TxShowWindow Value) override { form().setWindowState(Value); }
    QString CommandLine() override { return form().CommandLine(); }
    void SetCommandLine(const QString &Value) override { form().setCommandLine(Value); }
    QString ExeName() override { return form().ExeName(); }
    void SetExeName(const QString &Value) override { form().setExeName(Value); }
};

} // namespace
} // namespace zvLauncher

// The factory is made for LauncherObject, not TLauncher, since LauncherObject is what implements
// ILauncher.
ZV_COM_LIBRARY_ENTRY
{
    classes.addClass(zv::frameworkids::launcherClass(), zv::frameworkids::launcherProgId(),
                     QStringLiteral("Launcher Control"), zv::com::makeClassFactory<zvLauncher::LauncherObject>());
}

ZV_COM_CAN_UNLOAD_ENTRY
