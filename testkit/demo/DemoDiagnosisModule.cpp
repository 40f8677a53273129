/*
 * Serves the diagnoses of the demo visits, the ICD lookups that go with them and the visits'
 * providers. The constructor fills one shared State with entries for open and earlier visits;
 * install() registers handlers that work on that State. A stored diagnosis goes through
 * readPovEntry(), which checks the pieces of the call, into State::entries, and comes back as
 * caret-delimited text through State::record(). Changes are announced with postPovChange() once
 * they are stored. Other modules read the same entries through diagnoses() and records().
 */
#include "testkit/demo/DemoDiagnosisModule.h"

#include "common/mstrings/Delimiters.h"
#include "testkit/demo/DemoCodes.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoSupport.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <mutex>

namespace zv::testkit {

using demo::errorReply;
using demo::ienOf;
using demo::lines;
using demo::piece;

namespace {

// One diagnosis as it is stored: codes and entry numbers, not their names. State::record() looks
// the names up anew for each reply.
struct PovEntry
{
    int ien = 0;
    int visit = 0;
    int icd = 0;
    QString narrative;
    QString stage;
    QString modifier; // the code letter
    QString cause;    // "0" to "5"
    QString visitKind; // "1" first visit, "2" revisit
    // Entry number of an ICD code that starts with "E"; 0 when no cause was given.
    int injuryCause = 0;
    QString place; // the place letter
    bool primary = false;
    QDate injuryDate;
    demo::PartialDate onset; // the date box takes a month and year, or a year alone
    QString lexiconCode;
};

// A code letter or digit with its name. The names must not be empty, because an empty result of
// povName() is read as "no such key".
struct PovName
{
    const char *key;
    const char *name;
};

// These tables serve twice: record() takes the names from them, and readPovEntry() accepts just
// the keys found here. A new row therefore makes a new code valid at once.
const PovName modifierNames[] = {{"C", "CONSIDER"},  {"D", "DOUBTFUL"}, {"F", "FOLLOW UP"}, {"M", "MAYBE"},       {"O", "RULE OUT"},
                               {"P", "PROBABLE"}, {"R", "RESOLVED"}, {"S", "SUSPECT"},   {"T", "STATUS POST"}};
const PovName causeNames[] = {{"1", "HOSPITAL ACQUIRED"},  {"2", "ALCOHOL RELATED"},          {"3", "BATTERED CHILD"},
                            {"4", "EMPLOYMENT RELATED"}, {"5", "DOMESTIC VIOLENCE RELATED"}};
const PovName placeNames[] = {{"A", "HOME INSIDE"},          {"B", "HOME OUTSIDE"},       {"C", "FARM"},
                            {"D", "SCHOOL"},               {"E", "INDUSTRIAL PREMISES"}, {"F", "RECREATIONAL AREA"},
                            {"G", "STREET/HIGHWAY"},       {"H", "PUBLIC BUILDING"},    {"I", "RESIDENT INSTITUTION"},
                            {"J", "HUNTING/FISHING"},      {"K", "OTHER"},              {"L", "UNKNOWN"}};

// Takes the array by reference so that its length is deduced; a plain pointer would not compile.
// An unknown or empty key gives an empty string, which the checks use as their test.
template <std::size_t N>
QString povName(const PovName (&table)[N], const QString &key)
{
    for (const PovName &n : table) {
        if (key == QLatin1String(n.key))
            return QString::fromLatin1(n.name);
    }
    return {};
}

// The patients' earlier visits, closed, with the diagnoses they received.
struct PastVisit
{
    int ien;
    // Counted back from the demo's day, so an earlier visit keeps its age whatever the date.
    int daysAgo;
    const char *facility;
    int dfn;
};
// The constructor's entries refer to these numbers. A visit that is missing here is treated as an
// open one, so an entry moved to an unlisted number would lose its date and facility.
const PastVisit pastVisits[] = {{401, 35, "DEMO CLINIC", demo::patient.dfn},
                                {402, 120, "DEMO CLINIC", demo::patient.dfn},
                                {403, 400, "NORTH HILLS HEALTH CENTER", demo::patient.dfn},
                                {471, 60, "DEMO CLINIC", demo::child.dfn}};

// The null result is used as an answer too: the callers take it to mean that the visit is not one
// of the earlier, closed ones.
const PastVisit *pastVisit(int visit)
{
    for (const PastVisit &p : pastVisits) {
        if (p.ien == visit)
            return &p;
    }
    return nullptr;
}

// The patient a visit of the demo data belongs to; 0 for an unknown visit.
int visitPatient(int visit)
{
    if (const PastVisit *p = pastVisit(visit))
        return p->dfn;
    return demo::patientOfVisit(visit);
}

} // namespace

// The data behind all the handlers. Its methods take no lock themselves, so the mutex must be held
// by whoever calls them once the module is in use.
struct DemoDiagnosisModule::State
{
    // Mutable, because records() locks it through a const State.
    mutable std::mutex mutex;
    QMap<int, PovEntry> entries;
    // The last number add() gave out. The entries the constructor inserts directly do not move it.
    int last = 0;
    QMap<int, QMap<int, QChar>> providers; // by visit: DUZ and "P" or "S"

    // value() gives a copy, and an empty map for an unknown visit, so asking does not create an
    // entry. The search runs in DUZ order, and 0 means that the visit has no primary provider.
    int primaryProvider(int visit) const
    {
        const auto roles = providers.value(visit);
        for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
            if (it.value() == QLatin1Char('P'))
                return it.key();
        }
        return 0;
    }

    // Builds the reply record of 20 pieces; f[n] is piece n + 1. Clients read by position, so a
    // piece may change its content but not its place.
    QString record(const PovEntry &e) const
    {
        const demo::IcdCode *icd = demo::icdByIen(e.icd);
        const demo::IcdCode *cause = demo::icdByIen(e.injuryCause);
        // All 20 strings exist from the start. f[1] to f[3] are not filled and stay empty, which
        // keeps the later pieces in position.
        QStringList f(20);
        f[0] = QString::number(e.ien);
        f[4] = icd ? icd->code : QString();
        f[5] = icd ? icd->name : QString();
        f[6] = e.narrative;
        f[7] = povName(modifierNames, e.modifier);
        f[8] = e.onset.text();
        f[9] = e.stage;
        f[10] = e.visitKind == QLatin1String("1") ? QStringLiteral("FIRST VISIT")
                : e.visitKind == QLatin1String("2") ? QStringLiteral("REVISIT")
                                                    : QString();
        f[11] = povName(causeNames, e.cause);
        f[12] = demo::dateText(e.injuryDate);
        f[13] = cause ? cause->name + QLatin1Char('~') + QString::number(cause->ien) : QString();
        // Name and code travel together, so place "D" becomes "SCHOOL~D". The injury cause above
        // does the same with its entry number.
        f[14] = e.place.isEmpty() ? QString() : povName(placeNames, e.place) + QLatin1Char('~') + e.place;
        f[15] = e.primary ? QStringLiteral("PRIMARY") : QStringLiteral("SECONDARY");
        f[16] = QString::number(e.icd);
        f[17] = demo::providerName(primaryProvider(e.visit));
        f[18] = QString::number(e.visit);
        f[19] = QStringLiteral("0");
        return f.join(caret);
    }

    // Numbers and stores a new entry, and returns its number. The entry is taken by value, so the
    // caller's copy keeps its old number.
    int add(PovEntry e)
    {
        // Skips numbers that are already in use. With last at 900 and 901 to 905 still stored, the
        // next entry gets 906. As last only grows, a number given here is not given a second time
        // after a deletion.
        do {
            e.ien = ++last;
        } while (entries.contains(e.ien));
        // A new primary diagnosis turns the visit's others into secondary ones. This runs before
        // the insertion, so the new entry is not among them.
        if (e.primary) {
            for (PovEntry &other : entries) {
                if (other.visit == e.visit)
                    other.primary = false;
            }
        }
        entries.insert(e.ien, e);
        return e.ien;
    }
};

namespace {

// The diagnosis of "TAVVPOV SET": "`IEN", a code, or ".9999".
const demo::IcdCode *diagnosisOf(const QString &text)
{
    // The backquote is dropped before the number is read: "`6" finds entry 6, while "6" would be
    // looked up as a code.
    if (text.startsWith(QLatin1Char('`')))
        return demo::icdByIen(ienOf(text.mid(1)));
    return demo::icdByCode(text);
}

// Posts the same data under two names, one for listeners on the visit and one for those on the
// patient. Deleting entry 902 posts VISIT.401.POV and TKC.<patient>.POV, with the pieces patient,
// 401, 902 and 13. The patient comes from the visit, so this also works when the entry is already
// gone.
void postPovChange(const RpcContext &call, int visit, int ien, int icd)
{
    const int dfn = visitPatient(visit);
    const QString data = QStringList{QString::number(dfn), QString::number(visit), QString::number(ien), QString::number(icd)}
                             .join(caret);
    call.server.postEvent(QStringLiteral("VISIT.%1.POV").arg(visit), data);
    call.server.postEvent(QStringLiteral("TKC.%1.POV").arg(dfn), data);
}

// Fills a diagnosis from the pieces of "TAVVPOV SET"; an error text when a piece is wrong.
QString readPovEntry(const QStringList &a, PovEntry &e)
{
    // At most five digits or periods, in any mix. An empty stage passes.
    static const QRegularExpression stage(QStringLiteral("^[0-9.]{0,5}$"));
    const demo::IcdCode *icd = diagnosisOf(a.value(2));
    // Tested before the pointer, so that a missing piece gets its own message instead of "not
    // found".
    if (a.value(2).isEmpty())
        return QStringLiteral("A diagnosis is required.");
    if (!icd)
        return QStringLiteral("The diagnosis ") + a.value(2) + QStringLiteral(" was not found.");
    if (icd->isInjuryCause())
        return QStringLiteral("An injury cause cannot be stored as the diagnosis.");
    if (a.value(4).trimmed().isEmpty())
        return QStringLiteral("A provider narrative is required.");
    // Measures the text as it was sent, blanks at the ends included, although the trimmed text is
    // what gets stored.
    if (a.value(4).size() > 240)
        return QStringLiteral("The provider narrative is longer than 240 characters.");
    if (!stage.match(a.value(5)).hasMatch())
        return QStringLiteral("The stage is not valid.");
    if (!a.value(6).isEmpty() && povName(modifierNames, a.value(6)).isEmpty())
        return QStringLiteral("The modifier is not valid.");
    // "0" is accepted here as "no association" and stored below as an empty string, so povName()
    // finds no name for it.
    if (!a.value(7).isEmpty() && a.value(7) != QLatin1String("0") && povName(causeNames, a.value(7)).isEmpty())
        return QStringLiteral("The association is not valid.");
    if (!a.value(8).isEmpty() && a.value(8) != QLatin1String("1") && a.value(8) != QLatin1String("2"))
        return QStringLiteral("The visit kind is not valid.");
    const demo::IcdCode *cause = demo::icdByIen(ienOf(a.value(9)));
    if (!a.value(9).isEmpty() && (!cause || !cause->isInjuryCause()))
        return QStringLiteral("The injury cause is not an injury cause code.");
    if (!a.value(10).isEmpty() && povName(placeNames, a.value(10)).isEmpty())
        return QStringLiteral("The place of injury is not valid.");
    // An empty priority (a diagnosis copied from elsewhere) is a secondary one.
    if (!a.value(11).isEmpty() && a.value(11) != QLatin1String("P") && a.value(11) != QLatin1String("S"))
        return QStringLiteral("The priority must be P or S.");
    // The onset may be imprecise (a month and year, a year), as its date box and the problem
    // list keep it; the injury date is a day.
    demo::PartialDate dates[2];
    // Piece 12 is the injury date and piece 13 the onset. An empty piece, an absent one and "@"
    // all leave the date invalid, and since both dates are copied below, that clears a date stored
    // before.
    for (int i = 0; i < 2; ++i) {
        const QString text = a.value(12 + i);
        if (text.isEmpty() || text == QLatin1String("@"))
            continue;
        dates[i] = i == 0 ? demo::PartialDate{demo::readDate(text)} : demo::readPartialDate(text);
        if (!dates[i].isValid())
            return (i == 0 ? QStringLiteral("The injury date ") : QStringLiteral("The onset date ")) + text
                   + QStringLiteral(" is not a date.");
        if (dates[i].isFuture(demo::today()))
            return i == 0 ? QStringLiteral("The injury date cannot be in the future.")
                          : QStringLiteral("The onset date cannot be in the future.");
    }
    // Nothing is written to the entry until every check has passed. From here on all the pieces
    // are taken over, empty ones too, so an edit replaces the old values and does not merge with
    // them. The entry number and the visit are left to the caller.
    e.icd = icd->ien;
    e.narrative = a.value(4).trimmed();
    e.stage = a.value(5);
    e.modifier = a.value(6);
    e.cause = a.value(7) == QLatin1String("0") ? QString() : a.value(7);
    e.visitKind = a.value(8);
    e.injuryCause = cause ? cause->ien : 0;
    e.place = a.value(10);
    e.primary = a.value(11) == QLatin1String("P");
    // The injury date was read as a whole day, so the first day of the partial date is that day.
    e.injuryDate = dates[0].first;
    e.onset = dates[1];
    e.lexiconCode = a.value(14);
    return {};
}

// The lookups' records "short^IEN^long^code".
QStringList icdMatches(const QString &search, bool lexicon, const QString &ecodeMode)
{
    // The search is put in upper case and compared as it is, so the names in the code list have to
    // be in upper case to be found.
    const QString s = search.trimmed().toUpper();
    const QStringList words = s.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList out;
    for (const demo::IcdCode &c : demo::icdCodes()) {
        // Mode "2" lists injury causes alone, mode "1" lists them with the other codes, and any
        // other mode leaves them out.
        if (ecodeMode == QLatin1String("2") ? !c.isInjuryCause() : (c.isInjuryCause() && ecodeMode != QLatin1String("1")))
            continue;
        if (!lexicon && !c.active)
            continue; // the lexicon still finds the term, and the check refuses the code
        // The entry for "no code chosen" appears only when the search starts with a period, so
        // listing everything with an empty text or "*" does not show it.
        if (c.ien == demo::uncodedDiagnosisIen && !s.startsWith(QLatin1Char('.')))
            continue;
        bool match = s.isEmpty() || s == QLatin1String("*") || c.code.startsWith(s);
        if (!match && lexicon) {
            // Each word typed must begin some word of the long name, in any order: "DIA TYP" would
            // find "TYPE 2 DIABETES". An empty search has matched above, so the word list is not
            // empty here and the initial true cannot let everything through.
            match = true;
            for (const QString &w : words)
                match = match && (c.name.startsWith(w) || c.name.contains(QLatin1Char(' ') + w));
        } else if (!match) {
            // Outside the lexicon the search is one phrase that has to begin the long or the short
            // name.
            match = c.name.startsWith(s) || c.shortName.startsWith(s);
        }
        if (match)
            out << QStringList{c.shortName, QString::number(c.ien), c.name, c.code}.join(caret);
    }
    return out;
}

} // namespace

// Fills the state before anyone else can reach it, so no lock is taken. The three entries of the
// open visit go through add() and get the numbers 1, 2 and 3.
DemoDiagnosisModule::DemoDiagnosisModule()
    : m_state(std::make_shared<State>())
{
    State &s = *m_state;
    const int visit = demo::visit.ien;
    PovEntry diabetes;
    diabetes.visit = visit;
    diabetes.icd = 1;
    diabetes.narrative = QStringLiteral("TYPE 2 DIABETES, DIET CONTROLLED");
    diabetes.primary = true;
    diabetes.onset.first = QDate(2019, 3, 14);
    s.add(diabetes);
    PovEntry hypertension;
    hypertension.visit = visit;
    hypertension.icd = 2;
    hypertension.narrative = QStringLiteral("HYPERTENSION, WELL CONTROLLED");
    hypertension.modifier = QStringLiteral("F");
    s.add(hypertension);
    PovEntry flu;
    flu.visit = visit;
    flu.icd = 4;
    flu.narrative = QStringLiteral("SEASONAL FLU VACCINE");
    s.add(flu);
    s.providers[visit][demo::user.duz] = QLatin1Char('P');

    // Their entries are numbered apart, so the open visit's numbering stays as it was; the
    // child's open visit (a cold with a cough) and his earlier visit for a flu shot with them.
    struct Past
    {
        // An empty onset means that none is known, and a row that leaves out the last value is a
        // primary diagnosis.
        int ien, visit, icd;
        const char *narrative;
        QDate onset;
        bool primary = true;
    };
    const int childVisit = demo::childVisit.ien;
    const Past past[] = {{901, 401, 6, "UPPER RESPIRATORY INFECTION", {}},
                         {902, 401, 13, "PERSISTENT DRY COUGH", {}, false},
                         {903, 402, 3, "MIXED HYPERLIPIDEMIA", QDate(2018, 6, 1)},
                         {904, 403, 5, "SMOKES 1 PPD", QDate(1990, 1, 1)},
                         {905, 403, 2, "ELEVATED BLOOD PRESSURE", QDate(2015, 9, 1)},
                         {911, childVisit, 6, "COLD, RUNNY NOSE FOR THREE DAYS", demo::today().addDays(-3)},
                         {912, childVisit, 13, "NIGHT COUGH", {}, false},
                         {913, 471, 4, "FLU VACCINE DUE", {}}};
    for (const Past &p : past) {
        PovEntry e;
        e.ien = p.ien;
        e.visit = p.visit;
        e.icd = p.icd;
        e.narrative = QString::fromLatin1(p.narrative);
        e.onset.first = p.onset;
        e.primary = p.primary;
        // Inserted directly, which keeps the numbers and priorities of the table as written; add()
        // would number the entries anew and change priorities.
        s.entries.insert(e.ien, e);
    }
    // The earlier visits get no provider, so TAVVPRV PRIPRV answers them with an empty text.
    s.providers[childVisit][demo::user.duz] = QLatin1Char('P');
}

// Gives other modules copies of the entries, taken under the lock. The mutex is not recursive, so
// do not call this or records() where it is already held.
QList<DemoDiagnosisModule::Diagnosis> DemoDiagnosisModule::diagnoses(int visit) const
{
    return demo::selectLocked(m_state->mutex, m_state->entries, [visit](const PovEntry &e) { return e.visit == visit; },
                              [](const PovEntry &e) { return Diagnosis{e.ien, e.visit, e.icd, e.narrative, e.primary}; });
}

QStringList DemoDiagnosisModule::records(int visit) const
{
    const State &st = *m_state;
    return demo::selectLocked(st.mutex, st.entries, [visit](const PovEntry &e) { return e.visit == visit; },
                              [&st](const PovEntry &e) { return st.record(e); });
}

// The handlers work on the shared State and not on this object's members. What they need besides,
// such as an ICD number or a flag, is captured by value.
void DemoDiagnosisModule::install(LoopbackBrokerServer &server)
{
    const std::shared_ptr<State> s = m_state;
    const auto handle = demo::lockedHandlers(server, s);

    // Takes "visit^entry"; without the second piece all the visit's diagnoses are sent. They come
    // in the order of their numbers, as the map keeps them.
    handle("TAVVPOV GET", [](State &st, const QString &arg, const RpcContext &) {
        const int visit = ienOf(piece(arg, 1));
        if (!visit)
            return errorReply(QStringLiteral("A visit is required."));
        QStringList out;
        for (const PovEntry &e : st.entries) {
            if (e.visit == visit && (piece(arg, 2).isEmpty() || QString::number(e.ien) == piece(arg, 2)))
                out << st.record(e);
        }
        return lines(out);
    });
    // The patient's diagnoses of every visit, newest visit first, up to the maximum asked for:
    // "date^^facility^code^name^narrative^entry^visit^ICD entry^^onset".
    handle("TAVVPOV RECENT", [](State &st, const QString &arg, const RpcContext &) {
        const QStringList a = arg.split(caret);
        if (a.size() != 2)
            return errorReply(QStringLiteral("The history takes the patient and the maximum count."));
        const demo::Patient *patient = demo::patientOf(ienOf(a.value(0)));
        if (!patient)
            return errorReply(QStringLiteral("The patient was not found."));
        // Allows 1 to 99999 without leading zeros, so the conversion to a number below has a
        // positive count to work with.
        static const QRegularExpression count(QStringLiteral("^[1-9][0-9]{0,4}$"));
        if (!count.match(a.value(1)).hasMatch())
            return errorReply(QStringLiteral("The maximum count is not valid."));
        // An open visit counts as today, which puts its diagnoses before those of the earlier
        // visits.
        const auto visitDate = [](int visit) {
            const PastVisit *p = pastVisit(visit);
            return p ? demo::today().addDays(-p->daysAgo) : demo::today();
        };
        const auto facility = [](int visit) {
            const PastVisit *p = pastVisit(visit);
            const demo::Visit *open = demo::openVisit(visit);
            return p ? QString::fromLatin1(p->facility) : open ? open->locationName : QString();
        };
        QList<const PovEntry *> all;
        for (const PovEntry &e : st.entries) {
            if (visitPatient(e.visit) == patient->dfn)
                all << &e;
        }
        // The stable sort keeps diagnoses of the same day in entry order. Entries 901 to 905 come
        // out as 901, 902 (35 days ago), 903 (120), then 904 and 905 (400).
        std::stable_sort(all.begin(), all.end(), [&](const PovEntry *x, const PovEntry *y) {
            return visitDate(x->visit) > visitDate(y->visit);
        });
        QStringList out;
        for (const PovEntry *e : std::as_const(all)) {
            // The limit is applied after the sorting, so the newest diagnoses are the ones that
            // remain.
            if (out.size() >= a.value(1).toInt())
                break;
            const demo::IcdCode *icd = demo::icdByIen(e->icd);
            out << QStringList{demo::dateText(visitDate(e->visit)), QString(), facility(e->visit),
                               icd ? icd->code : QString(), icd ? icd->name : QString(), e->narrative,
                               QString::number(e->ien), QString::number(e->visit), QString::number(e->icd), QString(),
                               e->onset.text()}
                       .join(caret);
        }
        return lines(out);
    });
    // An empty first piece adds a diagnosis and a number there edits that entry. The pieces up to
    // the priority are required; injury date, onset and lexicon code may be left off, which gives
    // the range of 12 to 15.
    handle("TAVVPOV SET", [](State &st, const QString &arg, const RpcContext &call) {
        const QStringList a = arg.split(caret);
        if (a.size() < 12 || a.size() > 15)
            return errorReply(QStringLiteral("A diagnosis takes 12 to 15 pieces."));
        const int visit = ienOf(a.value(1));
        if (const QString error = demo::openVisitError(a.value(1), a.value(3)); !error.isEmpty())
            return errorReply(error);
        PovEntry e;
        const bool adding = a.value(0).isEmpty();
        if (!adding) {
            // The entry has to belong to the visit named in the call, so an edit cannot move a
            // diagnosis to another visit.
            const auto it = st.entries.constFind(ienOf(a.value(0)));
            if (it == st.entries.cend() || it->visit != visit)
                return errorReply(QStringLiteral("The diagnosis was not found on the visit."));
            // A working copy: if a check below fails, the stored entry is unchanged.
            e = *it;
        }
        e.visit = visit;
        const QString error = readPovEntry(a, e);
        if (!error.isEmpty())
            return errorReply(error);
        int ien = e.ien;
        if (adding) {
            ien = st.add(e);
        } else {
            // The loop also clears the flag of the stored version of this entry, and the insertion
            // after it puts the flag back. Making a primary diagnosis secondary promotes no other
            // one.
            if (e.primary) {
                for (PovEntry &other : st.entries) {
                    if (other.visit == visit)
                        other.primary = false;
                }
            }
            st.entries.insert(ien, e);
        }
        // Reached only after the entry is stored; a refused call has returned above and posts
        // nothing.
        postPovChange(call, visit, ien, e.icd);
        return RpcReply::text(QString::number(ien));
    });
    // Shared by the module's own delete call and the general deletion of visit file entries, so
    // both answer and notify alike.
    const auto remove = [](State &st, int ien, const RpcContext &call) {
        const auto it = st.entries.constFind(ien);
        if (it == st.entries.cend())
            return errorReply(QStringLiteral("The diagnosis was not found."));
        // Copied, because the removal invalidates the iterator and the event still needs the visit
        // and the code.
        const PovEntry gone = *it;
        st.entries.remove(gone.ien);
        postPovChange(call, gone.visit, gone.ien, gone.icd);
        return RpcReply::text(QStringLiteral("1"));
    };
    handle("TAVVPOV DEL", [remove](State &st, const QString &arg, const RpcContext &call) { return remove(st, ienOf(arg), call); });
    for (const char *rpc : {"TAVVPOV CHRTREVW", "TAVVPOV TELEPHON"}) {
        // Chosen per call name and captured by value, so each handler keeps its own number: entry
        // 11 for the chart review, 12 for the telephone call.
        const int icd = QByteArrayView(rpc).endsWith("CHRTREVW") ? 11 : 12;
        handle(rpc, [icd](State &st, const QString &arg, const RpcContext &call) {
            const int visit = ienOf(arg);
            if (!demo::isOpenVisit(visit))
                return errorReply(QStringLiteral("The visit was not found or is closed."));
            for (const PovEntry &e : st.entries) {
                if (e.visit == visit)
                    return RpcReply::text(QStringLiteral("1")); // it has its diagnosis already
            }
            PovEntry e;
            e.visit = visit;
            e.icd = icd;
            // The name is read straight from the pointer, so icdCodes() has to keep entries 11 and
            // 12.
            e.narrative = demo::icdByIen(icd)->name;
            e.primary = true;
            const int ien = st.add(e);
            postPovChange(call, visit, ien, icd);
            return RpcReply::text(QStringLiteral("1"));
        });
    }
    // Answers "1" or the first objection, in the order entry, patient, active code, sex. The date
    // is used just for the message, since a code is active or not regardless of the day.
    handle("TAVVPOV CHECK", [](State &, const QString &arg, const RpcContext &) {
        const QStringList a = arg.split(caret);
        if (a.size() != 3)
            return errorReply(QStringLiteral("The check takes the ICD entry, the patient and the date."));
        const demo::IcdCode *icd = demo::icdByIen(ienOf(a.value(0)));
        if (!icd)
            return errorReply(QStringLiteral("The ICD entry was not found."));
        const demo::Patient *patient = demo::patientOf(ienOf(a.value(1)));
        if (!patient)
            return errorReply(QStringLiteral("The patient was not found."));
        if (!icd->active)
            return errorReply(icd->code + QStringLiteral(" is not an active code on ") + a.value(2) + QLatin1Char('.'));
        // A code without a sex fits everyone. Otherwise the first letter of the patient's sex must
        // be the same: an "F" code for a patient with "M" is refused as not valid for a male
        // patient.
        if (!icd->sex.isNull() && icd->sex != patient->sex.at(0))
            return errorReply(icd->code + QStringLiteral(" is not valid for a ")
                              + (patient->sex == QLatin1String("F") ? QStringLiteral("female") : QStringLiteral("male"))
                              + QStringLiteral(" patient."));
        return RpcReply::text(QStringLiteral("1"));
    });
    // The entry form asks for the code of an empty entry on every Add: nothing is found.
    handle("TAVVPOV GETCODE", [](State &, const QString &arg, const RpcContext &) {
        const demo::IcdCode *icd = demo::icdByIen(ienOf(arg));
        return RpcReply::text(icd ? icd->code + caret + icd->name : QString());
    });
    // The way back, from a code to "IEN^name". An unknown code gives an empty text and not an
    // error.
    handle("TAVVPOV GETICD", [](State &, const QString &arg, const RpcContext &) {
        const demo::IcdCode *icd = demo::icdByCode(arg);
        return RpcReply::text(icd ? QString::number(icd->ien) + caret + icd->name : QString());
    });
    for (const char *rpc : {"TAVICDLK ICDLKUP", "TAVUTL ICDLEX"}) {
        // The call's name decides the kind of search for the nine-piece form alone; with six
        // pieces the second one does, and both calls behave alike.
        const bool lexiconRpc = QByteArrayView(rpc).endsWith("ICDLEX");
        handle(rpc, [lexiconRpc](State &, const QString &arg, const RpcContext &) {
            const QStringList a = arg.split(caret);
            // The diagnosis lookup sends six pieces; the general lookup its nine, the text second.
            if (a.size() == 9)
                return lines(icdMatches(a.value(1), lexiconRpc, QStringLiteral("1")));
            if (a.size() != 6)
                return errorReply(QStringLiteral("The lookup takes six pieces."));
            // Of the six pieces the first is the text, the second "1" for the lexicon, and the
            // fifth the injury cause mode. The others are not read.
            return lines(icdMatches(a.value(0), a.value(1) == QLatin1String("1"), a.value(4)));
        });
    }

    handle("TAVVPRV PRIPRV", [](State &st, const QString &arg, const RpcContext &) {
        const int visit = ienOf(arg);
        if (!visit)
            return errorReply(QStringLiteral("A visit is required."));
        const int duz = st.primaryProvider(visit);
        return RpcReply::text(duz ? QString::number(duz) + caret + demo::providerName(duz) : QString());
    });
    // Takes the visit, a piece for the open-visit check, the DUZ, the role and, optionally, "1" to
    // replace the present primary provider.
    handle("TAVVPRV SETVPRV", [](State &st, const QString &arg, const RpcContext &call) {
        const QStringList a = arg.split(caret);
        if (a.size() < 4 || a.size() > 5)
            return errorReply(QStringLiteral("A visit provider takes four or five pieces."));
        const int visit = ienOf(a.value(0));
        if (const QString error = demo::openVisitError(a.value(0), a.value(1)); !error.isEmpty())
            return errorReply(error);
        const int duz = ienOf(a.value(2));
        if (demo::providerName(duz).isEmpty())
            return errorReply(QStringLiteral("The provider was not found."));
        if (a.value(3) != QLatin1String("P") && a.value(3) != QLatin1String("S"))
            return errorReply(QStringLiteral("The provider must be primary (P) or secondary (S)."));
        // Creates the visit's map if there is none. The reference stays good because nothing below
        // adds to or removes from the outer map.
        QMap<int, QChar> &roles = st.providers[visit];
        const int primary = st.primaryProvider(visit);
        // Naming another primary provider is refused with 1098, and no role changes, unless the
        // fifth piece is "1". With it the former one becomes secondary, so the visit does not end
        // up with two.
        if (a.value(3) == QLatin1String("P") && primary && primary != duz) {
            if (a.value(4) != QLatin1String("1"))
                return errorReply(QStringLiteral("The visit already has a primary provider: ") + demo::providerName(primary), 1098);
            roles[primary] = QLatin1Char('S');
        }
        // Setting a role the provider already has posts no event. A provider new to the visit has
        // a null character here, which differs from both roles and so counts as a change.
        if (roles.value(duz) != a.value(3).at(0)) {
            roles[duz] = a.value(3).at(0);
            call.server.postEvent(QStringLiteral("TKC.%1.VST").arg(visitPatient(visit)), QString::number(visit));
        }
        return RpcReply::text(QStringLiteral("1"));
    });

    // Ties deletions in the visit file of diagnoses to the same remove function; the text argument
    // is not needed, as the entry number identifies the diagnosis.
    demo::serveVisitFileDelete<State>(server, s, {demo::vPovFile},
                                      [remove](State &st, const QString &, int ien, const RpcContext &call) {
                                          return remove(st, ien, call);
                                      });
}

} // namespace zv::testkit
