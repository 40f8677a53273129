/*
 * Registers the two handlers that store and read back a patient's case data, kept in the
 * vaccination state under the patient's DFN. SETREG checks all the pieces before it stores short
 * codes, and GETCASE turns those codes into display words by position or by first letter. The word
 * lists and the accepted codes therefore have to change together.
 */
#include "testkit/demo/DemoCaseData.h"

#include "common/mstrings/Delimiters.h"
#include "testkit/demo/DemoCodes.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoSupport.h"
#include "testkit/demo/DemoVaccinationState.h"

namespace zv::testkit::vaccination {

namespace {

// Matched by first letter, so each reason must keep a different initial: the code "m" gives "Moved
// Elsewhere".
const QStringList caseReasons{QStringLiteral("Moved Elsewhere"), QStringLiteral("Treatment Elsewhere"), QStringLiteral("Deceased"),
                              QStringLiteral("Previously Inactivated"), QStringLiteral("Never Activated"),
                              QStringLiteral("Ineligible, non-Ben")};
// The position is the code, so the order matters: "2" gives "Pneumococcal".
const QStringList caseRisks{QStringLiteral("Normal"), QStringLiteral("Influenza"), QStringLiteral("Pneumococcal"),
                            QStringLiteral("Both, Influ & Pneumo"), QStringLiteral("Disregard Risk Factors")};
const QStringList caseMothers{QStringLiteral("Positive"), QStringLiteral("Negative"), QStringLiteral("Unknown")};

} // namespace

void serveCaseData(LoopbackBrokerServer &server, const VaccinationState &state)
{
    const auto handle = demo::lockedHandlers(server, state);

    // The DFN alone registers the patient; ten pieces store the case data.
    handle("TAVVIMM SETREG", [](State &st, const QString &arg, const RpcContext &) {
        const QStringList a = arg.split(caret);
        const demo::Patient *patient = patientOf(a.value(0));
        if (!patient)
            return errorReply(QStringLiteral("The patient was not found."));
        // Registration alone leaves any case data already stored as it was.
        if (a.size() == 1)
            return RpcReply::text(QStringLiteral("1"));
        if (a.size() != 10)
            return errorReply(QStringLiteral("The case data takes ten pieces."));
        // The manager may be left empty, but a number given must belong to a known provider.
        if (!a.value(1).isEmpty() && demo::providerName(ienOf(a.value(1))).isEmpty())
            return errorReply(QStringLiteral("The case manager was not found."));
        // The empty first entry in each of these lists lets the piece be left out.
        static const QStringList reasons{QString(), QStringLiteral("m"), QStringLiteral("t"), QStringLiteral("d"),
                                         QStringLiteral("p"), QStringLiteral("n"), QStringLiteral("i")};
        static const QStringList risks{QString(), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                       QStringLiteral("3"), QStringLiteral("4")};
        static const QStringList mothers{QString(), QStringLiteral("P"), QStringLiteral("N"), QStringLiteral("U")};
        // The active piece is either "1" or empty; "0" is refused like any other text.
        if ((a.value(4) != QLatin1String("1") && !a.value(4).isEmpty()) || !reasons.contains(a.value(6))
            || !risks.contains(a.value(8)) || !mothers.contains(a.value(9)))
            return errorReply(QStringLiteral("The case data has a code that is not valid."));
        QDate inactive;
        // The date is checked even when the patient is active and it will not be kept.
        if (const QString error = readPastDate(a.value(5), QStringLiteral("The inactive date"), inactive); !error.isEmpty())
            return errorReply(error);
        // Every check has passed by now, so a refused request never alters the stored data. The
        // new record replaces the old one whole.
        CaseData c;
        c.manager = a.value(1);
        c.parent = a.value(2);
        c.other = a.value(3);
        c.active = a.value(4) == QLatin1String("1");
        // An active patient has no inactive date, reason or moved text, so values sent along with
        // "1" are dropped.
        c.inactiveDate = c.active ? QString() : demo::dateText(inactive);
        c.reason = c.active ? QString() : a.value(6);
        c.moved = c.active ? QString() : a.value(7);
        c.risk = a.value(8);
        c.mother = a.value(9);
        st.caseData.insert(patient->dfn, c);
        return RpcReply::text(QStringLiteral("1"));
    });
    handle("TAVVIMM GETCASE", [](State &st, const QString &arg, const RpcContext &) {
        const demo::Patient *patient = patientOf(arg);
        if (!patient)
            return errorReply(QStringLiteral("The patient was not found."));
        // A patient without stored data gets a default CaseData, not an error.
        const CaseData c = st.caseData.value(patient->dfn);
        // The caller finds values by their place among the fifteen; places not set below stay
        // empty.
        QStringList out(15);
        out[0] = c.inactiveDate;
        out[3] = c.parent;
        out[4] = demo::providerName(ienOf(c.manager));
        out[5] = c.manager;
        for (const QString &m : caseMothers) {
            // Every string starts with an empty one, so without the second test a missing code
            // would come out as "UNKNOWN", the last in the list.
            if (m.startsWith(c.mother) && !c.mother.isEmpty())
                out[6] = m.toUpper();
        }
        out[8] = c.moved;
        out[10] = c.other;
        out[12] = c.risk.isEmpty() ? QString() : caseRisks.value(c.risk.toInt());
        for (const QString &r : caseReasons) {
            // Reason codes are stored in lower case while the words begin with a capital, hence
            // toUpper.
            if (!c.reason.isEmpty() && r.startsWith(c.reason.toUpper()))
                out[14] = r;
        }
        return lines(out);
    });
}

} // namespace zv::testkit::vaccination
