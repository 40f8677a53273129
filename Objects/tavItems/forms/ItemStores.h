#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace KepTavItems {

// One row of the store form: what it stores, as the item's associations list it.
struct OwedItemRow
{
    QString dataType;
    QString dataRecord;
    QString noDups;
    QString itemIen;
    QString typeId;
};

// A tick of a super-bill item whose store of one entry could not be told: what it still owes,
// kept until the next read of the items for that visit finishes it. The steps go in order,
// the associated entries left (rows) and then the item's own entry (own); the first of them is
// the one whose outcome is unknown.
struct OwedItemStore
{
    QString cat;
    QString item;
    QString visit;
    QString dfn;
    OwedItemRow own;
    QList<OwedItemRow> rows;
    // The modifiers the item's own entry goes with, as far as the rows done gave them.
    QString modifier1;
    QString modifier2;
    // What the tick knew: the entries each list held before it stored there (none when that
    // could not be read), what it stored ("<TypeID>^<entry>", and by name), and the entries of
    // the item's kinds the visit held before it.
    QHash<QString, std::optional<QStringList>> before;
    QStringList storedKeys;
    QStringList stored;
    QSet<QString> heldBefore;
};

// This library's own: a later one for the same item replaces it.
void oweItemStore(const OwedItemStore &Owed);
QList<OwedItemStore> owedItemStores(const QString &Visit);
void forgetItemStore(const QString &Visit, const QString &Cat, const QString &Item);

} // namespace KepTavItems
