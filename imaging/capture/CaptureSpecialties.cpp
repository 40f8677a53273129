/*
 * Ties each capture specialty's name to its key and to a function that builds its frame, so the
 * frames can be created by specialty name.
 */
#include "imaging/capture/CaptureSpecialties.h"

#include "imaging/capture/TfraParamsAdmin.h"
#include "imaging/capture/TfraParamsDoc.h"
#include "imaging/capture/TfraParamsLab.h"
#include "imaging/capture/TfraParamsMed.h"
#include "imaging/capture/TfraParamsPhoto.h"
#include "imaging/server/zvuImaging.h"

namespace zvImaging70 {

namespace {

template <class Frame>
void registerFrame(const char *name, const char *key)
{
    const QString specialty = QString::fromLatin1(name);
    // A specialty that already has a frame keeps it, which is what makes a repeated call harmless.
    if (SpecialtyFrame(specialty))
        return;
    // The frame is built only when the function runs; its owner is the parent passed then.
    RegisterMAGSpecialty(specialty, QString::fromLatin1(key), [](QWidget *parent) -> QWidget * { return new Frame(parent); });
}

} // namespace

void RegisterCaptureSpecialties()
{
    registerFrame<TfraParamsMed>("MED", "MAGCAP MED");
    registerFrame<TfraParamsPhoto>("PHOTOID", "MAGCAP PHOTOID");
    registerFrame<TfraParamsDoc>("TIU", "MAGCAP TIU");
    registerFrame<TfraParamsLab>("LAB", "MAGCAP LAB");
    registerFrame<TfraParamsAdmin>("ADMINDOC", "MAGCAP ADMIN");
}

} // namespace zvImaging70
