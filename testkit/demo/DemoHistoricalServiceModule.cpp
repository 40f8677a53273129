/*
 * Keeps the demo patients' services of past visits and other places in one map and answers three
 * calls about them. The calls are chained with the visit services: a handler returns an empty
 * optional when the form of the call or the entry number is not its own, and an error reply when
 * the form is its own but a value is bad. The handlers share the state by pointer, and its mutex
 * guards the entries and counters. Storing or deleting an entry by call posts an event for the
 * patient; the entries the constructor adds post none.
 */
#include "testkit/demo/DemoHistoricalServiceModule.h"

#include "common/mstrings/Delimiters.h"
#include "testkit/demo/DemoCodes.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoServiceModule.h"
#include "testkit/demo/DemoSupport.h"

#include <QMap>

#include <mutex>

namespace zv::testkit {

using demo::errorReply;
using demo::ienOf;
using demo::lines;

namespace {

// The names piece 4 of a list call may hold. typeOf yields four of them, so Medical, Anesthesia
// and Dental are accepted and list no services, while All skips the type test.
const QStringList types{QStringLiteral("Surgical"),   QStringLiteral("Medical"),       QStringLiteral("Anesthesia"),
                        QStringLiteral("Radiology"),  QStringLiteral("Laboratory"),    QStringLiteral("Dental"),
                        QStringLiteral("Miscellaneous"), QStringLiteral("All")};
constexpr int firstEntry = 60001;
constexpr int firstVisit = 9001;

// Filled by position in the brace lists below, so a change in the field order must be carried into
// them. A nonzero location goes with an empty otherPlace, and the other way round.
struct HistoricalEntry
{
    int dfn = 0;
    int ien = 0;
    int visit = 0;
    QDate date;
    int cpt = 0;
    QString narrative;
    int location = 0;      // the facility's IEN, 0 for another place
    QString otherPlace;    // the place as typed
    int provider = 0;
    bool locked = false;
};

// For DFN 5 the event is "TKC.5.CPT". Both callers still hold the state's mutex, which is not
// recursive, so nothing run by postEvent on this thread may lock it again.
void postChange(const RpcContext &call, int dfn)
{
    call.server.postEvent(QStringLiteral("TKC.%1.CPT").arg(dfn), QString());
}

} // namespace

struct DemoHistoricalServiceModule::State
{
    mutable std::mutex mutex;
    // Read by the installed handlers through the shared state, so it must outlive them as well as
    // the module.
    const DemoServiceModule &services;
    QMap<int, HistoricalEntry> entries;
    int lastEntry = firstEntry - 1;
    int lastVisit = firstVisit - 1;

    explicit State(const DemoServiceModule &s) : services(s) {}

    void add(HistoricalEntry e)
    {
        // Steps over the child's fixed numbers: once 60100 is given, 60101 and 60102 are taken and
        // the next entry gets 60103.
        do {
            e.ien = ++lastEntry;
        } while (entries.contains(e.ien));
        e.visit = ++lastVisit;
        entries.insert(e.ien, e);
    }

    QString record(const HistoricalEntry &e) const
    {
        const demo::CptCode *c = demo::cptByIen(e.cpt);
        // Index n is piece n + 1, so the CPT in f[12] is piece 13. Unset places stay empty and
        // keep the later pieces in position.
        QStringList f(19);
        f[0] = demo::dateText(e.date);
        // A place typed under "Other" is listed as the user typed it.
        f[2] = e.location ? demo::visit.locationName : e.otherPlace;
        f[3] = c ? c->code : QString();
        f[4] = c ? c->shortName : QString();
        f[5] = e.narrative;
        f[10] = QString::number(e.ien);
        f[11] = QString::number(e.visit);
        f[12] = QString::number(e.cpt);
        f[13] = QStringLiteral("1");
        f[14] = demo::providerName(e.provider);
        f[17] = e.locked ? QStringLiteral("1") : QStringLiteral("0");
        // A delete must send this same file back as its second piece.
        f[18] = demo::vCptFile;
        return f.join(caret);
    }
};

DemoHistoricalServiceModule::DemoHistoricalServiceModule(const DemoServiceModule &services)
    : m_state(std::make_shared<State>(services))
{
    State &s = *m_state;
    const QDate today = demo::today();
    const int duz = demo::user.duz;
    const int first = demo::patient.dfn;
    // The two zeros stand for the entry and visit numbers, which add fills in: 60001 to 60004 and
    // 9001 to 9004 for these four.
    s.add({first, 0, 0, today.addDays(-400), 71046, QString(), demo::visit.locationIen, QString(), duz, false});
    s.add({first, 0, 0, today.addDays(-400), 81002, QString(), demo::visit.locationIen, QString(), duz, false});
    s.add({first, 0, 0, today.addDays(-95), 11042, QStringLiteral("Wound debridement, left heel"), 0,
           QStringLiteral("County Hospital"), duz, false});
    s.add({first, 0, 0, today.addDays(-3000), 99213, QString(), 0, QStringLiteral("Previous practice"), duz, true});
    // The child's at the children's hospital, each on a visit of its own, numbered apart: a
    // chest film when he had pneumonia, and a dog bite cleaned.
    const HistoricalEntry child[] = {
        {demo::child.dfn, 60101, 9101, today.addDays(-200), 71046, QStringLiteral("Chest film, pneumonia"), 0,
         QStringLiteral("Children's Hospital"), 10, false},
        {demo::child.dfn, 60102, 9102, today.addDays(-150), 11042, QStringLiteral("Dog bite, right hand, cleaned"), 0,
         QStringLiteral("Children's Hospital"), 10, false}};
    // Inserted past add, which would replace the fixed numbers.
    for (const HistoricalEntry &e : child)
        s.entries.insert(e.ien, e);
}

QString DemoHistoricalServiceModule::typeOf(int cpt)
{
    // The ranges the historical service form moves its filter by after a save, so that the saved
    // service is listed where the filter goes: every number below 70000 and 90000 to 99999
    // (office visits, vaccines) are surgical.
    if (cpt >= 70000 && cpt <= 79999)
        return QStringLiteral("Radiology");
    if (cpt >= 80000 && cpt <= 89999)
        return QStringLiteral("Laboratory");
    if (cpt >= 100000)
        return QStringLiteral("Miscellaneous");
    return QStringLiteral("Surgical");
}

QStringList DemoHistoricalServiceModule::records(int dfn) const
{
    std::lock_guard lock(m_state->mutex);
    QStringList out;
    for (const HistoricalEntry &e : m_state->entries) {
        if (e.dfn == dfn)
            out << m_state->record(e);
    }
    return out;
}

void DemoHistoricalServiceModule::install(LoopbackBrokerServer &server)
{
    const std::shared_ptr<State> s = m_state;

    // "DFN^count^^type": the patient's services of every visit under one type.
    demo::chainHandler(server, QStringLiteral("TAVVCPT GET"), [s](const RpcContext &call) -> std::optional<RpcReply> {
        const QStringList a = call.request.paramText(1).split(caret);
        // Four pieces, the third empty and a type in the fourth, such as "5^20^^Radiology". The
        // type in capitals belongs to the visit services.
        if (a.size() != 4 || !a.value(2).isEmpty() || a.value(3).isEmpty() || a.value(3) == QLatin1String("SURGICAL"))
            return std::nullopt;
        const demo::Visit *open = demo::openVisitOf(ienOf(a.value(0)));
        if (!open)
            return errorReply(QStringLiteral("The patient was not found."));
        const QString type = a.value(3);
        if (!types.contains(type))
            return errorReply(QStringLiteral("Unknown service type: ") + type);
        // A missing or zero count lists up to 250.
        const int limit = ienOf(a.value(1)) ? ienOf(a.value(1)) : 250;
        const bool all = type == QLatin1String("All");
        QStringList out;
        // The open visit's services, kept by the visit services module.
        for (const QString &line : s->services.records(open->ien)) {
            // Piece 13 is the CPT, as in record. A line without one appears under All alone, since
            // typeOf(0) would call it surgical.
            const int cpt = demo::piece(line, 13).toInt();
            if (all || (cpt && typeOf(cpt) == type))
                out << line;
        }
        std::lock_guard lock(s->mutex);
        for (const HistoricalEntry &e : s->entries) {
            if (e.dfn == open->dfn && (all || typeOf(e.cpt) == type))
                out << s->record(e);
        }
        // The limit spans both sources with the open visit's lines first, so the historical ones
        // are cut: 3 and 4 lines under a limit of 5 leave 2 historical.
        return lines(out.mid(0, limit));
    });

    // Sixteen pieces, the last two "1": a service given elsewhere or earlier.
    demo::chainHandler(server, QStringLiteral("TAVVCPT SET"), [s](const RpcContext &call) -> std::optional<RpcReply> {
        const QStringList a = call.request.paramText(1).split(caret);
        if (a.size() != 16 || a.value(14) != QLatin1String("1") || a.value(15) != QLatin1String("1"))
            return std::nullopt;
        const demo::Patient *patient = demo::patientOf(ienOf(a.value(2)));
        if (!patient)
            return errorReply(QStringLiteral("The patient was not found."));
        const QDate date = demo::readDate(a.value(3));
        if (!date.isValid() || a.value(3).contains(QLatin1Char('/')))
            return errorReply(QStringLiteral("The date of the historical visit is not a FileMan date."));
        // Today is refused too; yesterday is the latest date taken.
        if (date >= demo::today())
            return errorReply(QStringLiteral("The date of the historical visit must be in the past."));
        if (date < patient->dob)
            return errorReply(QStringLiteral("The date of the historical visit is before the patient's birth."));
        const int cpt = a.value(1).isEmpty() ? demo::uncodedCptIen : ienOf(a.value(1));
        if (!demo::cptByIen(cpt))
            return errorReply(QStringLiteral("The CPT code was not found."));
        if (a.value(4) != QLatin1String("1"))
            return errorReply(QStringLiteral("A historical service has the quantity 1."));
        const int provider = ienOf(a.value(7));
        if (demo::providerName(provider).isEmpty())
            return errorReply(QStringLiteral("The provider was not found."));
        if (a.value(10).size() > 80)
            return errorReply(QStringLiteral("The narrative is longer than 80 characters."));
        const bool facility = !a.value(12).isEmpty();
        if (facility && ienOf(a.value(12)) != demo::visit.locationIen)
            return errorReply(QStringLiteral("The location was not found."));
        // Equal when both places are given or both are missing; exactly one passes.
        if (facility == !a.value(13).isEmpty())
            return errorReply(QStringLiteral("A historical visit takes either a location or another place."));
        if (!a.value(13).isEmpty() && a.value(13).trimmed().size() < 2)
            return errorReply(QStringLiteral("The place must be 2 to 30 characters."));
        std::lock_guard lock(s->mutex);
        // Stored after the checks, so a refused call changes nothing. A longer place is cut to 30
        // characters.
        s->add({patient->dfn, 0, 0, date, cpt, a.value(10).trimmed(), facility ? ienOf(a.value(12)) : 0,
                a.value(13).trimmed().left(30), provider, false});
        postChange(call, patient->dfn);
        // Still under the lock, so this is the number add has just given.
        return RpcReply::text(QString::number(s->lastEntry));
    });

    demo::chainHandler(server, QStringLiteral("TAVVCPT DEL"), [s](const RpcContext &call) -> std::optional<RpcReply> {
        const QStringList a = call.request.paramText(1).split(caret);
        std::lock_guard lock(s->mutex);
        const auto it = s->entries.find(ienOf(a.value(0)));
        // An unknown number may be an entry of the visit services, so the call goes on to them.
        // Past this test the entry is ours and a bad form is an error.
        if (it == s->entries.end())
            return std::nullopt;
        if (a.size() != 2 || a.value(1) != demo::vCptFile)
            return errorReply(QStringLiteral("A delete takes the entry and its visit file."));
        if (it->locked)
            return errorReply(QStringLiteral("The entry is locked and cannot be deleted."));
        // Read before the erase, which ends the iterator.
        const int dfn = it->dfn;
        s->entries.erase(it);
        postChange(call, dfn);
        return RpcReply::text(QStringLiteral("1"));
    });
}

} // namespace zv::testkit
