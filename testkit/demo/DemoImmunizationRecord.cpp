/*
 * Answers the broker calls about a patient's immunization record out of one shared vaccination
 * state. Reading calls walk the state's collections, keep the rows of the patient asked for and
 * join their pieces with carets; the forecast is worked out anew from the vaccinations at each
 * request. Changing calls check their arguments first, then alter the state, then post an event
 * for the patient, so a refused call leaves the records as they were. One sequence matters to
 * callers: the full record shows a forecast only after the forecast alone has been asked for once
 * for that patient.
 */
#include "testkit/demo/DemoImmunizationRecord.h"

#include "common/mstrings/Delimiters.h"
#include "testkit/demo/DemoCodes.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoSupport.h"
#include "testkit/demo/DemoVaccinationState.h"

#include <QRegularExpression>

namespace zv::testkit::vaccination {

namespace {

// The day a vaccination was given: its event date, or its visit's.
QDate givenOn(const Vaccination &v)
{
    // A historical vaccination carries its own event date, while one given here has its day only
    // through the visit it is filed under, so code that needs the day should come through this
    // choice.
    return v.historical ? v.eventDate : visitOf(v.visit).when().date();
}

// The patient's forecast, vaccine and status, from the vaccinations on record (today's
// among them): the pneumococcal vaccine is due once for an adult, the influenza vaccine each
// season (from August on).
QList<std::pair<QString, QString>> forecastOf(const QMap<int, Vaccination> &vaccinations, const demo::Patient &patient)
{
    // The season start is the latest 1 August not after today. In March 2024 the month is below 8,
    // so it is 1 August 2023; in September 2024 it is 1 August 2024.
    const QDate today = demo::today();
    const QDate season(today.month() >= 8 ? today.year() : today.year() - 1, 8, 1);
    bool pneumococcal = false;
    bool influenza = false;
    for (const Vaccination &v : vaccinations) {
        if (v.dfn != patient.dfn)
            continue;
        // Vaccine 2 counts whatever its date, since one dose settles it, while vaccine 1 counts
        // only when given on or after the season start. A dose from last July therefore leaves
        // influenza due in August.
        pneumococcal = pneumococcal || v.vaccine == 2;
        influenza = influenza || (v.vaccine == 1 && givenOn(v) >= season);
    }
    QList<std::pair<QString, QString>> due;
    // The age arrives as text; toInt() yields 0 for text that is not a plain number, so such an
    // age counts as under 18 and adds no pneumococcal row.
    if (ageAt(patient, today).toInt() >= 18 && !pneumococcal)
        due.append({QStringLiteral("PNEUMOCOCCAL PPSV23"), QStringLiteral("DUE NOW")});
    // Influenza gets a row in either case and only its status varies, so the forecast is never
    // empty.
    due.append({QStringLiteral("INFLUENZA"), influenza ? QStringLiteral("DUE NEXT SEASON") : QStringLiteral("DUE NOW")});
    return due;
}

} // namespace

void serveImmunizationRecord(LoopbackBrokerServer &server, const VaccinationState &state)
{
    // The handlers below receive the state by reference and take no lock of their own; they reach
    // it only through this wrapper.
    const auto handle = demo::lockedHandlers(server, state);

    // The patient's vaccinations, refusals, contraindications and forecast; "<DFN>^F" the
    // forecast alone, as the immunization control asks for it in the background.
    handle("TAVVIMM GET", [](State &st, const QString &arg, const RpcContext &) {
        // The second piece may be empty or "F". Another value gets the same reply as an unknown
        // patient.
        const demo::Patient *patient = patientOf(piece(arg, 1));
        if (!patient || (!piece(arg, 2).isEmpty() && piece(arg, 2) != QLatin1String("F")))
            return errorReply(QStringLiteral("The patient was not found."));
        const bool forecastOnly = piece(arg, 2) == QLatin1String("F");
        // Asking for the forecast alone marks it as ready for this patient. The mark is never
        // taken back here, so later full requests carry the real rows instead of the "being
        // calculated" one.
        if (forecastOnly)
            st.forecastReady.insert(patient->dfn);
        QStringList out;
        if (!forecastOnly) {
            for (const Vaccination &v : std::as_const(st.vaccinations)) {
                if (v.dfn != patient->dfn)
                    continue;
                // The vaccine may be missing from the demo table and is then null, which is why
                // each use of it below falls back to an empty text instead of dropping the row.
                const demo::Vaccine *vaccine = demo::vaccineByIen(v.vaccine);
                const demo::Visit &given = visitOf(v.visit);
                // Day, location and category come from the record itself when it is historical and
                // from the visit otherwise. The three choices must stay in step, or a row would
                // mix two sources.
                const QDate day = v.historical ? v.eventDate : given.when().date();
                QString lot;
                // The record keeps the lot's IEN as text while the row shows the lot's number.
                // Without a matching lot the piece stays empty. The conditional makes a temporary
                // list that lives as long as the loop.
                for (const demo::Lot &l : vaccine ? vaccine->lots : QList<demo::Lot>()) {
                    if (QString::number(l.ien) == v.lot)
                        lot = l.number;
                }
                const demo::Coded *reaction = demo::codedByIen(demo::reactions(), ienOf(v.reaction));
                const QString location = v.historical ? v.locationText : given.locationName;
                const int locationIen = v.historical ? v.location : given.locationIen;
                // The reader finds values by position, so the empty strings hold places and must
                // stay. The row has 22 pieces: the IEN is the 4th, the lot the 8th, the age on the
                // day given the 11th, the visit the 16th and the dose override the 22nd.
                out << QStringList{QStringLiteral("I"),
                                   vaccine ? vaccine->name : QString(),
                                   v.historical ? partialDateText(day, v.eventPrecision) : demo::dateText(day),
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
            // Only vaccine refusals are listed here; those of skin tests lie in a map of their own
            // and do not appear in this answer.
            for (const Refusal &r : std::as_const(st.refusals)) {
                if (r.dfn != patient->dfn)
                    continue;
                const demo::Vaccine *vaccine = demo::vaccineByIen(r.vaccine);
                // Twelve pieces, with the refusal's IEN second, the vaccine's IEN fifth and the
                // date ninth. The location is that of the demo visit, because the refusal stores
                // none.
                out << QStringList{QStringLiteral("R"), QString::number(r.ien), QString(), QString(), QString::number(r.vaccine),
                                   vaccine ? vaccine->name : QString(), QString::number(r.provider),
                                   demo::providerName(r.provider), partialDateText(r.date, r.precision), QString(),
                                   QStringLiteral("REFUSED"), demo::visit.locationName}
                           .join(caret);
            }
            for (const Contraindication &c : std::as_const(st.contraindications)) {
                if (c.dfn != patient->dfn)
                    continue;
                const demo::Vaccine *vaccine = demo::vaccineByIen(c.vaccine);
                // The day is kept as the text the client sent, so it has to be read into a date
                // before it can be shown.
                out << QStringList{QStringLiteral("C"), QString::number(c.ien), demo::dateText(demo::readDate(c.day)),
                                   reasonName(c.reason), vaccine ? vaccine->name : QString()}
                           .join(caret);
            }
        }
        // The forecast closes both kinds of answer. An "F" request set the mark above, so it
        // reaches the real rows at once; a full request before that gets the placeholder row.
        if (!st.forecastReady.contains(patient->dfn)) {
            out << QStringLiteral("F^The forecast is being calculated (#212)^");
        } else {
            for (const auto &[vaccine, status] : forecastOf(st.vaccinations, *patient))
                out << QStringLiteral("F^") + vaccine + caret + status;
        }
        return lines(out);
    });
    // The entry may be a vaccination or a vaccine refusal. It is checked only for existence: the
    // reply names the demo user and not the provider stored with the entry.
    handle("TAVVIMM PRIPRV", [](State &st, const QString &arg, const RpcContext &) {
        const int entry = ienOf(arg);
        if (!entry || (!st.vaccinations.contains(entry) && !st.refusals.contains(entry)))
            return errorReply(QStringLiteral("The vaccination was not found."));
        return RpcReply::text(QString::number(demo::user.duz) + caret + demo::user.name);
    });
    handle("TAVVIMM PRINT", [](State &st, const QString &arg, const RpcContext &) {
        const demo::Patient *patient = patientOf(piece(arg, 1));
        if (!patient)
            return errorReply(QStringLiteral("The patient was not found."));
        // Report 1 is built from the forecast and report 2 from the vaccinations on record;
        // another number is refused before a line is sent.
        QStringList out;
        if (piece(arg, 2) == QLatin1String("1")) {
            QStringList due;
            for (const auto &[vaccine, status] : forecastOf(st.vaccinations, *patient)) {
                // "DUE NEXT SEASON" is a forecast row too, so the letter has to filter by status.
                // With the influenza dose given and the pneumococcal one missing, it names the
                // pneumococcal vaccine alone.
                if (status == QLatin1String("DUE NOW"))
                    due << vaccine;
            }
            out << QStringLiteral("Dear ") + patient->name + QLatin1Char(',') << QString()
                << (due.isEmpty() ? QStringLiteral("Our records show that no immunization is due for you now.")
                                  : QStringLiteral("Our records show that you are due for: %1.").arg(due.join(QStringLiteral(", "))));
        } else if (piece(arg, 2) == QLatin1String("2")) {
            out << QStringLiteral("OFFICIAL IMMUNIZATION RECORD: ") + patient->name << QString();
            // The map is walked by its keys, so the lines follow the entry numbers and not the
            // dates given.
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
    handle("TAVVIMM PROFILE", [](State &st, const QString &arg, const RpcContext &) {
        const demo::Patient *patient = patientOf(arg);
        if (!patient)
            return errorReply(QStringLiteral("The patient was not found."));
        // The forecaster's own separators come along; the control removes them.
        QString profile = QStringLiteral("FORECAST PROFILE") + QChar(30);
        // Each forecast line brings its own line break in front, which is why the closing one is
        // added after the last separator.
        for (const auto &[vaccine, status] : forecastOf(st.vaccinations, *patient))
            profile += QStringLiteral("\r\n") + vaccine + QStringLiteral(": ") + status;
        return RpcReply::text(profile + QChar(31) + QStringLiteral("\r\n"));
    });
    // A contraindication: the patient, the vaccine, the reason and, from the immunization
    // control, the visit's FileMan day (empty without a visit).
    handle("TAVVIMM SETCONT", [](State &st, const QString &arg, const RpcContext &call) {
        // split() keeps empty pieces, so the count below tests the form of the call, and value()
        // gives an empty text for a fourth piece that was not sent.
        const QStringList a = arg.split(caret);
        const demo::Patient *patient = patientOf(a.value(0));
        if ((a.size() != 3 && a.size() != 4) || !patient)
            return errorReply(QStringLiteral("A contraindication takes the patient, the vaccine, the reason and the visit date."));
        const demo::Vaccine *v = demo::vaccineByIen(ienOf(a.value(1)));
        if (!v)
            return errorReply(QStringLiteral("The vaccine was not found."));
        if (reasonName(ienOf(a.value(2))).isEmpty())
            return errorReply(QStringLiteral("The contraindication reason is not valid."));
        // Seven digits or nothing: the empty alternative lets the three-piece form through. The
        // pattern is static so that it is built once and not at each call.
        static const QRegularExpression day(QStringLiteral("^(\\d{7})?$"));
        if (!day.match(a.value(3)).hasMatch())
            return errorReply(QStringLiteral("The visit date must be a FileMan date."));
        // The number is drawn only after all checks have passed, so a refused call uses none up.
        st.contraindications << Contraindication{patient->dfn, st.next(), v->ien, ienOf(a.value(2)), a.value(3)};
        postVaccination(call, patient->dfn, QStringLiteral("CONTRAINDICATION"));
        return RpcReply::text(QStringLiteral("1"));
    });
    handle("TAVVIMM DELCONT", [](State &st, const QString &arg, const RpcContext &call) {
        const int entry = ienOf(arg);
        for (qsizetype i = 0; i < st.contraindications.size(); ++i) {
            // An argument that yields no entry number is 0 and must not match a record, hence the
            // second condition.
            if (st.contraindications[i].ien == entry && entry) {
                // takeAt() removes the entry and hands it back, so its patient is still known for
                // the event. The list has shifted by then, and the immediate return keeps the loop
                // from going on with a stale index.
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
        // These are the reasons offered for choosing. SETCONT does not consult this list; it takes
        // a reason that reasonName() has a text for.
        for (int reason : {1, 3, 4, 5, 10})
            out << QString::number(reason) + caret + reasonName(reason);
        return lines(out);
    });
    handle("TAVREF SET", [](State &st, const QString &arg, const RpcContext &call) {
        // The pieces are the refusal's IEN (empty for a new one), type, item, patient, date, one
        // piece not read here, provider and "R". The personal history module answers the six-piece
        // form of the same call and passes this one on.
        const QStringList a = arg.split(caret);
        if (a.size() != 8)
            return errorReply(QStringLiteral("A refusal takes eight pieces."));
        const bool skin = a.value(1) == QLatin1String("SKIN TEST");
        if (a.value(1) != QLatin1String("IMMUNIZATION") && !skin)
            return errorReply(QStringLiteral("This server keeps immunization and skin test refusals only."));
        // Stays 0 until the item is found in the table of its own type, so one test after the
        // lookup covers both types.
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
        // Both maps draw their numbers from st.next(), which lets "TAVREF DEL" find a refusal by
        // number alone without being told its type.
        QMap<int, Refusal> &kept = skin ? st.skinRefusals : st.refusals;
        Refusal r;
        r.dfn = patient->dfn;
        if (!a.value(0).isEmpty()) {
            // An edit must name a refusal of the same type and the same patient. The stored record
            // is then copied as the starting point, so it keeps its number and is not touched
            // until the insert below.
            const auto it = kept.constFind(ienOf(a.value(0)));
            if (it == kept.cend() || it->dfn != patient->dfn)
                return errorReply(QStringLiteral("The refusal was not found."));
            r = *it;
        }
        demo::PartialDate refusedOn;
        // The reader reports through its returned text, where empty means no error, and leaves the
        // day and its precision in refusedOn. Whether there is a day at all is tested separately
        // below.
        const QString error = readPastPartialDate(a.value(4), QStringLiteral("The date of the refusal"), refusedOn);
        if (!error.isEmpty())
            return errorReply(error);
        r.date = refusedOn.first;
        r.precision = refusedOn.precision;
        if (!r.date.isValid())
            return errorReply(QStringLiteral("A refusal needs its date."));
        if (demo::providerName(ienOf(a.value(6))).isEmpty())
            return errorReply(QStringLiteral("The provider was not found."));
        if (a.value(7) != QLatin1String("R"))
            return errorReply(QStringLiteral("The refusal's last piece must be R."));
        r.vaccine = refused;
        r.provider = ienOf(a.value(6));
        // Only a new refusal has no number yet. An edited one keeps its own, so the insert
        // replaces the record instead of adding a second.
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
        // Vaccine refusals are searched first, then skin test refusals, since the two post
        // different events.
        if (entry && st.refusals.contains(entry)) {
            // take() removes the refusal and returns it, which is the last chance to learn the
            // patient the event must name.
            postVaccination(call, st.refusals.take(entry).dfn, QStringLiteral("REFUSAL"));
            return RpcReply::text(QStringLiteral("1"));
        }
        if (entry && st.skinRefusals.contains(entry)) {
            postSkinTest(call, st.skinRefusals.take(entry).dfn, true);
            return RpcReply::text(QStringLiteral("1"));
        }
        return errorReply(QStringLiteral("The refusal was not found."));
    });
}

} // namespace zv::testkit::vaccination
