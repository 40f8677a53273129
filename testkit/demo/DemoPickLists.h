#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"
#include "testkit/demo/DemoCodes.h"
#include "testkit/demo/DemoSupport.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <algorithm>

// What the pick-list families of the demo server (super-bills, education topic pick lists)
// share: a category with the location, clinic, provider and discipline it is for, its owner
// and managers, and the "GETCATS", "SETCAT", "GETMGRS" and "SETMGR" arguments and replies.
namespace zv::testkit::demo {

struct PickListCategory
{
    int ien = 0;
    QString name;
    int hospitalLocation = 0;
    int clinic = 0;
    int provider = 0;
    int owner = 0;
    int discipline = 0;
    QList<int> managers;

    bool isManagedBy(int duz) const { return owner == duz || managers.contains(duz); }
};

// The clinics and provider disciplines a category can be for.
const QList<Coded> &clinics();
const QList<Coded> &disciplines();

// The twelve-piece record "GETCATS" answers for a category.
QString categoryRecord(const PickListCategory &category);
// Whether a "GETCATS" argument lists the category: "^location^user^^all" (the categories of
// a visit's location, or all), "^^^user^key[^2]" (those the user manages, all with the key
// "-1"), "^^^^1^2" and "^^^^^1" (every one). Empty when the argument is none of these, else the error.
QString categoryListError(const QStringList &arguments);
bool isListed(const PickListCategory &category, const QStringList &arguments);

// Checks a "SETCAT" save (1 name, 2 hospital location, 3 clinic, 4 provider, 5 owner, 6 the
// category when it is a change, 7 empty, 8 discipline); empty when it is sound, else the
// refusal. The caller checks that the name is not another category's.
QString categorySaveError(const QStringList &arguments, const QString &noun);
// Takes a checked save's name, location, clinic, provider and discipline; a new category
// also its owner.
void applyCategorySave(const QStringList &arguments, PickListCategory &category);
// Whether a "SETCAT" argument is a delete: "^^^^^category^1".
bool isCategoryDelete(const QStringList &arguments);

// "GETMGRS": one "name^DUZ" line per manager.
RpcReply managerRecords(const PickListCategory &category);
// "SETMGR" with "category^DUZ^1" (add) or "^0" (remove); the owner stays a manager.
RpcReply setManager(PickListCategory &category, const QStringList &arguments, const QString &noun);

// The items of a family's categories: each has its own "ien" and "frequency" and a code
// (the member Code names it) that appears on a category once.
// The category numbered IenText, null when there is none.
template <class Category>
Category *findCategory(QMap<int, Category> &categories, const QString &ienText)
{
    const auto it = categories.find(ienOf(ienText));
    return it == categories.end() ? nullptr : &*it;
}

// The item numbered IenText, null when there is none.
template <class Item>
Item *findItem(QList<Item> &items, const QString &ienText)
{
    for (Item &i : items) {
        if (i.ien == ienOf(ienText))
            return &i;
    }
    return nullptr;
}

// Raises by count the frequency of the item of the code; false when no item has it.
template <class Item>
bool countItem(QList<Item> &items, int Item::*code, int value, int count)
{
    for (Item &i : items) {
        if (i.*code == value) {
            i.frequency += count;
            return true;
        }
    }
    return false;
}

// Whether a "SETITEM" frequency is a whole number of up to six digits (empty for none).
bool isCount(const QString &text);

// A "SETITEM" delete, "category^code^^1^^^^item": the item goes when it has the code, or
// whatever its code when none is sent. False when no item went.
template <class Item>
bool removeItem(QList<Item> &items, int Item::*code, const QStringList &a)
{
    return items.removeIf([&](const Item &i) {
        return i.ien == ienOf(a.value(7)) && (a.value(1).isEmpty() || i.*code == ienOf(a.value(1)));
    }) > 0;
}

// "SETFREQ": "category^code^1" or "^-1" when an item is ticked or cleared (never below 0),
// "category^^^0" resets every item.
template <class Item>
RpcReply setFrequency(QList<Item> &items, int Item::*code, const QStringList &a, const QString &notOnList)
{
    if (a.size() == 4 && a.value(3) == QLatin1String("0") && a.value(1).isEmpty()) {
        for (Item &i : items)
            i.frequency = 0;
        return RpcReply::text(QStringLiteral("1"));
    }
    const int step = a.value(2) == QLatin1String("1") ? 1 : a.value(2) == QLatin1String("-1") ? -1 : 0;
    if (a.size() != 3 || !step)
        return errorReply(QStringLiteral("The frequency changes by 1 or -1."));
    bool found = false;
    for (Item &i : items) {
        if (i.*code == ienOf(a.value(1))) {
            i.frequency = std::max(0, i.frequency + step);
            found = true;
        }
    }
    return found ? RpcReply::text(QStringLiteral("1")) : errorReply(notOnList);
}

// What a "QUERY" fills its target from: the visits of the provider or at the clinic (pieces 2
// and 3, one at least) between the From and To dates (FileMan days, pieces 6 and 7).
struct QueryRange
{
    int provider = 0;
    int clinic = 0;
    QDate from;
    QDate to;

    bool covers(const QDate &day) const { return day >= from && day <= to; }
    // Whether the demo visit is one of them.
    bool coversDemoVisit() const;
};
// Reads a "QUERY"'s range: empty when it is sound, else the refusal.
QString readQueryRange(const QStringList &a, QueryRange &range);

// "GETCATS" over a family's categories (each a PickListCategory with its items).
template <class Category>
RpcReply listCategories(const QMap<int, Category> &categories, const QStringList &arguments)
{
    const QString error = categoryListError(arguments);
    if (!error.isEmpty())
        return errorReply(error);
    QStringList out;
    for (const Category &c : categories) {
        if (isListed(c, arguments))
            out << categoryRecord(c);
    }
    return lines(out);
}

// "SETCAT" over a family's categories: a delete, a new category (numbered after last) or a
// change, refused when the name is another category's.
template <class Category>
RpcReply saveCategory(QMap<int, Category> &categories, int &last, const QStringList &a, const QString &noun)
{
    const QString notFound = QStringLiteral("The %1 was not found.").arg(noun);
    if (isCategoryDelete(a)) {
        if (a.size() != 7 || !categories.remove(ienOf(a.value(5))))
            return errorReply(notFound);
        return RpcReply::text(QStringLiteral("1"));
    }
    const QString error = categorySaveError(a, noun);
    if (!error.isEmpty())
        return errorReply(error);
    const auto edited = a.value(5).isEmpty() ? categories.end() : categories.find(ienOf(a.value(5)));
    if (!a.value(5).isEmpty() && edited == categories.end())
        return errorReply(notFound);
    const QString name = a.value(0).trimmed().toUpper();
    for (const Category &other : categories) {
        if (other.name == name && (edited == categories.end() || other.ien != edited->ien))
            return errorReply(QStringLiteral("A %1 named %2 exists already.").arg(noun, name));
    }
    Category c{};
    if (edited != categories.end())
        c = *edited;
    else
        c.ien = ++last;
    applyCategorySave(a, c);
    categories.insert(c.ien, c);
    return RpcReply::text(QString::number(c.ien));
}

} // namespace zv::testkit::demo
