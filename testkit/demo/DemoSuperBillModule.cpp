/*
 * Keeps the demo server's super-bills, which are pick lists of CPT items, each with associated
 * records such as diagnoses or vaccines, and answers the "TAVCPTPR" calls that read, edit, copy
 * and fill them. The constructor seeds two bills in a shared State, and install registers handlers
 * that find a bill, then an item, and change it in place. What a visit already holds is not stored
 * here: it is read at each call from the diagnosis, service, vaccination and education modules,
 * which must outlive this one. New bills, items and associations take their IENs from counters in
 * State that run across the bills.
 */
#include "testkit/demo/DemoSuperBillModule.h"

#include "common/mstrings/Delimiters.h"
#include "testkit/demo/DemoCodes.h"
#include "testkit/demo/DemoDiagnosisModule.h"
#include "testkit/demo/DemoEducationModule.h"
#include "testkit/demo/DemoPickLists.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoServiceModule.h"
#include "testkit/demo/DemoSupport.h"
#include "testkit/demo/DemoVaccinationModule.h"

#include <QMap>

#include <algorithm>
#include <mutex>

namespace zv::testkit {

using demo::errorReply;
using demo::ienOf;
using demo::lines;
using demo::piece;

namespace {

// A record that goes with an item. The type is a number of billTypes and decides which file the
// record IEN belongs to. The name is a copy taken when the association is saved. At most one of
// autoAdd and defaultAdd is set, a rule the handlers keep up on each change.
struct BillAssociation
{
    int ien = 0;
    int type = 0;
    int record = 0;
    QString name;
    bool autoAdd = false;
    bool defaultAdd = false;
    bool noDuplicates = false;
    bool askCharge = false;
};

// A line of a bill. Its IEN is unique across the bills, while its CPT may stand on several bills,
// so calls that work by CPT need the bill as well.
struct BillItem
{
    int ien = 0;
    int cpt = 0;
    QString narrative;
    int frequency = 0;
    QString charge;
    QList<BillAssociation> associations;
};

// The inherited part holds the name, owner and managers, which the shared pick-list helpers work
// on; only the items are particular to super-bills.
struct Bill : demo::PickListCategory
{
    QList<BillItem> items;
};

struct BillType
{
    int number;
    const char *key;  // as "TAVCPTPR SETASSOC" sends it
    const char *name; // as the lists show it
};

// The numbers are stored in the associations and sent to the client, and the cases of recordName
// and visitEntries rely on them. A new type needs a case in both, or it can be neither saved nor
// found on a visit.
const BillType billTypes[] = {
    {0, "ICD DIAGNOSIS", "ICD Diagnosis"},     {1, "ICD PROCEDURE", "ICD Procedure"}, {2, "CPT", "CPT"},
    {3, "SKIN TEST", "Skin Test"},             {4, "EXAM", "Exam"},                   {5, "CPT MODIFIER", "CPT Modifier"},
    {6, "HEALTH FACTOR", "Health Factor"},     {7, "IMMUNIZATION", "Immunization"},   {8, "EDUCATION TOPIC", "Education Topic"},
    {9, "TRANSACTION CODE", "Transaction Code"},
};

// Null for a number outside the table. The record builders use the result without a check, which
// holds because an association's type comes from this table or from the seeds, whose numbers are
// all in it.
const BillType *billType(int number)
{
    for (const BillType &t : billTypes) {
        if (t.number == number)
            return &t;
    }
    return nullptr;
}

// The match is exact and case-sensitive: "CPT" is found, "Cpt" is not, although the lists show
// other types in mixed case.
const BillType *billTypeOf(const QString &key)
{
    for (const BillType &t : billTypes) {
        if (key == QLatin1String(t.key))
            return &t;
    }
    return nullptr;
}

// The CPT categories a super-bill can be filled from.
struct CptCategory
{
    int ien;
    const char *name;
    QList<int> codes;
};

// The list is built on the first call and then kept, so pointers to its categories stay valid in
// the copy handler.
const QList<CptCategory> &cptCategories()
{
    static const QList<CptCategory> categories{
        {1, "EVALUATION AND MANAGEMENT", {99203, 99213, 99214}},
        {2, "VACCINES", {90658, 90680, 90732, 90471}},
        {3, "LABORATORY", {81002, 82962}},
    };
    return categories;
}

// An empty text is refused too, so a flag must be sent explicitly even when it is off.
bool flagText(const QString &text)
{
    return text == QLatin1String("1") || text == QLatin1String("0");
}

} // namespace

// Shared by the handlers, which hold it through a shared pointer. The four modules are held by
// reference, not owned. The counters only go up, so the IEN of a deleted item or association is
// not given out again.
struct DemoSuperBillModule::State
{
    mutable std::mutex mutex;
    const DemoDiagnosisModule &diagnoses;
    const DemoServiceModule &services;
    const DemoVaccinationModule &vaccinations;
    const DemoEducationModule &education;
    QMap<int, Bill> bills;
    int lastBill = 0;
    int lastItem = 0;
    int lastAssociation = 0;

    State(const DemoDiagnosisModule &d, const DemoServiceModule &s, const DemoVaccinationModule &v, const DemoEducationModule &e)
        : diagnoses(d), services(s), vaccinations(v), education(e)
    {
    }

    // The name of a record of a type, as the associations show it; empty when the record is
    // not in its file here.
    QString recordName(int type, int record) const
    {
        // An empty result also serves as the "not found" test of "TAVCPTPR SETASSOC". A type that
        // ends in the default case can therefore not be associated with an item.
        switch (type) {
        case 0: {
            // Injury causes share the ICD lookup but count as not found here, so they cannot be
            // associated as a diagnosis.
            const demo::IcdCode *c = demo::icdByIen(record);
            return c && !c->isInjuryCause() ? c->name : QString();
        }
        case 1: {
            const demo::Coded *c = demo::codedByIen(demo::icdProcedures(), record);
            return c ? c->name : QString();
        }
        case 2: {
            const demo::CptCode *c = demo::cptByIen(record);
            return c ? c->shortName : QString();
        }
        case 3: {
            const demo::Coded *c = demo::codedByIen(demo::skinTests(), record);
            return c ? c->name : QString();
        }
        case 4: {
            const demo::Coded *c = demo::codedByIen(demo::exams(), record);
            return c ? c->name : QString();
        }
        case 5: {
            const demo::Coded *c = demo::codedByIen(demo::cptModifiers(), record);
            return c ? c->code + QStringLiteral(" - ") + c->name : QString();
        }
        case 7: {
            const demo::Vaccine *v = demo::vaccineByIen(record);
            return v ? v->name : QString();
        }
        case 8:
            return education.topicName(record);
        case 9: {
            const demo::TransactionCode *c = demo::transactionByIen(record);
            return c ? c->description : QString();
        }
        default:
            return {}; // health factors are kept by no module of this server
        }
    }

    // Appends without looking for the same CPT on the bill; callers that want no second item must
    // check first, as addOrCount does. Adding can move the items in memory, so pointers to items
    // taken earlier must not be used afterwards.
    int addItem(Bill &bill, int cpt, const QString &narrative, int frequency, const QString &charge)
    {
        BillItem item{++lastItem, cpt, narrative, frequency, charge, {}};
        bill.items << item;
        return item.ien;
    }

    // The name is looked up now and stored, so a record that is not in its file gets an empty one.
    // askCharge starts off and is switched on only by "TAVCPTPR SETACHK".
    void associate(BillItem &item, int type, int record, bool autoAdd, bool defaultAdd, bool noDuplicates)
    {
        item.associations << BillAssociation{++lastAssociation, type, record, recordName(type, record), autoAdd, defaultAdd,
                                             noDuplicates, false};
    }

    // The item records of a bill; with a visit, piece 6 names the visit's entry of the CPT.
    QStringList itemRecords(const Bill &b, int visit) const
    {
        // Ranks the items by frequency through pointers, so that the answer keeps the bill's own
        // order. The sort is stable: of two items with equal frequency, the one earlier on the
        // bill ranks first. The seeded clinic bill has frequencies 12, 5, 9, 2 and 1, which gives
        // the ranks 01, 03, 02, 04 and 05.
        QList<const BillItem *> byUse;
        for (const BillItem &i : b.items)
            byUse << &i;
        std::stable_sort(byUse.begin(), byUse.end(), [](const BillItem *x, const BillItem *y) { return x->frequency > y->frequency; });
        const QList<DemoServiceModule::Service> onVisit = visit ? services.services(visit) : QList<DemoServiceModule::Service>();
        QStringList out;
        for (const BillItem &i : b.items) {
            const demo::CptCode *c = demo::cptByIen(i.cpt);
            QString entry;
            // The first entry of the CPT on the visit is taken when there are several. Without a
            // visit the list is empty and so is the piece.
            for (const DemoServiceModule::Service &s : onVisit) {
                if (entry.isEmpty() && s.kind == DemoServiceModule::Kind::Cpt && s.code == i.cpt)
                    entry = QString::number(s.ien);
            }
            // Two digits, so that the ranks sort as the list's texts.
            const QString rank = QStringLiteral("%1").arg(byUse.indexOf(&i) + 1, 2, 10, QLatin1Char('0'));
            out << QStringList{QString::number(i.cpt),    c ? c->code : QString(), c ? c->shortName : QString(),
                               i.narrative,               QString::number(i.frequency), entry,
                               i.charge,                  rank,                    QString::number(i.ien),
                               QString(),                 c ? c->description : QString()}
                       .join(caret);
        }
        return out;
    }

    QStringList associationRecords(const BillItem &item) const
    {
        const demo::CptCode *c = demo::cptByIen(item.cpt);
        // An item without a narrative shows the CPT's short name. The stored narrative stays
        // empty.
        const QString own = item.narrative.isEmpty() && c ? c->shortName : item.narrative;
        // The first row stands for the item itself, in the same columns as its associations: type
        // 2, both add flags on, and no association IEN because none is stored. A client can thus
        // handle the procedure and its associations alike.
        QStringList out{QStringList{QString::number(item.cpt), own, QStringLiteral("CPT"), QStringLiteral("1"), QStringLiteral("1"),
                                    QStringLiteral("0"), QStringLiteral("0"), QString(), QStringLiteral("1"), QString(),
                                    QStringLiteral("2")}
                            .join(caret)};
        const auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
        for (const BillAssociation &a : item.associations) {
            out << QStringList{QString::number(a.record), a.name, QString::fromLatin1(billType(a.type)->name), flag(a.autoAdd),
                               flag(a.defaultAdd), flag(a.noDuplicates), flag(a.askCharge), QString::number(a.ien),
                               QStringLiteral("1"), QString(), QString::number(a.type)}
                       .join(caret);
        }
        return out;
    }

    // The visit's entries stored for an item: its own CPT entry first, then those of its
    // associations (pieces: type, type name, -, record text, entry, visit file).
    QStringList visitEntries(const BillItem &item, int visit) const
    {
        using Kind = DemoServiceModule::Kind;
        // The list is kept in a local for the whole method because own points into it.
        const QList<DemoServiceModule::Service> onVisit = services.services(visit);
        const DemoServiceModule::Service *own = nullptr;
        for (const DemoServiceModule::Service &s : onVisit) {
            if (!own && s.kind == Kind::Cpt && s.code == item.cpt)
                own = &s;
        }
        // Without the item's own CPT on the visit nothing is reported, even if the visit holds
        // records that match its associations.
        if (!own)
            return {};
        // Builds one row for any type. An entry of 0 becomes an empty piece, which is how a
        // modifier is sent.
        const auto line = [](int type, const QString &text, int entry, const QString &file) {
            return QStringList{QString::number(type), QString::fromLatin1(billType(type)->name), QString(), text,
                               entry ? QString::number(entry) : QString(), file}
                .join(caret);
        };
        const demo::CptCode *c = demo::cptByIen(item.cpt);
        QStringList out{line(2, own->narrative.isEmpty() && c ? c->shortName : own->narrative, own->ien, demo::vCptFile)};
        for (const BillAssociation &a : item.associations) {
            switch (a.type) {
            case 0:
                // The row shows the narrative given on the visit, not the association's stored
                // name, and there is one row for each matching diagnosis.
                for (const DemoDiagnosisModule::Diagnosis &d : diagnoses.diagnoses(visit)) {
                    if (d.icdIen == a.record)
                        out << line(0, d.narrative, d.ien, demo::vPovFile);
                }
                break;
            case 1:
            case 2:
            case 9: {
                // These three types live in the same service list and differ by kind, which must
                // be compared along with the code because their IENs come from different files and
                // may be equal. Leaving out the own entry stops an item associated with its own
                // CPT from listing it twice.
                const Kind kind = a.type == 1 ? Kind::Procedure : a.type == 2 ? Kind::Cpt : Kind::Transaction;
                const QString file = a.type == 1 ? demo::vProcedureFile : a.type == 2 ? demo::vCptFile : demo::vTransactionFile;
                for (const DemoServiceModule::Service &s : onVisit) {
                    if (s.kind == kind && s.code == a.record && s.ien != own->ien)
                        out << line(a.type, a.name, s.ien, file);
                }
                break;
            }
            case 5:
                // A modifier is no entry of its own but part of the item's CPT entry, so it is
                // looked for there only and gets neither an entry nor a file.
                if (own->modifiers.contains(a.record))
                    out << line(5, a.name, 0, QString());
                break;
            case 3:
                for (const auto &[entry, test] : vaccinations.skinTests(visit)) {
                    if (test == a.record)
                        out << line(3, a.name, entry, demo::vSkinTestFile);
                }
                break;
            case 7:
                for (const DemoVaccinationModule::Immunization &i : vaccinations.immunizations(visit)) {
                    if (i.vaccine == a.record)
                        out << line(7, a.name, i.ien, demo::vImmunizationFile);
                }
                break;
            case 8:
                // The events are kept by patient, not by visit, so each is matched on its visit
                // (piece 15) as well as its topic (piece 16). Piece 14 gives the entry.
                for (const QString &event : education.events(demo::patientOfVisit(visit))) {
                    if (ienOf(piece(event, 15)) == visit && ienOf(piece(event, 16)) == a.record)
                        out << line(8, piece(event, 1), ienOf(piece(event, 14)), demo::vPatientEdFile);
                }
                break;
            // Exams and health factors end here: they can stand in the type table, but no visit
            // entries are reported for them.
            default:
                break;
            }
        }
        return out;
    }

    // Both lookups give null when nothing is found, and the handlers test for it. The pointers
    // lead into the stored bills, so a change through them needs no saving step.
    Bill *bill(const QString &ienText) { return demo::findCategory(bills, ienText); }
    BillItem *item(Bill &b, const QString &ienText) { return demo::findItem(b.items, ienText); }

    // Adds the CPT as an item unless the bill has it; raises its frequency by count.
    void addOrCount(Bill &b, int cpt, int count)
    {
        if (demo::countItem(b.items, &BillItem::cpt, cpt, count))
            return;
        // A CPT new to the bill starts with the count as its frequency, its short name as
        // narrative and no charge.
        const demo::CptCode *c = demo::cptByIen(cpt);
        addItem(b, cpt, c ? c->shortName : QString(), count, QString());
    }
};

DemoSuperBillModule::DemoSuperBillModule(const DemoDiagnosisModule &diagnoses, const DemoServiceModule &services,
                                         const DemoVaccinationModule &vaccinations, const DemoEducationModule &education)
    : m_state(std::make_shared<State>(diagnoses, services, vaccinations, education))
{
    // The seeds are built in locals and copied into the map once complete. Each associate call
    // works on items.last(), so it must follow the addItem it belongs to. The counters give the
    // clinic bill IEN 1 with items 1 to 5 and associations 1 to 9; the next bill gets IEN 2, items
    // 6 to 8 and associations 10 to 14.
    State &s = *m_state;
    const int duz = demo::user.duz;
    Bill clinic{{++s.lastBill, QStringLiteral("GENERAL CLINIC"), demo::visit.locationIen, 1, 0, duz, 0, {duz}}, {}};
    s.addItem(clinic, 99213, QStringLiteral("OFFICE VISIT, ESTABLISHED, LOW"), 12, QStringLiteral("75.00"));
    s.associate(clinic.items.last(), 0, 1, false, true, true);
    s.associate(clinic.items.last(), 5, 1, false, false, false);
    s.associate(clinic.items.last(), 9, 1, true, false, true);
    s.addItem(clinic, 99214, QStringLiteral("OFFICE VISIT, ESTABLISHED, MODERATE"), 5, QStringLiteral("110.00"));
    s.associate(clinic.items.last(), 9, 1, true, false, true);
    s.addItem(clinic, 82962, QStringLiteral("FINGERSTICK GLUCOSE"), 9, QStringLiteral("8.00"));
    s.associate(clinic.items.last(), 0, 1, true, false, true);
    s.addItem(clinic, 93000, QStringLiteral("ELECTROCARDIOGRAM"), 2, QStringLiteral("45.00"));
    s.associate(clinic.items.last(), 1, 3, false, false, true);
    s.associate(clinic.items.last(), 0, 2, false, true, true);
    s.addItem(clinic, 99406, QStringLiteral("TOBACCO CESSATION COUNSELING"), 1, QStringLiteral("25.00"));
    // The name of this topic comes from the education module, which must therefore be able to
    // answer topicName already while this constructor runs.
    s.associate(clinic.items.last(), 8, 31, false, true, false);
    s.associate(clinic.items.last(), 0, 5, true, false, true);
    s.bills.insert(clinic.ien, clinic);

    Bill shots{{++s.lastBill, QStringLiteral("IMMUNIZATIONS"), 0, 0, 0, duz, 0, {duz, 10}}, {}};
    s.addItem(shots, 90658, QStringLiteral("INFLUENZA VACCINE"), 20, QStringLiteral("18.50"));
    s.associate(shots.items.last(), 7, 1, true, false, true);
    s.associate(shots.items.last(), 0, 4, true, false, true);
    s.associate(shots.items.last(), 2, 90471, false, true, true);
    s.addItem(shots, 90732, QStringLiteral("PNEUMOCOCCAL VACCINE"), 3, QStringLiteral("32.00"));
    s.associate(shots.items.last(), 7, 2, true, false, true);
    s.associate(shots.items.last(), 2, 90471, false, true, true);
    // The administration code is an item in its own right as well as an association of both
    // vaccines above, so it can be picked alone.
    s.addItem(shots, 90471, QStringLiteral("IMMUNIZATION ADMINISTRATION"), 15, QStringLiteral("10.00"));
    s.bills.insert(shots.ien, shots);
}

void DemoSuperBillModule::install(LoopbackBrokerServer &server)
{
    // The handlers receive the argument already cut into pieces. Pieces are counted from 1 in the
    // comments and from 0 in a.value(), which gives an empty text for a piece that was not sent.
    const std::shared_ptr<State> s = m_state;
    const auto handle = demo::lockedPieceHandlers(server, s);

    handle("TAVCPTPR GETCATS", [](State &st, const QStringList &a, const RpcContext &) { return demo::listCategories(st.bills, a); });
    handle("TAVCPTPR GETITEMS", [](State &st, const QStringList &a, const RpcContext &) {
        const Bill *b = st.bill(a.value(0));
        if (!b)
            return errorReply(QStringLiteral("The super-bill was not found."));
        // No age and sex group: every item.
        if (a.size() > 1 && !a.value(1).isEmpty() && (ienOf(a.value(1)) < 1 || ienOf(a.value(1)) > 8))
            return errorReply(QStringLiteral("The age and sex group must be 1 to 8."));
        // Piece 3 is the visit. When it is empty the items are listed without visit entries, as
        // for editing a bill.
        return lines(st.itemRecords(*b, ienOf(a.value(2))));
    });
    handle("TAVCPTPR GETASSOC", [](State &st, const QStringList &a, const RpcContext &) {
        Bill *b = st.bill(a.value(0));
        // The item is searched only within the bill named, so an item IEN of another bill is
        // refused. A wrong number of pieces gets the same answer.
        BillItem *i = b ? st.item(*b, a.value(1)) : nullptr;
        if (a.size() != 2 || !i)
            return errorReply(QStringLiteral("The super-bill item was not found."));
        return lines(st.associationRecords(*i));
    });
    handle("TAVCPTPR GETLNAME", [](State &, const QStringList &a, const RpcContext &) {
        const demo::CptCode *c = demo::cptByIen(ienOf(a.value(0)));
        // An unknown CPT answers an empty text, not an error.
        return RpcReply::text(c ? c->description : QString());
    });
    handle("TAVCPTPR SETNAME", [](State &st, const QStringList &a, const RpcContext &) {
        Bill *b = st.bill(a.value(0));
        BillItem *i = b ? st.item(*b, a.value(1)) : nullptr;
        if (a.size() != 3 || !i)
            return errorReply(QStringLiteral("The super-bill item was not found."));
        // The length is measured before the text is trimmed, so blanks at the ends count. An empty
        // name is accepted, and the association list then shows the CPT's short name.
        if (a.value(2).size() > 240)
            return errorReply(QStringLiteral("The name is longer than 240 characters."));
        i->narrative = a.value(2).trimmed();
        return RpcReply::text(QStringLiteral("1"));
    });
    handle("TAVCPTPR SETASSOC", [](State &st, const QStringList &a, const RpcContext &) {
        Bill *b = st.bill(a.value(0));
        BillItem *i = b ? st.item(*b, a.value(1)) : nullptr;
        if (a.size() != 8 || !i)
            return errorReply(QStringLiteral("The super-bill item was not found."));
        const BillType *type = billTypeOf(a.value(2));
        if (!type)
            return errorReply(QStringLiteral("Unknown data type ") + a.value(2) + QLatin1Char('.'));
        // The record, the flags and the association are all checked before anything is written, so
        // a refused call leaves the item unchanged.
        const QString name = st.recordName(type->number, ienOf(a.value(3)));
        if (name.isEmpty())
            return errorReply(QStringLiteral("The ") + QString::fromLatin1(type->name).toLower() + QStringLiteral(" was not found."));
        if (!flagText(a.value(5)) || !flagText(a.value(6)) || !flagText(a.value(7)))
            return errorReply(QStringLiteral("The flags must be 0 or 1."));
        // Piece 5 decides between the two uses: empty adds a new association, an IEN edits that
        // one. An IEN that the item does not have is refused and not taken as an add.
        BillAssociation *edited = nullptr;
        for (BillAssociation &x : i->associations) {
            if (!a.value(4).isEmpty() && x.ien == ienOf(a.value(4)))
                edited = &x;
        }
        if (!a.value(4).isEmpty() && !edited)
            return errorReply(QStringLiteral("The association was not found."));
        if (!edited) {
            st.associate(*i, type->number, ienOf(a.value(3)), false, false, false);
            // The pointer is taken only after the append, which may move the list's elements.
            edited = &i->associations.last();
        }
        // New and edited associations are filled by the same lines. autoAdd wins when both add
        // flags are sent: "1" and "1" store autoAdd on and defaultAdd off. askCharge is no piece
        // of this call, so an edit keeps its value.
        edited->type = type->number;
        edited->record = ienOf(a.value(3));
        edited->name = name;
        edited->autoAdd = a.value(5) == QLatin1String("1");
        edited->defaultAdd = !edited->autoAdd && a.value(6) == QLatin1String("1");
        edited->noDuplicates = a.value(7) == QLatin1String("1");
        return RpcReply::text(QString::number(edited->ien));
    });
    handle("TAVCPTPR DELASSOC", [](State &st, const QStringList &a, const RpcContext &) {
        Bill *b = st.bill(a.value(0));
        BillItem *i = b ? st.item(*b, a.value(1)) : nullptr;
        if (a.size() != 3 || !i)
            return errorReply(QStringLiteral("The super-bill item was not found."));
        // removeIf answers how many associations it removed, so 0 means that the IEN was not on
        // this item.
        if (!i->associations.removeIf([&](const BillAssociation &x) { return x.ien == ienOf(a.value(2)); }))
            return errorReply(QStringLiteral("The association was not found."));
        return RpcReply::text(QStringLiteral("1"));
    });
    handle("TAVCPTPR SETACHK", [](State &st, const QStringList &a, const RpcContext &) {
        Bill *b = st.bill(a.value(0));
        BillItem *i = b ? st.item(*b, a.value(1)) : nullptr;
        if (a.size() != 5 || !i)
            return errorReply(QStringLiteral("The super-bill item was not found."));
        BillAssociation *x = nullptr;
        for (BillAssociation &candidate : i->associations) {
            if (candidate.ien == ienOf(a.value(2)))
                x = &candidate;
        }
        if (!x)
            return errorReply(QStringLiteral("The association was not found."));
        const int flag = ienOf(a.value(3));
        // The range check must come before the flag is used, because flag - 1 is the index into
        // the four pointers below. Flag 2 with value 1 turns defaultAdd on and autoAdd off; flag 2
        // with value 0 touches defaultAdd alone.
        if (flag < 1 || flag > 4 || !flagText(a.value(4)))
            return errorReply(QStringLiteral("The flag must be 1 to 4 and its value 0 or 1."));
        const bool on = a.value(4) == QLatin1String("1");
        bool *flags[] = {&x->autoAdd, &x->defaultAdd, &x->noDuplicates, &x->askCharge};
        *flags[flag - 1] = on;
        // An entry added by itself is never only offered, and the other way round.
        if (on && flag == 1)
            x->defaultAdd = false;
        if (on && flag == 2)
            x->autoAdd = false;
        return RpcReply::text(QStringLiteral("1"));
    });
    // Pieces: 1 bill, 2 CPT IEN, 3 narrative, 4 "1" to delete, 5 CPT code (an import),
    // 6 frequency (an import), 7 "1" for an add by the user, 8 the item (a delete).
    handle("TAVCPTPR SETITEM", [](State &st, const QStringList &a, const RpcContext &) {
        Bill *b = st.bill(a.value(0));
        if (!b)
            return errorReply(QStringLiteral("The super-bill was not found."));
        if (a.size() < 6 || a.size() > 8)
            return errorReply(QStringLiteral("An item takes six to eight pieces."));
        // A delete is settled before the checks on code, frequency and narrative, so those pieces
        // do not matter to it.
        if (a.value(3) == QLatin1String("1")) {
            return demo::removeItem(b->items, &BillItem::cpt, a) ? RpcReply::text(QStringLiteral("1"))
                                                                 : errorReply(QStringLiteral("The super-bill item was not found."));
        }
        const demo::CptCode *c = nullptr;
        // The CPT IEN wins when it is sent, and the code in piece 5 is read only without it. The
        // error below quotes whichever of the two was used.
        if (!a.value(1).isEmpty()) {
            c = demo::cptByIen(ienOf(a.value(1)));
        } else {
            for (const demo::CptCode &candidate : demo::cptCodes()) {
                if (candidate.code == a.value(4).trimmed())
                    c = &candidate;
            }
        }
        // The entry that stands for an uncoded procedure exists in the CPT table but may not
        // become an item.
        if (!c || c->ien == demo::uncodedCptIen)
            return errorReply(QStringLiteral("The CPT code ") + (a.value(1).isEmpty() ? a.value(4) : a.value(1))
                              + QStringLiteral(" was not found."));
        // Checked before the conversion below, since toInt would quietly turn other text into 0.
        if (!demo::isCount(a.value(5)))
            return errorReply(QStringLiteral("The frequency must be a whole number."));
        if (a.value(2).size() > 240)
            return errorReply(QStringLiteral("The narrative is longer than 240 characters."));
        // The same CPT may be added again and becomes a second item. The charge is left empty
        // because the call has no piece for it. The answer is the new item's IEN.
        return RpcReply::text(QString::number(st.addItem(*b, c->ien, a.value(2).trimmed(), a.value(5).toInt(), QString())));
    });
    // "bill^CPT^1" or "bill^CPT^-1" when an item is ticked or unticked; "bill^^^0" resets.
    handle("TAVCPTPR SETFREQ", [](State &st, const QStringList &a, const RpcContext &) {
        Bill *b = st.bill(a.value(0));
        return b ? demo::setFrequency(b->items, &BillItem::cpt, a, QStringLiteral("The CPT code is not on the super-bill."))
                 : errorReply(QStringLiteral("The super-bill was not found."));
    });
    handle("TAVCPTPR VSTASSOC", [](State &st, const QStringList &a, const RpcContext &) {
        Bill *b = st.bill(a.value(0));
        BillItem *i = b ? st.item(*b, a.value(1)) : nullptr;
        if (a.size() != 3 || !i)
            return errorReply(QStringLiteral("The super-bill item was not found."));
        // Without a visit the search would have nothing to compare with, so this is an error and
        // not an empty list.
        if (!ienOf(a.value(2)))
            return errorReply(QStringLiteral("A visit is required."));
        return lines(st.visitEntries(*i, ienOf(a.value(2))));
    });

    handle("TAVCPTPR SETCAT", [](State &st, const QStringList &a, const RpcContext &) {
        return demo::saveCategory(st.bills, st.lastBill, a, QStringLiteral("super-bill"));
    });
    handle("TAVCPTPR GETMGRS", [](State &st, const QStringList &a, const RpcContext &) {
        const Bill *b = st.bill(a.value(0));
        return b ? demo::managerRecords(*b) : errorReply(QStringLiteral("The super-bill was not found."));
    });
    handle("TAVCPTPR SETMGR", [](State &st, const QStringList &a, const RpcContext &) {
        Bill *b = st.bill(a.value(0));
        return b ? demo::setManager(*b, a, QStringLiteral("super-bill")) : errorReply(QStringLiteral("The super-bill was not found."));
    });
    // The CPT categories: "name^IEN" for the copy form, the general lookup's records for its
    // nine pieces.
    handle("TAVCPTPR OTHCATS", [](State &, const QStringList &a, const RpcContext &) {
        // The number of pieces alone tells the two callers apart. In a lookup, piece 2 is the
        // start of the name, raised to capitals because the names are in capitals: "vac" answers
        // "2^^VACCINES", and an empty piece lists every category. The copy form gets "VACCINES^2".
        const bool lookup = a.size() == 9;
        QStringList out;
        for (const CptCategory &c : cptCategories()) {
            const QString name = QString::fromLatin1(c.name);
            if (!lookup)
                out << name + caret + QString::number(c.ien);
            else if (name.startsWith(a.value(1).toUpper()))
                out << QString::number(c.ien) + QStringLiteral("^^") + name;
        }
        return lines(out);
    });
    // One handler body serves both copies: piece 1 is the source, a super-bill or a CPT category,
    // and piece 2 is the target super-bill. The flag is captured by value because it belongs to a
    // single pass of the loop.
    for (const char *rpc : {"TAVCPTPR CLONE", "TAVCPTPR CLONEOTH"}) {
        const bool fromCategory = QByteArrayView(rpc).endsWith("CLONEOTH");
        handle(rpc, [fromCategory](State &st, const QStringList &a, const RpcContext &) {
            Bill *target = st.bill(a.value(1));
            if (a.size() != 2 || !target)
                return errorReply(QStringLiteral("The target super-bill was not found."));
            if (fromCategory) {
                const CptCategory *category = nullptr;
                for (const CptCategory &c : cptCategories()) {
                    if (c.ien == ienOf(a.value(0)))
                        category = &c;
                }
                if (!category)
                    return errorReply(QStringLiteral("The CPT category was not found."));
                // A count of 0 leaves the frequency of a CPT already on the bill as it is and
                // starts a new one at 0.
                for (int cpt : category->codes)
                    st.addOrCount(*target, cpt, 0);
                return RpcReply::text(QStringLiteral("1"));
            }
            const Bill *source = st.bill(a.value(0));
            if (!source)
                return errorReply(QStringLiteral("The source super-bill was not found."));
            if (source->ien == target->ien)
                return errorReply(QStringLiteral("A super-bill cannot be copied to itself."));
            const QList<BillItem> items = source->items;
            for (const BillItem &i : items) {
                // The target is searched afresh for each item, including those just copied. A CPT
                // that stands twice on the source thus arrives once, as its first item, and an
                // item already on the target keeps its own narrative, charge and associations.
                bool present = false;
                for (const BillItem &t : target->items)
                    present = present || t.cpt == i.cpt;
                if (present)
                    continue;
                // The copy keeps narrative, frequency, charge and flags but gets new IENs for
                // itself and its associations, so that IENs stay unique across the bills and later
                // edits of the copy do not touch the source.
                BillItem copy = i;
                copy.ien = ++st.lastItem;
                for (BillAssociation &x : copy.associations)
                    x.ien = ++st.lastAssociation;
                target->items << copy;
            }
            return RpcReply::text(QStringLiteral("1"));
        });
    }
    // Fills the target from the visits between the dates (FileMan days, pieces 6 and 7) of
    // the provider or clinic: here the demo visit, when it matches, counting each CPT of the
    // chosen data sets once.
    handle("TAVCPTPR QUERY", [](State &st, const QStringList &a, const RpcContext &) {
        Bill *target = st.bill(a.value(0));
        if (a.size() != 17 || !target)
            return errorReply(QStringLiteral("The query takes seventeen pieces and a target super-bill."));
        demo::QueryRange range;
        // The helper answers an error text, where empty means that the range was filled in.
        if (const QString error = demo::readQueryRange(a, range); !error.isEmpty())
            return errorReply(error);
        // A query that matches no visit is still a success; the target just stays as it was.
        if (!range.coversDemoVisit())
            return RpcReply::text(QStringLiteral("1"));
        // The order is that of the request: pieces 9 to 14 are the "1" flags of these sets, so
        // moving a name would read another set's flag.
        static const char *const sets[] = {"MEDICAL", "SURGICAL", "ANESTHESIA", "LABORATORY", "RADIOLOGY", "HCPCS"};
        for (const DemoServiceModule::Service &s : st.services.services(demo::visit.ien)) {
            // Procedures and transaction codes are passed over, because their code IENs would be
            // looked up in the wrong file.
            const demo::CptCode *c = s.kind == DemoServiceModule::Kind::Cpt ? demo::cptByIen(s.code) : nullptr;
            if (!c)
                continue;
            // The E&M codes have no flag of their own and are chosen with the medical ones. An
            // office visit on the demo visit is thus counted when piece 9 is "1".
            const QString set = c->codeSet == QLatin1String("E&M") ? QStringLiteral("MEDICAL") : c->codeSet;
            for (int i = 0; i < 6; ++i) {
                // Repeating the same query counts again: a CPT first added with frequency 1 has 2
                // after the second run.
                if (set == QLatin1String(sets[i]) && a.value(8 + i) == QLatin1String("1"))
                    st.addOrCount(*target, c->ien, 1);
            }
        }
        return RpcReply::text(QStringLiteral("1"));
    });

    // These three tables are served as files for lookups by file number. Each entry gives its name
    // as field ".01"; the clinics also carry their code as field "1".
    demo::FileTable clinicFile{QStringLiteral("40.7"), {}, {}};
    for (const demo::Coded &c : demo::clinics())
        clinicFile.entries << demo::FileEntry{c.ien, {{QStringLiteral(".01"), c.name}, {QStringLiteral("1"), c.code}}};
    demo::FileTable disciplineFile{QStringLiteral("7"), {}, {}};
    for (const demo::Coded &d : demo::disciplines())
        disciplineFile.entries << demo::FileEntry{d.ien, {{QStringLiteral(".01"), d.name}}};
    demo::FileTable examFile{QStringLiteral("9999999.15"), {}, {}};
    for (const demo::Coded &e : demo::exams())
        examFile.entries << demo::FileEntry{e.ien, {{QStringLiteral(".01"), e.name}}};
    demo::serveFiles(server, {clinicFile, disciplineFile, examFile});
}

} // namespace zv::testkit
