/*
 * Answers a visit's service list, service deletes and parameter reads from members read at call
 * time; a delete is logged and leaves services unchanged.
 */
#include "testkit/host/ServiceAnswers.h"

namespace zv::testkit {

ServiceAnswers::ServiceAnswers(VisitFixture &visit)
    : m_visit(visit)
{
    m_visit.on(QStringLiteral("TAVVCPT GET"), [this](const FakeCall &) { return FakeReply::list(services); });
    m_visit.on(QStringLiteral("TAVVCPT DEL"), [this](const FakeCall &call) {
        m_visit.deletedEntries << QStringLiteral("TAVVCPT^") + VisitFixture::argumentText(call.params);
        return FakeReply::text(deleteReply);
    });
    m_visit.on(QStringLiteral("XANQMRPC GETPAR"), [this](const FakeCall &call) {
        return FakeReply::text(frameworkParams.value(VisitFixture::argumentText(call.params)));
    });
}

// Keys must lie in 1 to 19; pieces not given stay empty, so there are 18 "^" whatever is passed,
// provided the values hold none.
QString ServiceAnswers::record(const QHash<int, QString> &pieces)
{
    QStringList out(19);
    for (auto it = pieces.cbegin(); it != pieces.cend(); ++it)
        out[it.key() - 1] = it.value();
    return out.join(QLatin1Char('^'));
}

} // namespace zv::testkit
