/*
 * Answers the immunization, skin test and visit report calls of a test's visit fixture from plain
 * members. The constructor registers a handler for each call name, and the handlers read the
 * members when a call arrives, so a test may fill or change them after construction. Since the
 * handlers hold this, the object must stay alive while the fixture can still call them.
 */
#include "testkit/host/ImmunizationAnswers.h"

namespace zv::testkit {

ImmunizationAnswers::ImmunizationAnswers(VisitFixture &visit)
    : m_visit(visit)
{
    const auto argument = [](const FakeCall &call) { return VisitFixture::argumentText(call.params); };

    m_visit.on(QStringLiteral("TAVVIMM GET"), [this, argument](const FakeCall &call) {
        if (argument(call).endsWith(QLatin1String("^F")))
            return FakeReply::list(forecast);
        return FakeReply::list(records);
    });
    m_visit.on(QStringLiteral("TAVVIMM SETREG"), [this](const FakeCall &) { return FakeReply::text(setRegReply); });
    m_visit.on(QStringLiteral("TAVVIMM PRIPRV"), [this](const FakeCall &) { return FakeReply::text(primaryProvider); });
    m_visit.on(QStringLiteral("TAVVIMM PRINT"),
               [this, argument](const FakeCall &call) { return FakeReply::text(reports.value(argument(call))); });
    m_visit.on(QStringLiteral("TAVVIMM PROFILE"), [this](const FakeCall &) { return FakeReply::text(profile); });
    m_visit.on(QStringLiteral("TAVVIMM DELCONT"), [this, argument](const FakeCall &call) {
        // The delete is logged but records stays as it is, so a later GET still lists the entry
        // until the test changes records.
        m_visit.deletedEntries << QStringLiteral("TAVVIMM DELCONT^") + argument(call);
        return FakeReply::text(QStringLiteral("1"));
    });
    m_visit.on(QStringLiteral("TAVVIMM GETCONT"), [this](const FakeCall &) { return FakeReply::list(reasons); });
    m_visit.on(QStringLiteral("TAVVIMM GETCASE"), [this](const FakeCall &) { return FakeReply::list(caseLines); });
    m_visit.on(QStringLiteral("TAVREF DEL"), [this, argument](const FakeCall &call) {
        m_visit.deletedEntries << QStringLiteral("TAVREF^") + argument(call);
        return FakeReply::text(QStringLiteral("1"));
    });
    m_visit.on(QStringLiteral("TAVVSK GET"), [this](const FakeCall &) { return FakeReply::list(skinTests); });
    m_visit.on(QStringLiteral("TAVUTL GETRPT"), [this](const FakeCall &) { return FakeReply::text(visitReport); });
}

// Pieces without a value stay empty: {1: "5", 3: "X"} with count 4 gives "5^^X^". Keys must lie in
// 1 to count, as key - 1 is the index.
QString ImmunizationAnswers::record(const QHash<int, QString> &pieces, int count)
{
    QStringList out(count);
    for (auto it = pieces.cbegin(); it != pieces.cend(); ++it)
        out[it.key() - 1] = it.value();
    return out.join(QLatin1Char('^'));
}

} // namespace zv::testkit
