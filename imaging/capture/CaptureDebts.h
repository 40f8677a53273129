#pragma once

#include "imaging/zvImagingExport.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace zvImaging70 {

// A record a capture save made and could not take back, with the files sent for it.
struct LeftRecord
{
    QString ien;
    QString reason; // why it could not be deleted
    QString group;  // the group whose list holds it; empty: the patient's list
    QStringList files;
};

// A filing whose reply was lost and whose record could not be looked for.
struct UnsettledFiling
{
    QString description;
    bool group = false; // an image group's record
    QString inGroup;    // the group it was filed in; empty: none
    double since = 0;   // FileMan, to the minute: it was captured no earlier
};

// A stored photo a replacing save could not delete: it is deleted later, and only it.
struct OwedDelete
{
    QString ien;
    QString reason;
};

// What the failed steps of capture saves left for one patient, kept for as long as the host
// session lasts (the window may be closed in between): the next save for the patient settles
// it, and names what it still cannot. A new session starts with none.
struct PatientDebts
{
    std::vector<LeftRecord> left;
    std::vector<UnsettledFiling> unsettled;
    std::vector<OwedDelete> owedPhotos;
};

ZV_IMAGING_EXPORT PatientDebts &CaptureDebtsOf(int Patient);
// Forgets every patient's (tests).
ZV_IMAGING_EXPORT void ResetCaptureDebts();

} // namespace zvImaging70
