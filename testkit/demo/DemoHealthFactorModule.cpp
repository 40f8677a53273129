/*
 * Keeps health factor entries and refusals in memory and serves them through the "TAVVHF" calls. A
 * constant table supplies the factor types, while the entries and refusals live in a State that
 * the handlers share with the module's query methods. The constructor files the sample entries,
 * and install() registers the calls. SET and DEL change entries and post an event for the patient;
 * SETREF checks a refusal, appends it and posts an event of its own.
 */
#include "testkit/demo/DemoHealthFactorModule.h"

#include "common/mstrings/Delimiters.h"
#include "testkit/demo/DemoCodes.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoRefusalItems.h"
#include "testkit/demo/DemoSupport.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRegularExpression>

#include <mutex>

namespace zv::testkit {
namespace {

// Categories and factors share this type and form two levels: a factor's category is the ien of
// another row.
struct FactorType
{
    int ien = 0;
    QString name;
    int category = 0; // 0 for a category
    bool learning = false;
};

// GETTYPES answers in this order, so each category stands ahead of its factors. A factor's
// category must be the ien of a row here, because GETTYPES reads that row's name without testing
// for null.
const QList<FactorType> factorTypes{
    {1, QStringLiteral("BARRIERS TO LEARNING"), 0, true},
    {101, QStringLiteral("BLIND"), 1, true},
    {102, QStringLiteral("HARD OF HEARING"), 1, true},
    {103, QStringLiteral("DOESN'T READ ENGLISH"), 1, true},
    {2, QStringLiteral("LEARNING PREFERENCE"), 0, true},
    {201, QStringLiteral("DO/PRACTICE"), 2, true},
    {202, QStringLiteral("READ"), 2, true},
    {203, QStringLiteral("TALK"), 2, true},
    {204, QStringLiteral("VIDEO"), 2, true},
    {3, QStringLiteral("READINESS TO LEARN"), 0, true},
    {301, QStringLiteral("EAGER TO LEARN"), 3, true},
    {302, QStringLiteral("RECEPTIVE"), 3, true},
    {303, QStringLiteral("NOT READY"), 3, true},
    {304, QStringLiteral("UNRECEPTIVE"), 3, true},
    {4, QStringLiteral("TOBACCO"), 0, false},
    {401, QStringLiteral("CURRENT SMOKER"), 4, false},
    {402, QStringLiteral("PREVIOUS SMOKER"), 4, false},
    {403, QStringLiteral("NEVER USED TOBACCO"), 4, false},
    {5, QStringLiteral("ALCOHOL"), 0, false},
    {501, QStringLiteral("NO ALCOHOL USE"), 5, false},
    {502, QStringLiteral("CURRENT ALCOHOL USE"), 5, false},
};

// The pointer stays valid, as the table is constant. No row has number 0, so looking up the
// category of a category gives null.
const FactorType *factorType(int ien)
{
    for (const FactorType &t : factorTypes) {
        if (t.ien == ien)
            return &t;
    }
    return nullptr;
}

// The level codes the entry form sends, and their names.
const QHash<QString, QString> levels{{QString(), QString()},
                                     {QStringLiteral("M"), QStringLiteral("MINIMAL")},
                                     {QStringLiteral("MO"), QStringLiteral("MODERATE")},
                                     {QStringLiteral("H"), QStringLiteral("HEAVY/SEVERE")}};

// The item the server keeps for the types that have one.
const QHash<QString, QString> fixedItems{{QStringLiteral("MAMMOGRAM"), QStringLiteral("7101")}};

// The constructor fills this type by position, so the order of the fields matters: a new field in
// the middle would shift the sample values.
struct VisitFactor
{
    int ien = 0;
    int dfn = demo::patient.dfn;
    int type = 0;
    int visit = 0;
    QDate visitDate;
    // The code, not the name; record() translates it through the levels table.
    QString level;
    QString comment;
    QString user;

    // Ten pieces, some of them left empty to keep the positions. The sample entry 3 has TOBACCO in
    // piece 1, PREVIOUS SMOKER in 2, MODERATE in 4, its own number 3 in 7 and the type 402 in 8. A
    // type missing from the table would leave its names blank.
    QString record() const
    {
        const FactorType *t = factorType(type);
        const FactorType *c = t ? factorType(t->category) : nullptr;
        return QStringList{c ? c->name : QString(),
                           t ? t->name : QString(),
                           demo::dateText(visitDate),
                           levels.value(level),
                           QString(),
                           QString::number(visit),
                           QString::number(ien),
                           QString::number(type),
                           comment,
                           QString()}
            .join(caret);
    }
};

// A refused date as the date box shows it: a real month/day/year, not after today.
std::optional<QDate> refusedDate(const QString &text)
{
    // The pattern accepts one or two digits for month and day and tests only the shape; QDate then
    // rejects days such as 02/30/2024. Whether the date lies ahead is tested by SETREF afterwards.
    static const QRegularExpression shape(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// Besides the demo user, number "10" is accepted, which two of the sample entries carry. The texts
// are compared, so a leading zero makes a number unknown.
bool knownUser(const QString &user)
{
    return user == QString::number(demo::user.duz) || user == QLatin1String("10");
}

} // namespace

struct DemoHealthFactorModule::State
{
    mutable std::mutex mutex;
    // A QMap, so GET lists the entries in ascending number.
    QMap<int, VisitFactor> factors; // by entry number
    int lastFactor = 0;
    QStringList refusals;

    // The counter only grows, so a number handed out here is not handed out again after a
    // deletion. Numbers already on file are skipped: with the child's 51 and 52 present, 53
    // follows 50.
    int nextFactor()
    {
        do {
            ++lastFactor;
        } while (factors.contains(lastFactor));
        return lastFactor;
    }

    void add(VisitFactor f)
    {
        f.ien = nextFactor();
        factors.insert(f.ien, f);
    }
};

DemoHealthFactorModule::DemoHealthFactorModule()
    : m_state(std::make_shared<State>())
{
    const QDate today = demo::visit.when().date();
    const QString duz = QString::number(demo::user.duz);
    // The leading 0 is replaced by add(), which numbers these three entries 1, 2 and 3.
    m_state->add({0, demo::patient.dfn, 302, demo::visit.ien, today, QString(), QStringLiteral("ASKED GOOD QUESTIONS"), duz});
    m_state->add({0, demo::patient.dfn, 202, 401, today.addDays(-60), QString(), QStringLiteral("PREFERS LARGE PRINT"), QStringLiteral("10")});
    m_state->add({0, demo::patient.dfn, 402, demo::visit.ien, today, QStringLiteral("MO"), QStringLiteral("QUIT IN 2021"), duz});
    // The child's (his parents' way of learning), numbered apart.
    const VisitFactor child[] = {
        {51, demo::child.dfn, 203, demo::childVisit.ien, today, QString(), QStringLiteral("MOTHER PREFERS TO TALK IT THROUGH"), duz},
        {52, demo::child.dfn, 301, 471, today.addDays(-60), QString(), QStringLiteral("BOTH PARENTS"), QStringLiteral("10")}};
    // Inserted directly, not through add(), so the numbers 51 and 52 stay as written and the
    // counter does not move.
    for (const VisitFactor &f : child)
        m_state->factors.insert(f.ien, f);
}

// The same record text that "TAVVHF GET" answers, for learning and other factors alike; an unknown
// DFN gives an empty list.
QStringList DemoHealthFactorModule::healthFactors(int dfn) const
{
    return demo::selectLocked(m_state->mutex, m_state->factors, [dfn](const VisitFactor &f) { return f.dfn == dfn; },
                              [](const VisitFactor &f) { return f.record(); });
}

// A copy made under the lock, holding each refusal's five pieces as SETREF received them.
QStringList DemoHealthFactorModule::refusals() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->refusals;
}

void DemoHealthFactorModule::install(LoopbackBrokerServer &server)
{
    const std::shared_ptr<State> s = m_state;
    const auto handle = demo::lockedPieceHandlers(server, s);
    const auto changed = [](const RpcContext &call, int dfn) {
        call.server.postEvent(QStringLiteral("TKC.%1.HF").arg(dfn), QString());
    };
    // A demo patient's DFN as the forms send it; 0 for any other text.
    const auto patientOf = [](const QString &text) {
        // The text must match the DFN exactly, so a number with extra characters or a leading zero
        // yields 0, which the callers treat as an unknown patient.
        const demo::Patient *p = demo::patientOf(demo::ienOf(text));
        return p && text == QString::number(p->dfn) ? p->dfn : 0;
    };
    demo::serveFiles(server, demo::refusalItemFiles());

    handle("TAVVHF GETTYPES", [](State &, const QStringList &args, const RpcContext &) {
        if (args.size() != 1 || (args[0] != QLatin1String("1") && args[0] != QLatin1String("2")))
            return demo::errorReply(QStringLiteral("Ask for 1 (all health factors) or 2 (learning health factors)."));
        const bool learningOnly = args[0] == QLatin1String("2");
        QStringList records;
        for (const FactorType &t : factorTypes) {
            if (learningOnly && !t.learning)
                continue;
            // Null for a category row; the branch for factors is the only one that reads it.
            const FactorType *category = factorType(t.category);
            // Piece 4 tells the rows apart: "TOBACCO^^^C^4" is a category, "CURRENT
            // SMOKER^TOBACCO^^F^401" a factor within it.
            records << (t.category == 0 ? QStringList{t.name, QString(), QString(), QStringLiteral("C"), QString::number(t.ien)}
                                        : QStringList{t.name, category->name, QString(), QStringLiteral("F"), QString::number(t.ien)})
                           .join(caret);
        }
        return demo::lines(records);
    });
    handle("TAVVHF GET", [patientOf](State &st, const QStringList &args, const RpcContext &) {
        // DFN [^ 1: learning health factors only [^ the one entry]]
        const int dfn = patientOf(args[0]);
        if (args.size() > 3 || !dfn)
            return demo::errorReply(QStringLiteral("Unknown patient."));
        // Here "1" asks for the learning factors only, while in GETTYPES "1" means all and "2" the
        // learning ones.
        const bool learningOnly = args.value(1) == QLatin1String("1");
        // With an entry number the learning filter plays no part. An entry of another patient is
        // reported as not found.
        if (!args.value(2).isEmpty()) {
            const auto it = st.factors.constFind(args[2].toInt());
            if (it == st.factors.cend() || it->dfn != dfn)
                return demo::errorReply(QStringLiteral("The health factor entry was not found."));
            return demo::lines({it->record()});
        }
        QStringList records;
        for (const VisitFactor &f : st.factors) {
            const FactorType *t = factorType(f.type);
            if (f.dfn == dfn && (!learningOnly || (t && t->learning)))
                records << f.record();
        }
        return demo::lines(records);
    });
    handle("TAVVHF SET", [changed](State &st, const QStringList &args, const RpcContext &call) {
        // factor ^ entry (empty for a new one) ^ visit ^ level ^ user ^ ^ comment
        if (args.size() != 7)
            return demo::errorReply(QStringLiteral("A health factor takes seven pieces."));
        if (args[0].isEmpty())
            return demo::errorReply(QStringLiteral("A health factor is required."));
        const FactorType *type = factorType(args[0].toInt());
        // A category only groups factors and cannot be filed itself.
        if (!type || type->category == 0)
            return demo::errorReply(QStringLiteral("Unknown health factor: ") + args[0]);
        VisitFactor *entry = nullptr;
        if (!args[1].isEmpty()) {
            const auto it = st.factors.find(args[1].toInt());
            if (it == st.factors.end())
                return demo::errorReply(QStringLiteral("The health factor entry was not found."));
            // Points into the map, so the assignments further down change the stored entry in
            // place.
            entry = &*it;
        }
        // An entry can be edited under the visit it is already filed on, even when that visit is
        // not open. Any other visit must be open and belong to the entry's patient. A new entry
        // has no visit of its own, so it needs an open one.
        const bool ownVisit = entry && args[2] == QString::number(entry->visit);
        const demo::Visit *open = demo::openVisit(demo::ienOf(args[2]));
        if ((!open || args[2] != QString::number(open->ien) || (entry && entry->dfn != open->dfn)) && !ownVisit)
            return demo::errorReply(QStringLiteral("The visit is not open for this patient."));
        // "@" is not in the levels table and is tested apart; an empty level is in the table and
        // passes.
        const bool clearsLevel = args[3] == QLatin1String("@");
        if (!clearsLevel && !levels.contains(args[3]))
            return demo::errorReply(QStringLiteral("Unknown level: ") + args[3]);
        if (!knownUser(args[4]))
            return demo::errorReply(QStringLiteral("Unknown user."));
        if (args[6].size() > 245)
            return demo::errorReply(QStringLiteral("A comment takes at most 245 characters."));
        // The first write comes after the last check, so a refused call leaves the stored entry as
        // it was.
        VisitFactor fresh;
        VisitFactor &f = entry ? *entry : fresh;
        f.type = type->ien;
        f.visit = args[2].toInt();
        // The visit is not null here: without an entry ownVisit is false, and the check above has
        // then already refused a missing visit.
        if (!entry) {
            f.dfn = open->dfn;
            f.visitDate = open->when().date();
        }
        // As FileMan files a field: empty leaves the level on file (an edit of the comment
        // alone keeps it), "@" deletes it.
        if (clearsLevel)
            f.level.clear();
        else if (!args[3].isEmpty() || !entry)
            f.level = args[3];
        f.user = args[4];
        // "@" deletes the comment, as FileMan reads it.
        f.comment = args[6] == QLatin1String("@") ? QString() : args[6];
        // The number is drawn only now, so refused calls use none up.
        if (!entry) {
            f.ien = st.nextFactor();
            st.factors.insert(f.ien, f);
        }
        changed(call, f.dfn);
        return RpcReply::text(QString::number(f.ien));
    });
    handle("TAVVHF DEL", [changed](State &st, const QStringList &args, const RpcContext &call) {
        // A wrong piece count ends up at end() as well and gets the same reply as an unknown
        // entry.
        const auto it = args.size() == 1 ? st.factors.find(args[0].toInt()) : st.factors.end();
        if (it == st.factors.end())
            return demo::errorReply(QStringLiteral("The health factor entry was not found."));
        // Read before the erase, which invalidates the iterator; the event still needs the
        // patient.
        const int dfn = it->dfn;
        st.factors.erase(it);
        changed(call, dfn);
        return RpcReply::text(QStringLiteral("1"));
    });
    handle("TAVVHF SETREF", [patientOf](State &st, const QStringList &args, const RpcContext &call) {
        // type ^ item ^ DFN ^ date refused ^ comment
        if (args.size() != 5)
            return demo::errorReply(QStringLiteral("A refusal takes five pieces."));
        // The type decides which file the item is looked up in, so it has to be known before the
        // item can be checked.
        const QString file = demo::refusalItemFile(args[0]);
        if (file.isEmpty())
            return demo::errorReply(QStringLiteral("Unknown refusal type: ") + args[0]);
        if (demo::refusalItemName(file, demo::ienOf(args[1])).isEmpty())
            return demo::errorReply(QStringLiteral("Unknown item for the refusal type ") + args[0] + QLatin1Char('.'));
        const int dfn = patientOf(args[2]);
        if (!dfn)
            return demo::errorReply(QStringLiteral("Unknown patient."));
        const std::optional<QDate> date = refusedDate(args[3]);
        if (!date)
            return demo::errorReply(QStringLiteral("Invalid date refused: ") + args[3]);
        // Today itself is accepted.
        if (*date > demo::today())
            return demo::errorReply(QStringLiteral("The date refused cannot be in the future."));
        if (args[4].size() > 200)
            return demo::errorReply(QStringLiteral("A comment takes at most 200 characters."));
        // Stored as received, with the date in the form the caller typed it, and only after every
        // check has passed.
        st.refusals << args.join(caret);
        call.server.postEvent(QStringLiteral("REFUSAL.%1.%2").arg(dfn).arg(args[0]), QString());
        // Refusals are only appended, so the new size is also the position of this refusal,
        // counted from 1.
        return RpcReply::text(QString::number(st.refusals.size()));
    });
    handle("TAVVHF REFLIST", [](State &, const QStringList &args, const RpcContext &) {
        if (args.size() != 1 || args[0].isEmpty())
            return demo::errorReply(QStringLiteral("A refusal type is required."));
        // A type without a fixed item is answered with empty text, not an error; MAMMOGRAM gives
        // 7101.
        return RpcReply::text(fixedItems.value(args[0]));
    });
}

} // namespace zv::testkit
