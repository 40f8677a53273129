/*
 * Keeps the services of the demo visits (CPT codes, ICD procedures and transaction codes) in one
 * map and serves the calls that list, save, delete and look them up. A save handler splits its
 * argument, checks the pieces, fills a copy of the entry and hands it to the shared state, which
 * numbers and stores it and posts the change to the patient's subscribers. The vaccine methods go
 * the same way, so a service filed with a vaccination looks like one entered by hand. The state's
 * mutex guards the map, and the state's own methods expect it to be held already.
 */
#include "testkit/demo/DemoServiceModule.h"

#include "common/mstrings/Delimiters.h"
#include "testkit/broker/SiteModule.h"
#include "testkit/demo/DemoCodes.h"
#include "testkit/demo/DemoDiagnosisModule.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoSupport.h"

#include <QMap>
#include <QRegularExpression>

#include <mutex>

namespace zv::testkit {

using demo::errorReply;
using demo::ienOf;
using demo::lines;
using demo::piece;

namespace {

using Kind = DemoServiceModule::Kind;

// One record for the three kinds of service. The IENs run in one series over the kinds, so an IEN
// alone finds an entry, and the kind tells which visit file it belongs to.
struct ServiceEntry
{
    // 0 until the entry is stored: State::save takes 0 to mean a new entry.
    int ien = 0;
    int visit = 0;
    Kind kind = Kind::Cpt;
    // An IEN whose table depends on the kind: CPT codes, ICD procedures or transaction codes. Read
    // it only together with kind.
    int code = 0;
    int quantity = 1;
    int diagnosis = 0; // the ICD IEN of one of the visit's diagnoses
    int modifier1 = 0;
    int modifier2 = 0;
    int provider = 0;
    // State::store keeps this true for at most one entry per visit and kind.
    bool principal = false;
    QString narrative;
    bool infection = false;
    int operatingProvider = 0;
    int anesthesiologist = 0;
    QString anesthesiaTime;
    int immunization = 0; // the vaccination it was filed for, until an entry of its own takes it
};

// Deletes compare this file with the one the caller names, and record() sends it as the last
// piece.
QString fileOf(Kind kind)
{
    return kind == Kind::Cpt ? demo::vCptFile : kind == Kind::Procedure ? demo::vProcedureFile : demo::vTransactionFile;
}

QString eventSuffix(Kind kind)
{
    return kind == Kind::Cpt ? QStringLiteral("CPT") : kind == Kind::Procedure ? QStringLiteral("PRC") : QStringLiteral("TC");
}

QString modifierPair(int ien)
{
    // Sends the IEN and the text in one piece, as "IEN~code - name". An IEN that the modifier list
    // does not hold gives an empty piece.
    const demo::Coded *m = demo::codedByIen(demo::cptModifiers(), ien);
    return m ? QString::number(m->ien) + QLatin1Char('~') + m->code + QStringLiteral(" - ") + m->name : QString();
}

void postServiceChange(const RpcContext &call, const ServiceEntry &e)
{
    // The data is patient, visit, entry and CPT code. With 7 as the patient of visit 456, the
    // glucose entry posts "7^456^2^82962" to TKC.7.CPT. Other kinds keep the fourth piece but
    // leave it empty.
    const QString dfn = QString::number(demo::patientOfVisit(e.visit));
    const QString data = QStringList{dfn, QString::number(e.visit), QString::number(e.ien),
                                     e.kind == Kind::Cpt ? QString::number(e.code) : QString()}
                             .join(caret);
    // Saves and deletes both come through here, so a listener can't tell them apart by the event
    // and has to read the list again.
    call.server.postEvent(QStringLiteral("TKC.") + dfn + QLatin1Char('.') + eventSuffix(e.kind), data);
    if (e.kind == Kind::Cpt)
        call.server.postEvent(QStringLiteral("VISIT.%1.CPT").arg(e.visit), data);
}

// The CPT codes of the code sets whose flags (pieces 4 to 11 of the lookup) are "0".
bool inCodeSets(const demo::CptCode &c, const QStringList &a)
{
    // The order is the order of the flags: "MEDICAL" is read from a[3], "E&M" from a[6], "HOME
    // HEALTH" from a[10]. Moving a name here would tie it to another flag.
    static const char *const sets[] = {"MEDICAL",   "SURGICAL",   "HCPCS",      "E&M",
                                       "RADIOLOGY", "LABORATORY", "ANESTHESIA", "HOME HEALTH"};
    for (int i = 0; i < 8; ++i) {
        // Only "0" lets a set in, so a flag left empty shuts it out, as does a code set that is
        // not among the eight.
        if (c.codeSet == QLatin1String(sets[i]))
            return a.value(3 + i) == QLatin1String("0");
    }
    return false;
}

bool cptMatches(const demo::CptCode &c, const QString &search, bool lexicon)
{
    const QString s = search.trimmed().toUpper();
    // The uncoded entry shows up only when its own code is being typed. An empty search, which
    // lists the other codes, leaves it out.
    if (c.ien == demo::uncodedCptIen)
        return c.code.startsWith(s) && !s.isEmpty();
    if (s.isEmpty() || c.code.startsWith(s))
        return true;
    if (!lexicon)
        return c.shortName.startsWith(s) || c.description.startsWith(s);
    // In the lexicon search each word typed has to begin a word of the description or begin the
    // short name, in whatever order: "GLU BLOOD" finds what "BLOOD GLU" finds. The plain search
    // above takes the text as one prefix.
    for (const QString &w : s.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!c.description.startsWith(w) && !c.description.contains(QLatin1Char(' ') + w) && !c.shortName.startsWith(w))
            return false;
    }
    return true;
}

} // namespace

// What the module and its handlers share. The methods take no lock themselves: the mutex is not
// recursive, so locking again in here would hang a caller that holds it.
struct DemoServiceModule::State
{
    mutable std::mutex mutex;
    // A reference, not a copy: checks see the visit's diagnoses as they are at that moment, and
    // the diagnosis module has to outlive this state.
    const DemoDiagnosisModule &diagnoses;
    QMap<int, ServiceEntry> entries;
    // The last number add() gave out. Entries stored under a fixed number do not move it.
    int last = 0;

    explicit State(const DemoDiagnosisModule &d) : diagnoses(d) {}

    QString record(const ServiceEntry &e, bool surgicalList) const
    {
        // Always 19 pieces, so the ones not set, such as f[1], go out empty and the later ones
        // keep their places.
        QStringList f(19);
        QString code;
        QString name;
        // The code and name come from the table of the entry's kind. An IEN missing there leaves
        // both empty and the record is still sent.
        if (e.kind == Kind::Cpt) {
            const demo::CptCode *c = demo::cptByIen(e.code);
            code = c ? c->code : QString();
            name = c ? c->shortName : QString();
        } else if (e.kind == Kind::Procedure) {
            const demo::Coded *c = demo::codedByIen(demo::icdProcedures(), e.code);
            code = c ? c->code : QString();
            name = c ? c->name : QString();
        } else {
            const demo::TransactionCode *c = demo::transactionByIen(e.code);
            code = c ? c->code : QString();
            name = c ? c->description : QString();
        }
        const demo::IcdCode *dx = demo::icdByIen(e.diagnosis);
        const demo::Visit *open = demo::openVisit(e.visit);
        // A visit that is not one of the open ones is dated as the first demo visit.
        f[0] = demo::dateText((open ? open : &demo::visit)->when().date());
        f[2] = demo::site.facilityName.toUpper();
        f[3] = code;
        f[4] = name;
        // The education forms list the visit's procedures by this text.
        f[5] = surgicalList && e.narrative.isEmpty() ? name : e.narrative;
        f[6] = dx ? dx->name : QString();
        f[7] = e.principal ? QStringLiteral("Y") : QString();
        f[8] = modifierPair(e.modifier1);
        f[9] = modifierPair(e.modifier2);
        f[10] = QString::number(e.ien);
        f[11] = QString::number(e.visit);
        // The code's IEN goes into one of three pieces by kind: 12 for CPT, 15 for a transaction,
        // 16 for an ICD procedure. The other two stay empty, which lets a reader tell the kind.
        f[12] = e.kind == Kind::Cpt ? QString::number(e.code) : QString();
        f[13] = e.kind == Kind::Cpt ? QString::number(e.quantity) : QString();
        f[14] = demo::providerName(e.provider);
        f[15] = e.kind == Kind::Transaction ? QString::number(e.code) : QString();
        f[16] = e.kind == Kind::Procedure ? QString::number(e.code) : QString();
        f[17] = QStringLiteral("0");
        f[18] = fileOf(e.kind);
        return f.join(caret);
    }

    int add(ServiceEntry e)
    {
        // Steps over numbers already taken. The child's entry is stored as 901, so after 900 the
        // next new entry gets 902 instead of overwriting it.
        do {
            e.ien = ++last;
        } while (entries.contains(e.ien));
        store(e);
        return e.ien;
    }

    void store(const ServiceEntry &e)
    {
        // A new principal takes the flag from the others of its visit and kind before it is
        // stored. If entry 2 of visit 456 is saved as principal, entry 1 loses the flag; an ICD
        // procedure of the same visit keeps its own.
        if (e.principal) {
            for (ServiceEntry &other : entries) {
                if (other.visit == e.visit && other.kind == e.kind)
                    other.principal = false;
            }
        }
        entries.insert(e.ien, e);
    }

    // Stores a new or changed entry, tells the listeners and answers its IEN.
    RpcReply save(ServiceEntry &e, const RpcContext &call)
    {
        // An entry with an IEN replaces the stored one. A new one gets its number written back
        // into e before the event is built, since the event carries the IEN, and
        // fileVaccineService reads it from there too.
        if (e.ien)
            store(e);
        else
            e.ien = add(e);
        postServiceChange(call, e);
        return RpcReply::text(QString::number(e.ien));
    }

    bool hasPrincipal(int visit, Kind kind) const
    {
        // Looks within one kind, as store() does: a principal ICD procedure does not count against
        // a CPT code.
        for (const ServiceEntry &e : entries) {
            if (e.visit == visit && e.kind == kind && e.principal)
                return true;
        }
        return false;
    }

    // An error text when the diagnosis is not one of the visit's.
    QString checkDiagnosis(int visit, const QString &text) const
    {
        // The diagnosis is optional: no text passes. Text that yields 0 is refused even if a
        // stored diagnosis had the number 0.
        if (text.isEmpty())
            return {};
        const int icd = ienOf(text);
        for (const DemoDiagnosisModule::Diagnosis &d : diagnoses.diagnoses(visit)) {
            if (icd && d.icdIen == icd)
                return {};
        }
        return QStringLiteral("The diagnosis is not one of the visit's.");
    }

    // The entry changed by a save (piece given) or a new one; an error text when the entry
    // is not there or is another kind of service.
    QString entryToChange(const QString &ienText, int visit, Kind kind, ServiceEntry &e) const
    {
        // Starts from a blank entry, so a new one carries nothing over from the caller. For a
        // change, e becomes a copy of the stored entry: a call refused later leaves the stored one
        // untouched, and fields the call does not set keep their values.
        e = ServiceEntry();
        e.visit = visit;
        e.kind = kind;
        if (ienText.isEmpty())
            return {};
        const auto it = entries.constFind(ienOf(ienText));
        // The visit and the kind have to match as well, because the IENs are shared: entry 4, the
        // transaction, can't be changed through the CPT call.
        if (it == entries.cend() || it->visit != visit || it->kind != kind)
            return QStringLiteral("The service was not found on the visit.");
        e = *it;
        return {};
    }

    // An empty file skips the file check. Every path returns a reply, so the handlers may
    // dereference the result without testing it.
    std::optional<RpcReply> remove(int ien, const QString &file, const RpcContext &call)
    {
        const auto it = entries.constFind(ien);
        if (it == entries.cend())
            return errorReply(QStringLiteral("The service was not found."));
        if (!file.isEmpty() && file != fileOf(it->kind))
            return errorReply(QStringLiteral("The service is not in visit file ") + file + QLatin1Char('.'));
        // Copied before the removal, because the event still needs the visit, kind and code and
        // the iterator is no longer valid afterwards.
        const ServiceEntry gone = *it;
        entries.remove(ien);
        postServiceChange(call, gone);
        return RpcReply::text(QStringLiteral("1"));
    }
};

DemoServiceModule::DemoServiceModule(SiteModule &site, const DemoDiagnosisModule &diagnoses)
    : m_state(std::make_shared<State>(diagnoses))
{
    for (const char *name : {"TAV ENABLE CHARGEMASTER ENTRY", "TAV ENABLE ICD PROCEDURE ENTRY"}) {
        // The parameter is defined first and then given its value. mid(4) drops "TAV ", which
        // leaves "enable chargemaster entry" as the text.
        site.defineParameter({QString::fromLatin1(name), QLatin1Char('Y'), QString(),
                              QString::fromLatin1(name).mid(4).toLower(), QStringLiteral("Offered by the visit services control.")});
        site.setValue(QString::fromLatin1(name), QStringLiteral("SYS"), QStringLiteral("1"));
    }
    // The sample entries go in through add(), not save(): there is no call to answer and no event
    // to post. They get the IENs 1 to 4.
    State &s = *m_state;
    const int visit = demo::visit.ien;
    const int duz = demo::user.duz;
    ServiceEntry office;
    office.visit = visit;
    office.code = 99213;
    office.diagnosis = 1;
    office.modifier1 = 1;
    office.provider = duz;
    office.principal = true;
    office.narrative = QStringLiteral("OFFICE VISIT, ESTABLISHED PATIENT");
    s.add(office);
    ServiceEntry glucose;
    glucose.visit = visit;
    glucose.code = 82962;
    glucose.diagnosis = 1;
    glucose.provider = duz;
    glucose.narrative = QStringLiteral("FINGERSTICK GLUCOSE");
    s.add(glucose);
    ServiceEntry flu;
    flu.visit = visit;
    flu.code = 90658;
    flu.diagnosis = 4;
    flu.provider = duz;
    s.add(flu);
    ServiceEntry charge;
    charge.visit = visit;
    charge.kind = Kind::Transaction;
    charge.code = 1;
    charge.provider = duz;
    s.add(charge);

    // The child's open visit, numbered apart: an office visit for his cold.
    ServiceEntry child;
    // store() keeps the given number, so the next new entry is 5, not 902. The principal flag here
    // leaves the one of visit 456 alone, as the visits differ.
    child.ien = 901;
    child.visit = demo::childVisit.ien;
    child.code = 99212;
    child.diagnosis = 6;
    child.provider = duz;
    child.principal = true;
    child.narrative = QStringLiteral("OFFICE VISIT, SICK CHILD");
    s.store(child);
}

QList<DemoServiceModule::Service> DemoServiceModule::services(int visit) const
{
    // The result is built under the lock from copied values, so the caller can go on using it
    // after the lock is released.
    std::lock_guard lock(m_state->mutex);
    QList<Service> out;
    for (const ServiceEntry &e : m_state->entries) {
        if (e.visit != visit)
            continue;
        Service s{e.ien, e.visit, e.kind, e.code, {}, e.narrative};
        // Unused modifiers are 0 and are left out, so the list holds none, one or two.
        for (int m : {e.modifier1, e.modifier2}) {
            if (m)
                s.modifiers << m;
        }
        out << s;
    }
    return out;
}

QStringList DemoServiceModule::records(int visit) const
{
    const State &st = *m_state;
    // The same records as "TAVVCPT GET" sends, of the three kinds, but without its count limit and
    // without the name standing in for a missing narrative.
    return demo::selectLocked(st.mutex, st.entries, [visit](const ServiceEntry &e) { return e.visit == visit; },
                              [&st](const ServiceEntry &e) { return st.record(e, false); });
}

// Files the vaccine's CPT code with its vaccination and answers the new entry's IEN, or 0 when
// nothing was filed.
int DemoServiceModule::fileVaccineService(int visit, int cpt, int provider, int immunization, const RpcContext &call)
{
    std::lock_guard lock(m_state->mutex);
    if (!demo::cptByIen(cpt))
        return 0;
    // A code already on the visit is not filed twice. That entry is not linked to this vaccination
    // either, so removeVaccineService will leave it in place.
    for (const ServiceEntry &e : m_state->entries) {
        if (e.visit == visit && e.kind == Kind::Cpt && e.code == cpt)
            return 0;
    }
    ServiceEntry e;
    e.visit = visit;
    e.code = cpt;
    e.provider = provider;
    // The link that removeVaccineService looks for. "TAVVCPT SET" clears it when a new entry of
    // the same code takes this one over.
    e.immunization = immunization;
    m_state->save(e, call);
    return e.ien;
}

void DemoServiceModule::removeVaccineService(int immunization, const RpcContext &call)
{
    std::lock_guard lock(m_state->mutex);
    int filed = 0;
    for (const ServiceEntry &e : std::as_const(m_state->entries)) {
        // Entries not filed for a vaccination hold 0 here, so without the first test a call with 0
        // would delete an ordinary service.
        if (immunization && e.immunization == immunization)
            filed = e.ien;
    }
    // Removed after the loop, because removing inside it would change the map being walked. If
    // several entries match, the one with the highest IEN goes.
    if (filed)
        m_state->remove(filed, QString(), call);
}

void DemoServiceModule::install(LoopbackBrokerServer &server)
{
    const std::shared_ptr<State> s = m_state;
    const auto handle = demo::lockedHandlers(server, s);

    // "DFN^count^visit" from the services control; "^^visit^SURGICAL" from the education
    // forms, which list the visit's CPT procedures by their text.
    handle("TAVVCPT GET", [](State &st, const QString &arg, const RpcContext &) {
        const QStringList a = arg.split(caret);
        const int visit = ienOf(a.value(2));
        if (!visit)
            return errorReply(QStringLiteral("A visit is required."));
        const int dfn = ienOf(a.value(0));
        const int owner = demo::patientOfVisit(visit);
        // The patient may be left out. When given, it has to be a demo patient and, if the visit's
        // owner is known, that owner.
        if (!a.value(0).isEmpty() && (!demo::patientOf(dfn) || (owner && owner != dfn)))
            return errorReply(QStringLiteral("The patient does not match the visit."));
        const bool surgical = a.value(3) == QLatin1String("SURGICAL");
        // "MEDICAL" (the E&M control's) lists the CPT entries of the medical and E&M codes.
        const bool medical = a.value(3) == QLatin1String("MEDICAL");
        const auto isMedical = [](const ServiceEntry &e) {
            const demo::CptCode *c = e.kind == Kind::Cpt ? demo::cptByIen(e.code) : nullptr;
            return c && (c->codeSet == QLatin1String("MEDICAL") || c->codeSet == QLatin1String("E&M"));
        };
        // A count that is empty or 0 means 100.
        const int limit = ienOf(a.value(1)) ? ienOf(a.value(1)) : 100;
        QStringList out;
        for (const ServiceEntry &e : st.entries) {
            // The map is walked by IEN, so a limit keeps the lowest numbers. "SURGICAL" and
            // "MEDICAL" both narrow the list to CPT entries, the latter to two code sets; without
            // either, the three kinds are listed.
            if (e.visit == visit && (!surgical || e.kind == Kind::Cpt) && (!medical || isMedical(e)) && out.size() < limit)
                out << st.record(e, surgical);
        }
        return lines(out);
    });
    handle("TAVVCPT SET", [](State &st, const QString &arg, const RpcContext &call) {
        // The pieces as read below: a[0] visit, a[1] CPT code, a[4] quantity, a[5] diagnosis, a[6]
        // and a[11] modifiers, a[7] provider, a[8] principal flag, a[9] entry to change, a[10]
        // narrative, a[16] the request to refuse a repeated code. Missing trailing pieces read as
        // empty.
        QStringList a = arg.split(caret);
        // An E&M level sends 11 pieces, without provider or principal flag: the user provides
        // it, as a secondary procedure.
        if (a.size() == 11) {
            if (a.value(7).isEmpty())
                a[7] = QString::number(demo::user.duz);
            if (a.value(8).isEmpty())
                a[8] = QStringLiteral("N");
        } else if (a.size() < 12 || a.size() > 17) {
            return errorReply(QStringLiteral("A procedure takes 11 to 17 pieces."));
        }
        const int visit = ienOf(a.value(0));
        if (const QString error = demo::openVisitError(a.value(0), a.value(2)); !error.isEmpty())
            return errorReply(error);
        ServiceEntry e;
        QString error = st.entryToChange(a.value(9), visit, Kind::Cpt, e);
        if (!error.isEmpty())
            return errorReply(error);
        // No code at all is accepted and filed under the uncoded CPT entry.
        const int cpt = a.value(1).isEmpty() ? demo::uncodedCptIen : ienOf(a.value(1));
        // The vaccine's code filed with its vaccination is the entry a new one of that code is.
        if (a.value(9).isEmpty()) {
            for (const ServiceEntry &filed : st.entries) {
                if (filed.immunization && filed.visit == visit && filed.kind == Kind::Cpt && filed.code == cpt) {
                    // Taking over the filed entry keeps its IEN, so the visit does not end up with
                    // the code twice. With the link cleared, deleting the vaccination later no
                    // longer deletes the service. Both happen on the copy and count only once it
                    // is saved.
                    e = filed;
                    e.immunization = 0;
                    break;
                }
            }
        }
        if (!demo::cptByIen(cpt))
            return errorReply(QStringLiteral("The CPT code was not found."));
        // Allows 1 to 99 without a leading zero: "0", "05" and "100" are refused. Because of this
        // check the toInt() below can't fail, and an empty quantity becomes 1.
        static const QRegularExpression quantity(QStringLiteral("^([1-9]|[1-9][0-9])$"));
        if (!a.value(4).isEmpty() && !quantity.match(a.value(4)).hasMatch())
            return errorReply(QStringLiteral("The quantity must be 1 to 99."));
        error = st.checkDiagnosis(visit, a.value(5));
        if (!error.isEmpty())
            return errorReply(error);
        const int mod1 = ienOf(a.value(6));
        const int mod2 = ienOf(a.value(11));
        // A modifier is refused only when it was sent and is unknown. Empty ones pass, and the
        // test for two equal modifiers skips them too, or two empty ones would count as the same.
        if ((!a.value(6).isEmpty() && !demo::codedByIen(demo::cptModifiers(), mod1))
            || (!a.value(11).isEmpty() && !demo::codedByIen(demo::cptModifiers(), mod2)))
            return errorReply(QStringLiteral("The CPT modifier was not found."));
        if (mod1 && mod1 == mod2)
            return errorReply(QStringLiteral("The two modifiers are the same."));
        if (demo::providerName(ienOf(a.value(7))).isEmpty())
            return errorReply(QStringLiteral("The provider was not found."));
        // A service copied from the patient's history comes without the flag: not principal.
        const QString principal = a.value(8).isEmpty() ? QStringLiteral("N") : a.value(8);
        if (principal != QLatin1String("Y") && principal != QLatin1String("N") && principal != QLatin1String("X"))
            return errorReply(QStringLiteral("The principal procedure flag must be Y, N or X."));
        if (a.value(10).size() > 240)
            return errorReply(QStringLiteral("The provider narrative is longer than 240 characters."));
        // Asked for with "1" in a[16], and only for a new entry. The reply carries the IEN of the
        // entry already there as its third piece, and nothing is stored.
        if (a.value(16) == QLatin1String("1") && a.value(9).isEmpty()) {
            for (const ServiceEntry &other : st.entries) {
                if (other.visit == visit && other.kind == Kind::Cpt && other.code == cpt)
                    return RpcReply::text(QStringLiteral("-1068^") + demo::cptByIen(cpt)->code
                                          + QStringLiteral(" is already on this visit.^") + QString::number(other.ien));
            }
        }
        // The checks are done, so from here on the copy is filled in and saved.
        e.code = cpt;
        e.quantity = a.value(4).isEmpty() ? 1 : a.value(4).toInt();
        e.diagnosis = ienOf(a.value(5));
        e.modifier1 = mod1;
        e.modifier2 = mod2;
        e.provider = ienOf(a.value(7));
        // "X": the super-bill's own item, principal unless the visit has one already.
        e.principal = principal == QLatin1String("Y")
                      || (principal == QLatin1String("X") && !st.hasPrincipal(visit, Kind::Cpt));
        e.narrative = a.value(10).trimmed();
        return st.save(e, call);
    });
    handle("TAVVPRC SET", [](State &st, const QString &arg, const RpcContext &call) {
        // The order differs from the CPT call: a[0] entry to change, a[1] procedure, a[2] visit,
        // a[5] diagnosis, a[6] principal flag, a[7] narrative, a[8] infection flag, a[9] operating
        // provider, a[10] anesthesiologist, a[11] anesthesia minutes.
        const QStringList a = arg.split(caret);
        if (a.size() < 4 || a.size() > 12)
            return errorReply(QStringLiteral("An ICD procedure takes 4 to 12 pieces."));
        const int visit = ienOf(a.value(2));
        if (const QString error = demo::openVisitError(a.value(2), a.value(3)); !error.isEmpty())
            return errorReply(error);
        ServiceEntry e;
        QString error = st.entryToChange(a.value(0), visit, Kind::Procedure, e);
        if (!error.isEmpty())
            return errorReply(error);
        const int procedure = a.value(1).isEmpty() ? demo::uncodedOperationIen : ienOf(a.value(1));
        if (!demo::codedByIen(demo::icdProcedures(), procedure))
            return errorReply(QStringLiteral("The ICD procedure was not found."));
        error = st.checkDiagnosis(visit, a.value(5));
        if (!error.isEmpty())
            return errorReply(error);
        // The short form of four pieces passes these checks, because value() gives an empty string
        // for a piece that was not sent. An empty flag then counts as N.
        for (int i : {6, 8}) {
            if (!a.value(i).isEmpty() && a.value(i) != QLatin1String("Y") && a.value(i) != QLatin1String("N"))
                return errorReply(QStringLiteral("A flag must be Y or N."));
        }
        for (int i : {9, 10}) {
            if (!a.value(i).isEmpty() && demo::providerName(ienOf(a.value(i))).isEmpty())
                return errorReply(QStringLiteral("The provider was not found."));
        }
        // Up to four digits, so at most 9999, and empty is allowed. The text is stored as sent,
        // not as a number.
        static const QRegularExpression minutes(QStringLiteral("^[0-9]{0,4}$"));
        if (!minutes.match(a.value(11)).hasMatch())
            return errorReply(QStringLiteral("The anesthesia time must be a number of minutes."));
        e.code = procedure;
        e.diagnosis = ienOf(a.value(5));
        e.principal = a.value(6) == QLatin1String("Y");
        e.narrative = a.value(7).trimmed();
        e.infection = a.value(8) == QLatin1String("Y");
        e.operatingProvider = ienOf(a.value(9));
        e.anesthesiologist = ienOf(a.value(10));
        e.anesthesiaTime = a.value(11);
        e.provider = demo::user.duz;
        return st.save(e, call);
    });
    handle("TAVVTC SET", [](State &st, const QString &arg, const RpcContext &call) {
        const QStringList a = arg.split(caret);
        if (a.size() < 4 || a.size() > 5)
            return errorReply(QStringLiteral("A transaction code takes four or five pieces."));
        const int visit = ienOf(a.value(2));
        if (const QString error = demo::openVisitError(a.value(2), a.value(3)); !error.isEmpty())
            return errorReply(error);
        ServiceEntry e;
        const QString error = st.entryToChange(a.value(0), visit, Kind::Transaction, e);
        if (!error.isEmpty())
            return errorReply(error);
        const demo::TransactionCode *tc = demo::transactionByIen(ienOf(a.value(1)));
        if (!tc)
            return errorReply(QStringLiteral("The transaction code was not found."));
        // Not to be added twice: the entry already there stands for it.
        if (a.value(4) == QLatin1String("1") && a.value(0).isEmpty()) {
            for (const ServiceEntry &other : st.entries) {
                // Answers the existing IEN as if it had been saved, but stores nothing and posts
                // no event. The CPT call answers a repeated code with -1068 instead.
                if (other.visit == visit && other.kind == Kind::Transaction && other.code == tc->ien)
                    return RpcReply::text(QString::number(other.ien));
            }
        }
        e.code = tc->ien;
        e.provider = demo::user.duz;
        return st.save(e, call);
    });
    // The E&M control's questions: whether this is the patient's first visit (the demo patient
    // has earlier ones), and the clinic code of the visit's clinic (an ordinary clinic).
    handle("TAVUTL FIRVIS", [](State &, const QString &arg, const RpcContext &) {
        if (!demo::patientOf(ienOf(arg)))
            return errorReply(QStringLiteral("The patient was not found."));
        return RpcReply::text(QStringLiteral("0"));
    });
    handle("TAVUTL VCLN", [](State &, const QString &arg, const RpcContext &) {
        if (!demo::isOpenVisit(ienOf(arg)))
            return errorReply(QStringLiteral("The visit was not found."));
        return RpcReply::text(QStringLiteral("12"));
    });
    handle("TAVVCPT DEL", [](State &st, const QString &arg, const RpcContext &call) {
        const QStringList a = arg.split(caret);
        // The visit file may be left out, and then remove() does not compare it. An entry number
        // is required.
        if (a.size() > 2 || !ienOf(a.value(0)))
            return errorReply(QStringLiteral("A delete takes the entry and its visit file."));
        return *st.remove(ienOf(a.value(0)), a.value(1), call);
    });

    handle("TAVVCPT CPTLKUP", [](State &, const QString &arg, const RpcContext &) {
        const QStringList a = arg.split(caret);
        QStringList out;
        // The number of pieces tells the two lookups apart, and they differ in where the text
        // stands and in the order of the columns sent back. This one does not look at the code
        // sets.
        if (a.size() == 9) { // the general lookup: its text second, "IEN^^name^code"
            for (const demo::CptCode &c : demo::cptCodes()) {
                if (cptMatches(c, a.value(1), false))
                    out << QStringList{QString::number(c.ien), QString(), c.shortName, c.code}.join(caret);
            }
            return lines(out);
        }
        if (a.size() != 11)
            return errorReply(QStringLiteral("The CPT lookup takes eleven pieces."));
        // Keeps only what stands before " - ", so a text such as "99213 - OFFICE VISIT" searches
        // by its code.
        const QString search = a.value(0).section(QStringLiteral(" - "), 0, 0);
        for (const demo::CptCode &c : demo::cptCodes()) {
            if (inCodeSets(c, a) && cptMatches(c, search, a.value(1) == QLatin1String("1")))
                out << QStringList{c.shortName, QString::number(c.ien), c.code, c.description}.join(caret);
        }
        return lines(out);
    });
    handle("TAVVCPT IMMCK", [](State &, const QString &arg, const RpcContext &) {
        const int cpt = ienOf(arg);
        if (!cpt)
            return errorReply(QStringLiteral("A CPT entry is required."));
        for (const demo::Vaccine &v : demo::vaccines()) {
            // The first active vaccine with this CPT code answers. A code that belongs to none
            // gets an empty reply, not an error.
            if (v.cptIen == cpt && v.active)
                return RpcReply::text(QString::number(v.ien) + caret + v.name);
        }
        return RpcReply::text(QString());
    });
    handle("TAVVTC CMLKUP", [](State &, const QString &arg, const RpcContext &) {
        const QString s = piece(arg, 2).toUpper();
        QStringList out;
        for (const demo::TransactionCode &c : demo::transactionCodes()) {
            // The text has to begin the code or the description. An empty one lists every
            // transaction code.
            if (s.isEmpty() || c.code.startsWith(s) || c.description.startsWith(s))
                out << QStringList{QString::number(c.ien), c.code, c.description, c.can, c.serviceClass}.join(caret);
        }
        return lines(out);
    });
    // The details of a transaction code, one per line: the form reads lines 0, 2, 4, 6, 10,
    // 16 and 18; the lines between carry the internal values beside them.
    handle("TAVVTC GETTC", [](State &, const QString &arg, const RpcContext &) {
        const demo::TransactionCode *c = demo::transactionByIen(ienOf(arg));
        if (!c)
            return errorReply(QStringLiteral("The transaction code was not found."));
        const demo::CptCode *cpt = demo::cptByIen(c->cptIen);
        QStringList out(19);
        out[0] = c->serviceClass;
        out[2] = cpt ? cpt->code + QStringLiteral(" - ") + cpt->shortName : QString();
        out[3] = cpt ? QString::number(cpt->ien) : QString();
        out[6] = c->revenueCode;
        out[8] = c->code;
        out[9] = c->description;
        out[10] = c->can;
        out[16] = c->department;
        out[18] = c->charge;
        return lines(out);
    });

    // A second way to delete, by visit file and entry. It ends in the same remove(), which refuses
    // an entry whose kind belongs to another of the three files.
    demo::serveVisitFileDelete<State>(server, s, {demo::vCptFile, demo::vProcedureFile, demo::vTransactionFile},
                                      [](State &st, const QString &file, int ien, const RpcContext &call) {
                                          return *st.remove(ien, file, call);
                                      });

    demo::FileTable modifiers{QStringLiteral("9999999.88"), {}, {}};
    for (const demo::Coded &m : demo::cptModifiers())
        modifiers.entries << demo::FileEntry{m.ien, {{QStringLiteral(".01"), m.code}, {QStringLiteral(".02"), m.name}}};
    demo::FileTable procedures{QStringLiteral("80.1"), {}, {}};
    for (const demo::Coded &p : demo::icdProcedures()) {
        // The uncoded operation is not offered in the lookup, though "TAVVPRC SET" files it when
        // no procedure is sent.
        if (p.ien != demo::uncodedOperationIen)
            procedures.entries << demo::FileEntry{p.ien, {{QStringLiteral(".01"), p.code}, {QStringLiteral("10"), p.name}}};
    }
    // Lets a procedure be searched by its code (.01) as well as by its name (10).
    procedures.searchFields = {QStringLiteral(".01"), QStringLiteral("10")};
    demo::serveFiles(server, {modifiers, procedures});
}

} // namespace zv::testkit
