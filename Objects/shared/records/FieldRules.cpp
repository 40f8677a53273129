/*
 * Compares a sent field with a held one by meaning: dates are parsed first, and narratives are
 * cleaned as arguments are.
 */
#include "Objects/shared/records/FieldRules.h"

#include "Objects/shared/ArgumentText.h"
#include "common/dates/EntryDate.h"
#include "common/session/SentFields.h"

#include <QRegularExpression>

#include <optional>

namespace modShared {
namespace {

std::optional<zv::EntryDate> sentOrHeldDate(const QString &Text)
{
    const QString text = Text.trimmed();
    // FileMan years count from 1700: 3150520.14 becomes 2015, month 5, day 20, and 3150500 keeps
    // day 0 for a month alone.
    static const QRegularExpression fileMan(QStringLiteral("^(\\d{3})(\\d{2})(\\d{2})(\\.\\d*)?$"));
    if (const QRegularExpressionMatch m = fileMan.match(text); m.hasMatch()) {
        const zv::EntryDate date{m.captured(1).toInt() + 1700, m.captured(2).toInt(), m.captured(3).toInt()};
        // A day without a month, as in 3150020, is no date, so SameEntryDate falls back to
        // comparing text.
        if (date.month > 12 || (date.month == 0 && date.day != 0))
            return std::nullopt;
        return date;
    }
    return zv::ReadEntryDate(text, true);
}

} // namespace

bool SameEntryDate(const QString &Sent, const QString &Held)
{
    // Empty matches only empty, so a removed date is not confirmed by a record that still holds
    // one.
    if (Sent.trimmed().isEmpty() || Held.trimmed().isEmpty())
        return Sent.trimmed().isEmpty() && Held.trimmed().isEmpty();
    const std::optional<zv::EntryDate> sent = sentOrHeldDate(Sent);
    const std::optional<zv::EntryDate> held = sentOrHeldDate(Held);
    if (sent && held)
        return *sent == *held;
    return zv::SameText(Sent, Held);
}

bool SameNarrative(const QString &Sent, const QString &Held)
{
    return zv::SameText(SanitizeArgumentText(Sent), SanitizeArgumentText(Held));
}

} // namespace modShared
