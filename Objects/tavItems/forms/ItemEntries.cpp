/*
 * Remembers, for the life of the process, what each tick stored, in a hash keyed by visit and own
 * entry number: visit " 52" with entry "345" is found under "52^345".
 */
#include "Objects/tavItems/forms/ItemEntries.h"

#include <QHash>

namespace KepTavItems {

namespace {

// This library's own: each control library has its copy.
QHash<QString, ItemEntries> &kept()
{
    static QHash<QString, ItemEntries> entries;
    return entries;
}

QString keyOf(const QString &Visit, const QString &ItemEntry)
{
    return Visit.trimmed() + QLatin1Char('^') + ItemEntry.trimmed();
}

} // namespace

void keepItemEntries(const QString &Visit, const QString &ItemEntry, const ItemEntries &Entries)
{
    // Without an entry number there is nothing to tell items apart: different items of one visit
    // would share the key "52^0" and overwrite each other.
    if (ItemEntry.trimmed().isEmpty() || ItemEntry.trimmed() == QLatin1String("0"))
        return;
    kept().insert(keyOf(Visit, ItemEntry), Entries);
}

std::optional<ItemEntries> itemEntries(const QString &Visit, const QString &ItemEntry)
{
    const auto found = kept().constFind(keyOf(Visit, ItemEntry));
    if (found == kept().constEnd())
        return std::nullopt;
    return *found;
}

void forgetItemEntries(const QString &Visit, const QString &ItemEntry)
{
    kept().remove(keyOf(Visit, ItemEntry));
}

QString itemEntryKey(const QString &TypeID, const QString &Entry)
{
    return TypeID.trimmed() + QLatin1Char('^') + Entry.trimmed();
}

} // namespace KepTavItems
