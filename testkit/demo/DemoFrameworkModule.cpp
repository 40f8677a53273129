/*
 * Serves canned cover-sheet data for two demo patients, together with the user context, the
 * posting notes and the patient inquiry. The constructor builds the whole data set once, with
 * dates counted mostly from today, and install() registers handlers that look replies up in it.
 * The handlers and the two add methods share one State under its mutex; the handlers hold it by
 * shared pointer, so it lives as long as any of them does. Visits and allergies may be added
 * before or after installation, but events go out only once install() has stored the server.
 */
#include "testkit/demo/DemoFrameworkModule.h"

#include "common/cipher/zvHash.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoSupport.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <mutex>

namespace zv::testkit {

using demo::lines;
using demo::piece;

namespace {

// What the views show of one patient.
struct PatientViews
{
    // The view lists, by RPC namespace, and each entry's detail by "namespace^id".
    QHash<QString, QStringList> lists;
    // Besides the list namespaces, the prefix "PRF" is used for record flags. No list has that
    // namespace, so a flag's text is reached through "JOVOCACV PRF" and not through a DETAIL call.
    QHash<QString, QStringList> details;
    QStringList flags;
    QString letters;
    QStringList inquiry;
};

// The tile's letters: one per kind of posting the list holds (crisis notes, warnings, adverse
// reactions, directives, record flags), in that order, so the tile and the list agree.
QString postingLetters(const QStringList &postings)
{
    // The outer loop runs over the kinds, so the result follows the fixed order "CWADF" and not
    // the order of the list: postings of kinds C, W, F, A give "CWAF".
    QString letters;
    for (const QChar kind : QStringLiteral("CWADF")) {
        for (const QString &posting : postings) {
            // The whole second piece must equal the letter. Leaving the inner loop at the first
            // match keeps a kind from appearing twice when several postings share it.
            if (piece(posting, 2) == kind) {
                letters += kind;
                break;
            }
        }
    }
    return letters;
}

} // namespace

// The mutex guards the patients, the notes and the server pointer, since calls may come in while a
// test adds visits or allergies.
struct DemoFrameworkModule::State
{
    std::mutex mutex;
    // Not owned, and null until install() runs; the add methods test it before posting an event.
    LoopbackBrokerServer *server = nullptr;
    // The demo user's keys, as the demo host's own user object answers them.
    QStringList keys = [] {
        // Folded to upper case once here; HASKEYS folds the asked key the same way, so the
        // comparison ignores case.
        QStringList upper;
        for (const QString &key : demo::user.keys)
            upper << key.toUpper();
        return upper;
    }();
    // Reading through value() leaves the table alone, while the add methods use operator[] and so
    // create an entry for a DFN that had none.
    QHash<int, PatientViews> patients; // by DFN
    // The notes the postings open, whoever's they are: they are found by their number.
    QHash<QString, QStringList> notes;
};

namespace {

// Each entry's detail as the lists' own text, for the entries no detail was written for.
void addListDetails(PatientViews &views, const QString &name)
{
    // A list line must carry its id in piece 1 and a text in piece 2, as both go into the detail
    // made here. Details already present are kept.
    for (auto it = views.lists.cbegin(); it != views.lists.cend(); ++it) {
        for (const QString &line : it.value()) {
            const QString key = it.key() + QLatin1Char('^') + piece(line, 1);
            if (!views.details.contains(key)) {
                // The key holds the full id, but the text shows only the part before the
                // semicolon: "RX1;O" is stored under "JOVORXCV^RX1;O" and reads "Detail of entry
                // RX1".
                const QString id = piece(line, 1).section(QLatin1Char(';'), 0, 0);
                views.details.insert(key, {piece(line, 2), QString(), QStringLiteral("Detail of entry %1 for %2.").arg(id, name)});
            }
        }
    }
}

QString demoUserLine()
{
    return QStringLiteral("%1^%2^3^1^1^2^0^900;900;15^11^PRIMARY CARE").arg(demo::user.duz).arg(demo::user.name);
}

// Tests the form of an argument, not whether a patient or user exists. Empty text, letters and
// values beyond 64 bits fail, while zero and negative numbers pass.
bool isWholeNumber(const QString &text)
{
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

// The server's answer to a call whose arguments do not fit the procedure.
RpcReply refusedArguments(const RpcContext &call)
{
    return RpcReply::error(1, QStringLiteral("The arguments of %1 are not valid.").arg(call.request.rpcName()));
}

int parameterCount(const RpcContext &call)
{
    return int(call.request.params.size());
}

} // namespace

DemoFrameworkModule::DemoFrameworkModule()
    : m_state(std::make_shared<State>())
{
    // No lock is taken here, because no handler or other caller can reach the State before the
    // constructor ends.
    State &s = *m_state;
    // Every date counts from today, as the open visits do: the views never contradict them.
    const QDate today = demo::today();
    const auto day = [today](int offset) { return demo::fileManDay(today.addDays(offset)); };
    // The consult list carries its dates as the server shows them.
    const auto shownDay = [today](int offset) { return today.addDays(offset).toString(QStringLiteral("dd-MMM-yyyy")); };
    // The influenza reminder comes due again with next season, after today's vaccine.
    QDate nextSeason(today.year(), 9, 1);
    // The comparison includes the day itself: on 31 August the reminder falls on the next day, on
    // 1 September already a year later.
    if (nextSeason <= today)
        nextSeason = nextSeason.addYears(1);
    // A FileMan time drops its trailing zeros (09:30 is ".093").
    const auto fileManTime = [](QTime time) {
        // The time becomes the decimal part of a FileMan date, where trailing zeros carry no
        // value: 14:00 gives "1400" and then "14". Leading zeros must stay, or 09:30 would read as
        // a much later time.
        QString digits = time.toString(QStringLiteral("hhmm"));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        return digits;
    };
    const QString visitTime = fileManTime(demo::visit.time);
    PatientViews &first = s.patients[demo::patient.dfn];
    // Clients and addListDetails() read these lines by piece position, so the runs of empty pieces
    // matter. In a medication line the status is piece 9 and the date piece 15.
    first.lists = {
        {QStringLiteral("JOVOXQCV"), {QStringLiteral("A1^Abnormal glucose result (180 mg/dL)"),
                                      QStringLiteral("A2^Diabetic eye exam overdue")}},
        {QStringLiteral("JOVORXCV"), {QStringLiteral("RX1;O^METFORMIN 500MG TAB^^^^^^^ACTIVE^^^^^^") + day(-75),
                                      QStringLiteral("RX2;O^LISINOPRIL 10MG TAB^^^^^^^ACTIVE^^^^^^") + day(-123),
                                      QStringLiteral("RX3;I^INSULIN REGULAR^^^^^^^DISCONTINUED^^^^^^") + day(-700)}},
        {QStringLiteral("JOVOENCV"), {QStringLiteral("V%1^%2^%3.%4^CHECKED IN").arg(demo::visit.ien).arg(demo::visit.locationName, day(0), visitTime),
                                      QStringLiteral("V455^LABORATORY^") + day(-26) + QStringLiteral(".08^CHECKED OUT"),
                                      QStringLiteral("V460^DEMO CLINIC^") + day(30) + QStringLiteral(".1^FUTURE")}},
        {QStringLiteral("JOVOCACV"), {QStringLiteral("TIU1^C^Crisis note: fall risk^^") + day(-45),
                                      QStringLiteral("TIU2^W^Warning: violent behavior^^") + day(-106),
                                      QStringLiteral("PRF1^F^High risk for suicide^^") + day(-72),
                                      QStringLiteral("ADR^A^Adverse reactions^^") + day(-655)}},
        {QStringLiteral("JOVORMCV"), {QStringLiteral("RM1^Diabetic eye exam^DUE NOW"),
                                      QStringLiteral("RM2^Influenza immunization^") + demo::fileManDay(nextSeason),
                                      QStringLiteral("RM3^Colorectal screening^") + day(500)}},
        {QStringLiteral("JOVOLRCV"), {QStringLiteral("LR1^HEMOGLOBIN A1C^") + day(0) + QStringLiteral(".1^PENDING"),
                                      QStringLiteral("LR2^LIPID PANEL^") + day(-26) + QStringLiteral(".08^COMPLETE")}},
        {QStringLiteral("JOVOCNCV"), {QStringLiteral("CN1^OPHTHALMOLOGY^") + shownDay(-6) + QStringLiteral("^PENDING"),
                                      QStringLiteral("CN2^NUTRITION^") + shownDay(-41) + QStringLiteral("^COMPLETE")}},
        {QStringLiteral("JOVOARCV"), {QStringLiteral("31^PENICILLIN^SEVERE^HIVES, WHEEZING"),
                                      QStringLiteral("32^SULFA DRUGS^MODERATE^RASH")}},
    };
    // Has to follow the assignment of the lists. The add methods do not touch the postings, so
    // computing the letters once is enough.
    first.letters = postingLetters(first.lists.value(QStringLiteral("JOVOCACV")));
    addListDetails(first, demo::patient.name);
    // Inserted after addListDetails() on purpose: insert() replaces the generated text under the
    // same key, and this summary is what the postings' DETAIL call returns. Its lines repeat the
    // entries of the "JOVOARCV" list by hand, so a change there belongs here too.
    first.details.insert(QStringLiteral("JOVOCACV^ADR"), {QStringLiteral("Adverse reactions of ") + demo::patient.name,
                                                          QStringLiteral("PENICILLIN (SEVERE): HIVES, WHEEZING"),
                                                          QStringLiteral("SULFA DRUGS (MODERATE): RASH")});
    // The same offset as the PRF1 posting above; the two must move together, or the flag's text
    // and the posting would show different days.
    const QString assigned = shownDay(-72);
    first.details.insert(QStringLiteral("PRF^PRF1"), {QStringLiteral("HIGH RISK FOR SUICIDE"), QStringLiteral("Assigned ") + assigned});
    first.flags = {QStringLiteral("Record flags of ") + demo::patient.name,
                   QStringLiteral("HIGH RISK FOR SUICIDE (assigned %1)").arg(assigned)};
    // The keys equal the ids in piece 1 of the posting lines, since a client passes that id on to
    // fetch the note.
    s.notes.insert(QStringLiteral("TIU1"), {QStringLiteral("CRISIS NOTE"), QStringLiteral("Patient fell twice this year.")});
    s.notes.insert(QStringLiteral("TIU2"), {QStringLiteral("WARNING"), QStringLiteral("Staff escort for visits.")});

    // The child: an amoxicillin course, today's visit and his earlier ones, a peanut allergy
    // and a directive about his care, well-child reminders.
    PatientViews &child = s.patients[demo::child.dfn];
    // The directive and the adverse reactions are dated from the child's birth, two days and 18
    // months after it, so neither can come before it.
    child.lists = {
        {QStringLiteral("JOVOXQCV"), {QStringLiteral("A11^Lead screening result pending")}},
        {QStringLiteral("JOVORXCV"), {QStringLiteral("RX11;O^AMOXICILLIN 250MG/5ML SUSP^^^^^^^ACTIVE^^^^^^") + day(0)}},
        {QStringLiteral("JOVOENCV"), {QStringLiteral("V%1^%2^%3.%4^CHECKED IN")
                                          .arg(demo::childVisit.ien)
                                          .arg(demo::childVisit.locationName, day(0), fileManTime(demo::childVisit.time)),
                                      QStringLiteral("V471^DEMO CLINIC^") + day(-60) + QStringLiteral(".09^CHECKED OUT")}},
        {QStringLiteral("JOVOCACV"), {QStringLiteral("TIU11^D^Directive: parents consent to treatment^^")
                                          + demo::fileManDay(demo::child.dob.addDays(2)),
                                      QStringLiteral("ADR^A^Adverse reactions^^") + demo::fileManDay(demo::child.dob.addMonths(18))}},
        {QStringLiteral("JOVORMCV"), {QStringLiteral("RM11^Well-child visit^DUE NOW"), QStringLiteral("RM12^Lead screening^DUE NOW")}},
        {QStringLiteral("JOVOLRCV"), {QStringLiteral("LR11^LEAD, BLOOD^") + day(0) + QStringLiteral(".1^PENDING")}},
        {QStringLiteral("JOVOCNCV"), {QStringLiteral("CN11^AUDIOLOGY^") + shownDay(0) + QStringLiteral("^PENDING")}},
        {QStringLiteral("JOVOARCV"), {QStringLiteral("41^PEANUTS^SEVERE^HIVES, LIP SWELLING")}},
    };
    // The list holds D before A, yet the letters come out as "AD", because postingLetters() fixes
    // the order.
    child.letters = postingLetters(child.lists.value(QStringLiteral("JOVOCACV")));
    addListDetails(child, demo::child.name);
    child.details.insert(QStringLiteral("JOVOCACV^ADR"),
                         {QStringLiteral("Adverse reactions of ") + demo::child.name, QStringLiteral("PEANUTS (SEVERE): HIVES, LIP SWELLING")});
    s.notes.insert(QStringLiteral("TIU11"), {QStringLiteral("DIRECTIVE"), QStringLiteral("Either parent may consent to treatment.")});

    // Only the two demo patients get an inquiry text. PTINQ takes an empty one as the sign of an
    // unknown patient.
    const auto inquiry = [](const demo::Patient &p) {
        return QStringList{QStringLiteral("Name: ") + p.name, QStringLiteral("SSN: ") + p.ssn,
                           QStringLiteral("Date of birth: ") + p.dob.toString(QStringLiteral("MM/dd/yyyy")),
                           QStringLiteral("Primary care: ") + demo::user.name};
    };
    first.inquiry = inquiry(demo::patient);
    child.inquiry = inquiry(demo::child);
}

DemoFrameworkModule::~DemoFrameworkModule() = default;

// The plain code. VALIDSIG compares it with the deciphered argument, so a caller has to encipher
// it before sending.
QString DemoFrameworkModule::signatureCode()
{
    return QStringLiteral("DEMOSIG1");
}

// The line needs the list's own format, with the id in piece 1 and the location in piece 2, which
// becomes the whole detail. An id used twice leaves two lines in the list but only the later
// detail.
void DemoFrameworkModule::addVisit(const QString &line, int dfn)
{
    std::lock_guard lock(m_state->mutex);
    PatientViews &views = m_state->patients[dfn];
    views.lists[QStringLiteral("JOVOENCV")] << line;
    views.details.insert(QStringLiteral("JOVOENCV^") + piece(line, 1), {piece(line, 2)});
    // Before installation there is nobody to notify; the visit is stored all the same and shows in
    // the first LIST call.
    if (m_state->server)
        m_state->server->postEvent(QStringLiteral("TKC.%1.VST").arg(dfn), QString());
}

// Works as addVisit() does, on the allergy list. The id in piece 1 must be a whole number, because
// the DETAIL call for "JOVOARCV" refuses any other before it looks the entry up.
void DemoFrameworkModule::addAllergy(const QString &line, int dfn)
{
    std::lock_guard lock(m_state->mutex);
    PatientViews &views = m_state->patients[dfn];
    views.lists[QStringLiteral("JOVOARCV")] << line;
    views.details.insert(QStringLiteral("JOVOARCV^") + piece(line, 1), {piece(line, 2)});
    if (m_state->server)
        m_state->server->postEvent(QStringLiteral("GMRA.%1").arg(dfn), QString());
}

void DemoFrameworkModule::install(LoopbackBrokerServer &server)
{
    // A local copy for the lambdas to capture by value, so that the handlers depend on the State
    // and not on this module object.
    const std::shared_ptr<State> s = m_state;
    {
        std::lock_guard lock(s->mutex);
        s->server = &server;
    }
    // Wraps a handler so that it runs with the State locked. A body passed to it must not lock the
    // mutex again, nor call addVisit() or addAllergy(), since std::mutex is not recursive. The
    // server reference is used during install() only; the stored handler keeps just the State and
    // the function.
    auto serve = [&server, s](const QString &rpc, std::function<RpcReply(State &, const RpcContext &)> f) {
        server.setHandler(rpc, [s, f](const RpcContext &call) {
            std::lock_guard lock(s->mutex);
            return f(*s, call);
        });
    };
    auto text = [](const RpcContext &call, int n) { return call.request.paramText(n); };
    // A patient argument: the demo patients have data, another patient none; no number fails.
    auto patientOk = [text](const RpcContext &call) { return isWholeNumber(text(call, 1)); };
    // Returns a copy, and for a DFN without data an empty PatientViews, without adding an entry.
    // That is why an unknown patient gets empty lists and not an error.
    auto viewsOf = [text](State &st, const RpcContext &call) { return st.patients.value(text(call, 1).toInt()); };

    serve(QStringLiteral("JOVOUSCX USERINFO"), [text](State &, const RpcContext &call) {
        if (parameterCount(call) != 1 || !isWholeNumber(text(call, 1)))
            return refusedArguments(call);
        // Handle 0 and the demo user's own number give the same user line; another user's number
        // is answered with empty text, not with an error.
        const int handle = text(call, 1).toInt();
        return RpcReply::text(handle == 0 || handle == demo::user.duz ? demoUserLine() : QString());
    });
    serve(QStringLiteral("JOVOUSCX HASKEYS"), [text](State &st, const RpcContext &call) {
        if (parameterCount(call) != 1 || text(call, 1).isEmpty())
            return refusedArguments(call);
        // One answer per asked key, in the order asked: for two keys of which only the first is
        // held the reply is "1^0".
        QStringList answers;
        for (const QString &key : text(call, 1).split(QLatin1Char('^')))
            answers << (st.keys.contains(key.toUpper()) ? QStringLiteral("1") : QStringLiteral("0"));
        return RpcReply::text(answers.join(QLatin1Char('^')));
    });
    serve(QStringLiteral("JOVOUSCX VALIDSIG"), [text](State &, const RpcContext &call) {
        // The code arrives enciphered; a plain one is refused like a wrong one.
        if (parameterCount(call) != 1)
            return refusedArguments(call);
        // The optional is tested before it is read, so text that cannot be deciphered gives "0"
        // just as a wrong code does. Only a wrong argument count is an error reply.
        const std::optional<QString> code = tryDecrypt(text(call, 1));
        return RpcReply::text(code && *code == signatureCode() ? QStringLiteral("1") : QStringLiteral("0"));
    });

    const QStringList spaces{QStringLiteral("JOVOXQCV"), QStringLiteral("JOVORXCV"), QStringLiteral("JOVOENCV"),
                             QStringLiteral("JOVOCACV"), QStringLiteral("JOVORMCV"), QStringLiteral("JOVOLRCV"),
                             QStringLiteral("JOVOCNCV"), QStringLiteral("JOVOARCV")};
    // Registers a LIST and a DETAIL handler for each namespace. The lambdas copy the namespace and
    // the argument counts, since these loop variables are gone by the time a call arrives.
    for (const QString &space : spaces) {
        // The reminders are listed for the encounter's location too.
        const int listArguments = space == QLatin1String("JOVORMCV") ? 2 : 1;
        serve(space + QStringLiteral(" LIST"), [=](State &st, const RpcContext &call) {
            // The count is checked first, so the second argument is read only where it exists. The
            // reminders' location must be a number but does not narrow the list.
            if (parameterCount(call) != listArguments || !patientOk(call)
                || (listArguments == 2 && !isWholeNumber(text(call, 2))))
                return refusedArguments(call);
            return lines(viewsOf(st, call).lists.value(space));
        });
        // Lab orders name the order twice; the adverse reactions' detail is the patient's.
        const int detailArguments = space == QLatin1String("JOVOLRCV") ? 3 : space == QLatin1String("JOVOCACV") ? 1 : 2;
        serve(space + QStringLiteral(" DETAIL"), [=](State &st, const RpcContext &call) {
            // For a lab order both names must agree: "LR1" with "LR1" passes, "LR1" with "LR2" is
            // refused.
            if (parameterCount(call) != detailArguments || !patientOk(call)
                || (detailArguments == 3 && text(call, 2) != text(call, 3)))
                return refusedArguments(call);
            if (space == QLatin1String("JOVOARCV") && !isWholeNumber(text(call, 2)))
                return refusedArguments(call);
            // The postings' call names no entry, so the id is fixed and the key becomes
            // "JOVOCACV^ADR". A patient without that posting gets the error reply below.
            const QString id = detailArguments == 1 ? QStringLiteral("ADR") : text(call, 2);
            const PatientViews views = viewsOf(st, call);
            if (!views.details.contains(space + QLatin1Char('^') + id))
                return RpcReply::error(1, QStringLiteral("No such entry: ") + id);
            return lines(views.details.value(space + QLatin1Char('^') + id));
        });
    }
    serve(QStringLiteral("JOVOCACV CWAD"), [=](State &st, const RpcContext &call) {
        if (parameterCount(call) != 1 || !patientOk(call))
            return refusedArguments(call);
        return RpcReply::text(viewsOf(st, call).letters);
    });
    serve(QStringLiteral("JOVOCACV PRF"), [=](State &st, const RpcContext &call) {
        // With the DFN alone the reply is the overview of all flags, with a second argument the
        // text of that one flag. A flag that is not on file gives an empty reply, unlike an
        // unknown entry in a DETAIL call.
        if (parameterCount(call) < 1 || parameterCount(call) > 2 || !patientOk(call))
            return refusedArguments(call);
        const PatientViews views = viewsOf(st, call);
        if (parameterCount(call) == 1)
            return lines(views.flags);
        return lines(views.details.value(QStringLiteral("PRF^") + text(call, 2)));
    });
    // The postings' notes; every other note is the imaging module's (installed before this one).
    demo::chainHandler(server, QStringLiteral("TIU GET RECORD TEXT"), [s, text](const RpcContext &call) -> std::optional<RpcReply> {
        // Checked before the lookup, so a malformed call is refused here whichever module holds
        // the note.
        if (parameterCount(call) != 1 || text(call, 1).isEmpty())
            return refusedArguments(call);
        // This handler is not registered through serve(), so it takes the lock itself.
        std::lock_guard lock(s->mutex);
        if (!s->notes.contains(text(call, 1)))
            return std::nullopt;
        return lines(s->notes.value(text(call, 1)));
    });
    serve(QStringLiteral("JOVOPTCX PTINQ"), [=](State &st, const RpcContext &call) {
        if (parameterCount(call) != 1 || !patientOk(call))
            return refusedArguments(call);
        // A number without an inquiry text is answered with a line of text, not an error. This
        // covers a DFN that exists only because a visit or allergy was added for it.
        const PatientViews views = viewsOf(st, call);
        return lines(views.inquiry.isEmpty() ? QStringList{QStringLiteral("No such patient.")} : views.inquiry);
    });
}

} // namespace zv::testkit
