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
//   "MAGGADDIMAGE"           addImageReply; each call's list lines in addedImages
//   "MAGG IMAGE DELETE"      deleteReply, the image logged in deletedImages
//   "MAG3 LOGACTION"         logs the argument in viewLog
//   "QUNTMAG GET URL"        urls[image]
//   "QUNTMAG CHART TIU NOTE" documentImages[document]; "MAGGRPT" reports[argument]
class ImagingAnswers
{
public:
    explicit ImagingAnswers(VisitFixture &visit);

    // An image record from its pieces by number (1-30).
    static QString record(const QHash<int, QString> &pieces);

    bool enabled = true;
    QStringList userKeys;
    QStringList shares;
    QString photo;
    QStringList patientImages;
    QHash<QString, QStringList> groupImages;
    QStringList categories;
    QString addImageReply = QStringLiteral("5001^/images/2024/^QUN5001.JPG");
    QList<QStringList> addedImages;
    QString deleteReply = QStringLiteral("1");
    QStringList deletedImages;
    QStringList viewLog;
    QHash<QString, QString> urls;
    QHash<QString, QStringList> documentImages;
    QHash<QString, QStringList> reports;

private:
    VisitFixture &m_visit;
};

} // namespace zv::testkit
