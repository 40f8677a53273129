#pragma once

#include "testkit/host/VisitFixture.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace zv::testkit {

// The services of a visit, added to a visit fixture's answers:
//   "TAVVCPT GET"      services (the visit's records)
//   "TAVVCPT DEL"      logs "TAVVCPT^<V CPT IEN>^<V File Type>" in the fixture's
//                      deletedEntries, answers deleteReply
//   "XANQMRPC GETPAR"  frameworkParams[name] ("" when unset)
class ServiceAnswers
{
public:
    explicit ServiceAnswers(VisitFixture &visit);

    // A VCptRecord line from its pieces by number (1-19).
    static QString record(const QHash<int, QString> &pieces);

    QStringList services;
    QString deleteReply = QStringLiteral("1");
    QHash<QString, QString> frameworkParams;

private:
    VisitFixture &m_visit;
};

} // namespace zv::testkit
