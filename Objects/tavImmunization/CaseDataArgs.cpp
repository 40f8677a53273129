/*
 * Turns the case data form's values into the store call's argument and into the named values a
 * read-back sets against CaseDataRecord::held(). held() derives its codes from the two lists here,
 * so lists, text() and fields() must change together.
 */
#include "Objects/tavImmunization/CaseDataArgs.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/tavImmunization/CaseDataRecord.h"
#include "Objects/vaccination/VImmSaveArgs.h"

namespace KepTavImmunization {

QStringList CaseRisks()
{
    // The position is the code: held() turns "Pneumococcal" into "2", so reordering the entries
    // changes what a stored risk reads back as.
    return {QStringLiteral("Normal"), QStringLiteral("Influenza"), QStringLiteral("Pneumococcal"),
            QStringLiteral("Both, Influ & Pneumo"), QStringLiteral("Disregard Risk Factors")};
}

QStringList CaseReasons()
{
    // held() codes a listed reason by its lower-cased first letter, so these first letters must
    // stay distinct.
    return {QStringLiteral("Moved Elsewhere"), QStringLiteral("Treatment Elsewhere"), QStringLiteral("Deceased"),
            QStringLiteral("Previously Inactivated"), QStringLiteral("Never Activated"), QStringLiteral("Ineligible, non-Ben")};
}

QString CaseDataArgs::text() const
{
    return modShared::JoinArgumentPieces({dfn, manager, parent, other, active ? QStringLiteral("1") : QString(), inactiveDate,
                                          reason, moved, risk, mother},
                                         10);
}

zv::SentFields CaseDataArgs::fields() const
{
    namespace f = casefield;
    zv::SentFields sent;
    sent.add(f::manager, manager);
    sent.add(f::parent, parent);
    sent.add(f::other, other);
    sent.add(f::status, active ? QStringLiteral("1") : QString());
    if (!active) {
        sent.add(f::inactiveDate, inactiveDate, zvVaccination::SameEventDate);
        sent.add(f::reason, reason);
        sent.add(f::moved, moved);
    }
    sent.add(f::risk, risk);
    sent.add(f::mother, mother);
    return sent;
}

} // namespace KepTavImmunization
