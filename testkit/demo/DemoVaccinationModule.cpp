#include "testkit/demo/DemoVaccinationModule.h"

#include "common/mstrings/Delimiters.h"
#include "testkit/demo/DemoCodes.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoServiceModule.h"
#include "testkit/demo/DemoSupport.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <mutex>

namespace zv::testkit {

using demo::errorReply;
using demo::ienOf;
using demo::lines;
using demo::piece;

namespace {

struct Vaccination
{
    int dfn = demo::patient.dfn;
    int ien = 0;
    int visit = 0;
    int vaccine = 0;
    bool historical = false;
    int provider = 0;
    int location = 0;
    QString locationText;
    QDate eventDate;
    QString lot;
    QString reaction;
    QDate informationSheet;
    QString doseOverride;
    QString site;
    QString volume;
};

struct Refusal
{
    int dfn = demo::patient.dfn;
    int ien = 0;
    int vaccine = 0; // the vaccine, or the skin test of a skin test refusal
    QDate date;
    int provider = 0;
};

struct SkinTest
{
    int dfn = demo::patient.dfn;
    int ien = 0;
    int visit = 0; // 0 for a historical event
    int test = 0;
    int provider = 0;
    QString result; // "P", "N", "D", "O"; empty while pending
    QString reading;
    QDate readDate;
    int reader = 0;
    QString eventDate; // a historical event's date as entered ("05/2019" may be partial)
    int location = 0;
    QString outside; // an outside location's text
};

struct Contraindication
{
    int dfn = demo::patient.dfn;
    int ien = 0;
    int vaccine = 0;
    int reason = 0;
    QString day; // FileMan day of the visit it was entered at, or empty
};

// The patient's immunization registry case data, as "TAVVIMM SETREG" stores it.
struct CaseData
{
    QString manager;
    QString parent;
    QString other;
    bool active = true;
    QString inactiveDate;
    QString reason; // "m", "t", "d", "p", "n", "i"
    QString moved;
    QString risk;   // "0" to "4"
    QString mother; // "P", "N", "U"
};

// A historical event is kept on a historical visit of its own, as the server keeps it.
int historicalVisit(int entry)
{
    return 9000 + entry;
}

QString skinResultText(const QString &code)
{
    if (code == QLatin1String("P"))
        return QStringLiteral("POSITIVE");
    if (code == QLatin1String("N"))
        return QStringLiteral("NEGATIVE");
    if (code == QLatin1String("D"))
        return QStringLiteral("DOUBTFUL");
    if (code == QLatin1String("O"))
        return QStringLiteral("NO TAKE");
    return {};
}

QString ageAt(const demo::Patient &patient, QDate day)
{
    int years = day.year() - patient.dob.year();
    if (QDate(day.year(), patient.dob.month(), patient.dob.day()) > day)
        --years;
    return QString::number(years);
}

// The open visit an entry of the patient was given at, for its date and place.
const demo::Visit &visitOf(int visit)
{
    const demo::Visit *open = demo::openVisit(visit);
    return open ? *open : demo::visit;
}

// A date as the forms send it: a full date, or a month and year, or a year alone.
bool readEventDate(const QString &text, QDate &first)
{
    static const QRegularExpression partial(QStringLiteral("^(?:(\\d{1,2})/)?(\\d{4})$"));
    const QRegularExpressionMatch m = partial.match(text.trimmed());
    if (m.hasMatch()) {
        first = QDate(m.captured(2).toInt(), m.captured(1).isEmpty() ? 1 : m.captured(1).toInt(), 1);
        return first.isValid();
    }
    first = demo::readDate(text);
    return first.isValid();
}

const QStringList caseReasons{QStringLiteral("Moved Elsewhere"), QStringLiteral("Treatment Elsewhere"), QStringLiteral("Deceased"),
                              QStringLiteral("Previously Inactivated"), QStringLiteral("Never Activated"),
                              QStringLiteral("Ineligible, non-Ben")};
const QStringList caseRisks{QStringLiteral("Normal"), QStringLiteral("Influenza"), QStringLiteral("Pneumococcal"),
                            QStringLiteral("Both, Influ & Pneumo"), QStringLiteral("Disregard Risk Factors")};
const QStringList caseMothers{QStringLiteral("Positive"), QStringLiteral("Negative"), QStringLiteral("Unknown")};

QString reasonName(int reason)
{
    switch (reason) {
    case 1: return QStringLiteral("ANAPHYLAXIS");
    case 3: return QStringLiteral("FEVER");
    case 4: return QStringLiteral("VOMITING");
    case 5: return QStringLiteral("IRRITABILITY");
    case 10: return QStringLiteral("OTHER REACTION");
    default: return {};
    }
}

bool isSite(const QString &text)
{
    static const QStringList sites{QStringLiteral("Left Thigh IM"),    QStringLiteral("Left Thigh SQ"),   QStringLiteral("Right Thigh IM"),
                                   QStringLiteral("Right Thigh SQ"),   QStringLiteral("Both Thighs IM"),  QStringLiteral("Left Deltoid IM"),
                                   QStringLiteral("Left Arm SQ"),      QStringLiteral("Right Deltoid IM"), QStringLiteral("Right Arm SQ"),
                                   QStringLiteral("Oral"),             QStringLiteral("Intranasal")};
    return sites.contains(text);
}

// A date of the form: empty gives an invalid date and no error; a date that is none or lies
// in the future an error text.
QString readPastDate(const QString &text, const QString &what, QDate &date)
{
    date = QDate();
    if (text.isEmpty())
        return {};
    date = demo::readDate(text);
    if (!date.isValid())
        return what + QStringLiteral(" is not a date.");
    if (date > QDate::currentDate())
        return what + QStringLiteral(" cannot be in the future.");
    return {};
}

// The day a vaccination was given: its event date, or its visit's.
QDate givenOn(const Vaccination &v)
{
    return v.historical ? v.eventDate : visitOf(v.visit).when().date();
}

// The patient's forecast, vaccine and status, from the vaccinations on record (today's
// among them): the pneumococcal vaccine is due once for an adult, the influenza vaccine each
// season (from August on).
QList<std::pair<QString, QString>> forecastOf(const QMap<int, Vaccination> &vaccinations, const demo::Patient &patient)
{
    const QDate today = QDate::currentDate();
    const QDate season(today.month() >= 8 ? today.year() : today.year() - 1, 8, 1);
    bool pneumococcal = false;
    bool influenza = false;
    for (const Vaccination &v : vaccinations) {
        if (v.dfn != patient.dfn)
            continue;
        pneumococcal = pneumococcal || v.vaccine == 2;
        influenza = influenza || (v.vaccine == 1 && givenOn(v) >= season);
    }
    QList<std::pair<QString, QString>> due;
    if (ageAt(patient, today).toInt() >= 18 && !pneumococcal)
        due.append({QStringLiteral("PNEUMOCOCCAL PPSV23"), QStringLiteral("DUE NOW")});
    due.append({QStringLiteral("INFLUENZA"), influenza ? QStringLiteral("DUE NEXT SEASON") : QStringLiteral("DUE NOW")});
    return due;
}

void postSkinTest(const RpcContext &call, int patient, bool refusal)
{
    const QString dfn = QString::number(patient);
    call.server.postEvent(refusal ? QStringLiteral("REFUSAL.") + dfn + QStringLiteral(".SKIN TEST")
                                  : QStringLiteral("TKC.") + dfn + QStringLiteral(".SK"),
                          QString());
}

void postVaccination(const RpcContext &call, int patient, const QString &kind)
{
    const QString dfn = QString::number(patient);
    call.server.postEvent(kind == QLatin1String("TKC") ? QStringLiteral("TKC.") + dfn + QStringLiteral(".IMM")
                                                       : kind + QLatin1Char('.') + dfn + QStringLiteral(".IMMUNIZATION"),
                          QString());
}

} // namespace

struct DemoVaccinationModule::State
{
    mutable std::mutex mutex;
    QMap<int, Vaccination> vaccinations;
    QMap<int, Refusal> refusals;
    QMap<int, Refusal> skinRefusals;
    QList<Contraindication> contraindications;
    QMap<int, SkinTest> skinTests;
    QHash<int, CaseData> caseData; // by DFN
    DemoServiceModule *services = nullptr; // where a vaccination given at a visit is billed
    // The forecast is worked out in the background: until it was asked for so, it reads #212.
    QSet<int> forecastReady; // the DFNs
    int last = 0;

    // The number of a new entry: past the numbers of the demo data.
    int next()
    {
        do {
            ++last;
        } while (vaccinations.contains(last) || refusals.contains(last) || skinRefusals.contains(last)
                 || skinTests.contains(last)
                 || std::any_of(contraindications.cbegin(), contraindications.cend(),
                                [this](const Contraindication &c) { return c.ien == last; }));
        return last;
    }
};

DemoVaccinationModule::DemoVaccinationModule()
    : m_state(std::make_shared<State>())
{
    Vaccination flu;
    flu.ien = m_state->next();
    flu.visit = demo::visit.ien;
    flu.vaccine = 1;
    flu.provider = demo::user.duz;
    flu.lot = QStringLiteral("11");
    flu.informationSheet = QDate(2024, 8, 6);
    flu.site = QStringLiteral("Left Deltoid IM");
    flu.volume = QStringLiteral("0.5");
    m_state->vaccinations.insert(flu.ien, flu);

    // The patient's history, numbered apart from what the forms add.
    Vaccination td;
    td.ien = 101;
    td.vaccine = 4;
    td.historical = true;
    td.provider = demo::user.duz;
    td.locationText = QStringLiteral("COUNTY HEALTH DEPT");
    td.eventDate = QDate(2015, 5, 20);
    m_state->vaccinations.insert(td.ien, td);

    m_state->contraindications << Contraindication{demo::patient.dfn, 201, 4, 3, QString()};

    SkinTest read;
    read.ien = 301;
    read.test = 1;
    read.provider = 10;
    read.result = QStringLiteral("N");
    read.reading = QStringLiteral("3");
    read.reader = 10;
    read.eventDate = QStringLiteral("09/10/2019");
    read.outside = QStringLiteral("EMPLOYEE HEALTH");
    m_state->skinTests.insert(read.ien, read);

    // A PPD she refused at an earlier visit.
    Refusal ppd;
    ppd.ien = 311;
    ppd.vaccine = 1;
    ppd.date = QDate::currentDate().addDays(-200);
    ppd.provider = 10;
    m_state->skinRefusals.insert(ppd.ien, ppd);

    CaseData &first = m_state->caseData[demo::patient.dfn];
    first.parent = QStringLiteral("DEMO,PARENT");
    first.risk = QStringLiteral("1");
    first.mother = QStringLiteral("U");

    // The child's, numbered apart: two oral rotavirus doses given elsewhere, and a PPD placed at
    // his open visit, not yet read.
    const int child = demo::child.dfn;
    for (int dose = 0; dose < 2; ++dose) {
        Vaccination rotavirus;
        rotavirus.dfn = child;
        rotavirus.ien = 151 + dose;
        rotavirus.vaccine = 3;
        rotavirus.historical = true;
        rotavirus.provider = 10;
        rotavirus.locationText = QStringLiteral("CITY PEDIATRICS");
        rotavirus.eventDate = demo::child.dob.addMonths(2 * (dose + 1));
        m_state->vaccinations.insert(rotavirus.ien, rotavirus);
    }
    SkinTest placed;
    placed.dfn = child;
    placed.ien = 351;
    placed.visit = demo::childVisit.ien;
    placed.test = 1;
    placed.provider = demo::user.duz;
    m_state->skinTests.insert(placed.ien, placed);
    CaseData &boy = m_state->caseData[child];
    boy.parent = QStringLiteral("DEMO,MOTHER");
    boy.risk = QStringLiteral("0");
    boy.mother = QStringLiteral("N");
}

void DemoVaccinationModule::billVaccinesTo(DemoServiceModule &Services)
{
    std::lock_guard lock(m_state->mutex);
    m_state->services = &Services;
}

QList<DemoVaccinationModule::Immunization> DemoVaccinationModule::immunizations(int visit) const
{
    return demo::selectLocked(m_state->mutex, m_state->vaccinations, [visit](const Vaccination &v) { return v.visit == visit; },
                              [](const Vaccination &v) { return Immunization{v.ien, v.visit, v.vaccine}; });
}

QList<std::pair<int, int>> DemoVaccinationModule::skinTests(int visit) const
{
    return demo::selectLocked(m_state->mutex, m_state->skinTests, [visit](const SkinTest &t) { return t.visit == visit; },
                              [](const SkinTest &t) { return std::pair{t.ien, t.test}; });
}

void DemoVaccinationModule::install(LoopbackBrokerServer &server)
{
    const std::shared_ptr<State> s = m_state;
    const auto handle = demo::lockedHandlers(server, s);
    const auto patientOf = [](const QString &text) { return demo::patientOf(ienOf(text)); };

    // The first line gives the vaccine's default lot, volume and information sheet date;
    // each further line one contraindication of the patient for it.
    handle("TAVVIMM LOADIMM", [patientOf](State &st, const QString &arg, const RpcContext &) {
        const QStringList a = arg.split(caret);
        const demo::Patient *patient = patientOf(a.value(0));
        if (a.size() != 2 || !patient)
            return errorReply(QStringLiteral("The patient was not found."));
        const demo::Vaccine *v = demo::vaccineByIen(ienOf(a.value(1)));
        if (!v)
            return errorReply(QStringLiteral("The vaccine was not found."));
        QStringList out{QStringList{v->lots.isEmpty() ? QString() : QString::number(v->lots.first().ien), v->volume,
                                    v->informationSheet}
                            .join(caret)};
        for (const Contraindication &c : st.contraindications) {
            if (c.dfn == patient->dfn && c.vaccine == v->ien)
                out << caret + v->name + QStringLiteral(": ") + reasonName(c.reason);
        }
        return lines(out);
    });
    handle("TAVVIMM LOT", [](State &, const QString &arg, const RpcContext &) {
        const demo::Vaccine *v = demo::vaccineByIen(ienOf(arg));
        if (!v)
            return errorReply(QStringLiteral("The vaccine was not found."));
        QStringList out;
        for (const demo::Lot &l : v->lots)
            out << QString::number(l.ien) + caret + l.number + caret + l.expires;
        return lines(out);
    });
    handle("TAVVIMM SET", [patientOf](State &st, const QString &arg, const RpcContext &call) {
        const QStringList a = arg.split(caret);
        const bool historical = a.value(1) == QLatin1String("1");
        if (a.value(1) != QLatin1String("0") && !historical)
            return errorReply(QStringLiteral("The vaccination must be current (0) or historical (1)."));
        if (a.size() != (historical ? 13 : 15))
            return errorReply(historical ? QStringLiteral("A historical vaccination takes 13 pieces.")
                                         : QStringLiteral("A current vaccination takes 15 pieces."));
        const demo::Patient *patient = patientOf(a.value(2));
        if (!patient)
            return errorReply(QStringLiteral("The patient was not found."));
        const demo::Vaccine *v = demo::vaccineByIen(ienOf(a.value(3)));
        if (!v)
            return errorReply(QStringLiteral("The vaccine was not found."));
        Vaccination e;
        e.dfn = patient->dfn;
        if (!a.value(4).isEmpty()) {
            const auto it = st.vaccinations.constFind(ienOf(a.value(4)));
            if (it == st.vaccinations.cend() || it->dfn != patient->dfn || it->vaccine != v->ien || it->historical != historical)
                return errorReply(QStringLiteral("The vaccination was not found."));
            e = *it;
        } else if (!v->active) {
            return errorReply(v->name + QStringLiteral(" is not an active vaccine."));
        }
        if (demo::providerName(ienOf(a.value(5))).isEmpty())
            return errorReply(QStringLiteral("The provider was not found."));
        QString error = readPastDate(a.value(8), QStringLiteral("The event date"), e.eventDate);
        if (error.isEmpty())
            error = readPastDate(a.value(11), QStringLiteral("The information sheet date"), e.informationSheet);
        if (!error.isEmpty())
            return errorReply(error);
        if (historical) {
            if (!e.eventDate.isValid())
                return errorReply(QStringLiteral("A historical vaccination needs its event date."));
            if (a.value(7).trimmed().isEmpty())
                return errorReply(QStringLiteral("A historical vaccination needs its location."));
            e.visit = 0;
        } else {
            const int visit = ienOf(a.value(0));
            if (demo::patientOfVisit(visit) != patient->dfn && (a.value(4).isEmpty() || visit != e.visit))
                return errorReply(QStringLiteral("The visit was not found or is closed."));
            e.visit = visit;
            bool lotKnown = a.value(9).isEmpty() || a.value(9) == QLatin1String("0");
            for (const demo::Lot &l : v->lots)
                lotKnown = lotKnown || QString::number(l.ien) == a.value(9);
            if (!lotKnown)
                return errorReply(QStringLiteral("The lot is not a lot of ") + v->name + QLatin1Char('.'));
            if (!a.value(13).isEmpty() && !isSite(a.value(13)))
                return errorReply(QStringLiteral("The injection site is not valid."));
            static const QRegularExpression volume(QStringLiteral("^[0-9]*\\.?[0-9]*$"));
            if (!volume.match(a.value(14)).hasMatch() || a.value(14).toDouble() > 5)
                return errorReply(QStringLiteral("The volume must be a number of at most 5 ml."));
        }
        if (!a.value(10).isEmpty() && a.value(10) != QLatin1String("0") && !demo::codedByIen(demo::reactions(), ienOf(a.value(10))))
            return errorReply(QStringLiteral("The reaction was not found."));
        static const QStringList overrides{QString(), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                           QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("9")};
        if (!overrides.contains(a.value(12)))
            return errorReply(QStringLiteral("The dose override is not valid."));
        e.vaccine = v->ien;
        e.historical = historical;
        e.provider = ienOf(a.value(5));
        e.location = ienOf(a.value(6));
        e.locationText = a.value(7);
        e.lot = historical ? QString() : a.value(9);
        e.reaction = a.value(10);
        e.doseOverride = a.value(12);
        e.site = a.value(13);
        e.volume = a.value(14);
        const bool added = !e.ien;
        if (added)
            e.ien = st.next();
        st.vaccinations.insert(e.ien, e);
        postVaccination(call, e.dfn, QStringLiteral("TKC"));
        // Given here and now, it is a service of the visit as well.
        if (added && !historical && st.services && v->cptIen)
            st.services->fileVaccineService(e.visit, v->cptIen, e.provider, e.ien, call);
        return RpcReply::text(QString::number(e.ien));
    });
    handle("TAVVIMM DEL", [](State &st, const QString &arg, const RpcContext &call) {
        if (!st.vaccinations.contains(ienOf(arg)))
            return errorReply(QStringLiteral("The vaccination was not found."));
        postVaccination(call, st.vaccinations.take(ienOf(arg)).dfn, QStringLiteral("TKC"));
        if (st.services)
            st.services->removeVaccineService(ienOf(arg), call);
        return RpcReply::text(QStringLiteral("1"));
    });
    // A contraindication: the patient, the vaccine, the reason and, from the immunization
    // control, the visit's FileMan day (empty without a visit).
    handle("TAVVIMM SETCONT", [patientOf](State &st, const QString &arg, const RpcContext &call) {
        const QStringList a = arg.split(caret);
        const demo::Patient *patient = patientOf(a.value(0));
        if ((a.size() != 3 && a.size() != 4) || !patient)
            return errorReply(QStringLiteral("A contraindication takes the patient, the vaccine, the reason and the visit date."));
        const demo::Vaccine *v = demo::vaccineByIen(ienOf(a.value(1)));
        if (!v)
            return errorReply(QStringLiteral("The vaccine was not found."));
        if (reasonName(ienOf(a.value(2))).isEmpty())
            return errorReply(QStringLiteral("The contraindication reason is not valid."));
        static const QRegularExpression day(QStringLiteral("^(\\d{7})?$"));
        if (!day.match(a.value(3)).hasMatch())
            return errorReply(QStringLiteral("The visit date must be a FileMan date."));
        st.contraindications << Contraindication{patient->dfn, st.next(), v->ien, ienOf(a.value(2)), a.value(3)};
        postVaccination(call, patient->dfn, QStringLiteral("CONTRAINDICATION"));
        return RpcReply::text(QStringLiteral("1"));
    });
    handle("TAVVIMM DELCONT", [](State &st, const QString &arg, const RpcContext &call) {
        const int entry = ienOf(arg);
        for (qsizetype i = 0; i < st.contraindications.size(); ++i) {
            if (st.contraindications[i].ien == entry && entry) {
                postVaccination(call, st.contraindications.takeAt(i).dfn, QStringLiteral("CONTRAINDICATION"));
                return RpcReply::text(QStringLiteral("1"));
            }
        }
        return errorReply(QStringLiteral("The contraindication was not found."));
    });
    handle("TAVVIMM GETCONT", [](State &, const QString &arg, const RpcContext &) {
        if (!arg.isEmpty())
            return errorReply(QStringLiteral("The reasons take no argument."));
        QStringList out;
        for (int reason : {1, 3, 4, 5, 10})
            out << QString::number(reason) + caret + reasonName(reason);
        return lines(out);
    });
    handle("TAVREF SET", [patientOf](State &st, const QString &arg, const RpcContext &call) {
        const QStringList a = arg.split(caret);
        if (a.size() != 8)
            return errorReply(QStringLiteral("A refusal takes eight pieces."));
        const bool skin = a.value(1) == QLatin1String("SKIN TEST");
        if (a.value(1) != QLatin1String("IMMUNIZATION") && !skin)
            return errorReply(QStringLiteral("This server keeps immunization and skin test refusals only."));
        int refused = 0;
        if (skin) {
            if (demo::codedByIen(demo::skinTests(), ienOf(a.value(2))))
                refused = ienOf(a.value(2));
        } else if (const demo::Vaccine *v = demo::vaccineByIen(ienOf(a.value(2)))) {
            refused = v->ien;
        }
        if (!refused)
            return errorReply(skin ? QStringLiteral("The skin test was not found.") : QStringLiteral("The vaccine was not found."));
        const demo::Patient *patient = patientOf(a.value(3));
        if (!patient)
            return errorReply(QStringLiteral("The patient was not found."));
        QMap<int, Refusal> &kept = skin ? st.skinRefusals : st.refusals;
        Refusal r;
        r.dfn = patient->dfn;
        if (!a.value(0).isEmpty()) {
            const auto it = kept.constFind(ienOf(a.value(0)));
            if (it == kept.cend() || it->dfn != patient->dfn)
                return errorReply(QStringLiteral("The refusal was not found."));
            r = *it;
        }
        const QString error = readPastDate(a.value(4), QStringLiteral("The date of the refusal"), r.date);
        if (!error.isEmpty())
            return errorReply(error);
        if (!r.date.isValid())
            return errorReply(QStringLiteral("A refusal needs its date."));
        if (demo::providerName(ienOf(a.value(6))).isEmpty())
            return errorReply(QStringLiteral("The provider was not found."));
        if (a.value(7) != QLatin1String("R"))
            return errorReply(QStringLiteral("The refusal's last piece must be R."));
        r.vaccine = refused;
        r.provider = ienOf(a.value(6));
        if (!r.ien)
            r.ien = st.next();
        kept.insert(r.ien, r);
        if (skin)
            postSkinTest(call, r.dfn, true);
        else
            postVaccination(call, r.dfn, QStringLiteral("REFUSAL"));
        return RpcReply::text(QString::number(r.ien));
    });
    handle("TAVREF DEL", [](State &st, const QString &arg, const RpcContext &call) {
        const int entry = ienOf(arg);
        if (entry && st.refusals.contains(entry)) {
            postVaccination(call, st.refusals.take(entry).dfn, QStringLiteral("REFUSAL"));
            return RpcReply::text(QStringLiteral("1"));
        }
        if (entry && st.skinRefusals.contains(entry)) {
            postSkinTest(call, st.skinRefusals.take(entry).dfn, true);
            return RpcReply::text(QStringLiteral("1"));
        }
        return errorReply(QStringLiteral("The refusal was not found."));
    });

    // A skin test: 1 visit, 2 "1" historical ("0" or, from the super-bill, "" current),
    // 3 DFN, 4 the skin test, 5 the entry changed, 6 the event date, 7 the location, 8 an
    // outside location, 9 the result code, 10 the reading, 11 the day read (or of the event),
    // 12 the reader, 13 the provider.
    handle("TAVVSK SET", [patientOf](State &st, const QString &arg, const RpcContext &call) {
        const QStringList a = arg.split(caret);
        if (a.size() != 13)
            return errorReply(QStringLiteral("A skin test takes 13 pieces."));
        const bool historical = a.value(1) == QLatin1String("1");
        if (!historical && !a.value(1).isEmpty() && a.value(1) != QLatin1String("0"))
            return errorReply(QStringLiteral("The skin test must be current (0) or historical (1)."));
        const demo::Patient *patient = patientOf(a.value(2));
        if (!patient)
            return errorReply(QStringLiteral("The patient was not found."));
        if (!demo::codedByIen(demo::skinTests(), ienOf(a.value(3))))
            return errorReply(QStringLiteral("The skin test was not found."));
        SkinTest t;
        t.dfn = patient->dfn;
        if (!a.value(4).isEmpty()) {
            const auto it = st.skinTests.constFind(ienOf(a.value(4)));
            if (it == st.skinTests.cend() || it->dfn != patient->dfn || (it->visit == 0) != historical)
                return errorReply(QStringLiteral("The skin test was not found."));
            t = *it;
        }
        if (historical) {
            QDate day;
            if (!readEventDate(a.value(5), day))
                return errorReply(QStringLiteral("A historical skin test needs its event date."));
            if (day > QDate::currentDate())
                return errorReply(QStringLiteral("The event date cannot be in the future."));
            if (ienOf(a.value(6)) == 0 && a.value(7).trimmed().isEmpty())
                return errorReply(QStringLiteral("A historical skin test needs its location."));
            t.visit = 0;
            t.eventDate = a.value(5);
            t.location = ienOf(a.value(6));
            t.outside = t.location ? QString() : a.value(7).trimmed();
        } else {
            const int visit = ienOf(a.value(0));
            if (a.value(4).isEmpty() || visit != t.visit) {
                if (const QString error = demo::openVisitError(a.value(0), a.value(2)); !error.isEmpty())
                    return errorReply(error);
            }
            t.visit = visit;
        }
        static const QStringList codes{QString(), QStringLiteral("@"), QStringLiteral("P"), QStringLiteral("N"),
                                       QStringLiteral("D"), QStringLiteral("O")};
        if (!codes.contains(a.value(8)))
            return errorReply(QStringLiteral("The result is not valid."));
        const QString reading = a.value(9);
        static const QRegularExpression number(QStringLiteral("^\\d{1,2}$"));
        if (!reading.isEmpty() && reading != QLatin1String("@") && (!number.match(reading).hasMatch() || reading.toInt() > 40))
            return errorReply(QStringLiteral("The reading must be a number of millimetres from 0 to 40."));
        if (a.value(8) == QLatin1String("N") && reading.toInt() > 14)
            return errorReply(QStringLiteral("A negative reading must be less than 15 mm."));
        const bool read = !a.value(8).isEmpty() && a.value(8) != QLatin1String("@");
        if (read && !historical && (a.value(10).isEmpty() || demo::providerName(ienOf(a.value(11))).isEmpty()))
            return errorReply(QStringLiteral("A read skin test needs the day read and its reader."));
        if (!a.value(12).isEmpty() && demo::providerName(ienOf(a.value(12))).isEmpty())
            return errorReply(QStringLiteral("The provider was not found."));
        t.test = ienOf(a.value(3));
        t.provider = ienOf(a.value(12));
        t.result = read ? a.value(8) : QString();
        t.reading = read && reading != QLatin1String("@") ? reading : QString();
        t.readDate = read && !historical ? demo::readDate(a.value(10)) : QDate();
        t.reader = read && !historical ? ienOf(a.value(11)) : 0;
        if (!t.ien)
            t.ien = st.next();
        st.skinTests.insert(t.ien, t);
        postSkinTest(call, t.dfn, false);
        return RpcReply::text(QString::number(t.ien));
    });
    // The entry ("<entry>", or "<entry>^" from the skin test control) or "^<refusal>".
    handle("TAVVSK DEL", [](State &st, const QString &arg, const RpcContext &call) {
        const int entry = ienOf(piece(arg, 1));
        if (entry) {
            if (!st.skinTests.contains(entry))
                return errorReply(QStringLiteral("The skin test was not found."));
            postSkinTest(call, st.skinTests.take(entry).dfn, false);
            return RpcReply::text(QStringLiteral("1"));
        }
        if (!st.skinRefusals.contains(ienOf(piece(arg, 2))))
            return errorReply(QStringLiteral("The skin test was not found."));
        postSkinTest(call, st.skinRefusals.take(ienOf(piece(arg, 2))).dfn, true);
        return RpcReply::text(QStringLiteral("1"));
    });
    handle("TAVVSK GET", [patientOf](State &st, const QString &arg, const RpcContext &) {
        const demo::Patient *patient = patientOf(arg);
        if (!patient)
            return errorReply(QStringLiteral("The patient was not found."));
        QStringList out;
        for (const SkinTest &t : std::as_const(st.skinTests)) {
            if (t.dfn != patient->dfn)
                continue;
            const demo::Coded *test = demo::codedByIen(demo::skinTests(), t.test);
            const bool historical = t.visit == 0;
            const demo::Visit &given = visitOf(t.visit);
            QDate day = given.when().date();
            if (historical)
                readEventDate(t.eventDate, day);
            const QString location = historical ? (t.location == demo::site.facilityIen ? demo::site.facilityName : QString())
                                                : given.locationName;
            const int locationIen = historical ? t.location : given.locationIen;
            out << QStringList{QStringLiteral("S"),
                               historical ? t.eventDate : demo::dateText(day),
                               QString::number(t.ien),
                               t.outside,
                               skinResultText(t.result),
                               t.reading,
                               // A historical event's date is the one its edit starts from.
                               historical ? t.eventDate : demo::dateText(t.readDate),
                               test ? test->name : QString(),
                               QString::number(t.test),
                               ageAt(*patient, day),
                               t.provider ? QString::number(t.provider) + QLatin1Char('~') + demo::providerName(t.provider) : QString(),
                               t.reader ? QString::number(t.reader) + QLatin1Char('~') + demo::providerName(t.reader) : QString(),
                               QString::number(historical ? historicalVisit(t.ien) : t.visit),
                               historical ? QStringLiteral("E") : given.category,
                               locationIen ? QString::number(locationIen) + QLatin1Char('~') + location : QString(),
                               QString()}
                       .join(caret);
        }
        for (const Refusal &r : std::as_const(st.skinRefusals)) {
            if (r.dfn != patient->dfn)
                continue;
            const demo::Coded *test = demo::codedByIen(demo::skinTests(), r.vaccine);
            out << QStringList{QStringLiteral("R"), QString::number(r.ien), QString(), QString(), QString::number(r.vaccine),
                               test ? test->name : QString(), QString::number(r.provider), demo::providerName(r.provider),
                               demo::dateText(r.date), QString(), QStringLiteral("REFUSED"), QString()}
                       .join(caret);
        }
        return lines(out);
    });

    // The patient's vaccinations, refusals, contraindications and forecast; "<DFN>^F" the
    // forecast alone, as the immunization control asks for it in the background.
    handle("TAVVIMM GET", [patientOf](State &st, const QString &arg, const RpcContext &) {
        const demo::Patient *patient = patientOf(piece(arg, 1));
        if (!patient || (!piece(arg, 2).isEmpty() && piece(arg, 2) != QLatin1String("F")))
            return errorReply(QStringLiteral("The patient was not found."));
        const bool forecastOnly = piece(arg, 2) == QLatin1String("F");
        if (forecastOnly)
            st.forecastReady.insert(patient->dfn);
        QStringList out;
        if (!forecastOnly) {
            for (const Vaccination &v : std::as_const(st.vaccinations)) {
                if (v.dfn != patient->dfn)
                    continue;
                const demo::Vaccine *vaccine = demo::vaccineByIen(v.vaccine);
                const demo::Visit &given = visitOf(v.visit);
                const QDate day = v.historical ? v.eventDate : given.when().date();
                QString lot;
                for (const demo::Lot &l : vaccine ? vaccine->lots : QList<demo::Lot>()) {
                    if (QString::number(l.ien) == v.lot)
                        lot = l.number;
                }
                const demo::Coded *reaction = demo::codedByIen(demo::reactions(), ienOf(v.reaction));
                const QString location = v.historical ? v.locationText : given.locationName;
                const int locationIen = v.historical ? v.location : given.locationIen;
                out << QStringList{QStringLiteral("I"),
                                   vaccine ? vaccine->name : QString(),
                                   demo::dateText(day),
                                   QString::number(v.ien),
                                   location,
                                   vaccine ? vaccine->name : QString(),
                                   QString::number(v.vaccine),
                                   lot,
                                   reaction ? reaction->name : QString(),
                                   v.informationSheet.isValid() ? demo::fileManDay(v.informationSheet) : QString(),
                                   ageAt(*patient, day),
                                   QString(),
                                   QString::number(v.provider) + QLatin1Char('~') + demo::providerName(v.provider),
                                   QLatin1Char('~') + v.site,
                                   v.volume,
                                   QString::number(v.historical ? historicalVisit(v.ien) : v.visit),
                                   v.historical ? QStringLiteral("E") : given.category,
                                   vaccine ? vaccine->longName : QString(),
                                   (locationIen ? QString::number(locationIen) : QString()) + QLatin1Char('~') + location,
                                   QString(),
                                   QString(),
                                   v.doseOverride}
                           .join(caret);
            }
            for (const Refusal &r : std::as_const(st.refusals)) {
                if (r.dfn != patient->dfn)
                    continue;
                const demo::Vaccine *vaccine = demo::vaccineByIen(r.vaccine);
                out << QStringList{QStringLiteral("R"), QString::number(r.ien), QString(), QString(), QString::number(r.vaccine),
                                   vaccine ? vaccine->name : QString(), QString::number(r.provider),
                                   demo::providerName(r.provider), demo::dateText(r.date), QString(), QStringLiteral("REFUSED"),
                                   demo::visit.locationName}
                           .join(caret);
            }
            for (const Contraindication &c : std::as_const(st.contraindications)) {
                if (c.dfn != patient->dfn)
                    continue;
                const demo::Vaccine *vaccine = demo::vaccineByIen(c.vaccine);
                out << QStringList{QStringLiteral("C"), QString::number(c.ien), demo::dateText(demo::readDate(c.day)),
                                   reasonName(c.reason), vaccine ? vaccine->name : QString()}
                           .join(caret);
            }
        }
        if (!st.forecastReady.contains(patient->dfn)) {
            out << QStringLiteral("F^The forecast is being calculated (#212)^");
        } else {
            for (const auto &[vaccine, status] : forecastOf(st.vaccinations, *patient))
                out << QStringLiteral("F^") + vaccine + caret + status;
        }
        return lines(out);
    });
    handle("TAVVIMM PRIPRV", [](State &st, const QString &arg, const RpcContext &) {
        const int entry = ienOf(arg);
        if (!entry || (!st.vaccinations.contains(entry) && !st.refusals.contains(entry)))
            return errorReply(QStringLiteral("The vaccination was not found."));
        return RpcReply::text(QString::number(demo::user.duz) + caret + demo::user.name);
    });
    handle("TAVVIMM PRINT", [patientOf](State &st, const QString &arg, const RpcContext &) {
        const demo::Patient *patient = patientOf(piece(arg, 1));
        if (!patient)
            return errorReply(QStringLiteral("The patient was not found."));
        QStringList out;
        if (piece(arg, 2) == QLatin1String("1")) {
            QStringList due;
            for (const auto &[vaccine, status] : forecastOf(st.vaccinations, *patient)) {
                if (status == QLatin1String("DUE NOW"))
                    due << vaccine;
            }
            out << QStringLiteral("Dear ") + patient->name + QLatin1Char(',') << QString()
                << (due.isEmpty() ? QStringLiteral("Our records show that no immunization is due for you now.")
                                  : QStringLiteral("Our records show that you are due for: %1.").arg(due.join(QStringLiteral(", "))));
        } else if (piece(arg, 2) == QLatin1String("2")) {
            out << QStringLiteral("OFFICIAL IMMUNIZATION RECORD: ") + patient->name << QString();
            for (const Vaccination &v : std::as_const(st.vaccinations)) {
                if (v.dfn != patient->dfn)
                    continue;
                const demo::Vaccine *vaccine = demo::vaccineByIen(v.vaccine);
                out << demo::dateText(givenOn(v)) + QStringLiteral("  ")
                           + (vaccine ? vaccine->longName : QString());
            }
        } else {
            return errorReply(QStringLiteral("The report is 1 (due letter) or 2 (official record)."));
        }
        return lines(out);
    });
    handle("TAVVIMM PROFILE", [patientOf](State &st, const QString &arg, const RpcContext &) {
        const demo::Patient *patient = patientOf(arg);
        if (!patient)
            return errorReply(QStringLiteral("The patient was not found."));
        // The forecaster's own separators come along; the control removes them.
        QString profile = QStringLiteral("FORECAST PROFILE") + QChar(30);
        for (const auto &[vaccine, status] : forecastOf(st.vaccinations, *patient))
            profile += QStringLiteral("\r\n") + vaccine + QStringLiteral(": ") + status;
        return RpcReply::text(profile + QChar(31) + QStringLiteral("\r\n"));
    });
    // The DFN alone registers the patient; ten pieces store the case data.
    handle("TAVVIMM SETREG", [patientOf](State &st, const QString &arg, const RpcContext &) {
        const QStringList a = arg.split(caret);
        const demo::Patient *patient = patientOf(a.value(0));
        if (!patient)
            return errorReply(QStringLiteral("The patient was not found."));
        if (a.size() == 1)
            return RpcReply::text(QStringLiteral("1"));
        if (a.size() != 10)
            return errorReply(QStringLiteral("The case data takes ten pieces."));
        if (!a.value(1).isEmpty() && demo::providerName(ienOf(a.value(1))).isEmpty())
            return errorReply(QStringLiteral("The case manager was not found."));
        static const QStringList reasons{QString(), QStringLiteral("m"), QStringLiteral("t"), QStringLiteral("d"),
                                         QStringLiteral("p"), QStringLiteral("n"), QStringLiteral("i")};
        static const QStringList risks{QString(), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                       QStringLiteral("3"), QStringLiteral("4")};
        static const QStringList mothers{QString(), QStringLiteral("P"), QStringLiteral("N"), QStringLiteral("U")};
        if ((a.value(4) != QLatin1String("1") && !a.value(4).isEmpty()) || !reasons.contains(a.value(6))
            || !risks.contains(a.value(8)) || !mothers.contains(a.value(9)))
            return errorReply(QStringLiteral("The case data has a code that is not valid."));
        QDate inactive;
        if (const QString error = readPastDate(a.value(5), QStringLiteral("The inactive date"), inactive); !error.isEmpty())
            return errorReply(error);
        CaseData c;
        c.manager = a.value(1);
        c.parent = a.value(2);
        c.other = a.value(3);
        c.active = a.value(4) == QLatin1String("1");
        c.inactiveDate = c.active ? QString() : demo::dateText(inactive);
        c.reason = c.active ? QString() : a.value(6);
        c.moved = c.active ? QString() : a.value(7);
        c.risk = a.value(8);
        c.mother = a.value(9);
        st.caseData.insert(patient->dfn, c);
        return RpcReply::text(QStringLiteral("1"));
    });
    handle("TAVVIMM GETCASE", [patientOf](State &st, const QString &arg, const RpcContext &) {
        const demo::Patient *patient = patientOf(arg);
        if (!patient)
            return errorReply(QStringLiteral("The patient was not found."));
        const CaseData c = st.caseData.value(patient->dfn);
        QStringList out(15);
        out[0] = c.inactiveDate;
        out[3] = c.parent;
        out[4] = demo::providerName(ienOf(c.manager));
        out[5] = c.manager;
        for (const QString &m : caseMothers) {
            if (m.startsWith(c.mother) && !c.mother.isEmpty())
                out[6] = m.toUpper();
        }
        out[8] = c.moved;
        out[10] = c.other;
        out[12] = c.risk.isEmpty() ? QString() : caseRisks.value(c.risk.toInt());
        for (const QString &r : caseReasons) {
            if (!c.reason.isEmpty() && r.startsWith(c.reason.toUpper()))
                out[14] = r;
        }
        return lines(out);
    });

    demo::FileTable vaccines{QStringLiteral("9999999.14"), {}, {}};
    for (const demo::Vaccine &v : demo::vaccines()) {
        vaccines.entries << demo::FileEntry{v.ien,
                                            {{QStringLiteral(".01"), v.name},
                                             {QStringLiteral("1.14"), v.longName},
                                             {QStringLiteral(".07"), v.active ? QString() : QStringLiteral("1")}}};
    }
    // The "with a lot number" screen of the vaccine selection: active vaccines with lots.
    vaccines.screen = [](const demo::FileEntry &entry, const QString &screen) {
        if (!screen.contains(QStringLiteral("EWDTIML")))
            return true;
        const demo::Vaccine *v = demo::vaccineByIen(entry.ien);
        return v && v->active && !v->lots.isEmpty();
    };
    demo::FileTable reactions{QStringLiteral("9002084.8"), {}, {}};
    for (const demo::Coded &r : demo::reactions())
        reactions.entries << demo::FileEntry{r.ien, {{QStringLiteral(".01"), r.name}, {QStringLiteral(".03"), QStringLiteral("1")}}};
    demo::FileTable skinTests{QStringLiteral("9999999.28"), {}, {}};
    for (const demo::Coded &t : demo::skinTests())
        skinTests.entries << demo::FileEntry{t.ien, {{QStringLiteral(".01"), t.name}}};
    demo::serveFiles(server, {vaccines, reactions, skinTests});
}

} // namespace zv::testkit
