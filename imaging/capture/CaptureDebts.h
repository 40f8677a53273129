#pragma once

#include "imaging/server/ImageReadBack.h"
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
    FieldValues fields; // what it was filed with: a debt of another run is checked against them
};

// A filing whose reply was lost and whose record could not be looked for.
struct UnsettledFiling
{
    QString description;
    bool group = false; // an image group's record
    QString inGroup;    // the group it was filed in; empty: none
    double since = 0;   // FileMan, to the minute: it was captured no earlier
    FieldValues fields; // what it sent
    QString replacing;  // a photo's filing: the stored photo's record, deleted only once the new one stands
    QStringList steps;  // the later steps not sent until it is known ("the picture's upload")
    friend bool operator==(const UnsettledFiling &, const UnsettledFiling &) = default;
};

// A stored photo a replacing save could not delete: it is deleted later, and only it.
struct OwedDelete
{
    QString ien;
    QString reason;
    QString record; // the photo's record as the page showed it: a debt of another run is checked against it
};

// What the failed steps of capture saves left for one patient. It outlives the program: kept
// in the user's state folder by server, user and patient, settled at the next save for the
// patient or the next opening of the capture window for the patient, and named until it is.
// Record numbers name records of one server: debts of another server or user are never read.
struct PatientDebts
{
    std::vector<LeftRecord> left;
    std::vector<UnsettledFiling> unsettled;
    std::vector<OwedDelete> owedPhotos;
    // Read from the state file (another run's, or another session's): each record it names is
    // checked to be the one owed before it is deleted.
    bool earlier = false;
    bool empty() const { return left.empty() && unsettled.empty() && owedPhotos.empty(); }
};

// The patient's debts in this host session: read from the state file the first time they are
// asked for in the session. Change them, then KeepCaptureDebts before the next door.
ZV_IMAGING_EXPORT PatientDebts &CaptureDebtsOf(int Patient);
// Writes the patient's debts to the state file (temporary file, then rename; owner only), the
// other patients' and servers' entries as the file holds them. Nothing is written while the
// session names no server (its site has no domain): the debts then last for the session.
ZV_IMAGING_EXPORT void KeepCaptureDebts(int Patient);
// Writes again what could not be written when it changed (the state folder could not be
// made or written then). Runs when the capture window goes, when the session changes, and as
// the program ends.
ZV_IMAGING_EXPORT void FlushCaptureDebts();
// What reading or writing the state file met since it was last asked (a corrupt file, one
// that is not the user's own, a folder that cannot be written), for the user; then empty.
ZV_IMAGING_EXPORT QString TakeCaptureDebtsProblem();
// $XDG_STATE_HOME (an absolute path), else ~/.local/state, and the suite's folder in it.
ZV_IMAGING_EXPORT QString CaptureStateFolder();
ZV_IMAGING_EXPORT QString CaptureDebtsFile();
// Forgets every patient's in this process; the state file stays (tests: a program's restart).
ZV_IMAGING_EXPORT void ForgetCaptureDebts();
// Forgets every patient's and removes the state file (tests).
ZV_IMAGING_EXPORT void ResetCaptureDebts();

} // namespace zvImaging70
