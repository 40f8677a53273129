#pragma once

#include "testkit/host/VisitFixture.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace zv::testkit {

// The immunization and skin test server of a patient, added to a visit fixture's answers:
//   "TAVVIMM GET"      records (by the DFN alone), forecast for "<DFN>^F" (also asynchronously)
//   "TAVVIMM SETREG"   logs every argument (the DFN alone, or the case data's ten pieces),
//                      answers setRegReply
//   "TAVVIMM PRIPRV"   primaryProvider ("<IEN>^<name>")
//   "TAVVIMM PRINT"    reports["<DFN>^1"] or ["<DFN>^2"]; "TAVVIMM PROFILE" profile
//   "TAVVIMM DELCONT"  logs "TAVVIMM DELCONT^<entry>" in deletedEntries, answers "1"
//   "TAVVIMM GETCONT"  reasons; "TAVVIMM GETCASE" caseLines (CR LF lines)
//   "TAVREF DEL"       logs "TAVREF^<entry>" in deletedEntries, answers "1"
//   "TAVVSK GET"       skinTests
//   "TAVUTL GETRPT"    visitReport
class ImmunizationAnswers
{
public:
    explicit ImmunizationAnswers(VisitFixture &visit);

    // A record line from its pieces by number (1-Count).
    static QString record(const QHash<int, QString> &pieces, int count = 22);

    QStringList records;
    QStringList forecast;
    QString setRegReply = QStringLiteral("1");
    QString primaryProvider;
    QHash<QString, QString> reports;
    QString profile;
    QStringList reasons;
    QStringList caseLines;
    QStringList skinTests;
    QString visitReport = QStringLiteral("VISIT REPORT");

private:
    VisitFixture &m_visit;
};

} // namespace zv::testkit
