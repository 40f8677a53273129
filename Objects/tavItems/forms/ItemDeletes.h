#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace KepTavItems {

// An untick of a super-bill item whose delete of one entry could not be told: what it still
// owes, kept until the next read of the items for that visit finishes it. Each entry as
// "<TypeID>^<entry number>", in the order they go: the one whose outcome is unknown first, the
// item's own entry last.
struct OwedItemDelete
{
    QString cat;
    QString item;
    QString visit;
    QStringList entries;
    QString itemName; // the item as the user saw it
};

// This library's own, as what a tick stored: a later one for the same item replaces it.
void oweItemDelete(const OwedItemDelete &Owed);
QList<OwedItemDelete> owedItemDeletes(const QString &Visit);
void forgetItemDelete(const QString &Visit, const QString &Cat, const QString &Item);

} // namespace KepTavItems
