#include "components/zvPatPhoto/PhotoCapture.h"

#include "platform/ui/MessageFlags.h"
#include "platform/ui/Prompts.h"

namespace zvPatPhoto {

// Until the imaging library has its capture window the user is told so, rather than left
// with a menu item that does nothing.
void OpenPhotoCapture()
{
    zv::ui::messageBox(QStringLiteral("Image capture is not available on this workstation."), QStringLiteral("Add Image"),
                       zv::ui::MB_OK | zv::ui::MB_ICONINFORMATION);
}

} // namespace zvPatPhoto
