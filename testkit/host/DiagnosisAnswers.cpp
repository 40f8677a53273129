/*
 * Keeps a visit's diagnosis server in memory: the constructor registers one handler per remote
 * call with the visit fixture, and each handler answers from this object's fields. Most of them
 * read the fields when the call arrives, so a test can fill or change the lists before or between
 * calls. The handlers hold this object's address, so it must stay alive and in place while the
 * fixture can still call them. Filing a diagnosis is answered only after fileSaves(), which turns
 * the sent argument into a list line through recordOfSave() and record(); the next GET then shows
 * it.
 */
#include "testkit/host/DiagnosisAnswers.h"

#include <initializer_list>
#include <utility>

namespace zv::testkit {

DiagnosisAnswers::DiagnosisAnswers(VisitFixture &visit)
    : m_visit(visit)
{
    // The handlers capture this helper by copy, because they run long after the constructor's
    // locals are gone.
    const auto argument = [](const FakeCall &call) { return VisitFixture::argumentText(call.params); };
    // Builds a handler with a fixed reply; the text is copied into it, so no field can change the
    // answer later.
    const auto one = [](const QString &text) { return [text](const FakeCall &) { return FakeReply::text(text); }; };

    m_visit.on(QStringLiteral("TAVVPOV GET"), [this, argument](const FakeCall &call) {
        // Piece 2 chooses the form of the answer: with "7^5002" only the line whose piece 1 is
        // 5002 comes back, with "7" the whole list does.
        const QString entry = VisitFixture::piece(argument(call), 2);
        if (entry.isEmpty())
            return FakeReply::list(diagnoses);
        for (const QString &line : diagnoses) {
            if (VisitFixture::piece(line, 1) == entry)
                return FakeReply::list({line});
        }
        // An entry that is not in the list gets an empty text, not an error.
        return FakeReply::text(QString());
    });
    m_visit.on(QStringLiteral("TAVVPOV RECENT"), [this](const FakeCall &) { return FakeReply::list(recent); });
    for (const char *name : {"TAVVPOV CHRTREVW", "TAVVPOV TELEPHON", "TAVVPOV CHECK"})
        m_visit.on(QString::fromLatin1(name), one(QStringLiteral("1")));
    // A key missing from the hash gives an empty text, so a test needs to fill in only the codes
    // it uses.
    m_visit.on(QStringLiteral("TAVVPOV GETCODE"),
               [this, argument](const FakeCall &call) { return FakeReply::text(codes.value(argument(call))); });
    m_visit.on(QStringLiteral("TAVVPOV GETICD"),
               [this, argument](const FakeCall &call) { return FakeReply::text(icds.value(argument(call))); });
    m_visit.on(QStringLiteral("TAVVPOV DEL"), [this, argument](const FakeCall &call) {
        // The deletion is only logged, "5002" as "TAVVPOV^5002"; diagnoses keeps its line, so a
        // later GET still lists it unless the test removes it.
        m_visit.deletedEntries << QStringLiteral("TAVVPOV^") + argument(call);
        return FakeReply::text(QStringLiteral("1"));
    });
    m_visit.on(QStringLiteral("TAVICDLK ICDLKUP"), [this, argument](const FakeCall &call) {
        // The reply depends on the search text alone; a text without a prepared result gives an
        // empty list.
        return FakeReply::list(lookups.value(VisitFixture::piece(argument(call), 1)));
    });
    m_visit.on(QStringLiteral("TAVVPRV SETVPRV"), [this, argument](const FakeCall &call) {
        // A "1" in piece 5 gets past the primaryTaken refusal. The handler never changes
        // primaryTaken itself, so the same unforced call keeps failing until the test clears the
        // flag.
        const bool forced = VisitFixture::piece(argument(call), 5) == QLatin1String("1");
        if (primaryTaken && !forced)
            return FakeReply::text(QStringLiteral("-1098^") + primaryTakenMessage);
        return FakeReply::text(QStringLiteral("1"));
    });
    m_visit.on(QStringLiteral("TAVVPRV PRIPRV"), [this](const FakeCall &) { return FakeReply::text(primaryProvider); });
    m_visit.on(QStringLiteral("TAVVPED GET"), [this](const FakeCall &) { return FakeReply::list(educationEvents); });
    m_visit.on(QStringLiteral("TAVVPED SETDXTOP"), [this](const FakeCall &) { return FakeReply::text(pairing); });
    m_visit.on(QStringLiteral("TAVVHF GET"), [this](const FakeCall &) { return FakeReply::list(healthFactors); });
    m_visit.on(QStringLiteral("TAVVHF GETTYPES"), [this](const FakeCall &) { return FakeReply::list(healthFactorTypes); });
    m_visit.on(QStringLiteral("TAVVHF DEL"), [this, argument](const FakeCall &call) {
        m_visit.deletedEntries << QStringLiteral("TAVVHF^") + argument(call);
        return FakeReply::text(QStringLiteral("1"));
    });
    m_visit.on(QStringLiteral("TAVPROB SET"), [this](const FakeCall &) { return FakeReply::text(problemReply); });
    m_visit.on(QStringLiteral("TAVWEB GET"), [this](const FakeCall &) { return FakeReply::list(links); });
    m_visit.on(QStringLiteral("TAVWEB GETSITES"), [this](const FakeCall &) { return FakeReply::list(sites); });
    m_visit.on(QStringLiteral("XANQMRPC GETPAR"), one(QString()));
}

QString DiagnosisAnswers::recordOfSave(const QString &Argument, const QString &Entry)
{
    // The 15 added carets guarantee at least 16 elements even for an empty argument, so the fixed
    // indexes below, 13 at most, stay in range. The list counts from 0: a[2] is piece 3 of the
    // argument.
    const QStringList a = (Argument + QString(15, QLatin1Char('^'))).split(QLatin1Char('^'));
    // Matches the code exactly, including case; a code that isn't in the table becomes an empty
    // piece.
    const auto named = [](const QString &Code, std::initializer_list<std::pair<const char *, const char *>> Names) {
        for (const auto &[code, name] : Names) {
            if (Code == QLatin1String(code))
                return QString::fromLatin1(name);
        }
        return QString();
    };
    const auto date = [](const QString &Sent) { return Sent == QLatin1String("@") ? QString() : Sent; };
    // A leading backquote marks an entry number instead of a code: "`123" leaves piece 5 empty and
    // puts 123 in piece 17, while "250.00" goes to piece 5 and leaves 17 empty.
    const bool byEntry = a[2].startsWith(QLatin1Char('`'));
    // The argument and the record order their pieces differently, so each one is mapped by hand:
    // a[13] becomes piece 9, a[12] piece 13. Pieces 2, 3, 4, 6, 18 and 20 are not set and stay
    // empty.
    return record({{1, Entry},
                   {5, byEntry ? QString() : a[2]},
                   {7, a[4]},
                   {8, named(a[6], {{"C", "CONSIDER"}, {"D", "DOUBTFUL"}, {"F", "FOLLOW UP"}, {"M", "MAYBE"}, {"O", "RULE OUT"},
                                    {"P", "PROBABLE"}, {"R", "RESOLVED"}, {"S", "SUSPECT"}, {"T", "STATUS POST"}})},
                   {9, date(a[13])},
                   {10, a[5]},
                   {11, named(a[8], {{"1", "FIRST VISIT"}, {"2", "REVISIT"}})},
                   {12, named(a[7], {{"1", "HOSPITAL ACQUIRED"}, {"2", "ALCOHOL RELATED"}, {"3", "BATTERED CHILD"},
                                     {"4", "EMPLOYMENT RELATED"}, {"5", "DOMESTIC VIOLENCE RELATED"}})},
                   {13, date(a[12])},
                   {14, a[9].isEmpty() ? QString() : QStringLiteral("CAUSE~") + a[9]},
                   {15, a[10].isEmpty() ? QString() : QStringLiteral("PLACE~") + a[10]},
                   {16, a[11] == QLatin1String("P") ? QStringLiteral("PRIMARY") : QStringLiteral("SECONDARY")},
                   {17, byEntry ? a[2].mid(1) : QString()},
                   {19, a[1]}});
}

void DiagnosisAnswers::fileSaves()
{
    m_visit.on(QStringLiteral("TAVVPOV SET"), [this](const FakeCall &call) {
        const QString argument = VisitFixture::argumentText(call.params);
        const QString edited = VisitFixture::piece(argument, 1);
        if (!edited.isEmpty()) {
            // Taken by reference, so the assignment below replaces the line in the list itself and
            // the edited diagnosis keeps its place.
            for (QString &line : diagnoses) {
                if (VisitFixture::piece(line, 1) == edited) {
                    line = recordOfSave(argument, edited);
                    return FakeReply::text(edited);
                }
            }
            // An edit of an unknown entry is refused and files nothing.
            return FakeReply::text(QStringLiteral("-1^No such diagnosis"));
        }
        // The number comes from the list's size before the new line is added: 5001 for an empty
        // list, 5003 when two lines are there, including lines the test put in itself.
        const QString entry = QString::number(5001 + diagnoses.size());
        diagnoses << recordOfSave(argument, entry);
        return FakeReply::text(entry);
    });
}

QString DiagnosisAnswers::record(const QHash<int, QString> &pieces)
{
    // The list starts with 20 empty strings, so a record has 19 carets however few pieces are
    // given.
    QStringList out(20);
    // Keys must lie between 1 and 20, since each is used as an index without a check. The hash's
    // order doesn't matter, as every key writes its own slot.
    for (auto it = pieces.cbegin(); it != pieces.cend(); ++it)
        out[it.key() - 1] = it.value();
    return out.join(QLatin1Char('^'));
}

} // namespace zv::testkit
