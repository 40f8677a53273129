/*
 * Holds the unfinished stores in a list that lives as long as the process, one for each visit,
 * category and item, with trimmed ids.
 */
#include "Objects/tavItems/forms/ItemStores.h"

namespace KepTavItems {

namespace {

QList<OwedItemStore> &owedStores()
{
    static QList<OwedItemStore> stores;
    return stores;
}

} // namespace

void oweItemStore(const OwedItemStore &Owed)
{
    OwedItemStore kept = Owed;
    kept.visit = kept.visit.trimmed();
    kept.cat = kept.cat.trimmed();
    kept.item = kept.item.trimmed();
    // A record is kept even when its rows are empty, because the item's own entry is then still
    // owed.
    forgetItemStore(kept.visit, kept.cat, kept.item);
    owedStores() << kept;
}

QList<OwedItemStore> owedItemStores(const QString &Visit)
{
    QList<OwedItemStore> out;
    for (const OwedItemStore &o : std::as_const(owedStores())) {
        if (o.visit == Visit.trimmed())
            out << o;
    }
    return out;
}

void forgetItemStore(const QString &Visit, const QString &Cat, const QString &Item)
{
    owedStores().removeIf([&](const OwedItemStore &o) {
        return o.visit == Visit.trimmed() && o.cat == Cat.trimmed() && o.item == Item.trimmed();
    });
}

} // namespace KepTavItems
