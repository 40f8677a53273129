#include "testkit/host/DiagnosisAnswers.h"

namespace zv::testkit {

DiagnosisAnswers::DiagnosisAnswers(VisitFixture &visit)
    : m_visit(visit)
{
    const auto argument = [](const FakeCall &call) { return VisitFixture::argumentText(call.params); };
    const auto one = [](const QString &text) { return [text](const FakeCall &) { return FakeReply::text(text); }; };

    m_visit.on(QStringLiteral("TAVVPOV GET"), [this, argument](const FakeCall &call) {
        const QString entry = VisitFixture::piece(argument(call), 2);
        if (entry.isEmpty())
            return FakeReply::list(diagnoses);
        for (const QString &line : diagnoses) {
            if (VisitFixture::piece(line, 1) == entry)
                return FakeReply::list({line});
        }
        return FakeReply::text(QString());
    });
    m_visit.on(QStringLiteral("TAVVPOV RECENT"), [this](const FakeCall &) { return FakeReply::list(recent); });
    for (const char *name : {"TAVVPOV CHRTREVW", "TAVVPOV TELEPHON", "TAVVPOV CHECK"})
        m_visit.on(QString::fromLatin1(name), one(QStringLiteral("1")));
    m_visit.on(QStringLiteral("TAVVPOV GETCODE"),
               [this, argument](const FakeCall &call) { return FakeReply::text(codes.value(argument(call))); });
    m_visit.on(QStringLiteral("TAVVPOV GETICD"),
               [this, argument](const FakeCall &call) { return FakeReply::text(icds.value(argument(call))); });
    m_visit.on(QStringLiteral("TAVVPOV DEL"), [this, argument](const FakeCall &call) {
        m_visit.deletedEntries << QStringLiteral("TAVVPOV^") + argument(call);
        return FakeReply::text(QStringLiteral("1"));
    });
    m_visit.on(QStringLiteral("TAVICDLK ICDLKUP"), [this, argument](const FakeCall &call) {
        return FakeReply::list(lookups.value(VisitFixture::piece(argument(call), 1)));
    });
    m_visit.on(QStringLiteral("TAVVPRV SETVPRV"), [this, argument](const FakeCall &call) {
        const bool forced = VisitFixture::piece(argument(call), 5) == QLatin1String("1");
        if (primaryTaken && !forced)
            return FakeReply::text(QStringLiteral("-1098^") + primaryTakenMessage);
        return FakeReply::text(QStringLiteral("1"));
    });
    m_visit.on(QStringLiteral("TAVVPRV PRIPRV"), [this](const FakeCall &) { return FakeReply::text(primaryProvider); });
    m_visit.on(QStringLiteral("TAVVPED GET"), [this](const FakeCall &) { return FakeReply::list(educationEvents); });
    m_visit.on(QStringLiteral("TAVVPED SETDXTOP"), [this](const FakeCall &) { return FakeReply::text(pairing); });
    m_visit.on(QStringLiteral("TAVVHF GET"), [this](const FakeCall &) { return FakeReply::list(healthFactors); });
    m_visit.on(QStringLiteral("TAVVHF GETTYPES"), [this](const FakeCall &) { return FakeReply::list(healthFactorTypes); });
    m_visit.on(QStringLiteral("TAVVHF DEL"), [this, argument](const FakeCall &call) {
        m_visit.deletedEntries << QStringLiteral("TAVVHF^") + argument(call);
        return FakeReply::text(QStringLiteral("1"));
    });
    m_visit.on(QStringLiteral("TAVPROB SET"), [this](const FakeCall &) { return FakeReply::text(problemReply); });
    m_visit.on(QStringLiteral("TAVWEB GET"), [this](const FakeCall &) { return FakeReply::list(links); });
    m_visit.on(QStringLiteral("TAVWEB GETSITES"), [this](const FakeCall &) { return FakeReply::list(sites); });
    m_visit.on(QStringLiteral("XANQMRPC GETPAR"), one(QString()));
}

QString DiagnosisAnswers::record(const QHash<int, QString> &pieces)
{
    QStringList out(20);
    for (auto it = pieces.cbegin(); it != pieces.cend(); ++it)
        out[it.key() - 1] = it.value();
    return out.join(QLatin1Char('^'));
}

} // namespace zv::testkit
