/*
 * Holds the owed deletes in a list that lives as long as the process, one record for each visit,
 * category and item. Ids are trimmed on the way in and on lookup, so " 52" finds "52".
 */
#include "Objects/tavItems/forms/ItemDeletes.h"

namespace KepTavItems {

namespace {

QList<OwedItemDelete> &owed()
{
    static QList<OwedItemDelete> deletes;
    return deletes;
}

bool sameItem(const OwedItemDelete &Owed, const QString &Visit, const QString &Cat, const QString &Item)
{
    return Owed.visit == Visit.trimmed() && Owed.cat == Cat.trimmed() && Owed.item == Item.trimmed();
}

} // namespace

void oweItemDelete(const OwedItemDelete &Owed)
{
    OwedItemDelete kept = Owed;
    kept.visit = kept.visit.trimmed();
    kept.cat = kept.cat.trimmed();
    kept.item = kept.item.trimmed();
    // Removing first makes this a replacement; an untick with no entries left therefore just
    // clears the older record.
    forgetItemDelete(kept.visit, kept.cat, kept.item);
    if (!kept.entries.isEmpty())
        owed() << kept;
}

QList<OwedItemDelete> owedItemDeletes(const QString &Visit)
{
    QList<OwedItemDelete> out;
    for (const OwedItemDelete &o : std::as_const(owed())) {
        if (o.visit == Visit.trimmed())
            out << o;
    }
    return out;
}

void forgetItemDelete(const QString &Visit, const QString &Cat, const QString &Item)
{
    owed().removeIf([&](const OwedItemDelete &o) { return sameItem(o, Visit, Cat, Item); });
}

} // namespace KepTavItems
