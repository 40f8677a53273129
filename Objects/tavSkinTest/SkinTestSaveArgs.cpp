/*
 * Builds the argument of a skin test's store and, from the same members, the list of values to
 * look for if the reply is lost. text() joins the pieces in the fixed order the call expects;
 * fields() names them as SkinTestRecord::held() does, so that both sides can be matched by name.
 */
#include "Objects/tavSkinTest/SkinTestSaveArgs.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/vaccination/VImmSaveArgs.h"

namespace KepTavSkinTest {

namespace {

// A reading as a number of millimetres, "" for none: "@" is none, and so is a historical
// event's "0" sent for an empty box.
QString millimetres(const QString &Reading, bool Historical)
{
    const QString reading = Reading.trimmed();
    // A historical "0" and an empty box both become "", but a current "0" stays a reading of 0.
    if (reading == QLatin1String("@") || (Historical && (reading.isEmpty() || reading == QLatin1String("0"))))
        return {};
    return reading;
}

} // namespace

QString SkinTestSaveArgs::text() const
{
    return modShared::JoinArgumentPieces({visitIen, historical ? QStringLiteral("1") : QStringLiteral("0"), dfn, testIen, entryIen,
                                          eventDate, locationIen, outside, result, reading, day, reader, provider},
                                         13);
}

zv::SentFields SkinTestSaveArgs::fields() const
{
    namespace f = skinfield;
    // Copied, so that the comparison kept in the fields does not depend on this object still
    // existing.
    const bool past = historical;
    zv::SentFields sent;
    sent.add(f::result, result);
    sent.add(f::reading, reading, [past](const QString &Sent, const QString &Held) {
        return zv::SameNumber(millimetres(Sent, past), millimetres(Held, past));
    });
    if (historical) {
        sent.add(f::eventDate, eventDate, zvVaccination::SameEventDate);
        sent.add(f::location, zvVaccination::LocationKey(locationIen, outside));
    } else {
        sent.add(f::dateRead, day, zvVaccination::SameEventDate);
        sent.add(f::reader, reader);
    }
    sent.add(f::provider, provider);
    return sent;
}

} // namespace KepTavSkinTest
