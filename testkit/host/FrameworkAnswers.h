#pragma once

#include "testkit/host/VisitFixture.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace zv::testkit {

// The framework components' server, added to a visit fixture's answers:
//   "JOVOUSCX USERINFO"  users[handle] (0 the signed-on user); "" for an unknown handle
//   "JOVOUSCX HASKEYS"   one "1" or "0" piece per "^"-joined name, "1" for heldKeys
//   "JOVOUSCX VALIDSIG"  "1" when the parameter deciphers to signatureCode, else "0"; a
//                        parameter that is no enciphered text is refused too
//   "<RPC> LIST"         lists[RPC] of "JOVOXQCV", "JOVORXCV", "JOVOENCV", "JOVOCACV",
//                        "JOVORMCV", "JOVOLRCV", "JOVOCNCV", "JOVOARCV"
//   "<RPC> DETAIL"       details["<RPC>^<arguments>"], else the line "<RPC> detail <arguments>"
//   "JOVOCACV PRF"       (DFN) recordFlags, (DFN, id) details["JOVOCACV PRF^<DFN>^<id>"]
//                        else the line "Flag <id>"
//   "JOVOCACV CWAD"      postingLetters
//   "TIU GET RECORD TEXT" details["TIU GET RECORD TEXT^<id>"], else "Note <id>"
//   "JOVOPTCX PTINQ"     patientInquiry
// Arguments are the call's parameters joined by "^" (VisitFixture::argumentText).
class FrameworkAnswers
{
public:
    explicit FrameworkAnswers(VisitFixture &visit);

    // The view's list calls, by RPC namespace ("JOVOXQCV" ...).
    static QStringList viewNamespaces();

    QHash<int, QString> users;
    QSet<QString> heldKeys;
    QString signatureCode = QStringLiteral("SIGN-1234");
    QHash<QString, QStringList> lists;
    QHash<QString, QStringList> details;
    QStringList recordFlags;
    QString postingLetters;
    QStringList patientInquiry;
};

} // namespace zv::testkit
