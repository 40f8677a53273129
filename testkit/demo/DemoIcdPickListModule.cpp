/*
 * Serves the ICD pick lists from memory: lists keyed by number, each holding coded items with a
 * frequency. install splits the argument of a call at the caret and hands the pieces with the
 * state to a small handler, which checks them and then reads the stored list or changes it in
 * place. Copies and the visit query go through addOrCount, which keeps them from adding a code the
 * list already has; an item stored by SETITEM goes straight to addItem. The diagnosis module is
 * read to mark codes already on a visit and to fill a list from the demo visit.
 */
#include "testkit/demo/DemoIcdPickListModule.h"

#include "common/mstrings/Delimiters.h"
#include "testkit/demo/DemoCodes.h"
#include "testkit/demo/DemoDiagnosisModule.h"
#include "testkit/demo/DemoPickLists.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoSupport.h"

#include <QMap>

#include <algorithm>
#include <mutex>

namespace zv::testkit {

using demo::errorReply;
using demo::ienOf;
using demo::lines;

namespace {

// SETFREQ names an item by icd, SETNAME by ien.
struct IcdItem
{
    int ien = 0;
    int icd = 0;
    QString narrative;
    int frequency = 0;
};

struct IcdList : demo::PickListCategory
{
    QList<IcdItem> items;
};

// The TKC+ categories a list can be filled from.
struct TkcCategory
{
    int ien;
    const char *name;
    QList<int> codes;
};

// The numbers in codes are ICD entries, passed as they stand to addOrCount by CLONEOTH.
const QList<TkcCategory> &tkcCategories()
{
    static const QList<TkcCategory> categories{
        {1, "CARDIOVASCULAR", {2, 3}},
        {2, "PREVENTIVE CARE", {4, 5}},
    };
    return categories;
}

} // namespace

struct DemoIcdPickListModule::State
{
    mutable std::mutex mutex;
    // Must outlive the handlers, which share this state.
    const DemoDiagnosisModule &diagnoses;
    QMap<int, IcdList> lists;
    int lastList = 0;
    // Counts across the lists, so an item number is not repeated: the first list starts with items
    // 1 to 5, the second with 6 to 8.
    int lastItem = 0;

    explicit State(const DemoDiagnosisModule &d)
        : diagnoses(d)
    {
    }

    // Does not look for the code on the list first; addOrCount is the way to add without a
    // duplicate.
    int addItem(IcdList &list, int icd, const QString &narrative, int frequency)
    {
        list.items << IcdItem{++lastItem, icd, narrative, frequency};
        return lastItem;
    }

    // The item records of a list; with a visit, piece 6 names the visit diagnosis of the code.
    QStringList itemRecords(const IcdList &l, int visit) const
    {
        // Holds pointers into l.items, which indexOf compares below; the loop over the items must
        // therefore stay by reference, or no address would be found.
        QList<const IcdItem *> byUse;
        for (const IcdItem &i : l.items)
            byUse << &i;
        // Most used first, ties in list order: frequencies 4, 9, 4 give the ranks 02, 01, 03,
        // while the records themselves keep the list's order.
        std::stable_sort(byUse.begin(), byUse.end(), [](const IcdItem *x, const IcdItem *y) { return x->frequency > y->frequency; });
        // Without a visit there is nothing to match, and piece 6 stays empty.
        const QList<DemoDiagnosisModule::Diagnosis> onVisit = visit ? diagnoses.diagnoses(visit) : QList<DemoDiagnosisModule::Diagnosis>();
        QStringList out;
        for (const IcdItem &i : l.items) {
            const demo::IcdCode *c = demo::icdByIen(i.icd);
            QString entry;
            for (const DemoDiagnosisModule::Diagnosis &d : onVisit) {
                // The first diagnosis with the code wins when the visit has it more than once.
                if (entry.isEmpty() && d.icdIen == i.icd)
                    entry = QString::number(d.ien);
            }
            // Two digits, so that the ranks sort as the list's texts.
            const QString rank = QStringLiteral("%1").arg(byUse.indexOf(&i) + 1, 2, 10, QLatin1Char('0'));
            // Nine pieces, the item's own number in the eighth. A code that is not found leaves
            // its code and names empty but keeps the item.
            out << QStringList{QString::number(i.icd),        c ? c->code : QString(), c ? c->shortName : QString(),
                               i.narrative,                   QString::number(i.frequency), entry,
                               rank,                          QString::number(i.ien), c ? c->name : QString()}
                       .join(caret);
        }
        return out;
    }

    // Null when the list is not found; otherwise a pointer into the map, so handlers change the
    // stored list itself.
    IcdList *list(const QString &ienText) { return demo::findCategory(lists, ienText); }
    IcdItem *item(IcdList &l, const QString &ienText) { return demo::findItem(l.items, ienText); }

    // Adds the code as an item unless the list has it; raises its frequency by count.
    void addOrCount(IcdList &l, int icd, int count)
    {
        // A count of 0, as the copies pass it, leaves the frequency of a code already there as it
        // was and adds a missing one at 0.
        if (demo::countItem(l.items, &IcdItem::icd, icd, count))
            return;
        const demo::IcdCode *c = demo::icdByIen(icd);
        addItem(l, icd, c ? c->shortName : QString(), count);
    }
};

DemoIcdPickListModule::DemoIcdPickListModule(const DemoDiagnosisModule &diagnoses)
    : m_state(std::make_shared<State>(diagnoses))
{
    State &s = *m_state;
    const int duz = demo::user.duz;
    // The inner braces fill the PickListCategory base, the last pair the items. The list is filled
    // before the insert, because the map takes a copy.
    IcdList clinic{{++s.lastList, QStringLiteral("GENERAL CLINIC"), demo::visit.locationIen, 1, 0, duz, 0, {duz}}, {}};
    s.addItem(clinic, 1, QStringLiteral("Diabetes type 2"), 14);
    s.addItem(clinic, 2, QStringLiteral("Hypertension"), 11);
    s.addItem(clinic, 3, QStringLiteral("High cholesterol"), 6);
    s.addItem(clinic, 5, QStringLiteral("Tobacco use"), 3);
    s.addItem(clinic, 6, QString(), 2);
    s.lists.insert(clinic.ien, clinic);
    IcdList respiratory{{++s.lastList, QStringLiteral("RESPIRATORY"), 0, 0, 0, duz, 0, {duz}}, {}};
    s.addItem(respiratory, 13, QStringLiteral("Cough"), 5);
    s.addItem(respiratory, 6, QStringLiteral("Upper respiratory infection"), 4);
    s.addItem(respiratory, 4, QStringLiteral("Flu vaccination"), 1);
    s.lists.insert(respiratory.ien, respiratory);
}

void DemoIcdPickListModule::install(LoopbackBrokerServer &server)
{
    const std::shared_ptr<State> s = m_state;
    // Handlers read pieces with value(), which gives an empty text past the end, so a short
    // argument needs no bounds check.
    auto handle = [&server, s](const char *rpc, std::function<RpcReply(State &, const QStringList &)> f) {
        demo::serveLocked<State>(server, s, rpc, [f](State &st, const QString &arg, const RpcContext &) {
            return f(st, arg.split(caret));
        });
    };
    const QString notFound = QStringLiteral("The ICD pick list was not found.");
    const QString itemNotFound = QStringLiteral("The ICD pick list item was not found.");

    handle("TAVICDPR GETCATS", [](State &st, const QStringList &a) { return demo::listCategories(st.lists, a); });
    // "list" from the manager; "list^^visit^rank" from the control.
    handle("TAVICDPR GETITEMS", [notFound](State &st, const QStringList &a) {
        const IcdList *l = st.list(a.value(0));
        if (!l)
            return errorReply(notFound);
        if (a.size() != 1 && a.size() != 4)
            return errorReply(QStringLiteral("The items are asked for by list, or by list, visit and rank."));
        // ienOf gives 0 for text that is no number, so a sent "0" has to be told apart; it means
        // no visit, as an empty piece does.
        if (!a.value(2).isEmpty() && !ienOf(a.value(2)) && a.value(2) != QLatin1String("0"))
            return errorReply(QStringLiteral("The visit must be a number."));
        return lines(st.itemRecords(*l, ienOf(a.value(2))));
    });
    handle("TAVICDPR GETLNAME", [](State &, const QStringList &a) {
        const demo::IcdCode *c = demo::icdByIen(ienOf(a.value(0)));
        return c ? RpcReply::text(c->name) : errorReply(QStringLiteral("The ICD code was not found."));
    });
    handle("TAVICDPR SETNAME", [itemNotFound](State &st, const QStringList &a) {
        IcdList *l = st.list(a.value(0));
        // Stays null for an unknown list, so the test below covers list and item.
        IcdItem *i = l ? st.item(*l, a.value(1)) : nullptr;
        if (a.size() != 3 || !i)
            return errorReply(itemNotFound);
        // Measured before trimming; an empty name is accepted.
        if (a.value(2).size() > 240)
            return errorReply(QStringLiteral("The name is longer than 240 characters."));
        i->narrative = a.value(2).trimmed();
        return RpcReply::text(QStringLiteral("1"));
    });
    // Add "list^ICD^narrative^^^^1", delete "list^ICD^^1^^^^item", import "list^^narrative^^code^frequency".
    handle("TAVICDPR SETITEM", [notFound, itemNotFound](State &st, const QStringList &a) {
        IcdList *l = st.list(a.value(0));
        if (!l)
            return errorReply(notFound);
        if (a.size() < 6 || a.size() > 8)
            return errorReply(QStringLiteral("An item takes six to eight pieces."));
        // Settled before the code is looked up, so an item whose code is inactive can still be
        // removed.
        if (a.value(3) == QLatin1String("1"))
            return demo::removeItem(l->items, &IcdItem::icd, a) ? RpcReply::text(QStringLiteral("1")) : errorReply(itemNotFound);
        // An add names the code by number in piece 2; an import leaves that empty and gives the
        // code's text in piece 5.
        const demo::IcdCode *c = a.value(1).isEmpty() ? demo::icdByCode(a.value(4).trimmed()) : demo::icdByIen(ienOf(a.value(1)));
        if (!c || !c->active)
            return errorReply(QStringLiteral("The ICD code ") + (a.value(1).isEmpty() ? a.value(4) : a.value(1))
                              + QStringLiteral(" was not found or is inactive."));
        if (!demo::isCount(a.value(5)))
            return errorReply(QStringLiteral("The frequency must be a whole number."));
        if (a.value(2).size() > 240)
            return errorReply(QStringLiteral("The narrative is longer than 240 characters."));
        // The reply is the new item's number.
        return RpcReply::text(QString::number(st.addItem(*l, c->ien, a.value(2).trimmed(), a.value(5).toInt())));
    });
    // "list^ICD^1" or "list^ICD^-1" when an item is checked or cleared; "list^^^0" resets.
    handle("TAVICDPR SETFREQ", [notFound](State &st, const QStringList &a) {
        IcdList *l = st.list(a.value(0));
        return l ? demo::setFrequency(l->items, &IcdItem::icd, a, QStringLiteral("The ICD code is not on the pick list."))
                 : errorReply(notFound);
    });
    handle("TAVICDPR SETCAT", [](State &st, const QStringList &a) {
        return demo::saveCategory(st.lists, st.lastList, a, QStringLiteral("ICD pick list"));
    });
    handle("TAVICDPR GETMGRS", [notFound](State &st, const QStringList &a) {
        const IcdList *l = st.list(a.value(0));
        return l ? demo::managerRecords(*l) : errorReply(notFound);
    });
    handle("TAVICDPR SETMGR", [notFound](State &st, const QStringList &a) {
        IcdList *l = st.list(a.value(0));
        return l ? demo::setManager(*l, a, QStringLiteral("ICD pick list")) : errorReply(notFound);
    });
    handle("TAVICDPR OTHCATS", [](State &, const QStringList &) {
        QStringList out;
        // One line is "CARDIOVASCULAR^1"; CLONEOTH takes the number back as its first piece.
        for (const TkcCategory &c : tkcCategories())
            out << QString::fromLatin1(c.name) + caret + QString::number(c.ien);
        return lines(out);
    });
    for (const char *rpc : {"TAVICDPR CLONE", "TAVICDPR CLONEOTH"}) {
        // Both calls are "source^target" and differ in where the source number is looked up.
        const bool fromCategory = QByteArrayView(rpc).endsWith("CLONEOTH");
        handle(rpc, [fromCategory](State &st, const QStringList &a) {
            IcdList *target = st.list(a.value(1));
            if (a.size() != 2 || !target)
                return errorReply(QStringLiteral("The target ICD pick list was not found."));
            if (fromCategory) {
                for (const TkcCategory &c : tkcCategories()) {
                    if (c.ien == ienOf(a.value(0))) {
                        for (int icd : c.codes)
                            st.addOrCount(*target, icd, 0);
                        return RpcReply::text(QStringLiteral("1"));
                    }
                }
                return errorReply(QStringLiteral("The TKC+ category was not found."));
            }
            const IcdList *source = st.list(a.value(0));
            if (!source)
                return errorReply(QStringLiteral("The source ICD pick list was not found."));
            if (source->ien == target->ien)
                return errorReply(QStringLiteral("A pick list cannot be copied to itself."));
            const QList<IcdItem> items = source->items;
            // Codes alone are copied: for a code new to the target the narrative becomes its short
            // name, and the source's frequencies stay behind.
            for (const IcdItem &i : items)
                st.addOrCount(*target, i.icd, 0);
            return RpcReply::text(QStringLiteral("1"));
        });
    }
    // Fills the target from the visits between the dates (FileMan days, pieces 6 and 7) of the
    // provider or clinic: here the demo visit, when it matches, counting each diagnosis once.
    handle("TAVICDPR QUERY", [](State &st, const QStringList &a) {
        IcdList *target = st.list(a.value(0));
        if (a.size() != 7 || !target)
            return errorReply(QStringLiteral("The query takes seven pieces and a target ICD pick list."));
        demo::QueryRange range;
        if (const QString error = demo::readQueryRange(a, range); !error.isEmpty())
            return errorReply(error);
        // Not an error: a query that does not cover the demo visit adds nothing and still answers
        // "1".
        if (!range.coversDemoVisit())
            return RpcReply::text(QStringLiteral("1"));
        // A new code starts at 1 and a listed one rises by 1, so the same query run twice counts
        // twice.
        for (const DemoDiagnosisModule::Diagnosis &d : st.diagnoses.diagnoses(demo::visit.ien))
            st.addOrCount(*target, d.icdIen, 1);
        return RpcReply::text(QStringLiteral("1"));
    });
}

} // namespace zv::testkit
