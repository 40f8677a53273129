/*
 * Serves a patient's personal history over broker calls: reproductive history, birth measurements,
 * dated lists such as infant feeding and asthma, the asthma registry, and refusals. The records
 * live in memory in one state object that the module and its handlers share under a mutex, mostly
 * as ready caret-joined texts, so reading mostly returns what writing composed. A SET call checks
 * its pieces, stores the record under a new or existing number and posts an event for the patient.
 * Two refusal calls are shared with another module: handlers here take what they recognize and
 * pass the rest on. The module keeping health factor refusals has to be installed earlier, because
 * its handler is wrapped here.
 */
#include "testkit/demo/DemoPersonalHistoryModule.h"

#include "common/mstrings/Delimiters.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoRefusalItems.h"
#include "testkit/demo/DemoSupport.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QRegularExpression>

#include <mutex>

namespace zv::testkit {

using demo::errorReply;
using demo::ienOf;
using demo::lines;

namespace {

// One declined item of a patient, held as fields rather than as a finished text because the
// handlers must compare its patient and number and name its type in events.
struct PersonalRefusal
{
    // 0 stands for no patient. The SET handler relies on it: looking up a missing refusal gives a
    // default one, whose 0 matches no real patient.
    int dfn = 0;
    int ien = 0;
    QString type;
    int item = 0;
    QString itemName;
    QDate date;
    QString comment;

    QString record() const
    {
        // Twelve pieces read by position, with empty strings as placeholders. Seeded refusal 905
        // becomes "^905^^MAMMOGRAM^7101^MAMMOGRAM BILATERAL^^^", then the date, then "^0^^Not this
        // year".
        return QStringList{QString(), QString::number(ien), QString(), type, QString::number(item), itemName, QString(),
                           QString(), demo::dateText(date), QStringLiteral("0"), QString(), comment}
            .join(caret);
    }
};

// The kinds kept as lists, by namespace, each with the event suffix its changes post.
const QHash<QString, QString> personalListKinds{{QStringLiteral("TAVVIF"), QStringLiteral("VIF")},
                                        {QStringLiteral("TAVVELD"), QStringLiteral("VELD")},
                                        {QStringLiteral("TAVVAST"), QStringLiteral("VAST")},
                                        {QStringLiteral("TAVVTXC"), QStringLiteral("VTXC")},
                                        {QStringLiteral("TAVVER"), QStringLiteral("VER")}};

// The people and places the forms look up: providers (file 200, served with the education
// data) by DUZ, vendors, and the patients a child's mother is chosen from.
const QHash<int, QString> knownProviders{{9, QStringLiteral("DEMO,USER")}, {10, QStringLiteral("SMITH,JANE")}};
// Used twice, to check the place of transfer of an emergency visit and to fill the lookup file
// "9999999.11", so what the lookup offers is also accepted.
const QHash<int, QString> knownVendors{{301, QStringLiteral("MERCY HOSPITAL")}, {302, QStringLiteral("CITY AMBULANCE SERVICE")}};
// Also served as lookup file "2"; "TAVBMSR SET" accepts only these numbers as mother or guardian.
const QHash<int, QString> knownMothers{{8, QStringLiteral("DEMO,MOTHER")}, {11, QStringLiteral("DEMO,GUARDIAN")}};

// Held in capitals because "TAVVELD SET" converts what it receives to capitals before comparing.
const QStringList functionalLevels{QStringLiteral("INDEPENDENT"), QStringLiteral("NEEDS HELP"), QStringLiteral("TOTALLY DEPENDENT")};
const QStringList statusChanges{QStringLiteral("SAME"), QStringLiteral("IMPROVEMENT"), QStringLiteral("DECLINE")};
// The order is the code: severity "1" is the first entry, so the asthma handler reads index code -
// 1. Reordering would change the meaning of the codes sent.
const QStringList severities{QStringLiteral("MILD INTERMITTENT"), QStringLiteral("MILD PERSISTENT"),
                             QStringLiteral("MODERATE PERSISTENT"), QStringLiteral("SEVERE PERSISTENT")};

// A coded piece as the server answers it: the shown text and the code.
QString coded(const QHash<QString, QString> &texts, const QString &code)
{
    // "E" among the urgencies becomes "EMERGENT|E". An empty code gives an empty piece without the
    // bar. An unknown code would give a bar with no text before it, so callers check the code
    // first.
    return code.isEmpty() ? QString() : texts.value(code) + QLatin1Char('|') + code;
}

// The code tables overlap: "A" is AMBULANCE in one, AMBULATORY in another and ADMITTED in a third.
// A piece must therefore be checked and shown with the same table.
const QHash<QString, QString> urgencyTexts{{QStringLiteral("E"), QStringLiteral("EMERGENT")}, {QStringLiteral("U"), QStringLiteral("URGENT")},
                                           {QStringLiteral("N"), QStringLiteral("NON-EMERGENT")}};
const QHash<QString, QString> arrivalTexts{{QStringLiteral("A"), QStringLiteral("AMBULANCE")}, {QStringLiteral("P"), QStringLiteral("POLICE")},
                                           {QStringLiteral("POV"), QStringLiteral("POV")}, {QStringLiteral("T"), QStringLiteral("TAXI")},
                                           {QStringLiteral("W"), QStringLiteral("WALKED")}, {QStringLiteral("R"), QStringLiteral("AIR")},
                                           {QStringLiteral("O"), QStringLiteral("OTHER")}};
const QHash<QString, QString> enteredTexts{{QStringLiteral("A"), QStringLiteral("AMBULATORY")}, {QStringLiteral("W"), QStringLiteral("WHEEL CHAIR")},
                                           {QStringLiteral("S"), QStringLiteral("STRETCHER")}, {QStringLiteral("C"), QStringLiteral("CARRIED")}};
const QHash<QString, QString> notifiedTexts{{QStringLiteral("R"), QStringLiteral("RELATIVE")}, {QStringLiteral("P"), QStringLiteral("POLICE")},
                                            {QStringLiteral("C"), QStringLiteral("CORONER")}};
const QHash<QString, QString> dispositionTexts{
    {QStringLiteral("D"), QStringLiteral("DISCHARGED")}, {QStringLiteral("A"), QStringLiteral("ADMITTED")},
    {QStringLiteral("T"), QStringLiteral("TRANSFERRED")}, {QStringLiteral("1"), QStringLiteral("AMA")},
    {QStringLiteral("M"), QStringLiteral("MEDIVAC TRANSFER")}, {QStringLiteral("L"), QStringLiteral("LIFEGUARD")},
    {QStringLiteral("E"), QStringLiteral("DIED")}, {QStringLiteral("O"), QStringLiteral("OTHER")}};

// "mm/dd/yyyy" as the forms' date boxes write a day; empty stays empty (an invalid date).
std::optional<QDate> formDay(const QString &text)
{
    // There are three outcomes: a valid date, an invalid QDate for an empty box, and nullopt for
    // text that is no date, such as "02/30/2024". Callers that need a day must test for both of
    // the last two.
    if (text.isEmpty())
        return QDate();
    const QDate date = QDate::fromString(text, QStringLiteral("MM/dd/yyyy"));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// A FileMan date with an optional time ("3240115.143") as "mm/dd/yyyy@hh:mm"; nullopt when it
// is none, "" for empty.
std::optional<QString> fileManStamp(const QString &text)
{
    if (text.isEmpty())
        return QString();
    // Group 1 is the day and group 2 the optional time of one to six digits. The pattern only
    // fixes the shape; the calendar and clock are checked after the parts are taken out.
    static const QRegularExpression fm(QStringLiteral("^(\\d{7})(?:\\.(\\d{1,6}))?$"));
    const QRegularExpressionMatch m = fm.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int day = m.captured(1).toInt();
    // A FileMan day counts its years from 1700: 3240115 gives 324 + 1700 = 2024, month 01 and day
    // 15.
    const QDate date(day / 10000 + 1700, day / 100 % 100, day % 100);
    // FileMan drops trailing zeros of a time, so the digits are filled up on the right: "143"
    // becomes "143000", which is 14:30. Filling on the left would read it as 00:01:43. A missing
    // time becomes midnight.
    const QString hhmmss = m.captured(2).leftJustified(6, QLatin1Char('0'));
    const QTime time(hhmmss.left(2).toInt(), hhmmss.mid(2, 2).toInt(), hhmmss.mid(4, 2).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return date.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('@') + time.toString(QStringLiteral("hh:mm"));
}

// A number from the birth measurement boxes: digits with at most one ".".
std::optional<double> plainNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    return text.toDouble();
}

// The fixed item of the types that have one, by their listed name.
const QHash<QString, int> listedFixedItems{{QStringLiteral("Mammogram"), 7101}, {QStringLiteral("EKG"), 6801},
                                     {QStringLiteral("PAP Smear"), 6003}};

// The empty first entry makes "no method chosen" a valid answer, since the handler tests
// membership in this list and nothing else.
const QStringList familyPlanningMethods{
    QString(), QStringLiteral("Education Only"), QStringLiteral("Oral Contraceptives"), QStringLiteral("IUD"),
    QStringLiteral("Surgical Sterilization"), QStringLiteral("Barrier Methods"), QStringLiteral("Partner Sterilized"),
    QStringLiteral("Natural Techniques"), QStringLiteral("Menopause"), QStringLiteral("None"), QStringLiteral("Other"),
    QStringLiteral("Hormonal Implant"), QStringLiteral("Hormone Injection"), QStringLiteral("Abstinence")};
const QStringList deliveryEstimateMethods{QString(), QStringLiteral("Unknown Method"), QStringLiteral("Sonogram"),
                                  QStringLiteral("Dates"), QStringLiteral("Clinical Parameters")};

// A FileMan day with the visit after "|", as the list kinds date their records.
QString datedAtVisit(QDate date, int visit)
{
    // For 14 September 1961 at visit 400 this gives "2610914|400". An edited record gets this
    // piece back unchanged, so it keeps the date and visit it was first filed with.
    return demo::fileManDay(date) + QLatin1Char('|') + QString::number(visit);
}

// "M/d/yyyy" as the reproductive history form sends its dates; empty stays empty.
std::optional<QDate> repHistFormDate(const QString &text, QString *error, const QString &what)
{
    // Like formDay(), it tells an empty text from a wrong one, but it also writes a message. The
    // error text is only set on failure, so one string can collect the outcome of several calls;
    // with two failures the later message stands.
    if (text.isEmpty())
        return QDate();
    const QDate date = QDate::fromString(text, QStringLiteral("M/d/yyyy"));
    if (!date.isValid()) {
        *error = what + QStringLiteral(" is not a date: ") + text;
        return std::nullopt;
    }
    return date;
}

} // namespace

// A patient's part of the asthma registry.
struct AsthmaRegistry
{
    // A default entry counts as active, so looking up a patient the registry does not hold would
    // look like an active one. Readers have to test for the entry's presence first.
    bool active = true;
    QString lastVisit; // FileMan days
    QString due;
    QString next;
    // 0 means that no case manager is chosen and is answered as an empty piece.
    int manager = 0;
    QStringList note;
};

// Owned jointly by the module and the handlers it installs, so the records stay alive as long as
// either needs them.
struct DemoPersonalHistoryModule::State
{
    // Guards the members below. The helper methods do not lock it themselves; the caller must
    // already hold it, and since a std::mutex cannot be locked twice by one thread, they must not
    // start to.
    mutable std::mutex mutex;
    QHash<int, QString> reproductive;      // by DFN
    QHash<int, QString> birthMeasurements; // by DFN
    QMap<QString, QMap<int, QString>> lists; // namespace -> IEN -> record
    // Keyed by the IEN alone, without the namespace, so a number may be used only once across all
    // list kinds. addRecord() and the DEL handlers keep this map in step with the lists.
    QHash<int, int> owners;                  // a list record's IEN -> its patient's DFN
    QMap<int, PersonalRefusal> refusals;
    QHash<int, AsthmaRegistry> registry; // by DFN, for the patients it holds
    // The search for a free number starts after this one. The seeded records occupy 901 to 905 and
    // 951 to 953, so the first new record gets 906 and the one after 950 gets 954.
    int lastEntry = 900;

    // Used for new and changed records alike: an existing number has its text replaced in place.
    // Both maps must be written together, or the record would be listed for nobody.
    void addRecord(int dfn, const QString &nameSpace, int ien, const QString &record)
    {
        lists[nameSpace].insert(ien, record);
        owners.insert(ien, dfn);
    }

    QStringList records(const QString &nameSpace, int dfn) const
    {
        QStringList out;
        // value() gives an empty map for a namespace without records and, unlike the index
        // operator, adds none. The walk goes by IEN, so the rows come in order of entry number.
        const QMap<int, QString> kind = lists.value(nameSpace);
        for (auto it = kind.cbegin(); it != kind.cend(); ++it) {
            if (owners.value(it.key()) == dfn)
                out << it.value();
        }
        return out;
    }

    int nextEntry()
    {
        // List records and refusals share one run of numbers, so both maps are asked. The counter
        // only moves forward, which steps over the seeded blocks.
        do {
            ++lastEntry;
        } while (owners.contains(lastEntry) || refusals.contains(lastEntry));
        return lastEntry;
    }
};

// Seeds two patients with the same piece layouts the SET handlers write, so that the GET handlers
// need not tell seeded records from filed ones.
DemoPersonalHistoryModule::DemoPersonalHistoryModule()
    : m_state(std::make_shared<State>())
{
    State &s = *m_state;
    const QDate today = demo::today();
    const int open = demo::visit.ien;
    const int earlier = 455;
    const int first = demo::patient.dfn;
    // The six pieces are formula, last period, family planning method, its start, and the method
    // and date of an estimated delivery. The last two are empty here.
    s.reproductive.insert(first, QStringLiteral("G3P3LC3SA0TA0^^Menopause^") + demo::dateText(QDate(2012, 6, 1))
                                     + QStringLiteral("^^"));
    // Fourteen pieces: the weight in its units in the first four, the birth order in the 10th, the
    // mother in the 14th. The empty places between must be kept.
    s.birthMeasurements.insert(first, QStringLiteral("7^8^3.4^^^^^^^1^^^^DEMO,MOTHER"));
    s.addRecord(first, QStringLiteral("TAVVIF"),
        901, QStringList{QStringLiteral("901"), QStringLiteral("1"), datedAtVisit(QDate(1961, 9, 14), 400),
                         QStringLiteral("Exclusive Breastfeeding|1")}.join(caret));
    s.addRecord(first, QStringLiteral("TAVVELD"),
        902, QStringList{QStringLiteral("902"), QStringLiteral("1"), datedAtVisit(today.addMonths(-3), earlier),
                         QStringLiteral("INDEPENDENT"), QStringLiteral("INDEPENDENT"), QStringLiteral("NEEDS HELP")}
                 .join(caret));
    // Eleven pieces: number, flag, dated visit, severity, three lung function values and four
    // Yes/No answers. The empty ones stand for values not recorded.
    s.addRecord(first, QStringLiteral("TAVVAST"),
        903, QStringList{QStringLiteral("903"), QStringLiteral("0"), datedAtVisit(today, open), QStringLiteral("MILD INTERMITTENT|1"), QStringLiteral("82"),
                         QString(), QStringLiteral("350"), QStringLiteral("NO|N"), QString(), QString(), QStringLiteral("YES|Y")}
                 .join(caret));
    s.addRecord(first, QStringLiteral("TAVVTXC"),
        904, QStringList{QStringLiteral("904"), QStringLiteral("1"), datedAtVisit(today.addMonths(-3), earlier),
                         QStringLiteral("PAIN|P"), demo::dateText(today.addMonths(-3)),
                         demo::user.name + QLatin1Char('|') + QString::number(demo::user.duz)}
                 .join(caret));
    // The values follow the field order of AsthmaRegistry: active, last visit, due, next, manager,
    // comments. The manager's number has to be one of knownProviders for a name to be shown with
    // it.
    s.registry.insert(first, {true, demo::fileManDay(today.addMonths(-2)), demo::fileManDay(today.addMonths(4)), QString(), 10,
                              {QStringLiteral("Uses the inhaler daily."), QStringLiteral("Review the spacer technique.")}});
    // The number appears as map key and inside the record, and the two must agree, because GET
    // compares the inner one while DEL looks up the key.
    s.refusals.insert(905, {first, 905, QStringLiteral("MAMMOGRAM"), 7101, QStringLiteral("MAMMOGRAM BILATERAL"),
                            today.addMonths(-1), QStringLiteral("Not this year")});

    // The child, numbered apart: his birth measurements, how he was fed at two and at four
    // months (earlier visits), and a blood test his parents declined. He is not in the asthma
    // registry.
    const int child = demo::child.dfn;
    const QDate born = demo::child.dob;
    // The units agree with what "TAVBMSR SET" would compute: 7 lb 4 oz is 116 ounces, times
    // 28.349523125 about 3288.5 g, shown as 3.289 kg and 3289 g.
    s.birthMeasurements.insert(child, QStringLiteral("7^4^3.289^3289^^^^^^2^^^^DEMO,MOTHER|8"));
    s.addRecord(child, QStringLiteral("TAVVIF"), 951,
                QStringList{QStringLiteral("951"), QStringLiteral("1"), datedAtVisit(born.addMonths(2), 472),
                            QStringLiteral("Exclusive Breastfeeding|1")}
                    .join(caret));
    s.addRecord(child, QStringLiteral("TAVVIF"), 952,
                QStringList{QStringLiteral("952"), QStringLiteral("1"), datedAtVisit(born.addMonths(4), 473),
                            QStringLiteral("1/2 Breast & 1/2 Formula|3")}
                    .join(caret));
    s.refusals.insert(953, {child, 953, QStringLiteral("LAB"), 6004, QStringLiteral("GLUCOSE"), today.addDays(-60),
                            QStringLiteral("Parents declined the finger stick")});
}

// Gives the stored text under the lock, or an empty one when the patient has no history. It
// returns a copy, so the caller may keep it while handlers go on changing the state.
QString DemoPersonalHistoryModule::reproductive(int dfn) const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->reproductive.value(dfn);
}

QString DemoPersonalHistoryModule::birthMeasurements(int dfn) const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->birthMeasurements.value(dfn);
}

// Builds the same rows as "TAVREF GET" does for the patient, in order of refusal number.
QStringList DemoPersonalHistoryModule::refusals(int dfn) const
{
    std::lock_guard lock(m_state->mutex);
    QStringList out;
    for (const PersonalRefusal &r : m_state->refusals) {
        if (r.dfn == dfn)
            out << r.record();
    }
    return out;
}

// Takes the lock and leaves the work to the state's own method, which expects it to be held. A
// namespace without records gives an empty list.
QStringList DemoPersonalHistoryModule::records(const QString &nameSpace, int dfn) const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->records(nameSpace, dfn);
}

bool DemoPersonalHistoryModule::inAsthmaRegistry(int dfn) const
{
    std::lock_guard lock(m_state->mutex);
    // The presence test must come first: value() would return a default entry for an unknown
    // patient, and that one is active.
    return m_state->registry.contains(dfn) && m_state->registry.value(dfn).active;
}

// Registers the calls with the server. Plain calls go through the locking wrapper; the shared
// "TAVREF SET" and "TAVREF DEL" are chained and "TAVVHF SETREF" is wrapped, and those three lock
// the state themselves.
void DemoPersonalHistoryModule::install(LoopbackBrokerServer &server)
{
    // A shared pointer and not a reference to the module, so the handlers keep the state alive
    // even if the module object goes away first.
    const std::shared_ptr<State> s = m_state;
    const auto handle = demo::lockedHandlers(server, s);
    // The event's name carries all the information and its text is empty: the stem "TKC.", DFN 8
    // and kind "REP" give "TKC.8.REP".
    const auto post = [](const RpcContext &call, const QString &stem, int dfn, const QString &kind) {
        call.server.postEvent(stem + QString::number(dfn) + QLatin1Char('.') + kind, QString());
    };
    // A demo patient's DFN as the forms send it; 0 for any other text.
    const auto patientOf = [](const QString &arg) {
        const demo::Patient *p = demo::patientOf(ienOf(arg));
        // The text must be exactly the number's own spelling, so "08" does not pass for patient 8.
        // Handlers can then treat 0 as the one sign of a bad patient.
        return p && arg == QString::number(p->dfn) ? p->dfn : 0;
    };

    // --- reproductive history and birth measurements: one record per patient ---
    handle(QStringLiteral("TAVREP GET"), [patientOf](State &st, const QString &arg, const RpcContext &) {
        // The call may come with "^^1" behind the patient. Those three characters are cut off
        // first, because patientOf() accepts nothing but the bare number.
        const int dfn = patientOf(arg.endsWith(QLatin1String("^^1")) ? arg.chopped(3) : arg);
        if (!dfn)
            return errorReply(QStringLiteral("Unknown patient."));
        return RpcReply::text(st.reproductive.value(dfn));
    });
    handle(QStringLiteral("TAVREP SET"), [patientOf, post](State &st, const QString &arg, const RpcContext &call) {
        // Five pieces are patient, formula, last period, family planning method and its start. The
        // longer form adds pregnant (0 or 1), the estimated delivery and how it was determined.
        const QStringList a = arg.split(caret);
        if (a.size() != 5 && a.size() != 8)
            return errorReply(QStringLiteral("A reproductive history takes five or eight pieces."));
        const int dfn = patientOf(a[0]);
        if (!dfn)
            return errorReply(QStringLiteral("Unknown patient."));
        // Takes a text like "G3P3LC3SA0TA0", with one or two digits for each count and nothing
        // before or after.
        static const QRegularExpression formula(QStringLiteral("^G(\\d{1,2})P(\\d{1,2})LC(\\d{1,2})SA(\\d{1,2})TA(\\d{1,2})$"));
        if (!formula.match(a[1]).hasMatch())
            return errorReply(QStringLiteral("The gravida-para formula is not valid: ") + a[1]);
        QString error;
        const auto lmp = repHistFormDate(a[2], &error, QStringLiteral("The LMP"));
        const auto began = repHistFormDate(a[4], &error, QStringLiteral("The date family planning began"));
        // This test has to stand between parsing and use: once it passes, both optionals hold a
        // value and may be dereferenced, though the date inside may still be the invalid one of an
        // empty box.
        if (!error.isEmpty())
            return errorReply(error);
        // An empty date is an invalid QDate, so validity is asked before the comparison and a date
        // left out passes.
        if ((lmp->isValid() && *lmp > demo::today()) || (began->isValid() && *began > demo::today()))
            return errorReply(QStringLiteral("A date of the history lies in the future."));
        if (!familyPlanningMethods.contains(a[3]))
            return errorReply(QStringLiteral("Unknown family planning method: ") + a[3]);
        QString method, delivery;
        if (a.size() == 8) {
            if (a[5] != QLatin1String("0") && a[5] != QLatin1String("1"))
                return errorReply(QStringLiteral("Pregnant is 0 or 1."));
            // The delivery date and method are checked even when the patient is not pregnant, but
            // they are stored only with "1"; otherwise both pieces stay empty.
            const auto due = repHistFormDate(a[6], &error, QStringLiteral("The estimated delivery"));
            if (!error.isEmpty())
                return errorReply(error);
            if (!deliveryEstimateMethods.contains(a[7]))
                return errorReply(QStringLiteral("Unknown method of determining the delivery date: ") + a[7]);
            if (a[5] == QLatin1String("1")) {
                method = a[7];
                delivery = demo::dateText(*due);
            }
        }
        // The stored order is not the sent one: the method of the estimate comes before its date
        // here, while the call sends the date first. The insert replaces the whole history, so
        // nothing of the old one survives.
        st.reproductive.insert(dfn, QStringList{a[1], demo::dateText(*lmp), a[3], demo::dateText(*began), method, delivery}.join(caret));
        post(call, QStringLiteral("TKC."), dfn, QStringLiteral("REP"));
        return RpcReply::text(QStringLiteral("1"));
    });
    handle(QStringLiteral("TAVREP DEL"), [patientOf, post](State &st, const QString &arg, const RpcContext &call) {
        const int dfn = patientOf(arg);
        // An empty text counts as no history, so deleting twice gives an error the second time and
        // posts no second event.
        if (!dfn || st.reproductive.value(dfn).isEmpty())
            return errorReply(QStringLiteral("The patient has no reproductive history."));
        st.reproductive.remove(dfn);
        post(call, QStringLiteral("TKC."), dfn, QStringLiteral("REP"));
        return RpcReply::text(QStringLiteral("1"));
    });
    handle(QStringLiteral("TAVBMSR GET"), [patientOf](State &st, const QString &arg, const RpcContext &) {
        const int dfn = patientOf(arg);
        if (!dfn)
            return errorReply(QStringLiteral("Unknown patient."));
        return RpcReply::text(st.birthMeasurements.value(dfn));
    });
    handle(QStringLiteral("TAVBMSR DEL"), [patientOf, post](State &st, const QString &arg, const RpcContext &call) {
        const int dfn = patientOf(arg);
        if (!dfn || st.birthMeasurements.value(dfn).isEmpty())
            return errorReply(QStringLiteral("The patient has no birth measurements."));
        st.birthMeasurements.remove(dfn);
        post(call, QStringLiteral("TKC."), dfn, QStringLiteral("BMSR"));
        return RpcReply::text(QStringLiteral("1"));
    });

    // --- the list kinds ---
    for (auto it = personalListKinds.cbegin(); it != personalListKinds.cend(); ++it) {
        // Copied out of the iterator so that each handler captures its own strings; they run long
        // after this loop has ended.
        const QString nameSpace = it.key();
        const QString kind = it.value();
        handle(nameSpace + QStringLiteral(" GET"), [patientOf, nameSpace](State &st, const QString &arg, const RpcContext &) {
            // "^<IEN>" reads the one record a form edits.
            if (arg.startsWith(QLatin1Char('^'))) {
                // Each lookup falls back to an empty value, so an unknown number ends as an empty
                // record, which is the sign for the error reply.
                const QString record = st.lists.value(nameSpace).value(ienOf(arg.mid(1)));
                return record.isEmpty() ? errorReply(QStringLiteral("The record was not found.")) : lines({record});
            }
            const int dfn = patientOf(arg);
            if (!dfn)
                return errorReply(QStringLiteral("Unknown patient."));
            return lines(st.records(nameSpace, dfn));
        });
        handle(nameSpace + QStringLiteral(" DEL"), [post, nameSpace, kind](State &st, const QString &arg, const RpcContext &call) {
            QMap<int, QString> &records = st.lists[nameSpace];
            // remove() returns how many entries it took out, so 0 means that the number does not
            // belong to this kind, even if another kind has it. The owner entry is then left
            // alone.
            if (!records.remove(ienOf(arg)))
                return errorReply(QStringLiteral("The record was not found."));
            // take() gives the patient for the event and drops the owner entry in one step,
            // keeping the two maps in agreement.
            post(call, QStringLiteral("TKC."), st.owners.take(ienOf(arg)), kind);
            return RpcReply::text(QStringLiteral("1"));
        });
    }
    handle(QStringLiteral("TAVVIF SET"), [post](State &st, const QString &arg, const RpcContext &call) {
        // Indexed by code - 1: code 3 is stored as "1/2 Breast & 1/2 Formula|3".
        static const char *const choices[] = {"Exclusive Breastfeeding", "Mostly Breastfeeding", "1/2 Breast & 1/2 Formula",
                                              "Mostly Formula", "Formula Only"};
        const QStringList a = arg.split(caret);
        if (a.size() != 3)
            return errorReply(QStringLiteral("An infant feeding record takes three pieces."));
        const int code = a[2].toInt();
        // Comparing with the number's own spelling refuses texts such as "03" or "+3", which
        // toInt() would accept. The piece is stored as sent, so it must be in its plain form.
        if (code < 1 || code > 5 || a[2] != QString::number(code))
            return errorReply(QStringLiteral("The feeding choice is 1 to 5."));
        const QMap<int, QString> &records = st.lists[QStringLiteral("TAVVIF")];
        int ien = ienOf(a[0]);
        QString when;
        int dfn = 0;
        if (!a[0].isEmpty()) {
            // An empty first piece asks for a new record. A number that was sent has to exist, so
            // a client cannot choose the number of a new record.
            if (!records.contains(ien))
                return errorReply(QStringLiteral("The record was not found."));
            // section() counts from 0, so this is the third piece, the date with its visit. An
            // edit changes the choice but not when it was recorded, and the visit piece of the
            // call is ignored.
            when = records.value(ien).section(caret, 2, 2);
            dfn = st.owners.value(ien);
        } else {
            // A new record takes its patient from the visit; a visit that leads to no patient
            // gives 0 and is refused before a number is drawn.
            dfn = demo::patientOfVisit(ienOf(a[1]));
            if (!dfn)
                return errorReply(QStringLiteral("The visit is not open for this patient."));
            ien = st.nextEntry();
            when = datedAtVisit(demo::today(), ienOf(a[1]));
        }
        st.addRecord(dfn, QStringLiteral("TAVVIF"), ien,
                     QStringList{QString::number(ien), QStringLiteral("0"), when,
                                 QString::fromLatin1(choices[code - 1]) + QLatin1Char('|') + a[2]}
                         .join(caret));
        post(call, QStringLiteral("TKC."), dfn, QStringLiteral("VIF"));
        return RpcReply::text(QString::number(ien));
    });
    handle(QStringLiteral("TAVVAST SETREG"), [patientOf, post](State &st, const QString &arg, const RpcContext &call) {
        const QStringList a = arg.split(caret);
        const int dfn = patientOf(a.value(0));
        if (!dfn)
            return errorReply(QStringLiteral("Unknown patient."));
        // The short form only switches the status. The long form adds three days, the case manager
        // and the comments, and is accepted with "A" alone.
        if (a.size() < 2 || (a[1] != QLatin1String("A") && a[1] != QLatin1String("I")))
            return errorReply(QStringLiteral("The registry status is A or I."));
        // The registry form's details: three days, the case manager, the comments as lines.
        if (a.size() == 7) {
            if (a[1] != QLatin1String("A"))
                return errorReply(QStringLiteral("The registry details keep the patient active."));
            QString days[3];
            for (int i = 0; i < 3; ++i) {
                // Pieces 2 to 4 go into a local array first. The index operator below creates a
                // registry entry for a patient not yet held, so all checks must be done before it
                // is used.
                const std::optional<QDate> day = formDay(a[2 + i]);
                if (!day)
                    return errorReply(QStringLiteral("Not a date: ") + a[2 + i]);
                days[i] = day->isValid() ? demo::fileManDay(*day) : QString();
            }
            if (!a[5].isEmpty() && !knownProviders.contains(ienOf(a[5])))
                return errorReply(QStringLiteral("Unknown case manager: ") + a[5]);
            AsthmaRegistry &registry = st.registry[dfn];
            registry.lastVisit = days[0];
            registry.due = days[1];
            registry.next = days[2];
            registry.manager = ienOf(a[5]);
            // The piece is copied because remove() changes its string in place. Dropping the
            // carriage returns first turns "a\r\nb" into the two lines "a" and "b". An empty piece
            // gives no lines rather than one empty line.
            registry.note = a[6].isEmpty() ? QStringList() : QString(a[6]).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
        } else if (a.size() != 2) {
            return errorReply(QStringLiteral("The registry takes two or seven pieces."));
        }
        // Both forms meet here. For a patient the registry does not hold yet, the short form
        // creates an entry with the status alone and no days, manager or comments.
        st.registry[dfn].active = a[1] == QLatin1String("A");
        post(call, QStringLiteral("TKC."), dfn, QStringLiteral("VAST"));
        return RpcReply::text(QStringLiteral("1"));
    });

    // A record's visit date: the stored one of a record changed, the open visit's for a new one.
    const auto dated = [](State &st, const QString &nameSpace, const QString &ien, const QString &visit,
                          QString *when) -> std::optional<RpcReply> {
        // The return value is the refusal, so nullopt means success and the date is then in *when.
        // Callers must return the refusal before they go on to store().
        if (!ien.isEmpty()) {
            if (!st.lists.value(nameSpace).contains(ienOf(ien)))
                return errorReply(QStringLiteral("The record was not found."));
            *when = st.lists.value(nameSpace).value(ienOf(ien)).section(caret, 2, 2);
            return std::nullopt;
        }
        if (!demo::isOpenVisit(ienOf(visit)))
            return errorReply(QStringLiteral("The visit is not open for this patient."));
        *when = datedAtVisit(demo::today(), ienOf(visit));
        return std::nullopt;
    };
    // A changed record keeps its patient; a new one is the patient's of its open visit.
    const auto store = [post](State &st, const QString &nameSpace, const QString &kind, const QString &ien, const QString &visit,
                              QStringList record, const RpcContext &call) {
        // Relies on dated() having accepted the same number and visit. Only then is the number
        // known to exist, or the visit known to be open, and a new number is worth drawing.
        const int entry = ien.isEmpty() ? st.nextEntry() : ienOf(ien);
        const int dfn = ien.isEmpty() ? demo::patientOfVisit(ienOf(visit)) : st.owners.value(entry);
        // Prepended in reverse: first the flag, then the number, so that the record starts with
        // the number, "0" and the dated visit the callers put in front of their own values.
        record.prepend(QStringLiteral("0"));
        record.prepend(QString::number(entry));
        st.addRecord(dfn, nameSpace, entry, record.join(caret));
        post(call, QStringLiteral("TKC."), dfn, kind);
        return RpcReply::text(QString::number(entry));
    };

    handle(QStringLiteral("TAVVELD SET"), [dated, store](State &st, const QString &arg, const RpcContext &call) {
        const QStringList a = arg.split(caret);
        // The record's number, the visit and fourteen values, which the loop below reads from
        // index 2 to 15.
        if (a.size() != 16)
            return errorReply(QStringLiteral("A functional status record takes sixteen pieces."));
        QStringList record;
        for (int i = 2; i < 16; ++i) {
            const QString value = a[i].toUpper();
            // Indexes 2 to 13 take a functional level, 14 a status change and 15 YES or NO. The
            // conditional yields a temporary list, whose life the const reference extends to the
            // end of the loop body.
            const QStringList &allowed = i < 14 ? functionalLevels : i == 14 ? statusChanges : QStringList{"YES", "NO"};
            if (!value.isEmpty() && !allowed.contains(value))
                return errorReply(QStringLiteral("Not a functional status level: ") + a[i]);
            record << value;
        }
        QString when;
        // The date comes last among the checks and is put in front of the values, giving number,
        // flag, date with visit and fourteen values: seventeen pieces.
        if (const auto refused = dated(st, QStringLiteral("TAVVELD"), a[0], a[1], &when))
            return *refused;
        record.prepend(when);
        return store(st, QStringLiteral("TAVVELD"), QStringLiteral("VELD"), a[0], a[1], record, call);
    });
    handle(QStringLiteral("TAVVAST SET"), [dated, store](State &st, const QString &arg, const RpcContext &call) {
        const QStringList a = arg.split(caret);
        if (a.size() != 10)
            return errorReply(QStringLiteral("An asthma record takes ten pieces."));
        // The length has to be tested because texts compare character by character: "10" lies
        // between "1" and "4" and would otherwise pass.
        if (!a[2].isEmpty() && (a[2].size() != 1 || a[2] < QLatin1String("1") || a[2] > QLatin1String("4")))
            return errorReply(QStringLiteral("The severity is 1 to 4."));
        // Code "2" becomes "MILD PERSISTENT|2"; no severity gives an empty piece, so the later
        // pieces keep their positions.
        QStringList record{a[2].isEmpty() ? QString() : severities[a[2].toInt() - 1] + QLatin1Char('|') + a[2]};
        for (int i = 3; i < 6; ++i) {
            // The first two values run from 0 to 150, the third from 100 to 700, limits included.
            // An empty value passes whatever the range.
            const int low = i == 5 ? 100 : 0;
            const int high = i == 5 ? 700 : 150;
            bool whole = false;
            const int value = a[i].toInt(&whole);
            // The comparison with the number's own spelling keeps out "082" or "+82", since the
            // text itself is stored and not the number.
            if (!a[i].isEmpty() && (!whole || a[i] != QString::number(value) || value < low || value > high))
                return errorReply(QStringLiteral("A lung function value is out of range: ") + a[i]);
            record << a[i];
        }
        for (int i = 6; i < 10; ++i) {
            if (!a[i].isEmpty() && a[i] != QLatin1String("Yes") && a[i] != QLatin1String("No"))
                return errorReply(QStringLiteral("A trigger or plan is Yes or No: ") + a[i]);
            // "Yes" is stored as "YES|Y" and "No" as "NO|N", the text and code form of the other
            // coded pieces.
            record << (a[i].isEmpty() ? QString() : a[i].toUpper() + QLatin1Char('|') + a[i].left(1));
        }
        QString when;
        if (const auto refused = dated(st, QStringLiteral("TAVVAST"), a[0], a[1], &when))
            return *refused;
        record.prepend(when);
        return store(st, QStringLiteral("TAVVAST"), QStringLiteral("VAST"), a[0], a[1], record, call);
    });
    handle(QStringLiteral("TAVVTXC SET"), [dated, store](State &st, const QString &arg, const RpcContext &call) {
        const QStringList a = arg.split(caret);
        if (a.size() != 5)
            return errorReply(QStringLiteral("A treatment contract takes five pieces."));
        if (a[2] != QLatin1String("P") && a[2] != QLatin1String("M"))
            return errorReply(QStringLiteral("The contract type is P or M."));
        // The date is required here, so an empty box is refused together with a wrong text. Today
        // and the day 365 days back are both still accepted.
        const std::optional<QDate> day = formDay(a[3]);
        const QDate today = demo::today();
        if (!day || !day->isValid() || *day > today || *day < today.addDays(-365))
            return errorReply(QStringLiteral("The date initiated must lie within the last year: ") + a[3]);
        if (!knownProviders.contains(ienOf(a[4])))
            return errorReply(QStringLiteral("Unknown provider: ") + a[4]);
        QString when;
        if (const auto refused = dated(st, QStringLiteral("TAVVTXC"), a[0], a[1], &when))
            return *refused;
        // The dated visit leads the values, as store() expects. The provider was looked up above,
        // so a name stands before the bar.
        return store(st, QStringLiteral("TAVVTXC"), QStringLiteral("VTXC"), a[0], a[1],
                     {when, (a[2] == QLatin1String("P") ? QStringLiteral("PAIN|P") : QStringLiteral("MENTAL HEALTH|M")),
                      demo::dateText(*day), knownProviders.value(ienOf(a[4])) + QLatin1Char('|') + a[4]},
                     call);
    });
    handle(QStringLiteral("TAVVER SET"), [dated, store](State &st, const QString &arg, const RpcContext &call) {
        const QStringList a = arg.split(caret);
        // The fourteenth piece, the place of transfer, may be left out; the stored record then has
        // an empty last piece, so its length does not vary.
        if (a.size() != 13 && a.size() != 14)
            return errorReply(QStringLiteral("An emergency visit takes thirteen or fourteen pieces."));
        // Pairs each coded piece with its table so that one loop can check them. An empty code is
        // allowed, and coded() later leaves its piece empty as well.
        const struct
        {
            int piece;
            const QHash<QString, QString> &texts;
        } codes[] = {{2, urgencyTexts}, {3, enteredTexts}, {4, arrivalTexts}, {6, notifiedTexts}, {8, dispositionTexts}};
        for (const auto &c : codes) {
            if (!a[c.piece].isEmpty() && !c.texts.contains(a[c.piece]))
                return errorReply(QStringLiteral("Unknown code: ") + a[c.piece]);
        }
        // The outer optional tells a wrong stamp from one left out: nullopt is refused, while an
        // empty text passes and is stored as an empty piece.
        const std::optional<QString> departed = fileManStamp(a[10]);
        const std::optional<QString> left = fileManStamp(a[11]);
        if (!departed || !left)
            return errorReply(QStringLiteral("A departure is a FileMan date with its time."));
        if (a[12].size() > 50)
            return errorReply(QStringLiteral("The condition takes at most 50 characters."));
        QString place;
        if (a.size() == 14) {
            // The first five characters say which file the place is in and the rest is its number:
            // "VEN.`301" is stored as "MERCY HOSPITAL|301;EWDTVNDR(". Of the locations, only that
            // of the demo visit is known.
            const QString kind = a[13].left(5);
            const int id = ienOf(a[13].mid(5));
            if (kind == QLatin1String("VEN.`") && knownVendors.contains(id))
                place = knownVendors.value(id) + QLatin1Char('|') + QString::number(id) + QStringLiteral(";EWDTVNDR(");
            else if (kind == QLatin1String("LOC.`") && id == demo::visit.locationIen)
                place = demo::visit.locationName + QLatin1Char('|') + QString::number(id) + QStringLiteral(";EWDTLOC(");
            else
                return errorReply(QStringLiteral("Unknown place of transfer: ") + a[13]);
        }
        QString when;
        if (const auto refused = dated(st, QStringLiteral("TAVVER"), a[0], a[1], &when))
            return *refused;
        // The stored order differs from the sent one: the way of arrival (piece 4) comes before
        // how the patient entered (piece 3), and piece 7 before piece 6. GET returns the stored
        // order, so a change here shifts what readers find.
        return store(st, QStringLiteral("TAVVER"), QStringLiteral("VER"), a[0], a[1],
                     {when, coded(urgencyTexts, a[2]), coded(arrivalTexts, a[4]), a[5], coded(enteredTexts, a[3]), a[7],
                      coded(notifiedTexts, a[6]), coded(dispositionTexts, a[8]), a[9], *departed, *left, a[12], place},
                     call);
    });
    handle(QStringLiteral("TAVBMSR SET"), [patientOf, post](State &st, const QString &arg, const RpcContext &call) {
        // The pieces are patient, weight, birth order, three ages and the mother. All but the
        // patient may be empty.
        const QStringList a = arg.split(caret);
        if (a.size() != 7)
            return errorReply(QStringLiteral("Birth measurements take seven pieces."));
        const int dfn = patientOf(a[0]);
        if (!dfn)
            return errorReply(QStringLiteral("Unknown patient."));
        // The weight in every unit, from whichever was sent.
        QString pounds, ounces, kilograms, grams;
        const QString weight = a[1];
        if (!weight.isEmpty()) {
            constexpr double gramsPerOunce = 28.349523125;
            double total = 0; // grams
            double allOunces = 0;
            // A final "K" or "G" marks kilograms or grams; without it the weight is pounds and
            // ounces, written "7 4" or "7-4".
            const bool metric = weight.endsWith(QLatin1Char('K')) || weight.endsWith(QLatin1Char('G'));
            if (metric) {
                const std::optional<double> n = plainNumber(weight.chopped(1));
                if (!n)
                    return errorReply(QStringLiteral("Not a birth weight: ") + weight);
                // "3.289K" becomes 3289 g, and divided by the grams in an ounce about 116.02
                // ounces.
                total = weight.endsWith(QLatin1Char('K')) ? *n * 1000 : *n;
                allOunces = total / gramsPerOunce;
            } else {
                // Repeated spaces count as one separator, but empty parts around a hyphen are
                // kept, so "7--4" has three parts and is refused below.
                const QStringList parts = weight.contains(QLatin1Char(' ')) ? weight.split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                                                             : weight.split(QLatin1Char('-'));
                // value() gives an empty text for a part that is missing, which plainNumber()
                // refuses, so both parts can be read before their count is checked.
                const std::optional<double> lb = plainNumber(parts.value(0));
                const std::optional<double> oz = plainNumber(parts.value(1));
                if (parts.size() != 2 || !lb || !oz || *oz >= 16)
                    return errorReply(QStringLiteral("Not a birth weight: ") + weight);
                // Kept in ounces as typed: back from grams, a cut fraction lost an ounce.
                allOunces = *lb * 16 + *oz;
                total = allOunces * gramsPerOunce;
            }
            // Both limits are excluded: 907 g is refused, while "2 0", which is 32 ounces or about
            // 907.18 g, just passes.
            if (total <= 907 || total >= 10000)
                return errorReply(QStringLiteral("The birth weight is out of range: ") + weight);
            // A weight in grams lists the whole ounces it holds; one in ounces what was typed.
            const qint64 wholeOunces = metric ? qint64(allOunces) : qRound64(allOunces);
            pounds = QString::number(wholeOunces / 16);
            ounces = QString::number(wholeOunces % 16);
            kilograms = QString::number(total / 1000, 'f', 3);
            grams = QString::number(qRound(total));
        }
        bool whole = false;
        const int order = a[2].toInt(&whole);
        // An empty order passes before the number is looked at; this matters because toInt()
        // reports failure for an empty text.
        if (!a[2].isEmpty() && (!whole || order < 1 || order > 25))
            return errorReply(QStringLiteral("The birth order is 1 to 25."));
        // A number with an optional fraction and one unit letter, such as "6M" or "1.5Y". The
        // three ages share this pattern, and each may be empty.
        static const QRegularExpression age(QStringLiteral("^\\d+(\\.\\d+)?[DWMY]$"));
        for (int i = 3; i < 6; ++i) {
            if (!a[i].isEmpty() && !age.match(a[i]).hasMatch())
                return errorReply(QStringLiteral("Not an age: ") + a[i]);
        }
        if (!a[6].isEmpty() && !knownMothers.contains(ienOf(a[6])))
            return errorReply(QStringLiteral("Unknown mother or guardian: ") + a[6]);
        // Stored as name and number, for example "DEMO,MOTHER|8"; without a mother the piece is
        // empty and has no bar.
        const QString mother = a[6].isEmpty() ? QString() : knownMothers.value(ienOf(a[6])) + QLatin1Char('|') + a[6];
        // The insert replaces the whole record, so a piece left out of the call is emptied, not
        // kept. Five empty pieces sit between the grams and the birth order to hold the 14-piece
        // layout.
        st.birthMeasurements.insert(dfn, QStringList{pounds, ounces, kilograms, grams, QString(), QString(), QString(), QString(),
                                                     QString(), a[2], a[3], a[4], a[5], mother}
                                             .join(caret));
        post(call, QStringLiteral("TKC."), dfn, QStringLiteral("BMSR"));
        return RpcReply::text(QStringLiteral("1"));
    });
    // A patient the registry does not hold has no registry record: an empty answer.
    handle(QStringLiteral("TAVVAST GETREG"), [patientOf](State &st, const QString &arg, const RpcContext &) {
        const int dfn = patientOf(arg);
        if (!dfn)
            return errorReply(QStringLiteral("Unknown patient."));
        // Has to come before the lookup below, which would answer for an unknown patient with a
        // default entry that counts as active.
        if (!st.registry.contains(dfn))
            return RpcReply::text(QString());
        const AsthmaRegistry &r = st.registry.value(dfn);
        const QString manager = r.manager ? knownProviders.value(r.manager) + QLatin1Char('|') + QString::number(r.manager) : QString();
        // The patient's number is sent back first, then status, last visit, due, next and case
        // manager. The comments are left out; "TAVVAST GETNOTE" answers them as lines.
        return RpcReply::text(QStringList{arg, r.active ? QStringLiteral("ACTIVE|A") : QStringLiteral("INACTIVE|I"), r.lastVisit,
                                          r.due, r.next, manager}
                                  .join(caret));
    });
    handle(QStringLiteral("TAVVAST GETNOTE"), [patientOf](State &st, const QString &arg, const RpcContext &) {
        const int dfn = patientOf(arg);
        if (!dfn)
            return errorReply(QStringLiteral("Unknown patient."));
        // A patient outside the registry gets a default entry here, whose comments are empty, so
        // no separate test is needed.
        return lines(st.registry.value(dfn).note);
    });

    // --- refusals ---
    handle(QStringLiteral("TAVREF GET"), [patientOf](State &st, const QString &arg, const RpcContext &) {
        const int dfn = patientOf(demo::piece(arg, 1));
        if (!dfn)
            return errorReply(QStringLiteral("Unknown patient."));
        QStringList out;
        // An optional second piece narrows the answer to one refusal. The patient must still
        // match, so another patient's refusal gives an empty answer.
        const QString ien = demo::piece(arg, 2);
        for (const PersonalRefusal &r : st.refusals) {
            if (r.dfn == dfn && (ien.isEmpty() || ienOf(ien) == r.ien))
                out << r.record();
        }
        return lines(out);
    });
    handle(QStringLiteral("TAVREF REFLIST"), [](State &, const QString &arg, const RpcContext &) {
        // The name must match exactly, capitals included: "Mammogram" is answered with 7101,
        // "MAMMOGRAM" with an error.
        if (!listedFixedItems.contains(arg))
            return errorReply(QStringLiteral("The refusal type has no fixed item: ") + arg);
        return RpcReply::text(QString::number(listedFixedItems.value(arg)));
    });
    // Vendors and the patients a mother is chosen from, for the general lookup.
    const auto named = [](const char *number, const QHash<int, QString> &names) {
        // Builds a lookup table from a map of numbers and names, with the name in FileMan's ".01"
        // field. The maps' hash order carries over to the entries, so their order is not fixed.
        demo::FileTable file{QString::fromLatin1(number), {}, {}};
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            file.entries << demo::FileEntry{it.key(), {{QStringLiteral(".01"), it.value()}}};
        return file;
    };
    demo::serveFiles(server, {named("9999999.11", knownVendors), named("2", knownMothers)});

    // The vaccination form's refusals (eight pieces, IMMUNIZATION) belong to its module.
    demo::chainHandler(server, QStringLiteral("TAVREF SET"), [s, patientOf, post](const RpcContext &call) -> std::optional<RpcReply> {
        const QString arg = call.request.paramText(1);
        // The pieces are the refusal's number (empty for a new one), type, item, patient, date and
        // comment. The count alone decides whether the call is for this handler.
        const QStringList a = arg.split(caret);
        if (a.size() != 6)
            return std::nullopt;
        // This handler is not registered through the locking wrapper, so it takes the lock itself
        // before it touches the refusals or draws a number.
        std::lock_guard lock(s->mutex);
        const QString file = demo::refusalItemFile(a[1]);
        if (file.isEmpty() || a[1] == QLatin1String("IMMUNIZATION"))
            return errorReply(QStringLiteral("Unknown refusal type: ") + a[1]);
        // The item's name is looked up in the file belonging to the type and stored with the
        // refusal, so an item of another type's file is not accepted by number alone.
        const QString itemName = demo::refusalItemName(file, ienOf(a[2]));
        if (itemName.isEmpty())
            return errorReply(QStringLiteral("Unknown item for the refusal type ") + a[1] + QLatin1Char('.'));
        const int dfn = patientOf(a[3]);
        if (!dfn)
            return errorReply(QStringLiteral("Unknown patient."));
        // A date left out means today. One that was sent has to be readable and not later than
        // today.
        const QDate date = a[4].isEmpty() ? demo::today() : demo::readDate(a[4]);
        if (!date.isValid())
            return errorReply(QStringLiteral("Invalid date refused: ") + a[4]);
        if (date > demo::today())
            return errorReply(QStringLiteral("The date refused cannot be in the future."));
        if (a[5].size() > 200)
            return errorReply(QStringLiteral("A comment takes at most 200 characters."));
        PersonalRefusal r;
        r.dfn = dfn;
        if (!a[0].isEmpty()) {
            // A missing refusal yields a default one with DFN 0, and dfn is not 0 here, so this
            // one comparison refuses both an unknown number and another patient's refusal.
            if (s->refusals.value(ienOf(a[0])).dfn != dfn)
                return errorReply(QStringLiteral("The refusal was not found."));
            r.ien = ienOf(a[0]);
        } else {
            r.ien = s->nextEntry();
        }
        // The fields are filled anew for an edit too; of the old refusal only its number is kept,
        // and the insert then replaces it.
        r.type = a[1];
        r.item = ienOf(a[2]);
        r.itemName = itemName;
        r.date = date;
        r.comment = a[5];
        s->refusals.insert(r.ien, r);
        post(call, QStringLiteral("REFUSAL."), dfn, r.type);
        return RpcReply::text(QString::number(r.ien));
    });
    // A health factor form's refusal ("TAVVHF SETREF", checked and kept by the module installed
    // before) is one of the patient's refusals too: "TAVREF GET" lists it with the others.
    if (const RpcHandler factors = server.handler(QStringLiteral("TAVVHF SETREF"))) {
        // The handler registered so far is captured by value before it is replaced under the same
        // name, so it can still be called from inside the new one.
        server.setHandler(QStringLiteral("TAVVHF SETREF"), [s, factors](const RpcContext &call) {
            // Runs before this module's lock is taken, so the wrapped handler works without
            // holding this state.
            const RpcReply reply = factors(call);
            const QStringList a = call.request.paramText(1).split(caret);
            // Only an accepted call is recorded: an error code, an answer starting with "-" or a
            // count other than five pieces returns the reply untouched.
            if (reply.code != 0 || reply.data.startsWith(QLatin1Char('-')) || a.size() != 5)
                return reply;
            std::lock_guard lock(s->mutex);
            PersonalRefusal r;
            r.dfn = ienOf(a[2]);
            // This call has no piece for an existing refusal's number here, so each accepted call
            // adds a new one, numbered by this module.
            r.ien = s->nextEntry();
            r.type = a[0];
            r.item = ienOf(a[1]);
            r.itemName = demo::refusalItemName(demo::refusalItemFile(a[0]), r.item);
            r.date = demo::readDate(a[3]);
            r.comment = a[4];
            s->refusals.insert(r.ien, r);
            // The caller gets the wrapped handler's own reply; the number drawn above shows up
            // only in "TAVREF GET".
            return reply;
        });
    }
    demo::chainHandler(server, QStringLiteral("TAVREF DEL"), [s, post](const RpcContext &call) -> std::optional<RpcReply> {
        std::lock_guard lock(s->mutex);
        const auto it = s->refusals.find(ienOf(call.request.paramText(1)));
        // A number not held here may be a vaccine or skin test refusal of the immunization record,
        // so the call is passed on rather than refused.
        if (it == s->refusals.end())
            return std::nullopt;
        // Type and patient are copied out before the erase, because the iterator must not be read
        // afterwards and the event needs both.
        const QString type = it->type;
        const int dfn = it->dfn;
        s->refusals.erase(it);
        post(call, QStringLiteral("REFUSAL."), dfn, type);
        return RpcReply::text(QStringLiteral("1"));
    });
}

} // namespace zv::testkit
