// The patient photo library: one control class, a new control for every request.

#include "common/components/FrameworkClassIds.h"
#include "common/components/IzvButtonFormX.h"
#include "components/zvActiveForms/FormObject.h"
#include "components/zvPatPhoto/TPatPhoto.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

namespace zvPatPhoto {
namespace {

// The tile's Caption is its caption template: setting it loads the photo again.
class PatPhotoObject : public zvActiveForms::ButtonFormObject<TPatPhoto, zv::IzvButtonFormX>
{
public:
    QString Caption() override { return form().CaptionTemplate(); }
    void SetCaption(const QString &Value) override { form().setCaptionTemplate(Value); }
};

} // namespace
} // namespace zvPatPhoto

ZV_COM_LIBRARY_ENTRY
{
    classes.addClass(zv::frameworkids::patPhotoClass(), zv::frameworkids::patPhotoProgId(), QStringLiteral("PatPhoto Control"),
                     zv::com::makeClassFactory<zvPatPhoto::PatPhotoObject>());
}

ZV_COM_CAN_UNLOAD_ENTRY
