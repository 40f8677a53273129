#pragma once

#include "testkit/host/VisitFixture.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace zv::testkit {

// The procedure server of a visit, added to a visit fixture's answers (its " SET" answers
// store the entries):
//   "TAVVCPT CPTLKUP"  cptLookups[search text] (piece 1 of the argument): "short^IEN^code^text"
//   "TAVVCPT IMMCK"    vaccines[CPT IEN] ("immunization IEN^name"); "" for any other code
//   "TAVVTC GETTC"     transactionDetails[IEN] as CR LF lines; "" for an unknown code
//   "TAVVTC CMLKUP"    transactionCodes ("IEN^code^description^CAN^class")
//   "TAVUTL DICLKUP"   for the provider, CPT modifier and ICD procedure files: providers
//                      ("IEN^^NAME"), modifiers and icdProcedures ("IEN^code^^name"), whatever
//                      was searched; other files as the visit fixture answers them
class ProcedureAnswers
{
public:
    explicit ProcedureAnswers(VisitFixture &visit);

    QHash<QString, QStringList> cptLookups;
    QHash<QString, QString> vaccines;
    QHash<QString, QStringList> transactionDetails;
    QStringList transactionCodes;
    QStringList providers;
    QStringList modifiers;
    QStringList icdProcedures;

private:
    VisitFixture &m_visit;
};

} // namespace zv::testkit
