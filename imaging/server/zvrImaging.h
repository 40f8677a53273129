#pragma once

#include "imaging/zvImagingExport.h"
#include "platform/Error.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

// The imaging package's one door to the server: every image list, new image record, deletion
// and lookup is one remote procedure on the host session. Four lookups live for the process
// (the imaging switch, the user's imaging keys, the description categories, the network
// locations with their deciphered passwords); ResetImagingCaches empties them (tests).
namespace zvImaging70 {

ZV_IMAGING_EXPORT void ResetImagingCaches();

// Asked once per process, whatever the answer; a call that fails leaves it False.
ZV_IMAGING_EXPORT bool ImagingEnabled();
// Names compare without case; False for every key while imaging is disabled.
ZV_IMAGING_EXPORT bool UserHasKey(const QString &Key);
// UserHasKey for a control's enabling: a failed check refuses (False) instead of raising.
ZV_IMAGING_EXPORT bool UserHasKeyOrRefused(const QString &Key);
ZV_IMAGING_EXPORT const QStringList &GetDescCats();
// "identifier^name" of the categories of the class.
ZV_IMAGING_EXPORT void GetCategoriesByClass(const QString &Class, QStringList &List);
ZV_IMAGING_EXPORT void GetNetworkLocations(QStringList &List);
// "user^password" of the location; "" for a location number no line carries; an empty or 0
// location gives the first line's.
ZV_IMAGING_EXPORT QString GetUserPass(const QString &Location);
// The photo's image record; empty when the patient has none.
ZV_IMAGING_EXPORT QString GetPatientPhotoDetails(int Patient);
// The images of Patient (0: the host's patient now).
ZV_IMAGING_EXPORT void GetPatientImages(QStringList &List, int Patient = 0);
ZV_IMAGING_EXPORT void GetGroupImages(QStringList &List, const QString &Group);

// New image records. True with the reply (piece 2's "\" made "/") on success; False with the
// server's message. Patient is the one the record is filed for; 0 takes the host's patient now
// (a save passes the patient it began with).
ZV_IMAGING_EXPORT bool ImportMedImage(const QString &Group, const QString &FileExt, const QString &ProcDate,
                                      const QString &Proc, const QString &Desc, const QString &LongDesc,
                                      QString &Reply, int Patient = 0);
ZV_IMAGING_EXPORT bool ImportNoteImage(const QString &Group, const QString &FileExt, const QString &Date,
                                       const QString &Desc, const QString &LongDesc, QString &Reply, int Patient = 0);
ZV_IMAGING_EXPORT bool ImportLabImage(const QString &Group, const QString &FileExt, const QString &Date,
                                      const QString &LabRecord, const QString &Stain, const QString &Objective,
                                      const QString &Desc, const QString &LongDesc, QString &Reply, int Patient = 0);
ZV_IMAGING_EXPORT bool ImportPatientPhotoID(const QString &FileExt, const QString &Date, const QString &Desc,
                                            const QString &LongDesc, QString &Reply, int Patient = 0);
ZV_IMAGING_EXPORT bool ImportAdminDoc(const QString &Group, const QString &FileExt, const QString &Date,
                                      const QString &Category, const QString &Desc, const QString &LongDesc,
                                      QString &Reply, int Patient = 0);
// The entries (subscript, "field^value") of the last "MAGGADDIMAGE" call made, in the order
// sent, without the list's root: what a filing's read-back compares. ClearLastImageFiling
// empties it, so that a filing that never got as far as its call leaves none.
using FilingEntries = QList<std::pair<QString, QString>>;
ZV_IMAGING_EXPORT FilingEntries LastImageFiling();
ZV_IMAGING_EXPORT void ClearLastImageFiling();
// The entries Filing's "MAGGADDIMAGE" call would send, the call not made: what a record found
// of an earlier filing is compared with before a save goes on with it. Empty when Filing makes
// no such call.
ZV_IMAGING_EXPORT FilingEntries PlanImageFiling(const std::function<void()> &Filing);
ZV_IMAGING_EXPORT bool ImportImageGroup(const QString &Date, const QString &Proc, const QString &Desc,
                                        const QString &LongDesc, const QString &Category, QString &Reply, int Patient = 0);

ZV_IMAGING_EXPORT void PostProcessing(const QString &Image);
// True when the server deleted it; otherwise Error holds its reason, and Outcome (when given)
// says whether the server refused (an answer, or a call that never left) or may have deleted
// it (Unknown: the request went out and its reply was lost).
ZV_IMAGING_EXPORT bool DeleteImage(const QString &Image, QString &Error, zv::CallOutcome *Outcome = nullptr);
ZV_IMAGING_EXPORT void FileMedPointers(const QString &Image, const QString &Specialty, const QString &Target);
ZV_IMAGING_EXPORT void FileTIUPointers(const QString &Image, const QString &NoteRecord, const QString &Target);
ZV_IMAGING_EXPORT void FileLabPointers(const QString &Image, const QString &LabRecord, const QString &Target);
ZV_IMAGING_EXPORT void GetLabObjectives(QStringList &List);
ZV_IMAGING_EXPORT void GetLabStains(QStringList &List);
ZV_IMAGING_EXPORT void ListProcedureTypes(QStringList &List);
// The patient's procedures of a type, and a new procedure for the patient (0: the host's now).
ZV_IMAGING_EXPORT void ListProcedures(QStringList &List, const QString &ProcType, int Patient = 0);
ZV_IMAGING_EXPORT void MakeProcedureStub(const QString &DateTime, const QString &ProcType, QString &Reply,
                                         int Patient = 0);
ZV_IMAGING_EXPORT bool ValidateDateTime(const QString &Text, QString &Out);
ZV_IMAGING_EXPORT void FileLookup(QStringList &List, const QString &FileRef, const QString &Text);
ZV_IMAGING_EXPORT void ListDocuments(QStringList &List, int Class, int Context, int Author, int Limit);
ZV_IMAGING_EXPORT void GetDocumentText(QStringList &List, qint64 Document);
ZV_IMAGING_EXPORT void GetDocumentImages(QStringList &List, qint64 Document);
ZV_IMAGING_EXPORT void LogViewImage(const QString &Image);
ZV_IMAGING_EXPORT QString GetImageURL(const QString &Image);
ZV_IMAGING_EXPORT void GetReport(const QString &Argument, QStringList &List);

} // namespace zvImaging70
