/*
 * Holds the fixed facts about the kinds of personal health record and works out which of them suit
 * a patient and a user. keyNames and fromReply belong together: the first lists the keys to ask
 * about, the second turns the reply into flags. offeredTypes looks at sex and age alone, so its
 * caller still has to apply those flags. Nothing here keeps state or calls the server.
 */
#include "Objects/tavRepHist/RecordTypes.h"

#include <QStringList>

#include <iterator>

namespace KEPtavRepHist {

namespace {

// recordType searches by the number in each row, so the rows may stand in any order, but a second
// row with the same number would never be found.
const RecordTypeInfo recordTypes[] = {
    {ReproductiveHistory, QStringLiteral("Reproductive History"), QStringLiteral("Reproductive"), QStringLiteral("TAVREP"), false},
    {InfantFeeding, QStringLiteral("Infant Feeding"), QStringLiteral("Infant Feeding"), QStringLiteral("TAVVIF"), true},
    {BirthMeasurements, QStringLiteral("Birth Measurements"), QStringLiteral("Birth Measurements"), QStringLiteral("TAVBMSR"),
     false},
    {FunctionalStatus, QStringLiteral("Functional Status"), QStringLiteral("Functional Status"), QStringLiteral("TAVVELD"), true},
    {AsthmaStatus, QStringLiteral("Asthma Status"), QStringLiteral("Asthma Status"), QStringLiteral("TAVVAST"), true},
    {TreatmentContract, QStringLiteral("Treatment Contract"), QStringLiteral("Tx Contract"), QStringLiteral("TAVVTXC"), true},
    {Refusal, QStringLiteral("Refusal"), QStringLiteral("Refusal"), QStringLiteral("TAVREF"), false},
    {EmergencyVisit, QStringLiteral("Emergency Room Visit"), QStringLiteral("ER Visit"), QStringLiteral("TAVVER"), true},
};

QString denial(const char *key)
{
    return QStringLiteral("Editing not permitted, you do not hold either the PROVIDER key or the %1 key.").arg(QLatin1String(key));
}

} // namespace

const RecordTypeInfo *recordType(int Type)
{
    for (const RecordTypeInfo &info : recordTypes) {
        if (info.type == Type)
            return &info;
    }
    return nullptr;
}

QString TypeRights::keyNames()
{
    return QStringLiteral("TAVZ ELDER CASE EDIT^TAVZ PEDIATRIC EDIT^TAVZ ER EDIT^TAVZ ASTHMA EDIT^TAVZ TX CONTRACT EDIT^VUDZMENU");
}

TypeRights TypeRights::fromReply(const QString &Reply)
{
    const QStringList pieces = Reply.split(QLatin1Char('^'));
    // The numbers follow the order of keyNames, and value() gives an empty string past the end, so
    // a short reply grants nothing more. The reply 0^1^0^0^0^0 sets pediatric alone.
    const auto held = [&](int n) { return pieces.value(n - 1) == QLatin1String("1"); };
    TypeRights r;
    r.elder = held(1);
    r.pediatric = held(2);
    r.emergency = held(3);
    r.asthma = held(4);
    r.txContract = held(5);
    r.registry = held(6);
    return r;
}

QList<int> offeredTypes(const QString &Sex, double Age)
{
    QList<int> out;
    // The bounds are strict: a girl of exactly 8 is not yet offered reproductive history. A boy of
    // 6 gets birth measurements and the four kinds added last.
    if (Age > 8 && Sex == QLatin1String("F"))
        out << ReproductiveHistory;
    if (Age < 5)
        out << InfantFeeding;
    if (Age < 7)
        out << BirthMeasurements;
    out << FunctionalStatus << AsthmaStatus << TreatmentContract << Refusal;
    return out;
}

QString deniedMessage(int Type)
{
    switch (Type) {
    case InfantFeeding:
    case BirthMeasurements:
        return denial("TAVZ PEDIATRIC EDIT");
    case FunctionalStatus:
        // The key the right is tested with, so the user knows which one to ask for.
        return denial("TAVZ ELDER CASE EDIT");
    case AsthmaStatus:
        return denial("TAVZ ASTHMA EDIT");
    case TreatmentContract:
        return denial("TAVZ TX CONTRACT EDIT");
    case EmergencyVisit:
        return denial("TAVZ ER EDIT");
    // Reproductive history, refusals and unknown numbers get an empty text.
    default:
        return {};
    }
}

} // namespace KEPtavRepHist
