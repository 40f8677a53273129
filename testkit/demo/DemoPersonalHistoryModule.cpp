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

struct PersonalRefusal
{
    int ien = 0;
    QString type;
    int item = 0;
    QString itemName;
    QDate date;
    QString comment;

    QString record() const
    {
        return QStringList{QString(), QString::number(ien), QString(), type, QString::number(item), itemName, QString(),
                           QString(), demo::dateText(date), QStringLiteral("0"), QString(), comment}
            .join(caret);
    }
};

// The kinds kept as lists, by namespace, each with the event suffix its changes post.
const QHash<QString, QString> personalListKinds{{QStringLiteral("TAVVIF"), QStringLiteral("VIF")},
                                        {QStringLiteral("TAVVELD"), QStringLiteral("VELD")},
                                        {QStringLiteral("TAVVAST"), QStringLiteral("VAST")},
                                        {QStringLiteral("TAVVTXC"), QStringLiteral("VTXC")}};

// The fixed item of the types that have one, by their listed name.
const QHash<QString, int> listedFixedItems{{QStringLiteral("Mammogram"), 7101}, {QStringLiteral("EKG"), 6801},
                                     {QStringLiteral("PAP Smear"), 6003}};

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
    return demo::fileManDay(date) + QLatin1Char('|') + QString::number(visit);
}

// "M/d/yyyy" as the reproductive history form sends its dates; empty stays empty.
std::optional<QDate> repHistFormDate(const QString &text, QString *error, const QString &what)
{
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

struct DemoPersonalHistoryModule::State
{
    mutable std::mutex mutex;
    QString reproductive;
    QString birthMeasurements;
    QMap<QString, QMap<int, QString>> lists; // namespace -> IEN -> record
    QMap<int, PersonalRefusal> refusals;
    bool registryActive = true;
    int lastEntry = 900;
};

DemoPersonalHistoryModule::DemoPersonalHistoryModule()
    : m_state(std::make_shared<State>())
{
    State &s = *m_state;
    const QDate today = QDate::currentDate();
    const int open = demo::visit.ien;
    const int earlier = 455;
    s.reproductive = QStringLiteral("G3P3LC3SA0TA0^^Menopause^") + demo::dateText(QDate(2012, 6, 1)) + QStringLiteral("^^");
    s.birthMeasurements = QStringLiteral("7^8^3.4^^^^^^^1^^^^DEMO,MOTHER");
    s.lists[QStringLiteral("TAVVIF")].insert(
        901, QStringList{QStringLiteral("901"), QStringLiteral("1"), datedAtVisit(QDate(1961, 9, 14), 400),
                         QStringLiteral("Exclusive Breastfeeding|1")}.join(caret));
    s.lists[QStringLiteral("TAVVELD")].insert(
        902, QStringList{QStringLiteral("902"), QStringLiteral("1"), datedAtVisit(today.addMonths(-3), earlier),
                         QStringLiteral("INDEPENDENT"), QStringLiteral("INDEPENDENT"), QStringLiteral("NEEDS HELP")}
                 .join(caret));
    s.lists[QStringLiteral("TAVVAST")].insert(
        903, QStringList{QStringLiteral("903"), QStringLiteral("0"), datedAtVisit(today, open), QStringLiteral("MILD"), QStringLiteral("82"),
                         QString(), QStringLiteral("350"), QStringLiteral("NO"), QString(), QString(), QStringLiteral("YES")}
                 .join(caret));
    s.lists[QStringLiteral("TAVVTXC")].insert(
        904, QStringList{QStringLiteral("904"), QStringLiteral("1"), datedAtVisit(today.addMonths(-3), earlier),
                         QStringLiteral("PAIN MANAGEMENT"), demo::dateText(today.addMonths(-3)),
                         demo::user.name + QLatin1Char('|') + QString::number(demo::user.duz)}
                 .join(caret));
    s.refusals.insert(905, {905, QStringLiteral("MAMMOGRAM"), 7101, QStringLiteral("MAMMOGRAM BILATERAL"), today.addMonths(-1),
                            QStringLiteral("Not this year")});
}

QString DemoPersonalHistoryModule::reproductive(int dfn) const
{
    std::lock_guard lock(m_state->mutex);
    return dfn == demo::patient.dfn ? m_state->reproductive : QString();
}

QStringList DemoPersonalHistoryModule::refusals(int dfn) const
{
    std::lock_guard lock(m_state->mutex);
    QStringList out;
    if (dfn == demo::patient.dfn) {
        for (const PersonalRefusal &r : m_state->refusals)
            out << r.record();
    }
    return out;
}

QStringList DemoPersonalHistoryModule::records(const QString &nameSpace, int dfn) const
{
    std::lock_guard lock(m_state->mutex);
    return dfn == demo::patient.dfn ? m_state->lists.value(nameSpace).values() : QStringList();
}

bool DemoPersonalHistoryModule::inAsthmaRegistry() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->registryActive;
}

void DemoPersonalHistoryModule::install(LoopbackBrokerServer &server)
{
    const std::shared_ptr<State> s = m_state;
    auto handle = [&server, s](const QString &rpc, std::function<RpcReply(State &, const QString &, const RpcContext &)> f) {
        demo::serveLocked<State>(server, s, rpc.toLatin1().constData(), std::move(f));
    };
    const QString patient = QString::number(demo::patient.dfn);
    const auto post = [patient](const RpcContext &call, const QString &stem, const QString &kind) {
        call.server.postEvent(stem + patient + QLatin1Char('.') + kind, QString());
    };
    const auto isPatient = [patient](const QString &arg) { return arg == patient; };

    // --- reproductive history and birth measurements: one record per patient ---
    handle(QStringLiteral("TAVREP GET"), [isPatient](State &st, const QString &arg, const RpcContext &) {
        const QString dfn = arg.endsWith(QLatin1String("^^1")) ? arg.chopped(3) : arg;
        if (!isPatient(dfn))
            return errorReply(QStringLiteral("Unknown patient."));
        return RpcReply::text(st.reproductive);
    });
    handle(QStringLiteral("TAVREP SET"), [isPatient, post](State &st, const QString &arg, const RpcContext &call) {
        const QStringList a = arg.split(caret);
        if (a.size() != 5 && a.size() != 8)
            return errorReply(QStringLiteral("A reproductive history takes five or eight pieces."));
        if (!isPatient(a[0]))
            return errorReply(QStringLiteral("Unknown patient."));
        static const QRegularExpression formula(QStringLiteral("^G(\\d{1,2})P(\\d{1,2})LC(\\d{1,2})SA(\\d{1,2})TA(\\d{1,2})$"));
        if (!formula.match(a[1]).hasMatch())
            return errorReply(QStringLiteral("The gravida-para formula is not valid: ") + a[1]);
        QString error;
        const auto lmp = repHistFormDate(a[2], &error, QStringLiteral("The LMP"));
        const auto began = repHistFormDate(a[4], &error, QStringLiteral("The date family planning began"));
        if (!error.isEmpty())
            return errorReply(error);
        if ((lmp->isValid() && *lmp > QDate::currentDate()) || (began->isValid() && *began > QDate::currentDate()))
            return errorReply(QStringLiteral("A date of the history lies in the future."));
        if (!familyPlanningMethods.contains(a[3]))
            return errorReply(QStringLiteral("Unknown family planning method: ") + a[3]);
        QString method, delivery;
        if (a.size() == 8) {
            if (a[5] != QLatin1String("0") && a[5] != QLatin1String("1"))
                return errorReply(QStringLiteral("Pregnant is 0 or 1."));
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
        st.reproductive = QStringList{a[1], demo::dateText(*lmp), a[3], demo::dateText(*began), method, delivery}.join(caret);
        post(call, QStringLiteral("TKC."), QStringLiteral("REP"));
        return RpcReply::text(QStringLiteral("1"));
    });
    handle(QStringLiteral("TAVREP DEL"), [isPatient, post](State &st, const QString &arg, const RpcContext &call) {
        if (!isPatient(arg) || st.reproductive.isEmpty())
            return errorReply(QStringLiteral("The patient has no reproductive history."));
        st.reproductive.clear();
        post(call, QStringLiteral("TKC."), QStringLiteral("REP"));
        return RpcReply::text(QStringLiteral("1"));
    });
    handle(QStringLiteral("TAVBMSR GET"), [isPatient](State &st, const QString &arg, const RpcContext &) {
        if (!isPatient(arg))
            return errorReply(QStringLiteral("Unknown patient."));
        return RpcReply::text(st.birthMeasurements);
    });
    handle(QStringLiteral("TAVBMSR DEL"), [isPatient, post](State &st, const QString &arg, const RpcContext &call) {
        if (!isPatient(arg) || st.birthMeasurements.isEmpty())
            return errorReply(QStringLiteral("The patient has no birth measurements."));
        st.birthMeasurements.clear();
        post(call, QStringLiteral("TKC."), QStringLiteral("BMSR"));
        return RpcReply::text(QStringLiteral("1"));
    });

    // --- the list kinds ---
    for (auto it = personalListKinds.cbegin(); it != personalListKinds.cend(); ++it) {
        const QString nameSpace = it.key();
        const QString kind = it.value();
        handle(nameSpace + QStringLiteral(" GET"), [isPatient, nameSpace](State &st, const QString &arg, const RpcContext &) {
            // "^<IEN>" reads the one record a form edits.
            if (arg.startsWith(QLatin1Char('^'))) {
                const QString record = st.lists.value(nameSpace).value(ienOf(arg.mid(1)));
                return record.isEmpty() ? errorReply(QStringLiteral("The record was not found.")) : lines({record});
            }
            if (!isPatient(arg))
                return errorReply(QStringLiteral("Unknown patient."));
            return lines(st.lists.value(nameSpace).values());
        });
        handle(nameSpace + QStringLiteral(" DEL"), [post, nameSpace, kind](State &st, const QString &arg, const RpcContext &call) {
            QMap<int, QString> &records = st.lists[nameSpace];
            if (!records.remove(ienOf(arg)))
                return errorReply(QStringLiteral("The record was not found."));
            post(call, QStringLiteral("TKC."), kind);
            return RpcReply::text(QStringLiteral("1"));
        });
    }
    handle(QStringLiteral("TAVVIF SET"), [post](State &st, const QString &arg, const RpcContext &call) {
        static const char *const choices[] = {"Exclusive Breastfeeding", "Mostly Breastfeeding", "1/2 Breast & 1/2 Formula",
                                              "Mostly Formula", "Formula Only"};
        const QStringList a = arg.split(caret);
        if (a.size() != 3)
            return errorReply(QStringLiteral("An infant feeding record takes three pieces."));
        const int code = a[2].toInt();
        if (code < 1 || code > 5 || a[2] != QString::number(code))
            return errorReply(QStringLiteral("The feeding choice is 1 to 5."));
        QMap<int, QString> &records = st.lists[QStringLiteral("TAVVIF")];
        int ien = ienOf(a[0]);
        QString when;
        if (!a[0].isEmpty()) {
            if (!records.contains(ien))
                return errorReply(QStringLiteral("The record was not found."));
            when = records.value(ien).section(caret, 2, 2);
        } else {
            if (!demo::isOpenVisit(ienOf(a[1])))
                return errorReply(QStringLiteral("The visit is not open for this patient."));
            ien = ++st.lastEntry;
            when = datedAtVisit(QDate::currentDate(), ienOf(a[1]));
        }
        records.insert(ien, QStringList{QString::number(ien), QStringLiteral("0"), when,
                                        QString::fromLatin1(choices[code - 1]) + QLatin1Char('|') + a[2]}
                                .join(caret));
        post(call, QStringLiteral("TKC."), QStringLiteral("VIF"));
        return RpcReply::text(QString::number(ien));
    });
    handle(QStringLiteral("TAVVAST SETREG"), [patient, post](State &st, const QString &arg, const RpcContext &call) {
        const QStringList a = arg.split(caret);
        if (a.value(0) != patient)
            return errorReply(QStringLiteral("Unknown patient."));
        if (a.size() < 2 || (a[1] != QLatin1String("A") && a[1] != QLatin1String("I")))
            return errorReply(QStringLiteral("The registry status is A or I."));
        st.registryActive = a[1] == QLatin1String("A");
        post(call, QStringLiteral("TKC."), QStringLiteral("VAST"));
        return RpcReply::text(QStringLiteral("1"));
    });

    // --- refusals ---
    handle(QStringLiteral("TAVREF GET"), [patient](State &st, const QString &arg, const RpcContext &) {
        if (demo::piece(arg, 1) != patient)
            return errorReply(QStringLiteral("Unknown patient."));
        QStringList out;
        const QString ien = demo::piece(arg, 2);
        for (const PersonalRefusal &r : st.refusals) {
            if (ien.isEmpty() || ienOf(ien) == r.ien)
                out << r.record();
        }
        return lines(out);
    });
    handle(QStringLiteral("TAVREF REFLIST"), [](State &, const QString &arg, const RpcContext &) {
        if (!listedFixedItems.contains(arg))
            return errorReply(QStringLiteral("The refusal type has no fixed item: ") + arg);
        return RpcReply::text(QString::number(listedFixedItems.value(arg)));
    });
    // The vaccination form's refusals (eight pieces, IMMUNIZATION) belong to its module.
    demo::chainHandler(server, QStringLiteral("TAVREF SET"), [s, patient, post](const RpcContext &call) -> std::optional<RpcReply> {
        const QString arg = call.request.paramText(1);
        const QStringList a = arg.split(caret);
        if (a.size() != 6)
            return std::nullopt;
        std::lock_guard lock(s->mutex);
        const QString file = demo::refusalItemFile(a[1]);
        if (file.isEmpty() || a[1] == QLatin1String("IMMUNIZATION"))
            return errorReply(QStringLiteral("Unknown refusal type: ") + a[1]);
        const QString itemName = demo::refusalItemName(file, ienOf(a[2]));
        if (itemName.isEmpty())
            return errorReply(QStringLiteral("Unknown item for the refusal type ") + a[1] + QLatin1Char('.'));
        if (a[3] != patient)
            return errorReply(QStringLiteral("Unknown patient."));
        const QDate date = a[4].isEmpty() ? QDate::currentDate() : demo::readDate(a[4]);
        if (!date.isValid())
            return errorReply(QStringLiteral("Invalid date refused: ") + a[4]);
        if (date > QDate::currentDate())
            return errorReply(QStringLiteral("The date refused cannot be in the future."));
        if (a[5].size() > 200)
            return errorReply(QStringLiteral("A comment takes at most 200 characters."));
        PersonalRefusal r;
        if (!a[0].isEmpty()) {
            if (!s->refusals.contains(ienOf(a[0])))
                return errorReply(QStringLiteral("The refusal was not found."));
            r.ien = ienOf(a[0]);
        } else {
            r.ien = ++s->lastEntry;
        }
        r.type = a[1];
        r.item = ienOf(a[2]);
        r.itemName = itemName;
        r.date = date;
        r.comment = a[5];
        s->refusals.insert(r.ien, r);
        post(call, QStringLiteral("REFUSAL."), r.type);
        return RpcReply::text(QString::number(r.ien));
    });
    demo::chainHandler(server, QStringLiteral("TAVREF DEL"), [s, post](const RpcContext &call) -> std::optional<RpcReply> {
        std::lock_guard lock(s->mutex);
        const auto it = s->refusals.find(ienOf(call.request.paramText(1)));
        if (it == s->refusals.end())
            return std::nullopt;
        const QString type = it->type;
        s->refusals.erase(it);
        post(call, QStringLiteral("REFUSAL."), type);
        return RpcReply::text(QStringLiteral("1"));
    });
}

} // namespace zv::testkit
