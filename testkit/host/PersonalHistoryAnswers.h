#pragma once

#include "testkit/host/VisitFixture.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace zv::testkit {

// The patient's personal health records, added to a visit fixture's answers:
//   "TAVREP GET"      reproductive ("<DFN>^^1" for the grid, "<DFN>" for the form alike)
//   "TAVBMSR GET"     birthMeasurements
//   "TAVVIF", "TAVVELD", "TAVVAST", "TAVVTXC", "TAVVER" GET: their lists by the DFN, the one
//                     record whose piece 1 follows a leading "^" ("" when none is)
//   "TAVVAST GETREG"  registryStatus; "TAVVAST GETNOTE" registryNote, one line a record
//   "TAVREF GET"      refusals by "<DFN>", the one whose piece 2 is <IEN> by "<DFN>^<IEN>"
//   "TAVREF REFLIST"  refusalItems[type name] ("" when unknown)
//   " SET" of each kind but refusals  setReply
//   " DEL" of each kind, "TAVVAST SETREG": log "<name>^<argument>" in the fixture's
//                     deletedEntries (SETREG as "TAVVAST SETREG^<argument>"), answer deleteReply
//                     and registryReply
//   "TAVUTL GETRPT"   visitReport
// A kind's answer may be replaced through the fixture (visit.onText, onFailure) as any other.
class PersonalHistoryAnswers
{
public:
    explicit PersonalHistoryAnswers(VisitFixture &visit);

    // A record line from its pieces by number, Count pieces long.
    static QString record(const QHash<int, QString> &pieces, int count);
    // What the server holds after a store of Argument by the kind NameSpace ("TAVVAST SET"'s
    // "TAVVAST"...): the record added (a new entry number from 901 on, dated at the visit sent)
    // or changed, laid out as that kind's GET lists it; the line is also returned.
    QString store(const QString &nameSpace, const QString &argument);

    QString reproductive;
    QString birthMeasurements;
    QStringList infantFeeding;
    QStringList functionalStatus;
    QStringList asthma;
    QStringList contracts;
    QStringList refusals;
    QStringList emergencyVisits;
    QString registryStatus;
    QStringList registryNote;
    QHash<QString, QString> refusalItems{{QStringLiteral("Mammogram"), QStringLiteral("71")},
                                         {QStringLiteral("EKG"), QStringLiteral("72")},
                                         {QStringLiteral("PAP Smear"), QStringLiteral("73")}};
    QString setReply = QStringLiteral("1");
    QString deleteReply = QStringLiteral("1");
    QString registryReply = QStringLiteral("1");
    QString visitReport = QStringLiteral("VISIT DETAIL");

private:
    VisitFixture &m_visit;
    int m_lastEntry = 900;
};

} // namespace zv::testkit
