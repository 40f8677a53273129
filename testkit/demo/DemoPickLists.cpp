/*
 * Checks and carries out the parts of the pick-list calls that do not depend on a family's items.
 * The templates in the header do the looping over categories and call these functions: a list
 * request passes categoryListError before isListed and categoryRecord, and a save passes
 * categorySaveError before applyCategorySave. Arguments arrive already split, so index 0 is piece
 * 1. Refusals travel as text, where empty means accepted.
 */
#include "testkit/demo/DemoPickLists.h"

#include "common/mstrings/Delimiters.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoSupport.h"

#include <QRegularExpression>

namespace zv::testkit::demo {

namespace {

// Only the demo visit's location has a name here; categorySaveError reads an empty name as an
// unknown location.
QString locationName(int ien)
{
    return ien == visit.locationIen ? visit.locationName : QString();
}

// An unset reference is 0 inside and an empty piece in a record.
QString ienText(int ien)
{
    return ien ? QString::number(ien) : QString();
}

} // namespace

bool isCount(const QString &text)
{
    // The limit of six digits keeps the number well within an int.
    static const QRegularExpression count(QStringLiteral("^[0-9]{0,6}$"));
    return count.match(text).hasMatch();
}

bool QueryRange::coversDemoVisit() const
{
    // A provider or clinic of 0 sets no limit. The demo visit counts as one at clinic 1, so a
    // query for clinic 2 does not cover it whatever its dates.
    return covers(visit.when().date()) && (!provider || provider == user.duz) && (!clinic || clinic == 1);
}

QString readQueryRange(const QStringList &a, QueryRange &range)
{
    range.provider = ienOf(a.value(1));
    range.clinic = ienOf(a.value(2));
    if (!range.provider && !range.clinic)
        return QStringLiteral("The query needs a provider or a clinic.");
    range.from = readDate(a.value(5));
    range.to = readDate(a.value(6));
    // Equal dates pass, giving a range of one day.
    if (!range.from.isValid() || !range.to.isValid() || range.from > range.to)
        return QStringLiteral("The query needs a From date on or before its To date.");
    return QString();
}

const QList<Coded> &clinics()
{
    static const QList<Coded> list{{1, QStringLiteral("301"), QStringLiteral("GENERAL INTERNAL MEDICINE")},
                                   {2, QStringLiteral("323"), QStringLiteral("FAMILY PRACTICE")}};
    return list;
}

const QList<Coded> &disciplines()
{
    static const QList<Coded> list{{1, {}, QStringLiteral("PHYSICIAN")}, {2, {}, QStringLiteral("NURSE PRACTITIONER")}};
    return list;
}

QString categoryRecord(const PickListCategory &c)
{
    // An entry number without a match still goes out in its own piece, with the name before it
    // left empty.
    const Coded *clinic = codedByIen(clinics(), c.clinic);
    const Coded *discipline = codedByIen(disciplines(), c.discipline);
    return QStringList{c.name,
                       QString::number(c.ien),
                       locationName(c.hospitalLocation),
                       ienText(c.hospitalLocation),
                       clinic ? clinic->name : QString(),
                       ienText(c.clinic),
                       providerName(c.provider),
                       ienText(c.provider),
                       providerName(c.owner),
                       ienText(c.owner),
                       discipline ? discipline->name : QString(),
                       ienText(c.discipline)}
        .join(caret);
}

QString categoryListError(const QStringList &a)
{
    const bool forVisit = !a.value(1).isEmpty() || !a.value(2).isEmpty();
    if (!ienOf(a.value(3)) && !forVisit && a.value(4) != QLatin1String("1") && a.value(5) != QLatin1String("1"))
        return QStringLiteral("The categories are asked for a visit's location or a user.");
    return {};
}

bool isListed(const PickListCategory &c, const QStringList &a)
{
    // The user is looked at first, so a request with both a user and a location is answered by
    // user. The closing true serves the "every one" forms and relies on categoryListError having
    // refused the rest.
    const int user = ienOf(a.value(3));
    if (user)
        return a.value(4) == QLatin1String("-1") || c.isManagedBy(user);
    const bool forVisit = !a.value(1).isEmpty() || !a.value(2).isEmpty();
    // A category without a location fits every visit: for location 5, those with 0 or 5 are
    // listed.
    if (forVisit)
        return a.value(4) == QLatin1String("1") || c.hospitalLocation == 0 || c.hospitalLocation == ienOf(a.value(1));
    return true;
}

QString categorySaveError(const QStringList &a, const QString &noun)
{
    if (a.size() != 8)
        return QStringLiteral("A %1 takes eight pieces.").arg(noun);
    const QString name = a.value(0).trimmed();
    if (name.isEmpty() || name.size() > 60)
        return QStringLiteral("A %1 needs a name of at most 60 characters.").arg(noun);
    // These four are optional: an empty piece means none, but a filled one must be found.
    if ((!a.value(1).isEmpty() && locationName(ienOf(a.value(1))).isEmpty())
        || (!a.value(2).isEmpty() && !codedByIen(clinics(), ienOf(a.value(2))))
        || (!a.value(3).isEmpty() && providerName(ienOf(a.value(3))).isEmpty())
        || (!a.value(7).isEmpty() && !codedByIen(disciplines(), ienOf(a.value(7)))))
        return QStringLiteral("The location, clinic, provider or discipline was not found.");
    if (providerName(ienOf(a.value(4))).isEmpty())
        return QStringLiteral("The owner was not found.");
    return {};
}

void applyCategorySave(const QStringList &a, PickListCategory &c)
{
    // The owner is set once; a change must still send a known owner, but the stored one stays.
    if (!c.owner)
        c.owner = ienOf(a.value(4));
    // saveCategory compares names in this same trimmed upper-case form, so both must change
    // together.
    c.name = a.value(0).trimmed().toUpper();
    c.hospitalLocation = ienOf(a.value(1));
    c.clinic = ienOf(a.value(2));
    c.provider = ienOf(a.value(3));
    c.discipline = ienOf(a.value(7));
}

bool isCategoryDelete(const QStringList &a)
{
    // saveCategory asks this first, because a delete has seven pieces and categorySaveError would
    // refuse it.
    return a.value(6) == QLatin1String("1");
}

RpcReply managerRecords(const PickListCategory &c)
{
    QStringList out;
    for (int duz : c.managers)
        out << providerName(duz) + caret + QString::number(duz);
    return lines(out);
}

RpcReply setManager(PickListCategory &c, const QStringList &a, const QString &noun)
{
    if (a.size() != 3)
        return errorReply(QStringLiteral("A manager is set with three pieces."));
    const int duz = ienOf(a.value(1));
    if (providerName(duz).isEmpty())
        return errorReply(QStringLiteral("The manager was not found."));
    if (a.value(2) == QLatin1String("1")) {
        // Adding a manager twice is answered with 1 but stored once.
        if (!c.managers.contains(duz))
            c.managers << duz;
        return RpcReply::text(QStringLiteral("1"));
    }
    if (a.value(2) != QLatin1String("0"))
        return errorReply(QStringLiteral("A manager is added with 1 and removed with 0."));
    // Tested after the add branch, so the owner can be added but not removed.
    if (duz == c.owner)
        return errorReply(QStringLiteral("The owner of a %1 stays one of its managers.").arg(noun));
    c.managers.removeAll(duz);
    return RpcReply::text(QStringLiteral("1"));
}

} // namespace zv::testkit::demo
