#pragma once

#include "imaging/zvImagingExport.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// What sits between the imaging windows and the rest of the workstation: the register of
// capture specialties and their keys, the capture permission built on it, the image classes'
// display names, the photo abstract's address, and the two notifications the windows send.
namespace zvImaging70 {

// Makes the parameter frame of a capture specialty inside Parent.
using TSpecialtyFrameFactory = std::function<QWidget *(QWidget *Parent)>;

// Adds a line "name=key" with its frame factory; no check for duplicates, except that a
// standard specialty's line without a frame takes the first factory registered for it.
ZV_IMAGING_EXPORT void RegisterMAGSpecialty(const QString &Name, const QString &Key, TSpecialtyFrameFactory Factory);
// The register's lines, in order; the standard specialties are registered on first use.
ZV_IMAGING_EXPORT QStringList RegisteredSpecialties();
// The frame factory of a specialty (names without case); empty when none is registered.
ZV_IMAGING_EXPORT TSpecialtyFrameFactory SpecialtyFrame(const QString &Name);
// Empties the register; the next use registers the standard specialties again (tests).
ZV_IMAGING_EXPORT void ResetSpecialties();

ZV_IMAGING_EXPORT bool UserCanCapture(const QString &Specialty);
ZV_IMAGING_EXPORT QString GroupDisplayName(const QString &Class);
ZV_IMAGING_EXPORT QString GetPatientPhotoAbstract(int Patient);
// "EXTNOTE" with "0^-" and the document number.
ZV_IMAGING_EXPORT void SelectDocument(const QString &Document);
// "QUNTMAG.CHANGED." followed by the class without its spaces.
ZV_IMAGING_EXPORT void ImagesChanged(const QString &Class);

} // namespace zvImaging70
