#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"
#include "testkit/demo/DemoCodes.h"
#include "testkit/demo/DemoSupport.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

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
    Category c = edited != categories.end() ? *edited : Category{{++last}, {}};
    applyCategorySave(a, c);
    categories.insert(c.ien, c);
    return RpcReply::text(QString::number(c.ien));
}

} // namespace zv::testkit::demo
