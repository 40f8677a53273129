#pragma once

#include "testkit/host/VisitFixture.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace zv::testkit {

// The imaging server of a patient, added to a visit fixture's answers:
//   "XANQMRPC GETPAR"        "QUNTMAG IMAGING ENABLED": enabled ("1"/"0"); other parameter names
//                            go on to the answer installed before
//   "MAGGUSERKEYS"           userKeys
//   "QUNTMAG SHARE"          shares, each line's piece 6 (the password) enciphered as the
//                            server keeps it
//   "QUNTMAG PAT PHOTOS"     "1" and photo, or "0" while photo is empty
//   "QUNTMAG PAT IMAGES"     a header line, then patientImages
//   "QUNTMAG GROUP IMAGES"   a header line, then groupImages[group]
//   "MAGGDESCCAT"            a header line, then categories
//   "MAGGADDIMAGE"           the first of addImageReplies (taken off), addImageReply once
//                            they are used up; each call's list lines in addedImages
//   "MAGG IMAGE DELETE"      deleteReply, the image logged in deletedImages
// With keepsRecords the server keeps its records as a real one does: a new record (its number,
// folder and file from the reply) joins patientImages, or groupImages of its group, with its
// description, dates, object type and class from the list (and, for a category, its name
// from categories as the viewer's text) and the session's time as its capture time; a delete answered "1" takes the record out (a group's images with it), and one
// of a record that is not there answers "0^Image <n> does not exist."; the photo is then the
// last "PHOTO ID" record of patientImages, and photo is not read.
//   "MAG4 POST PROCESSING"   logs the image in postProcessed
//   "MAGGPROCIMAGE", "MAG3 TIU IMAGE", "MAGGLAB FILE"
//                            linkReply; each call logged in links as "name|argument"
//   "MAGGLAB MICRO", "MAGGLAB STAIN"  objectives, stains
//   "XANQMRPC STRTODAT"      typedDates[text], "-1" for a text it does not hold (the date boxes)
//   "MAG3 LOGACTION"         logs the argument in viewLog
//   "QUNTMAG GET URL"        urls[image]
//   "QUNTMAG CHART TIU NOTE" documentImages[document]; "MAGGRPT" reports[argument]
//   "MAGGLISTPROC"           procedureTypes
//   "MAGGPATPROC"            a header line, then procedures[code] ("code^DFN" asked)
//   "MAGG MED NEW"           stubReply; each argument logged in stubs
//   "MAGG DTTM"              "1^" and dateTimes[upper-case text], or "0^" and dateTimeError
//   "TIU DOCUMENTS BY CONTEXT" the first <limit> of notes; context 4 keeps the author's
//                            (";"-piece 1 of piece 5); each argument logged in noteQueries
//   "TIU GET RECORD TEXT"    noteTexts[note]
//   "MAG3 LOOKUP ANY"        lookups["file^50^TEXT"], or one line "0^" and lookupMiss
class ImagingAnswers
{
public:
    explicit ImagingAnswers(VisitFixture &visit);

    // An image record from its pieces by number (1-30).
    static QString record(const QHash<int, QString> &pieces);

    bool enabled = true;
    bool keepsRecords = false;
    QStringList userKeys;
    QStringList shares;
    QString photo;
    QStringList patientImages;
    QHash<QString, QStringList> groupImages;
    QStringList categories;
    QString addImageReply = QStringLiteral("5001^/images/2024/^QUN5001.JPG");
    QList<QStringList> addedImages;
    QStringList addImageReplies;
    QString deleteReply = QStringLiteral("1");
    QStringList deletedImages;
    QStringList postProcessed;
    QString linkReply = QStringLiteral("1^OK");
    QStringList links;
    QStringList objectives;
    QStringList stains;
    QHash<QString, QString> typedDates;
    QStringList viewLog;
    QHash<QString, QString> urls;
    QHash<QString, QStringList> documentImages;
    QHash<QString, QStringList> reports;
    QStringList procedureTypes;
    QHash<QString, QStringList> procedures;
    QString stubReply = QStringLiteral("7001^Procedure created");
    QStringList stubs;
    QHash<QString, QString> dateTimes;
    QString dateTimeError = QStringLiteral("Invalid date/time");
    QStringList notes;
    QStringList noteQueries;
    QHash<QString, QStringList> noteTexts;
    QHash<QString, QStringList> lookups;
    QString lookupMiss = QStringLiteral("No matches found");

private:
    // keepsRecords: the record a filing made, from its list lines and the reply.
    void keepRecord(const QStringList &lines, const QString &reply);
    // keepsRecords: takes the record out; false when it is not there.
    bool dropRecord(const QString &ien);
    QString keptPhoto() const;

    VisitFixture &m_visit;
};

} // namespace zv::testkit
