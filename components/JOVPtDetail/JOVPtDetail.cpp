// The patient detail button library: one control class, a new control for every request.

#include "common/components/FrameworkClassIds.h"
#include "common/components/IPtDetail.h"
#include "components/JOVPtDetail/TPtDetail.h"
#include "components/zvActiveForms/FormObject.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

namespace JOVPtDetail {
namespace {

// The form's Initialize has already run when a host can reach these properties, so an RPC name set
// here replaces the default that Initialize assigned. Nothing is kept in this object: each call
// goes through form(), which raises a ComError once the window is gone.
class PtDetailObject : public zvActiveForms::ButtonObject<TPtDetail, zv::IPtDetail>
{
public:
    QString RPCName() override { return form().RPCName(); }
    void SetRPCName(const QString &Value) override { form().setRPCName(Value); }
    QString Title() override { return form().Title(); }
    void SetTitle(const QString &Value) override { form().setTitle(Value); }
    bool AllowPrint() override { return form().AllowPrint(); }
    void SetAllowPrint(bool Value) override { form().setAllowPrint(Value); }
};

} // namespace
} // namespace JOVPtDetail

// PtDetailObject sits in an unnamed namespace, so only this source file can name it; other code
// gets the control through the class factory registered here.
ZV_COM_LIBRARY_ENTRY
{
    classes.addClass(zv::frameworkids::ptDetailClass(), zv::frameworkids::ptDetailProgId(),
                     QStringLiteral("PtDetail Control"), zv::com::makeClassFactory<JOVPtDetail::PtDetailObject>());
}

ZV_COM_CAN_UNLOAD_ENTRY
