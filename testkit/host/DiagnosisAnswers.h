#pragma once

#include "testkit/host/VisitFixture.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace zv::testkit {

// The diagnosis server of a visit, added to a visit fixture's answers:
//   "TAVVPOV GET"       diagnoses (the visit's), or the one whose piece 1 follows the "^"
//   "TAVVPOV CHRTREVW", "TAVVPOV TELEPHON", "TAVVPOV CHECK"  "1"
//   "TAVVPOV GETCODE"   codes[ICD IEN] ("code^description"); "TAVVPOV GETICD" icds[code]
//   "TAVVPOV RECENT"    recent (the patient's earlier diagnoses), whatever the argument
//   "TAVVPOV DEL"       logs "TAVVPOV^<entry>" in the fixture's deletedEntries, answers "1"
//   "TAVICDLK ICDLKUP"  lookups[search text] (piece 1 of the argument)
//   "TAVVPRV SETVPRV"   "1", or error 1098 while primaryTaken and the call is not forced
//   "TAVVPRV PRIPRV"    primaryProvider
//   "TAVVPED GET"       educationEvents; "TAVVPED SETDXTOP" pairing
//   "TAVVHF GET"        healthFactors; "TAVVHF GETTYPES" healthFactorTypes; "TAVVHF DEL" logs
//   "TAVPROB SET"       problemReply; "TAVWEB GET" links, "TAVWEB GETSITES" sites
//   "XANQMRPC GETPAR"   "" (no framework parameter set)
class DiagnosisAnswers
{
public:
    explicit DiagnosisAnswers(VisitFixture &visit);

    // A VPovRecord line from its pieces by number (1-20).
    static QString record(const QHash<int, QString> &pieces);
    // The line a "TAVVPOV SET" argument files as Entry, as "TAVVPOV GET" lists it: the
    // modifier, association and visit kind by name, the injury cause and place as
    // "name~key", a primary diagnosis as PRIMARY, dates as sent ("@" none).
    static QString recordOfSave(const QString &Argument, const QString &Entry);
    // Answers "TAVVPOV SET" as the server does: a new diagnosis is filed in diagnoses (its
    // entry 5001 on), an edit replaces the one it names; the reply is the entry.
    void fileSaves();

    QStringList diagnoses;
    QStringList recent;
    QHash<QString, QString> codes;
    QHash<QString, QString> icds;
    QHash<QString, QStringList> lookups;
    bool primaryTaken = false;
    QString primaryTakenMessage = QStringLiteral("The visit already has a primary provider: DOCTOR,OTHER");
    QString primaryProvider;
    QStringList educationEvents;
    QString pairing = QStringLiteral("55^250.00-DISEASE PROCESS");
    QStringList healthFactors;
    QStringList healthFactorTypes;
    QString problemReply = QStringLiteral("1");
    QStringList links;
    QStringList sites;

private:
    VisitFixture &m_visit;
};

} // namespace zv::testkit
