/*
 * Keeps exams and exam refusals for the demo patients in memory and answers the broker calls that
 * list, store and delete them. The constructor fills one shared State with sample entries; install
 * registers handlers that work on that same State, and records reads it under its mutex. A store
 * first checks the caret-separated pieces, then builds or copies an entry, writes it to the map
 * and posts an event naming the patient. Exams and refusals have separate maps and number ranges,
 * and a locked entry can be neither changed nor deleted. Refusals arrive through a call shared
 * with other modules, so that handler passes on whatever is not an exam refusal.
 */
#include "testkit/demo/DemoExamModule.h"

#include "common/mstrings/Delimiters.h"
#include "testkit/demo/DemoCodes.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoSupport.h"

#include <QDate>
#include <QMap>

#include <mutex>

namespace zv::testkit {

using demo::errorReply;
using demo::ienOf;
using demo::lines;

namespace {

// First numbers handed out. The counters in State start one below these and are raised before use,
// so the first exam gets 7001.
constexpr int firstExamEntry = 7001, firstExamRefusal = 8001, firstExamVisit = 9501;
// An earlier visit of the demo patient, seen by the other provider.
constexpr int earlierExamVisit = 401, olderExamVisit = 402;

// The accepted results, compared exactly and with case. The empty first item lets an exam be
// stored without a result.
const QStringList examResults{QString(), QStringLiteral("ABNORMAL"), QStringLiteral("NORMAL/NEGATIVE"), QStringLiteral("POSITIVE"),
                          QStringLiteral("NEGATIVE"), QStringLiteral("PAST"), QStringLiteral("PRESENT")};
// The leading empty item makes a blank reason acceptable, just as a blank result is for an exam.
const QStringList refusalReasons{QString(), QStringLiteral("UNABLE TO SCREEN"), QStringLiteral("REFUSED SERVICE")};

// One stored exam. The constructor fills it by position, so the order of the fields must match
// those initializer lists.
struct ExamEntry
{
    // The patient's number; edits compare it, so an entry cannot be moved to another patient.
    int dfn = 0;
    int ien = 0;
    // For a historical exam this is a number drawn from lastVisit, not one of the open visits.
    int visit = 0;
    QDate date;
    int exam = 0;
    QString result;
    QString comment;
    int provider = 0;
    int location = 0;      // 0 for another place
    // Used only when location is 0; the two are alternatives, and a stored historical exam clears
    // this when a location is named.
    QString otherPlace;
    bool historical = false;
    bool locked = false;
};

// One declined exam. It has no visit or location, and like ExamEntry it is filled by position in
// the constructor.
struct ExamRefusal
{
    int dfn = 0;
    int ien = 0;
    int exam = 0;
    int provider = 0;
    // Has to be valid before a refusal is stored; a new one gets it only through the "T" piece.
    QDate date;
    QString reason;
    QString comment;
    bool locked = false;
};

// Gives an empty string for a number that is not in the exam table, which the handlers use as
// their test for an unknown exam.
QString examName(int ien)
{
    const demo::Coded *c = demo::codedByIen(demo::exams(), ien);
    return c ? c->name : QString();
}

// The places a historical exam may name by number: the clinic and the facility.
QString examPlaceName(int ien)
{
    if (ien == demo::visit.locationIen)
        return demo::visit.locationName;
    if (ien == demo::site.facilityIen)
        return demo::site.facilityName;
    // An empty name means the place is unknown; the store handler turns that into an error.
    return {};
}

// Builds the 14-piece "E" record. Position carries the meaning, so empty values still need their
// piece: a provider or location of 0 is sent as empty rather than "0". The sample exam at COUNTY
// HOSPITAL has that name in piece 7, an empty piece 9 and the category "E" in piece 13.
QString examRecord(const ExamEntry &e)
{
    return QStringList{QStringLiteral("E"),
                       examName(e.exam),
                       demo::dateText(e.date),
                       e.result,
                       e.comment,
                       demo::providerName(e.provider),
                       e.location ? examPlaceName(e.location) : e.otherPlace,
                       e.provider ? QString::number(e.provider) : QString(),
                       e.location ? QString::number(e.location) : QString(),
                       QString::number(e.exam),
                       QString::number(e.ien),
                       QString::number(e.visit),
                       e.historical ? QStringLiteral("E") : demo::visit.category,
                       e.locked ? QStringLiteral("1") : QStringLiteral("0")}
        .join(caret);
}

// Builds the 12-piece "R" record. Only the leading letter is laid out as in the exam record: the
// entry number is piece 2 here but piece 11 there, so a reader has to look at the letter first.
QString examRecord(const ExamRefusal &r)
{
    return QStringList{QStringLiteral("R"),
                       QString::number(r.ien),
                       QString(),
                       QStringLiteral("EXAM"),
                       QString::number(r.exam),
                       examName(r.exam),
                       QString::number(r.provider),
                       demo::providerName(r.provider),
                       demo::dateText(r.date),
                       r.locked ? QStringLiteral("1") : QStringLiteral("0"),
                       r.reason,
                       r.comment}
        .join(caret);
}

// The visit's primary provider: the demo user on today's visit, the other provider on the
// earlier ones, nobody on a visit recorded from elsewhere.
int examPrimaryProvider(const ExamEntry &e)
{
    // Tested before the visit, because a historical exam's made-up visit number would otherwise
    // fall through to provider 10. The provider stored on the exam itself plays no part.
    if (e.historical)
        return 0;
    return demo::isOpenVisit(e.visit) ? demo::user.duz : 10;
}

// "@" deletes a comment, as FileMan reads it; "" is an error only where a check says so.
QString examComment(const QString &piece)
{
    // An empty piece and "@" both end as an empty comment, so an edit that leaves the piece blank
    // also clears the stored comment.
    return piece == QLatin1String("@") ? QString() : piece;
}

} // namespace

// The data shared by the module and its handlers. The maps are ordered by entry number, which
// fixes the order of the listed records, and the counters hold the last number given out.
struct DemoExamModule::State
{
    mutable std::mutex mutex;
    QMap<int, ExamEntry> exams;
    QMap<int, ExamRefusal> refusals;
    int lastExam = firstExamEntry - 1;
    int lastRefusal = firstExamRefusal - 1;
    int lastVisit = firstExamVisit - 1;

    // Numbers and stores a copy of the entry. The caller's own entry keeps its old number, so the
    // returned one must be used.
    int add(ExamEntry e)
    {
        // Skips numbers already taken by entries inserted directly. Once the counter reaches 7101,
        // the child's sample exam, the next entry becomes 7102.
        do {
            e.ien = ++lastExam;
        } while (exams.contains(e.ien));
        exams.insert(e.ien, e);
        return e.ien;
    }
};

DemoExamModule::DemoExamModule()
    : m_state(std::make_shared<State>())
{
    // No lock is taken here, since no handler has been installed yet and the State is known only
    // to this constructor.
    State &s = *m_state;
    const QDate today = demo::visit.when().date();
    const int duz = demo::user.duz;
    const int first = demo::patient.dfn;
    s.add({first, 0, demo::visit.ien, today, 1, QStringLiteral("NORMAL/NEGATIVE"), QStringLiteral("PULSES PRESENT"), duz,
           demo::visit.locationIen, QString(), false, false});
    s.add({first, 0, earlierExamVisit, today.addDays(-60), 2, QStringLiteral("ABNORMAL"), QString(), 10, demo::visit.locationIen,
           QString(), false, false});
    // Takes visit 9501 from the counter, so the next historical exam stored by a client gets 9502.
    // Location 0 makes the typed place count.
    s.add({first, 0, ++s.lastVisit, today.addDays(-400), 6, QStringLiteral("NORMAL/NEGATIVE"), QString(), duz, 0,
           QStringLiteral("COUNTY HOSPITAL"), true, false});
    // The locked sample, which exercises the refusals to change or delete.
    s.add({first, 0, olderExamVisit, today.addDays(-800), 5, QStringLiteral("NEGATIVE"), QString(), 10, demo::visit.locationIen,
           QString(), false, true});
    // Takes 8001 by raising the counter, so a refusal stored later starts at 8002 and does not
    // overwrite this one.
    const ExamRefusal refusal{first, ++s.lastRefusal, 3, duz, today.addDays(-30), QStringLiteral("REFUSED SERVICE"),
                              QStringLiteral("WILL RECONSIDER"), false};
    s.refusals.insert(refusal.ien, refusal);

    // The child's hearing test at his open visit, numbered apart.
    const ExamEntry hearing{demo::child.dfn, 7101, demo::childVisit.ien, today, 6, QStringLiteral("NORMAL/NEGATIVE"),
                            QStringLiteral("PASSED BOTH EARS"), duz, demo::childVisit.locationIen, QString(), false, false};
    // Inserted directly to keep its fixed number. The counter stays at 7004, so the next new exam
    // is 7005.
    s.exams.insert(hearing.ien, hearing);
}

// Lists the patient's exams first and then the refusals, each in entry order; an unknown patient
// gives an empty list. It takes the mutex, which is not recursive, so it must not be called by
// code that already holds it.
QStringList DemoExamModule::records(int dfn) const
{
    std::lock_guard lock(m_state->mutex);
    QStringList out;
    for (const ExamEntry &e : m_state->exams) {
        if (e.dfn == dfn)
            out << examRecord(e);
    }
    for (const ExamRefusal &r : m_state->refusals) {
        if (r.dfn == dfn)
            out << examRecord(r);
    }
    return out;
}

void DemoExamModule::install(LoopbackBrokerServer &server)
{
    // The handlers share ownership of the State instead of pointing at the module, so they see the
    // same data as records.
    const std::shared_ptr<State> s = m_state;
    const auto handle = demo::lockedHandlers(server, s);
    // The event carries no data, only the patient's number in its name, so a subscriber has to ask
    // for the records again.
    const auto examChanged = [](const RpcContext &call, int dfn) {
        call.server.postEvent(QStringLiteral("TKC.%1.XAM").arg(dfn), QString());
    };
    const auto refusalChanged = [](const RpcContext &call, int dfn) {
        call.server.postEvent(QStringLiteral("REFUSAL.%1.EXAM").arg(dfn), QString());
    };

    handle("TAVVEXAM GETTYPES", [](State &, const QString &arg, const RpcContext &) {
        if (!arg.isEmpty())
            return errorReply(QStringLiteral("The exam types take no argument."));
        QStringList out;
        for (const demo::Coded &c : demo::exams())
            out << QString::number(c.ien) + caret + c.name + caret + c.code;
        return lines(out);
    });
    handle("TAVVEXAM GET", [](State &st, const QString &arg, const RpcContext &) {
        const demo::Patient *patient = demo::patientOf(ienOf(arg));
        // Turning the number back into text demands its plain form: leading zeros or further
        // pieces after the number are refused.
        if (!patient || arg != QString::number(patient->dfn))
            return errorReply(QStringLiteral("Unknown patient."));
        QStringList out;
        for (const ExamEntry &e : st.exams) {
            if (e.dfn == patient->dfn)
                out << examRecord(e);
        }
        for (const ExamRefusal &r : st.refusals) {
            if (r.dfn == patient->dfn)
                out << examRecord(r);
        }
        return lines(out);
    });
    handle("TAVVEXAM PRIPRV", [](State &st, const QString &arg, const RpcContext &) {
        const auto it = st.exams.constFind(ienOf(arg));
        if (it == st.exams.cend())
            return errorReply(QStringLiteral("The exam was not found."));
        const int primary = examPrimaryProvider(*it);
        // A lone caret answers for an exam without a primary provider, keeping the two-piece shape
        // of the reply.
        return RpcReply::text(primary ? QString::number(primary) + caret + demo::providerName(primary) : QString(caret));
    });

    // 1 entry ("" new), 2 exam, 3 visit ("" for a new historical one), 4 provider, 5 result,
    // 6 comment ("@" none), 7 FileMan date, 8 location, 9 the place as typed, 10 "1"
    // historical or "0" current, 11 DFN.
    handle("TAVVEXAM SET", [examChanged](State &st, const QString &arg, const RpcContext &call) {
        const QStringList a = arg.split(caret);
        // Empty pieces count too, so a caller must send all ten carets even when the last values
        // are blank.
        if (a.size() != 11)
            return errorReply(QStringLiteral("An exam takes eleven pieces."));
        const demo::Patient *patient = demo::patientOf(ienOf(a[10]));
        if (!patient)
            return errorReply(QStringLiteral("Unknown patient."));
        if (examName(ienOf(a[1])).isEmpty())
            return errorReply(QStringLiteral("The exam was not found."));
        if (demo::providerName(ienOf(a[3])).isEmpty())
            return errorReply(QStringLiteral("The provider was not found."));
        if (!examResults.contains(a[4]))
            return errorReply(QStringLiteral("Unknown result: ") + a[4]);
        const QString comment = examComment(a[5]);
        // Measured after "@" has been resolved; 245 characters pass and 246 are refused.
        if (comment.size() > 245)
            return errorReply(QStringLiteral("A comment takes at most 245 characters."));
        if (a[9] != QLatin1String("0") && a[9] != QLatin1String("1"))
            return errorReply(QStringLiteral("An exam is current (0) or historical (1)."));
        const bool historical = a[9] == QLatin1String("1");
        // Three ways fill this entry: a copy of the stored one, a new historical exam, or a new
        // exam at an open visit. A check that fails returns before the maps or counters change.
        ExamEntry e;
        if (!a[0].isEmpty()) {
            const auto it = st.exams.constFind(ienOf(a[0]));
            if (it == st.exams.cend() || it->dfn != patient->dfn)
                return errorReply(QStringLiteral("The exam entry was not found."));
            if (it->locked)
                return errorReply(QStringLiteral("The exam is locked and cannot be changed."));
            // An edit has to repeat the stored visit and kind, since neither can be changed.
            if (it->historical != historical || QString::number(it->visit) != a[2])
                return errorReply(QStringLiteral("The exam belongs to another visit."));
            // Copying keeps the number, date, location and typed place. The date and place pieces
            // of the call are not read on an edit.
            e = *it;
        } else if (historical) {
            if (!a[2].isEmpty())
                return errorReply(QStringLiteral("A historical exam makes its own visit."));
            const QDate date = demo::readDate(a[6]);
            // A date with slashes is refused even if readDate can parse it.
            if (!date.isValid() || a[6].contains(QLatin1Char('/')))
                return errorReply(QStringLiteral("The date of the historical exam is not a FileMan date."));
            if (date > demo::today())
                return errorReply(QStringLiteral("The date of the historical exam cannot be in the future."));
            // The limits themselves are allowed: an exam dated today or on the day of birth is
            // accepted.
            if (date < patient->dob)
                return errorReply(QStringLiteral("The date of the historical exam is before the patient's birth."));
            // A location number wins over the typed place, which is then ignored.
            const bool named = !a[7].isEmpty();
            if (named && examPlaceName(ienOf(a[7])).isEmpty())
                return errorReply(QStringLiteral("The location was not found."));
            if (!named && a[8].trimmed().size() < 2)
                return errorReply(QStringLiteral("A historical exam takes a location or another place of 2 to 30 characters."));
            e.historical = true;
            e.date = date;
            // A typed place longer than 30 characters is cut, not refused; the lower limit of 2
            // was checked after trimming.
            e.location = named ? ienOf(a[7]) : 0;
            // Stored as typed: nothing recases what the user wrote.
            e.otherPlace = named ? QString() : a[8].trimmed().left(30);
        } else {
            // The patient's number goes along with the visit. The visit is looked up and used
            // without a null test below, so this check has to come first.
            const QString error = demo::openVisitError(a[2], a[10]);
            if (!error.isEmpty())
                return errorReply(error);
            const demo::Visit *open = demo::openVisit(ienOf(a[2]));
            e.visit = open->ien;
            // Date and location come from the visit; what the caller sent in those pieces is not
            // used.
            e.date = open->when().date();
            e.location = open->locationIen;
        }
        // Common to new and edited entries: these values are replaced as a whole, not merged with
        // the stored ones.
        e.dfn = patient->dfn;
        e.exam = ienOf(a[1]);
        e.provider = ienOf(a[3]);
        e.result = a[4];
        e.comment = comment;
        // Number 0 marks a new entry. A new historical exam gets its visit number before add,
        // because add stores a copy and a later change would be lost.
        if (!e.ien) {
            if (e.historical)
                e.visit = ++st.lastVisit;
            e.ien = st.add(e);
        } else {
            // Inserting under an existing key replaces the old entry.
            st.exams.insert(e.ien, e);
        }
        examChanged(call, e.dfn);
        return RpcReply::text(QString::number(e.ien));
    });

    // "<entry>^" deletes an exam, "<entry>^R" an exam refusal.
    handle("TAVVEXAM DEL", [examChanged, refusalChanged](State &st, const QString &arg, const RpcContext &call) {
        const QStringList a = arg.split(caret);
        // The caret is required: "7001^" splits into two pieces and passes, while "7001" alone is
        // refused.
        if (a.size() != 2 || (!a[1].isEmpty() && a[1] != QLatin1String("R")))
            return errorReply(QStringLiteral("A delete takes the entry and R for a refusal."));
        if (a[1] == QLatin1String("R")) {
            const auto it = st.refusals.find(ienOf(a[0]));
            if (it == st.refusals.end())
                return errorReply(QStringLiteral("The refusal was not found."));
            if (it->locked)
                return errorReply(QStringLiteral("The refusal is locked and cannot be deleted."));
            // Read before the erase, which makes the iterator invalid, because the event still
            // needs the patient.
            const int dfn = it->dfn;
            st.refusals.erase(it);
            refusalChanged(call, dfn);
            return RpcReply::text(QStringLiteral("1"));
        }
        const auto it = st.exams.find(ienOf(a[0]));
        if (it == st.exams.end())
            return errorReply(QStringLiteral("The exam entry was not found."));
        if (it->locked)
            return errorReply(QStringLiteral("The exam is locked and cannot be deleted."));
        const int dfn = it->dfn;
        st.exams.erase(it);
        examChanged(call, dfn);
        return RpcReply::text(QStringLiteral("1"));
    });

    // The exam form's refusal: 1 entry ("" new), 2 EXAM, 3 exam, 4 DFN, 5 "T" (new) or ""
    // (kept), 6 comment ("@" none), 7 provider, 8 reason. Other refusals go on down the chain.
    demo::chainHandler(server, QStringLiteral("TAVREF SET"), [s, refusalChanged](const RpcContext &call) -> std::optional<RpcReply> {
        const QStringList a = call.request.paramText(1).split(caret);
        // Tested before anything else, including the lock: a call for another kind of refusal, or
        // with another number of pieces, gets no reply here, not an error.
        if (a.size() != 8 || a[1] != QLatin1String("EXAM"))
            return std::nullopt;
        // This handler is not given the State as the others are, so it uses the captured one and
        // locks it itself. The lock is held until the reply is returned, also while the event is
        // posted.
        std::lock_guard lock(s->mutex);
        if (examName(ienOf(a[2])).isEmpty())
            return errorReply(QStringLiteral("The exam was not found."));
        const demo::Patient *patient = demo::patientOf(ienOf(a[3]));
        if (!patient)
            return errorReply(QStringLiteral("Unknown patient."));
        ExamRefusal r;
        if (!a[0].isEmpty()) {
            const auto it = s->refusals.constFind(ienOf(a[0]));
            if (it == s->refusals.cend() || it->dfn != patient->dfn)
                return errorReply(QStringLiteral("The refusal was not found."));
            if (it->locked)
                return errorReply(QStringLiteral("The refusal is locked and cannot be changed."));
            // The copy brings the stored date along, which is what an empty date piece relies on.
            r = *it;
        }
        // "T" on an existing refusal moves its date to today; any other text is an error.
        if (a[4] == QLatin1String("T"))
            r.date = demo::today();
        else if (!a[4].isEmpty())
            return errorReply(QStringLiteral("Invalid date refused: ") + a[4]);
        // Catches a new refusal sent with an empty date piece, as there is no stored date to keep.
        if (!r.date.isValid())
            return errorReply(QStringLiteral("A refusal needs its date."));
        const QString comment = examComment(a[5]);
        if (comment.size() > 245)
            return errorReply(QStringLiteral("A comment takes at most 245 characters."));
        if (demo::providerName(ienOf(a[6])).isEmpty())
            return errorReply(QStringLiteral("The provider was not found."));
        if (!refusalReasons.contains(a[7]))
            return errorReply(QStringLiteral("Unknown reason: ") + a[7]);
        r.dfn = patient->dfn;
        r.exam = ienOf(a[2]);
        r.comment = comment;
        r.provider = ienOf(a[6]);
        r.reason = a[7];
        // The counter moves only after every check has passed, so a rejected call uses up no
        // number.
        if (!r.ien)
            r.ien = ++s->lastRefusal;
        s->refusals.insert(r.ien, r);
        refusalChanged(call, r.dfn);
        return RpcReply::text(QString::number(r.ien));
    });
}

} // namespace zv::testkit
