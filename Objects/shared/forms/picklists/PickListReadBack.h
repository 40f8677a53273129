#pragma once

#include "Objects/shared/LostReply.h"

#include <QString>
#include <QStringList>

// What the pick-list forms read back when a step that changes a pick list lost its reply (a
// copy, a query, an import, deletes, a reset), and the words that say what stands then.
namespace modShared::pickLists {

// A pick list's items as the server held them at one moment.
struct ItemsSnapshot
{
    bool read = false;   // false: the read failed or was refused
    QStringList records; // sorted, so two reads compare whatever order the server lists in
};

// Routine + " GETITEMS" for pick list Cat, read with no box.
ItemsSnapshot ReadItems(const QString &Routine, int Cat);
// Whether the items changed from Before to After: Found when they differ, Missing when they
// are the same, Unreadable when either read failed.
ReadBack ItemsChanged(const ItemsSnapshot &Before, const ItemsSnapshot &After);

// What follows a lost reply the list could not tell: connected, the list is read again and the
// user does Then; signed off it cannot be read, and Then waits for the sign-on.
QString ReadAgainClause(const QString &Then);
// A box of such words, titled as a lost reply's; signed off, it offers the sign-on.
void TellUnreadList(const QString &Text);

// A copy of the items of From into To whose reply was lost, by what the target's read-back
// shows (Found: its items changed).
QString LostCopyText(ReadBack Changed, const QString &From, const QString &To);
void TellLostCopy(ReadBack Changed, const QString &From, const QString &To);
// A query into pick list To whose start (or reply) was lost, by what the target's read-back
// shows (Found: its items changed).
QString LostQueryText(ReadBack Changed, const QString &To);
void TellLostQuery(ReadBack Changed, const QString &To);

// Deletes of the entries Lost ("the entry Asthma") whose replies were lost, by what the list
// read back shows: Kept are those still on it; Read false: it could not be read.
QString LostItemDeletesText(const QStringList &Lost, const QStringList &Kept, bool Read);
void TellLostItemDeletes(const QStringList &Lost, const QStringList &Kept, bool Read);
// A frequency reset of pick list List whose reply was lost, by what the list read back shows
// (Found: every frequency is zero).
QString LostResetText(ReadBack Reset, const QString &List);
void TellLostReset(ReadBack Reset, const QString &List);

} // namespace modShared::pickLists
