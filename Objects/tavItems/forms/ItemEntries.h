#pragma once

#include <QSet>
#include <QString>

#include <optional>

namespace KepTavItems {

// What one tick of a super-bill item put on a visit and what the visit held before it, each
// entry as "<TypeID>^<entry number>", kept so that the untick of that item offers only what
// the tick stored. The server lists every entry of the item's kinds on the visit alike.
struct ItemEntries
{
    QSet<QString> stored;
    QSet<QString> before;
};

// Keyed by the visit and the entry number of the item's own CPT entry.
void keepItemEntries(const QString &Visit, const QString &ItemEntry, const ItemEntries &Entries);
// Nothing when the tick was not made here (an earlier session, another workstation).
std::optional<ItemEntries> itemEntries(const QString &Visit, const QString &ItemEntry);
void forgetItemEntries(const QString &Visit, const QString &ItemEntry);
// "<TypeID>^<entry number>".
QString itemEntryKey(const QString &TypeID, const QString &Entry);

} // namespace KepTavItems
