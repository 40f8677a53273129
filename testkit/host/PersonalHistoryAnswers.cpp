#include "testkit/host/PersonalHistoryAnswers.h"

namespace zv::testkit {

PersonalHistoryAnswers::PersonalHistoryAnswers(VisitFixture &visit)
    : m_visit(visit)
{
    const auto text = [](const QString &value) { return FakeReply::text(value); };
    m_visit.on(QStringLiteral("TAVREP GET"), [this, text](const FakeCall &) { return text(reproductive); });
    m_visit.on(QStringLiteral("TAVBMSR GET"), [this, text](const FakeCall &) { return text(birthMeasurements); });
    // "^<IEN>" reads one record (the one whose piece 1 is <IEN>), the DFN the patient's list.
    const auto visitKind = [this](QStringList PersonalHistoryAnswers::*records) {
        return [this, records](const FakeCall &call) {
            const QString argument = VisitFixture::argumentText(call.params);
            const QStringList &all = this->*records;
            if (!argument.startsWith(QLatin1Char('^')))
                return FakeReply::list(all);
            for (const QString &r : all) {
                if (r.section(QLatin1Char('^'), 0, 0) == argument.mid(1))
                    return FakeReply::list({r});
            }
            return FakeReply::text(QString());
        };
    };
    m_visit.on(QStringLiteral("TAVVIF GET"), visitKind(&PersonalHistoryAnswers::infantFeeding));
    m_visit.on(QStringLiteral("TAVVELD GET"), visitKind(&PersonalHistoryAnswers::functionalStatus));
    m_visit.on(QStringLiteral("TAVVAST GET"), visitKind(&PersonalHistoryAnswers::asthma));
    m_visit.on(QStringLiteral("TAVVTXC GET"), visitKind(&PersonalHistoryAnswers::contracts));
    m_visit.on(QStringLiteral("TAVVER GET"), visitKind(&PersonalHistoryAnswers::emergencyVisits));
    m_visit.on(QStringLiteral("TAVVAST GETREG"), [this, text](const FakeCall &) { return text(registryStatus); });
    m_visit.on(QStringLiteral("TAVVAST GETNOTE"), [this](const FakeCall &) { return FakeReply::list(registryNote); });
    m_visit.on(QStringLiteral("TAVREF GET"), [this](const FakeCall &call) {
        const QString ien = VisitFixture::argumentText(call.params).section(QLatin1Char('^'), 1, 1);
        if (ien.isEmpty())
            return FakeReply::list(refusals);
        for (const QString &r : std::as_const(refusals)) {
            if (r.section(QLatin1Char('^'), 1, 1) == ien)
                return FakeReply::list({r});
        }
        return FakeReply::text(QString());
    });
    m_visit.on(QStringLiteral("TAVREF REFLIST"), [this, text](const FakeCall &call) {
        return text(refusalItems.value(VisitFixture::argumentText(call.params)));
    });
    for (const char *set : {"TAVREP SET", "TAVVIF SET", "TAVVELD SET", "TAVVAST SET", "TAVVTXC SET", "TAVVER SET", "TAVBMSR SET"})
        m_visit.on(QString::fromLatin1(set), [this, text](const FakeCall &) { return text(setReply); });
    for (const char *file : {"TAVREP", "TAVBMSR", "TAVVIF", "TAVVELD", "TAVVAST", "TAVVTXC", "TAVVER", "TAVREF"}) {
        m_visit.on(QString::fromLatin1(file) + QStringLiteral(" DEL"), [this, text](const FakeCall &call) {
            m_visit.deletedEntries << call.name.section(QLatin1Char(' '), 0, 0) + QLatin1Char('^')
                    + VisitFixture::argumentText(call.params);
            return text(deleteReply);
        });
    }
    m_visit.on(QStringLiteral("TAVVAST SETREG"), [this, text](const FakeCall &call) {
        m_visit.deletedEntries << QStringLiteral("TAVVAST SETREG^") + VisitFixture::argumentText(call.params);
        return text(registryReply);
    });
    m_visit.on(QStringLiteral("TAVUTL GETRPT"), [this, text](const FakeCall &) { return text(visitReport); });
}

QString PersonalHistoryAnswers::record(const QHash<int, QString> &pieces, int count)
{
    QStringList out(count);
    for (auto it = pieces.cbegin(); it != pieces.cend(); ++it) {
        if (it.key() >= 1 && it.key() <= count)
            out[it.key() - 1] = it.value();
    }
    return out.join(QLatin1Char('^'));
}

} // namespace zv::testkit
