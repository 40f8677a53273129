#pragma once

#include "common/session/LostReply.h"
#include "platform/Error.h"

#include <QString>
#include <QStringList>

// What a store or a delete of imaging left on the server when its answer did not say: the
// patient's image list (or a group's) read again, with no box of its own.
namespace zvImaging70 {

using zv::ReadBack;

// The records of the patient's list (Group empty) or of the group's, without the header line;
// false when the server could not be asked.
bool ReadImageRecords(int Patient, const QString &Group, QStringList &Records);
// Whether image Ien is in that list.
ReadBack ImageOnFile(int Patient, const QString &Group, const QString &Ien);
// The records of that list a filing may have made, newest first: of this description, an
// image group or a single image, captured at or after Since (FileMan; 0: at any time, for a
// group's list, which only the save that made the group files into) and not one of Known;
// false when the list could not be read.
bool FiledRecords(int Patient, const QString &Group, const QString &Description, bool GroupRecord, double Since,
                  const QStringList &Known, QStringList &Records);
// The server's now in FileMan form, to the minute and FilingClockSlackSeconds early: what a
// filing's capture time is compared to; 0 when the clock cannot be read.
// The record keeps no user and no mark of the save that made it, so the time is what tells a
// lost filing's record from another workstation's of the same description: the slack covers
// the host's estimate of the server's clock and no more. Another workstation's record filed
// for the same patient, with the same description, in that minute and still without its
// picture can still be taken for this save's.
inline constexpr int FilingClockSlackSeconds = 60;
double FilingClock();

// What a delete of an image record came to.
enum class Deletion {
    Deleted, // the server deleted it, or it is no longer on file
    Kept,    // the server refused, or it is still on file
    Unknown, // the reply was lost and the list could not be read
};
struct DeleteResult
{
    Deletion state = Deletion::Kept;
    zv::CallOutcome outcome = zv::CallOutcome::Done; // of the delete's call
    QString error; // the server's reason, or the failed call's
    bool deleted() const { return state == Deletion::Deleted; }
    bool lost() const { return outcome == zv::CallOutcome::Unknown; }
};
// Deletes the record. A refusal or a lost reply is read back: a record no longer on file is
// deleted (after "does not exist", or a delete whose reply was lost), one still there is kept.
DeleteResult DeleteImageRecord(const QString &Ien, int Patient, const QString &Group = QString());

} // namespace zvImaging70
