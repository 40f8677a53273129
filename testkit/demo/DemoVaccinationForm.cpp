/*
 * Serves the calls of a form that loads a vaccine's defaults and lots and saves or deletes a
 * patient's vaccinations. Each handler runs under the lock of the shared state and answers with an
 * error reply at the first check that fails. A save builds the entry in a local copy and puts it
 * in the state only after the last check, so a refused save changes nothing. After a change the
 * handlers post an event for the patient and, where a service module is set, keep the visit's
 * service in step through the vaccination's IEN.
 */
#include "testkit/demo/DemoVaccinationForm.h"

#include "common/mstrings/Delimiters.h"
#include "testkit/demo/DemoCodes.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoServiceModule.h"
#include "testkit/demo/DemoSupport.h"
#include "testkit/demo/DemoVaccinationState.h"

#include <QRegularExpression>

namespace zv::testkit::vaccination {

namespace {

// The text must match exactly, including case and the route at its end. An empty text is no site,
// so the caller tests for that first.
bool isSite(const QString &text)
{
    static const QStringList sites{QStringLiteral("Left Thigh IM"),    QStringLiteral("Left Thigh SQ"),   QStringLiteral("Right Thigh IM"),
                                   QStringLiteral("Right Thigh SQ"),   QStringLiteral("Both Thighs IM"),  QStringLiteral("Left Deltoid IM"),
                                   QStringLiteral("Left Arm SQ"),      QStringLiteral("Right Deltoid IM"), QStringLiteral("Right Arm SQ"),
                                   QStringLiteral("Oral"),             QStringLiteral("Intranasal")};
    return sites.contains(text);
}

} // namespace

void serveVaccinationForm(LoopbackBrokerServer &server, const VaccinationState &state)
{
    const auto handle = demo::lockedHandlers(server, state);

    // The first line gives the vaccine's default lot, volume and information sheet date;
    // each further line one contraindication of the patient for it.
    handle("TAVVIMM LOADIMM", [](State &st, const QString &arg, const RpcContext &) {
        // The argument is "DFN^vaccine IEN", with exactly two pieces.
        const QStringList a = arg.split(caret);
        const demo::Patient *patient = patientOf(a.value(0));
        if (a.size() != 2 || !patient)
            return errorReply(QStringLiteral("The patient was not found."));
        const demo::Vaccine *v = demo::vaccineByIen(ienOf(a.value(1)));
        if (!v)
            return errorReply(QStringLiteral("The vaccine was not found."));
        // The first lot listed is the default. A vaccine without lots leaves the first piece
        // empty, so volume and information sheet date keep their places.
        QStringList out{QStringList{v->lots.isEmpty() ? QString() : QString::number(v->lots.first().ien), v->volume,
                                    v->informationSheet}
                            .join(caret)};
        for (const Contraindication &c : st.contraindications) {
            // Each line begins with "^", leaving its first piece empty and the text in the second.
            if (c.dfn == patient->dfn && c.vaccine == v->ien)
                out << caret + v->name + QStringLiteral(": ") + reasonName(c.reason);
        }
        return lines(out);
    });
    handle("TAVVIMM LOT", [](State &, const QString &arg, const RpcContext &) {
        const demo::Vaccine *v = demo::vaccineByIen(ienOf(arg));
        if (!v)
            return errorReply(QStringLiteral("The vaccine was not found."));
        // A vaccine without lots gives an empty reply, which is not an error.
        QStringList out;
        for (const demo::Lot &l : v->lots)
            out << QString::number(l.ien) + caret + l.number + caret + l.expires;
        return lines(out);
    });
    handle("TAVVIMM SET", [](State &st, const QString &arg, const RpcContext &call) {
        // Pieces by list index: 0 visit, 1 historical flag, 2 DFN, 3 vaccine, 4 entry to change
        // (empty for a new one), 5 provider, 6 location, 7 location text, 8 event date, 9 lot, 10
        // reaction, 11 information sheet date, 12 dose override, 13 site, 14 volume.
        const QStringList a = arg.split(caret);
        const bool historical = a.value(1) == QLatin1String("1");
        if (a.value(1) != QLatin1String("0") && !historical)
            return errorReply(QStringLiteral("The vaccination must be current (0) or historical (1)."));
        // The historical form ends at index 12, without site and volume; reading those two later
        // gives empty texts.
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
            // A change must name an entry of the same patient, vaccine and kind, so a save cannot
            // move an entry to another patient or turn a current one into a historical one.
            const auto it = st.vaccinations.constFind(ienOf(a.value(4)));
            if (it == st.vaccinations.cend() || it->dfn != patient->dfn || it->vaccine != v->ien || it->historical != historical)
                return errorReply(QStringLiteral("The vaccination was not found."));
            // Starting from the stored entry keeps its IEN, which is how the code below tells a
            // change from an addition.
            e = *it;
        } else if (!v->active) {
            // Only new entries need an active vaccine; an existing one can still be changed after
            // its vaccine became inactive.
            return errorReply(v->name + QStringLiteral(" is not an active vaccine."));
        }
        if (demo::providerName(ienOf(a.value(5))).isEmpty())
            return errorReply(QStringLiteral("The provider was not found."));
        // A historical event may be known by its month or year alone.
        demo::PartialDate event;
        QString error = readPastPartialDate(a.value(8), QStringLiteral("The event date"), event);
        e.eventDate = event.first;
        e.eventPrecision = event.precision;
        // The second date is read only if the first was accepted, so the reply names the first
        // date at fault.
        if (error.isEmpty())
            error = readPastDate(a.value(11), QStringLiteral("The information sheet date"), e.informationSheet);
        if (!error.isEmpty())
            return errorReply(error);
        if (historical) {
            if (!e.eventDate.isValid())
                return errorReply(QStringLiteral("A historical vaccination needs its event date."));
            if (a.value(7).trimmed().isEmpty())
                return errorReply(QStringLiteral("A historical vaccination needs its location."));
            // A historical vaccination belongs to no visit, whatever the visit piece says.
            e.visit = 0;
        } else {
            const int visit = ienOf(a.value(0));
            // A new entry needs the patient's open visit. A change may also stay on the visit it
            // already has, even a closed one: an entry on closed visit 12 can be saved with 12
            // again, but not moved to closed visit 13.
            if (demo::patientOfVisit(visit) != patient->dfn && (a.value(4).isEmpty() || visit != e.visit))
                return errorReply(QStringLiteral("The visit was not found or is closed."));
            e.visit = visit;
            // Empty and "0" both stand for no lot. Other values are compared as text with the lots
            // of this vaccine, so "07" does not match lot 7.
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
        // From here the checks hold for both kinds of vaccination; a reaction is optional, with
        // empty or "0" for none.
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
        // The historical form has a lot piece too, but it is not checked above, so its value is
        // dropped here.
        e.lot = historical ? QString() : a.value(9);
        e.reaction = a.value(10);
        e.doseOverride = a.value(12);
        e.site = a.value(13);
        e.volume = a.value(14);
        // Has to be noted before next() gives the entry its number; afterwards an addition would
        // look like a change.
        const bool added = !e.ien;
        if (added)
            e.ien = st.next();
        // Replaces the stored entry under the same IEN when this is a change.
        st.vaccinations.insert(e.ien, e);
        // The service below is filed only for an addition, so saving the same vaccination again
        // does not file a second one. It needs a vaccine with a procedure entry (cptIen) and
        // carries the vaccination's IEN, by which the delete call asks for its removal.
        postVaccination(call, e.dfn, QStringLiteral("TKC"));
        // Given here and now, it is a service of the visit as well.
        if (added && !historical && st.services && v->cptIen)
            st.services->fileVaccineService(e.visit, v->cptIen, e.provider, e.ien, call);
        return RpcReply::text(QString::number(e.ien));
    });
    handle("TAVVIMM DEL", [](State &st, const QString &arg, const RpcContext &call) {
        if (!st.vaccinations.contains(ienOf(arg)))
            return errorReply(QStringLiteral("The vaccination was not found."));
        // take removes the entry and returns it, so its patient is still known for the event.
        postVaccination(call, st.vaccinations.take(ienOf(arg)).dfn, QStringLiteral("TKC"));
        // Asked for historical entries as well, although the save files no service for them.
        if (st.services)
            st.services->removeVaccineService(ienOf(arg), call);
        return RpcReply::text(QStringLiteral("1"));
    });
}

} // namespace zv::testkit::vaccination
