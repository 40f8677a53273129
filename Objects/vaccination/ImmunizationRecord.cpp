/*
 * Splits the lines of the immunization list into numbered pieces and restates them as named fields
 * for comparison with what a save sent. fromLine keeps all pieces and takes the first as the kind;
 * held then picks the positions that belong to that kind. The field names come from
 * VImmSaveArgs.h, so both sides of a comparison use the same ones.
 */
#include "Objects/vaccination/ImmunizationRecord.h"

#include "Objects/shared/forms/FormText.h"
#include "Objects/vaccination/VImmSaveArgs.h"

namespace zvVaccination {

QString ImmunizationRecord::sub(int N, int K) const
{
    return piece(N).section(QLatin1Char('~'), K - 1, K - 1);
}

zv::HeldFields ImmunizationRecord::held() const
{
    zv::HeldFields held;
    // A piece that is present but empty is set as an empty value, while one beyond the record's
    // end is not set at all. A record of 9 pieces thus shows its lot (8), even if blank, but says
    // nothing of its volume (15).
    const auto show = [&](int N, const QString &Name, const QString &Value) {
        if (pieces.size() >= N)
            held.set(Name, Value);
    };
    if (kind == QLatin1String("R")) {
        show(7, field::provider, piece(7));
        show(9, field::refusalDate, piece(9));
        return held;
    }
    if (kind != QLatin1String("I"))
        return held;
    // The list writes a historical event's date as a date text (SameEventDate reads it so).
    show(3, field::eventDate, piece(3));
    show(8, field::lot, piece(8));
    show(9, field::reaction, piece(9));
    show(10, field::visDate, piece(10));
    show(13, field::provider, sub(13, 1));
    show(14, field::injectionSite, sub(14, 2));
    show(15, field::volume, piece(15));
    // The location's entry when it has one, else its name (piece 19, or piece 5 without it).
    const QString locationName = sub(19, 2).isEmpty() ? piece(5) : sub(19, 2);
    // A piece 19 of "12~CLINIC" gives "#12", and "~CLINIC" gives "CLINIC". The length test is on
    // piece 5, so a record that ends before piece 19 still shows its location by name.
    show(5, field::location, LocationKey(sub(19, 1), locationName));
    show(22, field::doseOverride, piece(22));
    return held;
}

ImmunizationRecord ImmunizationRecord::fromLine(const QString &Line)
{
    ImmunizationRecord r;
    r.pieces = Line.split(QLatin1Char('^'));
    r.kind = r.pieces.value(0);
    return r;
}

QList<ImmunizationRecord> ImmunizationRecord::fromReply(const QString &Reply)
{
    QList<ImmunizationRecord> out;
    for (const QString &line : modShared::ReplyRecords(Reply))
        out << fromLine(line);
    return out;
}

} // namespace zvVaccination
