// The postings tile library: one control class, a new control for every request.

#include "common/components/FrameworkClassIds.h"
#include "common/components/ICWAD.h"
#include "components/JOVCWAD/TCWAD.h"
#include "components/zvActiveForms/FormObject.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

namespace JOVCWAD {
namespace {

// Joins the TCWAD form to the ICWAD interface. The two properties are passed straight to the form
// and nothing is stored here, so the form's own setter effects apply: setting PopupFlags to true
// can start a look-up at once.
class CWADObject : public zvActiveForms::ButtonFormObject<TCWAD, zv::ICWAD>
{
public:
    bool AllowPrint() override { return form().AllowPrint(); }
    void SetAllowPrint(bool Value) override { form().setAllowPrint(Value); }
    bool PopupFlags() override { return form().PopupFlags(); }
    void SetPopupFlags(bool Value) override { form().setPopupFlags(Value); }
};

} // namespace
} // namespace JOVCWAD

// Registers the class with a factory for CWADObject, which is what a client receives.
ZV_COM_LIBRARY_ENTRY
{
    classes.addClass(zv::frameworkids::cwadClass(), zv::frameworkids::cwadProgId(), QStringLiteral("CWAD Control"),
                     zv::com::makeClassFactory<JOVCWAD::CWADObject>());
}

ZV_COM_CAN_UNLOAD_ENTRY
