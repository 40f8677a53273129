/*
 * Puts a refusal as it was sent and a refusal as it is on record into named values, so that the
 * two can be compared. Both functions must use the same names, such as "the comment", or a sent
 * value finds no counterpart. Fields whose stored form can differ from the sent one carry their
 * own comparison: days by calendar date, comments by cleaned text.
 */
#include "Objects/shared/forms/entry/RefusalFields.h"

#include "Objects/shared/SharedState.h"
#include "Objects/shared/forms/SentReadBack.h"
#include "Objects/shared/records/RefusalRecord.h"
#include "Objects/shared/records/RefusalSaveArgs.h"
#include "common/mstrings/ArgumentText.h"
#include "platform/com/OleDate.h"
#include "platform/ui/Clock.h"

#include <QDate>

#include <exception>

namespace modShared {
namespace {

// A day as a date box or a refusal record writes it ("03/01/2024", "3/1/2024", "03/01/2024@10:00").
QDate refusalDay(const QString &Text)
{
    // Drops a time after "@" or a blank: "03/01/2024@10:00" becomes "03/01/2024". Text in neither
    // format gives an invalid date, which callers must check.
    const QString day = Text.section(QLatin1Char('@'), 0, 0).section(QLatin1Char(' '), 0, 0).trimmed();
    const QDate date = QDate::fromString(day, QStringLiteral("MM/dd/yyyy"));
    return date.isValid() ? date : QDate::fromString(day, QStringLiteral("M/d/yyyy"));
}

// Falls back to this machine's day when there is no session, its time is no valid date, or asking
// for it throws.
QDate serverToday()
{
    try {
        if (HostSession) {
            const QDate today = zv::com::fromOleDate(HostSession->ServerNow()).date();
            if (today.isValid())
                return today;
        }
    } catch (const std::exception &) {
    }
    return zv::ui::clock().today();
}

bool sameRefusedDay(const QString &Sent, const QString &Held)
{
    const QDate held = refusalDay(Held);
    // "T" is sent as it stands but held as a day. Either clock's today will do, as the two can lie
    // on opposite sides of midnight: server 03/02, this machine 03/01, held 03/01 matches.
    if (Sent.trimmed() == QLatin1String("T"))
        return held.isValid() && (held == serverToday() || held == zv::ui::clock().today());
    const QDate sent = refusalDay(Sent);
    return sent.isValid() ? sent == held : zv::SameText(Sent, Held);
}

// The comment as it goes (no "^", line breaks as blanks) and as it is listed, spacing aside.
bool sameComment(const QString &Sent, const QString &Held)
{
    // A sent "@" stands for no comment, so it matches an empty one on record.
    const QString sent = Sent == QLatin1String("@") ? QString() : zv::SanitizeArgumentText(Sent);
    return zv::SameText(sent.simplified(), Held.simplified());
}

} // namespace

zv::SentFields RefusalSentFields(const RefusalSaveArgs &Args)
{
    zv::SentFields sent;
    sent.add(QStringLiteral("the refusal type"), Args.typeName).add(QStringLiteral("the refused item"), Args.itemIen, SameEntry);
    // A change sent with no date keeps the one on file.
    if (!Args.refusedDate.isEmpty())
        sent.add(QStringLiteral("the date refused"), Args.refusedDate, sameRefusedDay);
    sent.add(QStringLiteral("the comment"), Args.comment, sameComment);
    // Provider and reason are added only when present; one that is present but empty still counts
    // as sent.
    if (Args.provider)
        sent.add(QStringLiteral("the provider"), *Args.provider, SameEntry);
    if (Args.reason)
        sent.add(QStringLiteral("the reason"), *Args.reason);
    return sent;
}

zv::HeldFields RefusalHeldFields(const RefusalRecord &Record)
{
    zv::HeldFields held;
    held.set(QStringLiteral("the refusal type"), Record.typeName)
        .set(QStringLiteral("the refused item"), Record.itemIen)
        .set(QStringLiteral("the date refused"), Record.refusedDate)
        .set(QStringLiteral("the comment"), Record.comment)
        .set(QStringLiteral("the provider"), Record.providerIen)
        .set(QStringLiteral("the reason"), Record.reason);
    return held;
}

} // namespace modShared
