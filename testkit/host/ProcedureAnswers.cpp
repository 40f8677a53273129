/*
 * Answers a visit's procedure, transaction code and file lookups from members that a test fills,
 * read at call time. File lookups extend the handler the fixture already had, which still serves
 * the files not covered here.
 */
#include "testkit/host/ProcedureAnswers.h"

namespace zv::testkit {

ProcedureAnswers::ProcedureAnswers(VisitFixture &visit)
    : m_visit(visit)
{
    const auto argument = [](const FakeCall &call) { return VisitFixture::argumentText(call.params); };

    m_visit.on(QStringLiteral("TAVVCPT CPTLKUP"), [this, argument](const FakeCall &call) {
        return FakeReply::list(cptLookups.value(VisitFixture::piece(argument(call), 1)));
    });
    m_visit.on(QStringLiteral("TAVVCPT IMMCK"),
               [this, argument](const FakeCall &call) { return FakeReply::text(vaccines.value(argument(call))); });
    m_visit.on(QStringLiteral("TAVVTC GETTC"), [this, argument](const FakeCall &call) {
        const QString ien = argument(call);
        // A code that is not in the hash answers an empty text; a known one answers its lines,
        // even if there are none.
        return transactionDetails.contains(ien) ? FakeReply::list(transactionDetails.value(ien)) : FakeReply::text(QString());
    });
    m_visit.on(QStringLiteral("TAVVTC CMLKUP"), [this](const FakeCall &) { return FakeReply::list(transactionCodes); });

    // The earlier handler must be fetched before the next line registers the new one; fetched
    // afterwards, it could be the new handler calling itself.
    const VisitFixture::Handler files = m_visit.handler(QStringLiteral("TAVUTL DICLKUP"));
    m_visit.on(QStringLiteral("TAVUTL DICLKUP"), [this, argument, files](const FakeCall &call) {
        const QString file = VisitFixture::piece(argument(call), 1);
        if (file == QLatin1String("200"))
            return FakeReply::list(providers);
        if (file == QLatin1String("9999999.88"))
            return FakeReply::list(modifiers);
        if (file == QLatin1String("80.1"))
            return FakeReply::list(icdProcedures);
        return files ? files(call) : FakeReply::text(QString());
    });
}

} // namespace zv::testkit
