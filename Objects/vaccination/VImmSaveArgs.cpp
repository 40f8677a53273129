/*
 * Builds the argument of a vaccination's save and the list of values to look for when that save
 * must be found again. text lays the pieces out by position, while fields names the same values as
 * ImmunizationRecord::held does and gives some a comparison of their own. The date and location
 * helpers bring the sent and the listed form of a value to one spelling first.
 */
#include "Objects/vaccination/VImmSaveArgs.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/vaccination/EventDate.h"

#include <QRegularExpression>

namespace zvVaccination {

namespace {

// A FileMan date, or a date text, as its FileMan date without the time.
QString fileManDay(const QString &Date)
{
    // A time is dropped in either form: after a blank as in "05/17/2024 09:30", or after the point
    // as in "3240517.0930", which gives "3240517".
    const QString day = Date.trimmed().section(QLatin1Char(' '), 0, 0);
    static const QRegularExpression fileMan(QStringLiteral("^\\d{7}(\\.\\d*)?$"));
    if (fileMan.match(day).hasMatch())
        return day.left(7);
    return EventDateToFMDate(day);
}

} // namespace

QString LocationKey(const QString &Ien, const QString &Text)
{
    // The "#" keeps an entry number apart from a free-text location that happens to read the same:
    // entry 12 is "#12", the text "12" stays "12".
    return Ien.trimmed().isEmpty() ? Text.trimmed() : QLatin1Char('#') + Ien.trimmed();
}

bool SameEventDate(const QString &Sent, const QString &Held)
{
    const QString sent = fileManDay(Sent);
    const QString held = fileManDay(Held);
    // If either side is no date, both are compared as text, the readable one in its FileMan form.
    // Two unreadable texts would otherwise both be "" and count as equal.
    if (sent.isEmpty() || held.isEmpty())
        return zv::SameText(sent.isEmpty() ? Sent : sent, held.isEmpty() ? Held : held);
    return sent == held;
}

QString VImmSaveArgs::text() const
{
    if (historical) {
        // The empty tenth and twelfth pieces hold the places of the lot and the information
        // sheet's date, so that the reaction stays piece 11 and the dose override piece 13.
        return modShared::JoinArgumentPieces({visitIen, QStringLiteral("1"), dfn, immIen, vimmIen, provider, locationIen,
                                              locationText, eventDate, {}, reaction, {}, doseOverride},
                                             13);
    }
    return modShared::JoinArgumentPieces({visitIen, QStringLiteral("0"), dfn, immIen, vimmIen, provider, locationIen,
                                          locationText, eventDate, lot, reaction, visDate, doseOverride, injectionSite,
                                          volume},
                                         15);
}

zv::SentFields VImmSaveArgs::fields() const
{
    zv::SentFields sent;
    sent.add(field::provider, provider);
    if (historical) {
        sent.add(field::location, LocationKey(locationIen, locationText));
        sent.add(field::eventDate, eventDate, SameEventDate);
    } else if (!lot.isEmpty()) {
        sent.add(field::lot, lotNumber);
    }
    if (!reaction.isEmpty())
        sent.add(field::reaction, reactionName);
    if (!historical) {
        sent.add(field::visDate, visDate, SameEventDate);
        sent.add(field::injectionSite, injectionSite);
        sent.add(field::volume, volume, zv::SameNumber);
    }
    // "No Override" is 0, which the list may show as nothing.
    if (!doseOverride.isEmpty()) {
        // Blank is read as 0 on both sides, so a sent "0" matches a blank in the list, but a sent
        // "1" does not.
        sent.add(field::doseOverride, doseOverride, [](const QString &Sent, const QString &Held) {
            return zv::SameNumber(Sent.trimmed().isEmpty() ? QStringLiteral("0") : Sent,
                                  Held.trimmed().isEmpty() ? QStringLiteral("0") : Held);
        });
    }
    return sent;
}

} // namespace zvVaccination
