#include "testkit/demo/DemoVaccinationModule.h"

#include "common/mstrings/Delimiters.h"
#include "testkit/demo/DemoCodes.h"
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

struct Vaccination
{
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
    int ien = 0;
    int vaccine = 0;
    QDate date;
    int provider = 0;
};

struct SkinTest
{
    int ien = 0;
    int visit = 0;
    int test = 0;
    int provider = 0;
};

struct Contraindication
{
    int vaccine = 0;
    int reason = 0;
};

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

void postVaccination(const RpcContext &call, const QString &kind)
{
    const QString dfn = QString::number(demo::patient.dfn);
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
    QList<Contraindication> contraindications;
    QMap<int, SkinTest> skinTests;
    int last = 0;
};

DemoVaccinationModule::DemoVaccinationModule()
    : m_state(std::make_shared<State>())
{
    Vaccination flu;
    flu.ien = ++m_state->last;
    flu.visit = demo::visit.ien;
    flu.vaccine = 1;
    flu.provider = demo::user.duz;
    flu.lot = QStringLiteral("11");
    flu.informationSheet = QDate(2024, 8, 6);
    flu.site = QStringLiteral("Left Deltoid IM");
    flu.volume = QStringLiteral("0.5");
    m_state->vaccinations.insert(flu.ien, flu);
}

QList<DemoVaccinationModule::Immunization> DemoVaccinationModule::immunizations(int visit) const
{
    std::lock_guard lock(m_state->mutex);
    QList<Immunization> out;
    for (const Vaccination &v : m_state->vaccinations) {
        if (v.visit == visit)
            out << Immunization{v.ien, v.visit, v.vaccine};
    }
    return out;
}

QList<std::pair<int, int>> DemoVaccinationModule::skinTests(int visit) const
{
    std::lock_guard lock(m_state->mutex);
    QList<std::pair<int, int>> out;
    for (const SkinTest &t : m_state->skinTests) {
        if (t.visit == visit)
            out << std::pair{t.ien, t.test};
    }
    return out;
}

void DemoVaccinationModule::install(LoopbackBrokerServer &server)
{
    const std::shared_ptr<State> s = m_state;
    auto handle = [&server, s](const char *rpc, std::function<RpcReply(State &, const QString &, const RpcContext &)> f) {
        demo::serveLocked(server, s, rpc, std::move(f));
    };

    // The first line gives the vaccine's default lot, volume and information sheet date;
    // each further line one contraindication of the patient for it.
    handle("TAVVIMM LOADIMM", [](State &st, const QString &arg, const RpcContext &) {
        const QStringList a = arg.split(caret);
        if (a.size() != 2 || ienOf(a.value(0)) != demo::patient.dfn)
            return errorReply(QStringLiteral("The patient was not found."));
        const demo::Vaccine *v = demo::vaccineByIen(ienOf(a.value(1)));
        if (!v)
            return errorReply(QStringLiteral("The vaccine was not found."));
        QStringList out{QStringList{v->lots.isEmpty() ? QString() : QString::number(v->lots.first().ien), v->volume,
                                    v->informationSheet}
                            .join(caret)};
        for (const Contraindication &c : st.contraindications) {
            if (c.vaccine == v->ien)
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
    handle("TAVVIMM SET", [](State &st, const QString &arg, const RpcContext &call) {
        const QStringList a = arg.split(caret);
        const bool historical = a.value(1) == QLatin1String("1");
        if (a.value(1) != QLatin1String("0") && !historical)
            return errorReply(QStringLiteral("The vaccination must be current (0) or historical (1)."));
        if (a.size() != (historical ? 13 : 15))
            return errorReply(historical ? QStringLiteral("A historical vaccination takes 13 pieces.")
                                         : QStringLiteral("A current vaccination takes 15 pieces."));
        if (ienOf(a.value(2)) != demo::patient.dfn)
            return errorReply(QStringLiteral("The patient was not found."));
        const demo::Vaccine *v = demo::vaccineByIen(ienOf(a.value(3)));
        if (!v)
            return errorReply(QStringLiteral("The vaccine was not found."));
        Vaccination e;
        if (!a.value(4).isEmpty()) {
            const auto it = st.vaccinations.constFind(ienOf(a.value(4)));
            if (it == st.vaccinations.cend() || it->vaccine != v->ien || it->historical != historical)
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
            if (!demo::isOpenVisit(visit) && (a.value(4).isEmpty() || visit != e.visit))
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
        if (!e.ien)
            e.ien = ++st.last;
        st.vaccinations.insert(e.ien, e);
        postVaccination(call, QStringLiteral("TKC"));
        return RpcReply::text(QString::number(e.ien));
    });
    handle("TAVVIMM DEL", [](State &st, const QString &arg, const RpcContext &call) {
        if (!st.vaccinations.remove(ienOf(arg)))
            return errorReply(QStringLiteral("The vaccination was not found."));
        postVaccination(call, QStringLiteral("TKC"));
        return RpcReply::text(QStringLiteral("1"));
    });
    handle("TAVVIMM SETCONT", [](State &st, const QString &arg, const RpcContext &call) {
        const QStringList a = arg.split(caret);
        if (a.size() != 3 || ienOf(a.value(0)) != demo::patient.dfn)
            return errorReply(QStringLiteral("A contraindication takes the patient, the vaccine and the reason."));
        const demo::Vaccine *v = demo::vaccineByIen(ienOf(a.value(1)));
        if (!v)
            return errorReply(QStringLiteral("The vaccine was not found."));
        if (reasonName(ienOf(a.value(2))).isEmpty())
            return errorReply(QStringLiteral("The contraindication reason is not valid."));
        st.contraindications << Contraindication{v->ien, ienOf(a.value(2))};
        postVaccination(call, QStringLiteral("CONTRAINDICATION"));
        return RpcReply::text(QStringLiteral("1"));
    });
    handle("TAVREF SET", [](State &st, const QString &arg, const RpcContext &call) {
        const QStringList a = arg.split(caret);
        if (a.size() != 8)
            return errorReply(QStringLiteral("A refusal takes eight pieces."));
        if (a.value(1) != QLatin1String("IMMUNIZATION"))
            return errorReply(QStringLiteral("This server keeps immunization refusals only."));
        const demo::Vaccine *v = demo::vaccineByIen(ienOf(a.value(2)));
        if (!v)
            return errorReply(QStringLiteral("The vaccine was not found."));
        if (ienOf(a.value(3)) != demo::patient.dfn)
            return errorReply(QStringLiteral("The patient was not found."));
        Refusal r;
        if (!a.value(0).isEmpty()) {
            const auto it = st.refusals.constFind(ienOf(a.value(0)));
            if (it == st.refusals.cend())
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
        r.vaccine = v->ien;
        r.provider = ienOf(a.value(6));
        if (!r.ien)
            r.ien = ++st.last;
        st.refusals.insert(r.ien, r);
        postVaccination(call, QStringLiteral("REFUSAL"));
        return RpcReply::text(QString::number(r.ien));
    });

    // A skin test placed at the visit: 1 visit, 3 DFN, 4 the skin test, 13 the provider; the
    // reading comes later.
    handle("TAVVSK SET", [](State &st, const QString &arg, const RpcContext &call) {
        const QStringList a = arg.split(caret);
        if (a.size() != 13)
            return errorReply(QStringLiteral("A skin test takes 13 pieces."));
        if (const QString error = demo::openVisitError(a.value(0), a.value(2)); !error.isEmpty())
            return errorReply(error);
        if (!demo::codedByIen(demo::skinTests(), ienOf(a.value(3))))
            return errorReply(QStringLiteral("The skin test was not found."));
        if (demo::providerName(ienOf(a.value(12))).isEmpty())
            return errorReply(QStringLiteral("The provider was not found."));
        const SkinTest t{++st.last, ienOf(a.value(0)), ienOf(a.value(3)), ienOf(a.value(12))};
        st.skinTests.insert(t.ien, t);
        call.server.postEvent(QStringLiteral("TKC.%1.SK").arg(demo::patient.dfn), QString());
        return RpcReply::text(QString::number(t.ien));
    });
    handle("TAVVSK DEL", [](State &st, const QString &arg, const RpcContext &call) {
        if (!st.skinTests.remove(ienOf(arg)))
            return errorReply(QStringLiteral("The skin test was not found."));
        call.server.postEvent(QStringLiteral("TKC.%1.SK").arg(demo::patient.dfn), QString());
        return RpcReply::text(QStringLiteral("1"));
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
