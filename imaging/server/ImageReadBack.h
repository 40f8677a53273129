#pragma once

#include "common/session/LostReply.h"
#include "common/session/SentFields.h"
#include "imaging/server/zvrImaging.h"
#include "platform/Error.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What a store or a delete of imaging left on the server when its answer did not say: the
// patient's image list (or a group's) read again, with no box of its own.
namespace zvImaging70 {

using zv::ReadBack;

// The fields a step sent, by the names the user knows them by, in the order sent.
using FieldValues = QList<QPair<QString, QString>>;

// The records of the patient's list (Group empty) or of the group's, without the header line;
// false when the server could not be asked.
bool ReadImageRecords(int Patient, const QString &Group, QStringList &Records);
// Whether image Ien is in that list; ImageListed, in Records read so (Read false: Unreadable).
ReadBack ImageOnFile(int Patient, const QString &Group, const QString &Ien);
ReadBack ImageListed(bool Read, const QStringList &Records, const QString &Ien);

// The fields of a filing's entries (LastImageFiling): every entry that files a value of the
// record. The user and the capture time ("NOW") are the call's own, matched by the time a
// save began (FiledRecords), and the share's location is the server's choice.
ZV_IMAGING_EXPORT FieldValues FilingValues(const FilingEntries &Entries);
// Those fields with the rule each compares by: dates as FileMan dates, the file type with its
// other spellings (JPG and JPEG), the rest as text.
ZV_IMAGING_EXPORT zv::SentFields FilingSent(const FieldValues &Values);
// What a record of the patient's list (Group empty) or a group's shows of those fields: the
// patient and the group are the list's; the long description and a lab image's specimen
// entries it cannot show, nor a category whose name is not among the server's categories.
ZV_IMAGING_EXPORT zv::HeldFields FilingHeld(const QString &Record, int Patient, const QString &Group);
// A date as the capture pages send it or the server writes it ("3240107.103", "Jan 7,2024",
// "Jan 07, 2024@10:30:00") in FileMan form; 0 for a text that is none.
ZV_IMAGING_EXPORT double FilingDate(const QString &Text);

// A record of the list that a filing may have made, and how it compares with what was sent.
struct FiledCandidate
{
    QString record;
    zv::SentFields::Comparison comparison;
};
// The records of that list a filing of Sent may have made, newest first: captured at or after
// Since (FileMan; 0: at any time, for a group's list, which only the save that made the group
// files into), not one of Known, and holding every field sent that they show (Found, or
// Unreadable for a field they cannot show); false when the list could not be read.
bool FiledRecords(int Patient, const QString &Group, const zv::SentFields &Sent, double Since, const QStringList &Known,
                  QList<FiledCandidate> &Records);
// The same, among the records of that list read already (All).
void FiledRecordsIn(const QStringList &All, int Patient, const QString &Group, const zv::SentFields &Sent, double Since,
                    const QStringList &Known, QList<FiledCandidate> &Records);
// The server's now in FileMan form, to the minute and FilingClockSlackSeconds early: what a
// filing's capture time is compared to; 0 when the clock cannot be read.
// The record keeps no user and no mark of the save that made it, so the time is what tells a
// lost filing's record from another workstation's of the same description: the slack covers
// the host's estimate of the server's clock and no more. Another workstation's record filed
// for the same patient, with the same fields, in that minute and still without its picture
// can still be taken for this save's.
inline constexpr int FilingClockSlackSeconds = 60;
double FilingClock();

// The host session holds no connection (the user chose not to reconnect, or it could not be
// had back): nothing can be read or sent until the next sign-on.
ZV_IMAGING_EXPORT bool SessionGone();
// The host's words for signing on again ("Session > Sign On Again..."); empty when it names none.
ZV_IMAGING_EXPORT QString SignOnAgainWay();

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
