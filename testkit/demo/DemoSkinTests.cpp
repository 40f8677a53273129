/*
 * Files, deletes and lists a patient's skin tests for the demo server through three handlers that
 * share the vaccination state. SET checks all its pieces before it stores anything, so a refused
 * call leaves the state as it was. A record with visit 0 is a historical event that carries its
 * own date and location; another record takes both from its visit. DEL removes either a test or a
 * refusal, and GET writes both kinds as rows told apart by their first piece. SET and DEL post a
 * change for the patient once the store is updated.
 */
#include "testkit/demo/DemoSkinTests.h"

#include "common/mstrings/Delimiters.h"
#include "testkit/demo/DemoCodes.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoSupport.h"
#include "testkit/demo/DemoVaccinationState.h"

#include <QRegularExpression>

namespace zv::testkit::vaccination {

namespace {

// Turns the stored one-letter result into the words the history shows. An unread test has an empty
// result, and this or an unknown letter gives an empty text.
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

// A date as the forms send it: a full date, or a month and year, or a year alone (the one
// reader of partial dates the demo server has).
bool readEventDate(const QString &text, QDate &first)
{
    // The caller's date is overwritten even when the text cannot be read, so it may be used only
    // after a true result.
    first = demo::readPartialDate(text).first;
    return first.isValid();
}

} // namespace

void serveSkinTests(LoopbackBrokerServer &server, const VaccinationState &state)
{
    const auto handle = demo::lockedHandlers(server, state);

    // A skin test: 1 visit, 2 "1" historical ("0" or, from the super-bill, "" current),
    // 3 DFN, 4 the skin test, 5 the entry changed, 6 the event date, 7 the location, 8 an
    // outside location, 9 the result code, 10 the reading, 11 the day read (or of the event),
    // 12 the reader, 13 the provider.
    handle("TAVVSK SET", [](State &st, const QString &arg, const RpcContext &call) {
        const QStringList a = arg.split(caret);
        // The count is exact, so trailing empty pieces must be sent too. Piece n of the list above
        // is a.value(n - 1) from here on.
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
        // An edit starts from a copy of the stored test, so a later refusal changes nothing. The
        // entry must belong to the same patient and stay of its kind: a current test cannot be
        // turned into a historical one, or the other way round.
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
            if (day > demo::today())
                return errorReply(QStringLiteral("The event date cannot be in the future."));
            // Either a location IEN or the text of an outside location will do. When both are sent
            // the IEN wins and the text is dropped below.
            if (ienOf(a.value(6)) == 0 && a.value(7).trimmed().isEmpty())
                return errorReply(QStringLiteral("A historical skin test needs its location."));
            t.visit = 0;
            t.eventDate = a.value(5);
            t.location = ienOf(a.value(6));
            t.outside = t.location ? QString() : a.value(7).trimmed();
        } else {
            const int visit = ienOf(a.value(0));
            // A new test, or one moved to another visit, needs an open visit. An edit that stays
            // on its visit skips the check, so a result can still be entered after the visit has
            // closed.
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
        // Empty and "@" both mean no reading. Otherwise one or two digits up to 40 pass: "40" is
        // taken, while "41", "100" and "-1" are refused.
        if (!reading.isEmpty() && reading != QLatin1String("@") && (!number.match(reading).hasMatch() || reading.toInt() > 40))
            return errorReply(QStringLiteral("The reading must be a number of millimetres from 0 to 40."));
        // With "N", a reading of 14 passes and 15 is refused. An empty reading or "@" converts to
        // 0 and so passes.
        if (a.value(8) == QLatin1String("N") && reading.toInt() > 14)
            return errorReply(QStringLiteral("A negative reading must be less than 15 mm."));
        // Only a real result letter makes the test read. Without one, the assignments below clear
        // the result, reading, day read and reader together, so "@" as the result also drops a
        // reading sent with it.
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
        // A new test gets its number only now, after the last check. An edited one keeps its IEN,
        // so the insert replaces the old record under the same key.
        if (!t.ien)
            t.ien = st.next();
        st.skinTests.insert(t.ien, t);
        postSkinTest(call, t.dfn, false);
        return RpcReply::text(QString::number(t.ien));
    });
    // The entry ("<entry>", or "<entry>^" from the skin test control) or "^<refusal>".
    handle("TAVVSK DEL", [](State &st, const QString &arg, const RpcContext &call) {
        // Piece 1 decides alone when it holds an entry: piece 2 is then ignored, even if the entry
        // is not found. A refusal is looked for only when piece 1 gives 0.
        const int entry = ienOf(piece(arg, 1));
        if (entry) {
            if (!st.skinTests.contains(entry))
                return errorReply(QStringLiteral("The skin test was not found."));
            // take() removes the record and hands it back, which is how the patient is still known
            // for the post.
            postSkinTest(call, st.skinTests.take(entry).dfn, false);
            return RpcReply::text(QStringLiteral("1"));
        }
        if (!st.skinRefusals.contains(ienOf(piece(arg, 2))))
            return errorReply(QStringLiteral("The skin test was not found."));
        postSkinTest(call, st.skinRefusals.take(ienOf(piece(arg, 2))).dfn, true);
        return RpcReply::text(QStringLiteral("1"));
    });
    handle("TAVVSK GET", [](State &st, const QString &arg, const RpcContext &) {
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
            // For a historical test this day comes from the lookup of visit 0 and means nothing,
            // so the event date replaces it before the age is worked out from it.
            QDate day = given.when().date();
            if (historical)
                readEventDate(t.eventDate, day);
            // Only the site's own facility can be named here. A historical test at another
            // location IEN is sent with its number and an empty name after the "~".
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
        // Refusal rows start with "R" and have twelve pieces in an order of their own, against
        // sixteen in a test's row. The field named vaccine holds the skin test's IEN here.
        for (const Refusal &r : std::as_const(st.skinRefusals)) {
            if (r.dfn != patient->dfn)
                continue;
            const demo::Coded *test = demo::codedByIen(demo::skinTests(), r.vaccine);
            out << QStringList{QStringLiteral("R"), QString::number(r.ien), QString(), QString(), QString::number(r.vaccine),
                               test ? test->name : QString(), QString::number(r.provider), demo::providerName(r.provider),
                               partialDateText(r.date, r.precision), QString(), QStringLiteral("REFUSED"), QString()}
                       .join(caret);
        }
        return lines(out);
    });
}

} // namespace zv::testkit::vaccination
