/*
 * Answers the demo server's problem list calls, "TAVPROB" for the problems and "TAVPRBN" for their
 * notes, from records held in memory. The constructor defines the default filter parameter and
 * seeds both demo patients; install then registers handlers that work on the same State as the
 * module's own read methods. The handlers take no lock themselves and are registered through
 * demo::lockedPieceHandlers, while the read methods use the State's mutex directly. A handler
 * checks its pieces before it changes a record, and a successful change posts an event for the
 * patient.
 */
#include "testkit/demo/DemoProblemModule.h"

#include "common/mstrings/Delimiters.h"
#include "testkit/broker/SiteModule.h"
#include "testkit/demo/DemoCodes.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoSupport.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QRegularExpression>

#include <mutex>

namespace zv::testkit {
namespace {

const QString filterParameter = QStringLiteral("TAV PL DEFAULT FILTER");
// The demo clinic's problem ID prefix.
const QString idPrefix = QStringLiteral("DC");

using demo::dateText;

// An onset as the date control holds it: a whole date, a month and year, or a year; nullopt
// for anything else or a date after today.
std::optional<QString> onsetText(const QString &text)
{
    // Today itself is accepted. The caller gets the text rebuilt from the parsed date, not the
    // text as it was sent.
    const demo::PartialDate onset = demo::readPartialDate(text);
    if (!onset.isValid() || onset.isFuture(demo::today()))
        return std::nullopt;
    return onset.text();
}

// A diagnosis by its entry number or its code; an entry no longer in use is none.
const demo::IcdCode *diagnosisFor(const QString &icd)
{
    // The entry number is tried first and the code only when that finds nothing. The active check
    // comes last and covers both ways, so an inactive entry found by number is not looked up again
    // by code.
    const demo::IcdCode *code = demo::icdByIen(demo::ienOf(icd));
    if (!code)
        code = demo::icdByCode(icd);
    return code && code->active ? code : nullptr;
}

// A note has two numbers: ien comes from one counter for all problems and names the note in a
// delete, while number counts within its own problem.
struct Note
{
    int ien = 0;
    int number = 0;
    QString text;
    QDate date;
    QString author;
    QString status = QStringLiteral("A");
};

// One entry of a patient's list, with its notes inside it. The defaults describe a new active
// problem without a coded diagnosis; ien, dfn and number have to be filled before it is stored.
struct Problem
{
    int ien = 0;
    int dfn = 0;
    QString number; // the ID's number part, as typed ("3" or "3.1")
    int icd = demo::uncodedDiagnosisIen; // the diagnosis's entry number
    QString narrative;
    QDate entered;
    QDate modified;
    QString onset;
    QString historyClass; // "P", "F" or empty
    QString status = QStringLiteral("A");
    QString priority;
    QString provider = demo::user.name;
    int facility = demo::site.facilityIen;
    QList<Note> notes;

    // Builds the sixteen pieces of a problem, the second of them empty. The diagnosis is looked up
    // anew at each call, and its code and name stay empty when the entry is not found. All note
    // texts share one piece, joined with "; ".
    QString record() const
    {
        const demo::IcdCode *d = demo::icdByIen(icd);
        QStringList noteTexts;
        for (const Note &n : notes)
            noteTexts << n.text;
        return QStringList{idPrefix + QLatin1Char('-') + number,
                           QString(),
                           d ? d->code : QString(),
                           dateText(modified),
                           historyClass,
                           narrative,
                           dateText(entered),
                           status,
                           onset,
                           QString::number(ien),
                           noteTexts.join(QStringLiteral("; ")),
                           QString::number(icd),
                           d ? d->code + QStringLiteral(" - ") + d->name : QString(),
                           provider,
                           QString::number(facility),
                           priority}
            .join(caret);
    }
};

bool isNumber(const QString &text)
{
    // One to three digits, then optionally a point and one or two more: "3" and "3.25" pass,
    // "1000", "3." and ".5" do not. The pattern alone would let "0" and "0.00" through, so the
    // value is tested too.
    static const QRegularExpression shape(QStringLiteral("^\\d{1,3}(\\.\\d{1,2})?$"));
    return shape.match(text).hasMatch() && text.toDouble() > 0;
}

} // namespace

// The records and counters that the module and its handlers share. The methods here do not lock,
// so a caller must hold the mutex once the server is in use.
struct DemoProblemModule::State
{
    mutable std::mutex mutex;
    QMap<int, Problem> problems; // by entry number
    // Holds the last number given out, so the first problem becomes 101 and, by the counter below,
    // the first note 501.
    int lastProblem = 100;
    int lastNote = 500;

    // The result points into the map and must not be used after that entry is removed.
    Problem *find(int ien)
    {
        const auto it = problems.find(ien);
        return it == problems.end() ? nullptr : &*it;
    }

    // The problem of the patient that uses the ID number, other than the one named.
    const Problem *holder(int dfn, const QString &number, int except) const
    {
        for (const Problem &p : problems) {
            // Numbers are compared by value, so "3", "3.0" and "3.00" count as the same ID. A new
            // problem passes 0 as the exception, which matches no stored entry.
            if (p.dfn == dfn && p.ien != except && p.number.toDouble() == number.toDouble())
                return &p;
        }
        return nullptr;
    }

    // Takes the whole part of the patient's highest number and adds one: "2" and "3.1" give "4",
    // and an empty list gives "1". Gaps lower down are not filled.
    QString nextNumber(int dfn) const
    {
        int highest = 0;
        for (const Problem &p : problems) {
            if (p.dfn == dfn)
                highest = std::max(highest, int(p.number.toDouble()));
        }
        return QString::number(highest + 1);
    }

    // Numbers the note one above the highest on the problem, so notes 1 and 3 are followed by 4
    // and a removal renumbers nothing. The returned reference holds only until the problem's notes
    // change again.
    Note &addNote(Problem &p, const QString &text, const QDate &date, const QString &author)
    {
        int number = 0;
        for (const Note &n : p.notes)
            number = std::max(number, n.number);
        p.notes.append(Note{++lastNote, number + 1, text, date, author});
        return p.notes.last();
    }

    int nextProblem()
    {
        // Entries can also be added under fixed numbers ahead of the counter, as the child's 151
        // and 152 are. The loop steps over those in use: after 150 comes 153 while both exist.
        do {
            ++lastProblem;
        } while (problems.contains(lastProblem));
        return lastProblem;
    }

    // ien 0: the next number.
    void add(Problem p, const QStringList &noteTexts, int dfn = demo::patient.dfn, int ien = 0)
    {
        p.ien = ien ? ien : nextProblem();
        p.dfn = dfn;
        p.number = nextNumber(dfn);
        // The notes go onto the local copy, dated 30 days after the problem was entered. This has
        // to come before the insert, which stores a copy.
        for (const QString &text : noteTexts)
            addNote(p, text, p.entered.addDays(30), QStringLiteral("SMITH,JANE"));
        problems.insert(p.ien, p);
    }
};

// Defines the parameter at the site and fills the State, so the records are there before install
// is called.
DemoProblemModule::DemoProblemModule(SiteModule &site)
    : m_state(std::make_shared<State>())
{
    site.defineParameter({filterParameter, QLatin1Char('N'), QStringLiteral("0:4:0"), QStringLiteral("Default problem list filter"),
                          QStringLiteral("The filter the problem list starts with (0 all, 1 active, 2 inactive, "
                                         "3 personal history, 4 family history).")});

    // The demo patient's list: two active problems, one inactive, a personal and a family history.
    const QDate changed = demo::today().addDays(-40);
    const QString smith = QStringLiteral("SMITH,JANE");
    // Pairs a problem with its note texts. Fields not named in a seed keep the defaults of
    // Problem, such as status "A" and the demo user as provider.
    const struct
    {
        Problem problem;
        QStringList notes;
    } seeds[] = {
        {{.icd = 1, .narrative = QStringLiteral("DIABETES MELLITUS TYPE II"), .entered = QDate(2019, 3, 2), .modified = changed,
          .onset = QStringLiteral("02/14/2019"), .priority = QStringLiteral("1"), .provider = smith},
         {QStringLiteral("CHECK A1C EVERY 3 MONTHS"), QStringLiteral("FOOT EXAM EVERY YEAR")}},
        {{.icd = 2, .narrative = QStringLiteral("ESSENTIAL HYPERTENSION"), .entered = QDate(2020, 6, 1), .modified = changed,
          .onset = QStringLiteral("05/2020"), .priority = QStringLiteral("2"), .provider = smith},
         {QStringLiteral("KEEPS A HOME BLOOD PRESSURE LOG")}},
        {{.icd = 5, .narrative = QStringLiteral("TOBACCO USE"), .entered = QDate(2015, 9, 20), .modified = QDate(2021, 1, 10),
          .onset = QStringLiteral("1998"), .status = QStringLiteral("I"), .provider = smith},
         {QStringLiteral("QUIT SMOKING JANUARY 2021")}},
        {{.icd = demo::uncodedDiagnosisIen, .narrative = QStringLiteral("APPENDECTOMY AT AGE 12"), .entered = QDate(2015, 9, 20),
          .modified = QDate(2015, 9, 20), .historyClass = QStringLiteral("P"), .status = QStringLiteral("I")},
         {}},
        {{.icd = demo::uncodedDiagnosisIen, .narrative = QStringLiteral("FATHER: CORONARY ARTERY DISEASE"), .entered = QDate(2015, 9, 20),
          .modified = QDate(2015, 9, 20), .historyClass = QStringLiteral("F")},
         {}},
    };
    // The order of the seeds decides their numbers: they become entries 101 to 105 with the IDs
    // DC-1 to DC-5.
    for (const auto &seed : seeds)
        m_state->add(seed.problem, seed.notes);

    // The child's, numbered apart: recurrent ear infections and his mother's asthma.
    const QDate born = demo::child.dob;
    // The fixed entry numbers leave the counter at 105. IDs count per patient, so the child's
    // start again at 1. The onset is written as month and year, the form "05/2020" has above.
    m_state->add({.icd = demo::uncodedDiagnosisIen, .narrative = QStringLiteral("RECURRENT OTITIS MEDIA"), .entered = born.addMonths(14),
                  .modified = born.addMonths(20), .onset = born.addMonths(12).toString(QStringLiteral("MM/yyyy")),
                  .priority = QStringLiteral("2")},
                 {}, demo::child.dfn, 151);
    m_state->add({.icd = demo::uncodedDiagnosisIen, .narrative = QStringLiteral("MOTHER: ASTHMA"), .entered = born.addMonths(2),
                  .modified = born.addMonths(2), .historyClass = QStringLiteral("F")},
                 {}, demo::child.dfn, 152);
}

// Reads through the same record() as "TAVPROB GET", so both give the same text for a problem.
QStringList DemoProblemModule::problems(int dfn) const
{
    return demo::selectLocked(m_state->mutex, m_state->problems, [dfn](const Problem &p) { return p.dfn == dfn; },
                              [](const Problem &p) { return p.record(); });
}

QStringList DemoProblemModule::notes(int problemIen) const
{
    // Held to the end of the method, because the pointer found below leads into the shared map.
    std::lock_guard lock(m_state->mutex);
    QStringList out;
    // An unknown problem gives an empty list here, where "TAVPRBN GET" refuses the call.
    if (const Problem *p = m_state->find(problemIen)) {
        for (const Note &n : p->notes)
            out << QStringList{QString::number(p->facility), QString::number(n.ien), QString::number(n.number), n.text,
                               n.status, demo::fileManDay(n.date), n.author}
                       .join(caret);
    }
    return out;
}

void DemoProblemModule::install(LoopbackBrokerServer &server)
{
    // The handlers are given the shared State and do not refer to the module object.
    const std::shared_ptr<State> s = m_state;
    const auto handle = demo::lockedPieceHandlers(server, s);
    // Tells listeners that the patient's problems or notes changed: DFN 7 gives "TKC.7.PRB" with
    // no further text.
    const auto changed = [](const RpcContext &call, int dfn) {
        call.server.postEvent(QStringLiteral("TKC.%1.PRB").arg(dfn), QString());
    };
    // A demo patient's DFN as the forms send it; 0 for any other text.
    const auto patient = [](const QString &dfn) {
        // Comparing the text with the number written back refuses forms such as "007", even if
        // they read as a known DFN.
        const demo::Patient *p = demo::patientOf(demo::ienOf(dfn));
        return p && dfn == QString::number(p->dfn) ? p->dfn : 0;
    };

    handle("TAVPROB GET", [patient](State &st, const QStringList &args, const RpcContext &) {
        const int dfn = args.size() == 1 ? patient(args[0].trimmed()) : 0;
        if (!dfn)
            return demo::errorReply(QStringLiteral("Unknown patient."));
        QStringList records;
        // The map is ordered by entry number, and so are the records, whatever their problem IDs.
        for (const Problem &p : st.problems) {
            if (p.dfn == dfn)
                records << p.record();
        }
        return demo::lines(records);
    });
    // Proposes an ID without reserving it; two calls with no save between them get the same one.
    // The reply carries the prefix, while the ID check and the save take only the number part.
    handle("TAVPROB NEXTID", [patient](State &st, const QStringList &args, const RpcContext &) {
        const int dfn = args.size() == 1 ? patient(args[0].trimmed()) : 0;
        if (!dfn)
            return demo::errorReply(QStringLiteral("Unknown patient."));
        return RpcReply::text(idPrefix + QLatin1Char('-') + st.nextNumber(dfn));
    });
    handle("TAVPROB CKID", [patient](State &st, const QStringList &args, const RpcContext &) {
        // DFN ^ number ^ facility ^ problem (empty for a new one)
        if (args.size() != 4)
            return demo::errorReply(QStringLiteral("The ID check takes four pieces."));
        const int dfn = patient(args[0]);
        if (!dfn)
            return demo::errorReply(QStringLiteral("Unknown patient."));
        if (args[2] != QString::number(demo::site.facilityIen))
            return demo::errorReply(QStringLiteral("Unknown facility."));
        if (!isNumber(args[1]))
            return demo::errorReply(QStringLiteral("The problem ID must be a number from 0.01 to 999.99."));
        // An empty piece reads as 0, so for a new problem the search below leaves out no entry.
        const int ien = args[3].toInt();
        const Problem *own = args[3].isEmpty() ? nullptr : st.find(ien);
        // Another patient's problem is refused in the same words as one that does not exist.
        if (!args[3].isEmpty() && (!own || own->dfn != dfn))
            return demo::errorReply(QStringLiteral("The problem was not found."));
        if (const Problem *other = st.holder(dfn, args[1], ien))
            return demo::errorReply(QStringLiteral("The problem ID %1-%2 is in use (%3).").arg(idPrefix, other->number, other->narrative));
        // The problem keeps the number it has: nothing to send.
        if (own && own->number.toDouble() == args[1].toDouble())
            return RpcReply::text(QStringLiteral("1"));
        // The number is free and differs from the one the problem has, if it has one.
        return RpcReply::text(QStringLiteral("0"));
    });
    // Adds a problem, or changes the one named in piece 8, and answers its entry number. Every
    // refusal comes before the first write to the record, so a refused save leaves a stored
    // problem as it was.
    handle("TAVPROB SET", [patient, changed](State &st, const QStringList &args, const RpcContext &call) {
        // ICD ^ narrative ^ facility ^ onset ^ history class ^ status ^ DFN ^ problem ^ number ^ priority;
        // the visit diagnosis's shortcut sends the first nine.
        if (args.size() != 9 && args.size() != 10)
            return demo::errorReply(QStringLiteral("A problem takes ten pieces."));
        const int dfn = patient(args[6]);
        if (!dfn)
            return demo::errorReply(QStringLiteral("Unknown patient."));
        if (args[2] != QString::number(demo::site.facilityIen))
            return demo::errorReply(QStringLiteral("Unknown facility."));
        const QString narrative = args[1].trimmed();
        if (narrative.isEmpty() || narrative.size() > 80)
            return demo::errorReply(QStringLiteral("The narrative must be 1 to 80 characters."));
        const demo::IcdCode *diagnosis = diagnosisFor(args[0]);
        if (!diagnosis)
            return demo::errorReply(QStringLiteral("Unknown ICD code: ") + args[0]);
        if (args[5] != QLatin1String("A") && args[5] != QLatin1String("I"))
            return demo::errorReply(QStringLiteral("The status must be A or I."));
        if (!args[4].isEmpty() && args[4] != QLatin1String("P") && args[4] != QLatin1String("F"))
            return demo::errorReply(QStringLiteral("The history class must be P, F or empty."));
        // Three cases are kept apart: no value leaves the onset alone, an empty text ("@" was
        // sent) clears it, and any other text replaces it.
        std::optional<QString> onset;
        if (args[3] == QLatin1String("@"))
            onset = QString();
        else if (!args[3].isEmpty() && !(onset = onsetText(args[3])))
            return demo::errorReply(QStringLiteral("Invalid date of onset: ") + args[3]);
        // The nine-piece form has no priority; value() then gives an empty text, which keeps the
        // stored one, while "@" clears it.
        const QString priority = args.value(9);
        static const QRegularExpression priorityShape(QStringLiteral("^[1-5@]?$"));
        if (!priorityShape.match(priority).hasMatch())
            return demo::errorReply(QStringLiteral("The priority must be 1 to 5."));
        const QString number = args[8];
        if (!number.isEmpty() && !isNumber(number))
            return demo::errorReply(QStringLiteral("The problem ID must be a number from 0.01 to 999.99."));

        const QDate today = demo::today();
        Problem fresh;
        // Points either to the local new problem or to the stored one, so the steps below serve
        // both. A new problem still has entry number 0 here.
        Problem *p = nullptr;
        if (args[7].isEmpty()) {
            fresh.dfn = dfn;
            fresh.entered = today;
            p = &fresh;
        } else if (!(p = st.find(args[7].toInt())) || p->dfn != dfn) {
            return demo::errorReply(QStringLiteral("The problem was not found."));
        }
        // An empty number keeps the ID of a stored problem, while a new problem takes the next
        // free one: a patient with 1 to 5 gets "6".
        if (!number.isEmpty()) {
            if (const Problem *other = st.holder(dfn, number, p->ien))
                return demo::errorReply(QStringLiteral("The problem ID %1-%2 is in use (%3).").arg(idPrefix, other->number, other->narrative));
            p->number = number;
        } else if (p->number.isEmpty()) {
            p->number = st.nextNumber(dfn);
        }
        p->icd = diagnosis->ien;
        p->narrative = narrative;
        if (onset)
            p->onset = *onset;
        // Unlike onset and priority, an empty history class is taken as sent and clears the stored
        // one.
        p->historyClass = args[4];
        p->status = args[5];
        if (priority == QLatin1String("@"))
            p->priority.clear();
        else if (!priority.isEmpty())
            p->priority = priority;
        p->modified = today;
        // A new problem is inserted only once its fields are filled, since the map keeps a copy.
        // Its entry number is also drawn here, so a refused save uses none up.
        if (p == &fresh) {
            fresh.ien = st.nextProblem();
            fresh.provider = demo::user.name;
            st.problems.insert(fresh.ien, fresh);
        }
        changed(call, dfn);
        return RpcReply::text(QString::number(p == &fresh ? fresh.ien : p->ien));
    });
    handle("TAVPROB DEL", [changed](State &st, const QStringList &args, const RpcContext &call) {
        const Problem *p = args.size() == 1 ? st.find(args[0].toInt()) : nullptr;
        if (!p)
            return demo::errorReply(QStringLiteral("The problem was not found."));
        // The DFN is copied first, because removing the entry leaves p pointing at nothing and the
        // event still needs the patient. The notes are part of the problem and go with it.
        const int dfn = p->dfn;
        st.problems.remove(p->ien);
        changed(call, dfn);
        return RpcReply::text(QStringLiteral("1"));
    });

    handle("TAVPRBN GET", [](State &st, const QStringList &args, const RpcContext &) {
        // Text that is not a number reads as 0, which no entry has, so it ends in the same refusal
        // as an unknown problem.
        const Problem *p = args.size() == 1 ? st.find(args[0].toInt()) : nullptr;
        if (!p)
            return demo::errorReply(QStringLiteral("The problem was not found."));
        QStringList records;
        for (const Note &n : p->notes)
            records << QStringList{QString::number(p->facility), QString::number(n.ien), QString::number(n.number), n.text,
                                   n.status, demo::fileManDay(n.date), n.author}
                           .join(caret);
        return demo::lines(records);
    });
    handle("TAVPRBN SET", [changed](State &st, const QStringList &args, const RpcContext &call) {
        // problem ^ ^ facility ^ ^ note
        if (args.size() != 5)
            return demo::errorReply(QStringLiteral("A note takes five pieces."));
        Problem *p = st.find(args[0].toInt());
        if (!p || args[0].isEmpty())
            return demo::errorReply(QStringLiteral("The problem was not found."));
        // Compared with the problem's own facility, not with the site's as in "TAVPROB SET".
        if (args[2] != QString::number(p->facility))
            return demo::errorReply(QStringLiteral("Unknown facility."));
        const QString text = args[4].trimmed();
        // The length is measured without the spaces at either end, and that trimmed text is what
        // gets stored.
        if (text.size() < 3 || text.size() > 60)
            return demo::errorReply(QStringLiteral("A note must be 3 to 60 characters."));
        const Note &n = st.addNote(*p, text, demo::today(), demo::user.name);
        // A new note counts as a change of the problem, so its modified date moves too.
        p->modified = demo::today();
        changed(call, p->dfn);
        // Eight pieces: the problem's entry number comes first, then the note's, the facility and
        // the rest, so the order differs from the seven pieces of "TAVPRBN GET".
        return RpcReply::text(QStringList{QString::number(p->ien), QString::number(n.ien), QString::number(p->facility),
                                          QString::number(n.number), n.text, n.status, demo::fileManDay(n.date), n.author}
                                  .join(caret));
    });
    handle("TAVPRBN DEL", [changed](State &st, const QStringList &args, const RpcContext &call) {
        // problem ^ facility ^ note
        if (args.size() != 3)
            return demo::errorReply(QStringLiteral("A note is named by three pieces."));
        Problem *p = st.find(args[0].toInt());
        if (!p || args[0].isEmpty())
            return demo::errorReply(QStringLiteral("The problem was not found."));
        // The note is named by its entry number, such as 501, not by its number within the
        // problem. A facility that does not match removes nothing and is answered as a note not
        // found.
        const qsizetype removed = p->notes.removeIf([&](const Note &n) {
            return QString::number(n.ien) == args[2] && QString::number(p->facility) == args[1];
        });
        if (removed == 0)
            return demo::errorReply(QStringLiteral("The note was not found."));
        // Reached only when a note went, so a refused delete leaves the date alone and posts no
        // event.
        p->modified = demo::today();
        changed(call, p->dfn);
        return RpcReply::text(QStringLiteral("1"));
    });
}

} // namespace zv::testkit
