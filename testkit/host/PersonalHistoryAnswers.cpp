/*
 * Plays the server side of a patient's personal health records for a visit fixture. The
 * constructor registers handlers that read the public members at call time, so a test may change
 * them between calls; the handlers hold this, so the object must outlive their use. SET answers
 * setReply and DEL logs and answers deleteReply, both leaving the records alone. It is store that
 * turns a sent argument into the line a later GET lists, and a test calls it separately when it
 * wants the change to show.
 */
#include "testkit/host/PersonalHistoryAnswers.h"

#include <QDate>

#include <utility>

namespace zv::testkit {
namespace {

// A coded piece as the server lists it: a shown text, "|", the code.
QString coded(const QString &code)
{
    // An empty code stays empty instead of becoming a lone "|"; "X" becomes "X|X".
    return code.isEmpty() ? QString() : code + QLatin1Char('|') + code;
}

// A FileMan date and time ("3240115.143") as the list writes it ("01/15/2024@14:30").
QString shownStamp(const QString &fileMan)
{
    if (fileMan.isEmpty())
        return {};
    // The day part counts years from 1700: 3240115 gives 324 + 1700 = 2024, then 32401 % 100 = 1
    // for the month and 15 for the day.
    const int day = fileMan.section(QLatin1Char('.'), 0, 0).toInt();
    const QDate date(day / 10000 + 1700, day / 100 % 100, day % 100);
    // Trailing zeros are missing from the time, so it is filled on the right: "143" becomes
    // "1430", shown as 14:30. Without a time part the result is 00:00.
    const QString hhmm = fileMan.section(QLatin1Char('.'), 1, 1).leftJustified(4, QLatin1Char('0')).left(4);
    return date.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('@') + hhmm.left(2) + QLatin1Char(':') + hhmm.mid(2);
}

// "VEN.`301" as the list names it: "PLACE|301;EWDTVNDR(".
QString shownPlace(const QString &sent)
{
    if (sent.isEmpty())
        return {};
    const QString file = sent.startsWith(QLatin1String("VEN")) ? QStringLiteral(";EWDTVNDR(") : QStringLiteral(";EWDTLOC(");
    return QStringLiteral("PLACE|") + sent.section(QLatin1Char('`'), 1) + file;
}

// The text is upper-cased but the code keeps the first letter as sent: "yes" gives "YES|y".
QString yesNo(const QString &sent)
{
    return sent.isEmpty() ? QString() : sent.toUpper() + QLatin1Char('|') + sent.left(1);
}

} // namespace

PersonalHistoryAnswers::PersonalHistoryAnswers(VisitFixture &visit)
    : m_visit(visit)
{
    const auto text = [](const QString &value) { return FakeReply::text(value); };
    m_visit.on(QStringLiteral("TAVREP GET"), [this, text](const FakeCall &) { return text(reproductive); });
    m_visit.on(QStringLiteral("TAVBMSR GET"), [this, text](const FakeCall &) { return text(birthMeasurements); });
    // "^<IEN>" reads one record (the one whose piece 1 is <IEN>), the DFN the patient's list.
    const auto visitKind = [this](QStringList PersonalHistoryAnswers::*records) {
        // The member pointer is captured by value, so one lambda serves five lists and each
        // handler reads its own list afresh at every call.
        return [this, records](const FakeCall &call) {
            const QString argument = VisitFixture::argumentText(call.params);
            const QStringList &all = this->*records;
            if (!argument.startsWith(QLatin1Char('^')))
                return FakeReply::list(all);
            for (const QString &r : all) {
                if (r.section(QLatin1Char('^'), 0, 0) == argument.mid(1))
                    return FakeReply::list({r});
            }
            // An entry that is not in the list answers an empty text, not the whole list.
            return FakeReply::text(QString());
        };
    };
    m_visit.on(QStringLiteral("TAVVIF GET"), visitKind(&PersonalHistoryAnswers::infantFeeding));
    m_visit.on(QStringLiteral("TAVVELD GET"), visitKind(&PersonalHistoryAnswers::functionalStatus));
    m_visit.on(QStringLiteral("TAVVAST GET"), visitKind(&PersonalHistoryAnswers::asthma));
    m_visit.on(QStringLiteral("TAVVTXC GET"), visitKind(&PersonalHistoryAnswers::contracts));
    m_visit.on(QStringLiteral("TAVVER GET"), visitKind(&PersonalHistoryAnswers::emergencyVisits));
    m_visit.on(QStringLiteral("TAVVAST GETREG"), [this, text](const FakeCall &) { return text(registryStatus); });
    m_visit.on(QStringLiteral("TAVVAST GETNOTE"), [this](const FakeCall &) { return FakeReply::list(registryNote); });
    m_visit.on(QStringLiteral("TAVREF GET"), [this](const FakeCall &call) {
        // Refusals differ from the other kinds: the argument is "<DFN>^<IEN>", not "^<IEN>", and
        // the entry number is piece 2 of the record, not piece 1.
        const QString ien = VisitFixture::argumentText(call.params).section(QLatin1Char('^'), 1, 1);
        if (ien.isEmpty())
            return FakeReply::list(refusals);
        for (const QString &r : std::as_const(refusals)) {
            if (r.section(QLatin1Char('^'), 1, 1) == ien)
                return FakeReply::list({r});
        }
        return FakeReply::text(QString());
    });
    m_visit.on(QStringLiteral("TAVREF REFLIST"), [this, text](const FakeCall &call) {
        return text(refusalItems.value(VisitFixture::argumentText(call.params)));
    });
    for (const char *set : {"TAVREP SET", "TAVVIF SET", "TAVVELD SET", "TAVVAST SET", "TAVVTXC SET", "TAVVER SET", "TAVBMSR SET"})
        m_visit.on(QString::fromLatin1(set), [this, text](const FakeCall &) { return text(setReply); });
    for (const char *file : {"TAVREP", "TAVBMSR", "TAVVIF", "TAVVELD", "TAVVAST", "TAVVTXC", "TAVVER", "TAVREF"}) {
        m_visit.on(QString::fromLatin1(file) + QStringLiteral(" DEL"), [this, text](const FakeCall &call) {
            // The kind is taken from the call's own name, so one handler body serves all eight:
            // "TAVVIF DEL" with "901" logs "TAVVIF^901".
            m_visit.deletedEntries << call.name.section(QLatin1Char(' '), 0, 0) + QLatin1Char('^')
                    + VisitFixture::argumentText(call.params);
            return text(deleteReply);
        });
    }
    m_visit.on(QStringLiteral("TAVVAST SETREG"), [this, text](const FakeCall &call) {
        m_visit.deletedEntries << QStringLiteral("TAVVAST SETREG^") + VisitFixture::argumentText(call.params);
        return text(registryReply);
    });
    m_visit.on(QStringLiteral("TAVUTL GETRPT"), [this, text](const FakeCall &) { return text(visitReport); });
}

// Keys outside 1 to count are skipped, and pieces without a value stay empty: {1: "A", 3: "C", 9:
// "Z"} with count 4 gives "A^^C^".
QString PersonalHistoryAnswers::record(const QHash<int, QString> &pieces, int count)
{
    QStringList out(count);
    for (auto it = pieces.cbegin(); it != pieces.cend(); ++it) {
        if (it.key() >= 1 && it.key() <= count)
            out[it.key() - 1] = it.value();
    }
    return out.join(QLatin1Char('^'));
}

// The argument is split from index 0, so a.value(0) is its piece 1, and missing trailing pieces
// read as empty. For the kinds kept in lists, piece 1 is the entry number, and an empty one asks
// for a new entry.
QString PersonalHistoryAnswers::store(const QString &nameSpace, const QString &argument)
{
    const QStringList a = argument.split(QLatin1Char('^'));
    if (nameSpace == QLatin1String("TAVREP")) {
        // Sent pieces 7 and 8 count only when piece 6 is "1", and they change places:
        // "12^A^B^C^D^1^E^F" is held as "A^B^C^D^F^E", and with "0" in piece 6 as "A^B^C^D^^".
        const bool pregnant = a.value(5) == QLatin1String("1");
        reproductive = QStringList{a.value(1), a.value(2), a.value(3), a.value(4), pregnant ? a.value(7) : QString(),
                                   pregnant ? a.value(6) : QString()}
                           .join(QLatin1Char('^'));
        return reproductive;
    }
    if (nameSpace == QLatin1String("TAVBMSR")) {
        // The weight in the unit sent; the others as the server would work them out do not
        // matter to the forms.
        const QString weight = a.value(1).toUpper();
        QString pounds, ounces, kilograms, grams;
        if (weight.endsWith(QLatin1Char('K')))
            kilograms = weight.chopped(1);
        else if (weight.endsWith(QLatin1Char('G')))
            grams = weight.chopped(1);
        else if (!weight.isEmpty()) {
            // Without a K or G at the end the weight is pounds and ounces, parted by spaces or a
            // hyphen: "7 8" and "7-8" both give 7 and 8, and "7" leaves the ounces empty. Repeated
            // spaces are skipped so that they don't yield empty ounces.
            const QStringList parts = weight.contains(QLatin1Char(' ')) ? weight.split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                                                         : weight.split(QLatin1Char('-'));
            pounds = parts.value(0);
            ounces = parts.value(1);
        }
        // Pieces 5 to 9 get no value, but keep their places so that the later ones stay at 10 to
        // 14.
        birthMeasurements = record({{1, pounds}, {2, ounces}, {3, kilograms}, {4, grams}, {10, a.value(2)}, {11, a.value(3)},
                                    {12, a.value(4)}, {13, a.value(5)},
                                    {14, a.value(6).isEmpty() ? QString() : QStringLiteral("MOTHER|") + a.value(6)}},
                                   14);
        return birthMeasurements;
    }
    if (nameSpace == QLatin1String("TAVREF")) {
        // The counter is shared by all kinds and raised before use, so the first new entry is 901
        // and a new one of another kind after it is 902.
        const QString ien = a.value(0).isEmpty() ? QString::number(++m_lastEntry) : a.value(0);
        // An empty date and "T" both mean today; other text is kept just as sent.
        const QString date = a.value(4).isEmpty() || a.value(4) == QLatin1String("T")
            ? QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"))
            : a.value(4);
        // Sent piece 2 fills both piece 4 and piece 6, and an "@" sent as piece 6 empties piece
        // 12.
        const QString line = record({{2, ien}, {4, a.value(1)}, {5, a.value(2)}, {6, a.value(1)}, {7, a.value(6)}, {9, date},
                                     {10, QStringLiteral("0")}, {11, a.value(7)},
                                     {12, a.value(5) == QLatin1String("@") ? QString() : a.value(5)}},
                                    12);
        // Dropping the old line first keeps one line for each entry number; a changed refusal
        // moves to the end of the list.
        refusals.removeIf([&](const QString &r) { return r.section(QLatin1Char('^'), 1, 1) == ien; });
        refusals << line;
        return line;
    }
    QStringList *list = nameSpace == QLatin1String("TAVVIF")    ? &infantFeeding
        : nameSpace == QLatin1String("TAVVELD")                  ? &functionalStatus
        : nameSpace == QLatin1String("TAVVAST")                  ? &asthma
        : nameSpace == QLatin1String("TAVVTXC")                  ? &contracts
        : nameSpace == QLatin1String("TAVVER")                   ? &emergencyVisits
                                                                 : nullptr;
    // Leaving here, before a number is drawn, means an unknown kind neither uses up an entry
    // number nor changes a list.
    if (!list)
        return {};
    const QString ien = a.value(0).isEmpty() ? QString::number(++m_lastEntry) : a.value(0);
    QString when = QStringLiteral("3261215|") + a.value(1);
    // A change keeps the visit piece of the record it replaces; the one built from the argument is
    // for new entries. This must run before removeIf below, which drops the old record.
    for (const QString &r : std::as_const(*list)) {
        if (r.section(QLatin1Char('^'), 0, 0) == ien)
            when = r.section(QLatin1Char('^'), 2, 2);
    }
    QStringList pieces{ien, QStringLiteral("0"), when};
    if (nameSpace == QLatin1String("TAVVIF")) {
        pieces << coded(a.value(2));
    } else if (nameSpace == QLatin1String("TAVVELD")) {
        // Fourteen sent pieces, 3 to 16, follow the three common ones and become pieces 4 to 17.
        for (int i = 2; i < 16; ++i)
            pieces << a.value(i).toUpper();
    } else if (nameSpace == QLatin1String("TAVVAST")) {
        pieces << coded(a.value(2)) << a.value(3) << a.value(4) << a.value(5);
        for (int i = 6; i < 10; ++i)
            pieces << yesNo(a.value(i));
    } else if (nameSpace == QLatin1String("TAVVTXC")) {
        pieces << coded(a.value(2)) << a.value(3) << (a.value(4).isEmpty() ? QString() : QStringLiteral("PROVIDER|") + a.value(4));
    } else {
        // Only TAVVER is left here. The list's order is not the order sent: sent pieces 3, 5, 6,
        // 4, 8, 7 become pieces 4 to 9, and from sent piece 9 on each moves up by one.
        pieces << coded(a.value(2)) << coded(a.value(4)) << a.value(5) << coded(a.value(3)) << a.value(7) << coded(a.value(6))
               << coded(a.value(8)) << a.value(9) << shownStamp(a.value(10)) << shownStamp(a.value(11)) << a.value(12)
               << shownPlace(a.value(13));
    }
    const QString line = pieces.join(QLatin1Char('^'));
    // The old line is removed by its entry number before the new one is added, so a changed record
    // ends up last.
    list->removeIf([&](const QString &r) { return r.section(QLatin1Char('^'), 0, 0) == ien; });
    *list << line;
    return line;
}

} // namespace zv::testkit
