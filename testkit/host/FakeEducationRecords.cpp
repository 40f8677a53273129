/*
 * Builds patient education records as caret-delimited text and loads a fake session with the
 * replies the education list needs. Both the sample events and the records made from a save
 * argument go through record(), so they share one field layout. Nothing is kept here between
 * calls: a test that wants a saved event listed must put the result of recordOfSave() into the
 * events it passes to answerRoad().
 */
#include "testkit/host/FakeEducationRecords.h"

#include "testkit/host/FakeSession.h"

namespace zv::testkit::education {

QString record(std::initializer_list<std::pair<int, QString>> fields)
{
    // Field numbers must lie between 1 and 23, because number - 1 is used as an index without a
    // check. If a number is given twice, the later text wins.
    QStringList out(23);
    for (const auto &[number, text] : fields)
        out[number - 1] = text;
    return out.join(QLatin1Char('^'));
}

QString recordOfSave(const QString &Argument, const QString &Ien, const QString &Topic)
{
    // Sixteen added carets give at least 17 elements, so a[15], the highest index read, exists
    // even when the argument is short or empty.
    const QStringList a = (Argument + QString(16, QLatin1Char('^'))).split(QLatin1Char('^'));
    static const char *const levels[] = {"", "POOR", "FAIR", "GOOD", "GROUP - NO ASSESSMENT", "REFUSED"};
    // Empty or non-numeric text converts to 0. The range check below leaves the level blank for
    // that and for anything above 5, while 3 gives GOOD.
    const int level = a[5].toInt();
    const QString status = a[10] == QLatin1String("GS")    ? QStringLiteral("GOAL SET")
                           : a[10] == QLatin1String("GM")  ? QStringLiteral("GOAL MET")
                           : a[10] == QLatin1String("GNM") ? QStringLiteral("GOAL NOT MET")
                                                            : QString();
    // This flag decides which fields are filled: a historical event takes its date, place text and
    // field 17 from the argument and has no visit in field 15; any other event carries a[3] there
    // and leaves those three empty.
    const bool historical = a[15] == QLatin1String("1");
    return record({{1, Topic},
                   {2, historical ? a[12] : QString()},
                   {3, level >= 1 && level <= 5 ? QString::fromLatin1(levels[level]) : QString()},
                   {5, a[6] == QLatin1String("G") ? QStringLiteral("GROUP") : a[6] == QLatin1String("I") ? QStringLiteral("INDIVIDUAL") : QString()},
                   {6, a[7]},
                   {8, a[9]},
                   {10, status},
                   {11, a[11]},
                   {12, QStringLiteral("0")},
                   {13, historical ? a[14] : QString()},
                   {14, Ien},
                   {15, historical ? QString() : a[3]},
                   {16, a[1]},
                   {17, historical ? a[13] : QString()},
                   {18, a[4]}});
}

QStringList threeEvents()
{
    // The records differ on purpose in what they leave out: the third has no field 15, as
    // recordOfSave() leaves it for a historical event, and only the second has "1" in field 12.
    return {
        record({{1, "DM-DIET AND EXERCISE"}, {2, "03/01/2024"}, {3, "GOOD"}, {4, "DEMO,USER"}, {5, "INDIVIDUAL"},
                {6, "15"}, {8, "Plate method"}, {10, "GOAL SET"}, {11, "Eat vegetables"}, {12, "0"}, {13, "DEMO CLINIC"},
                {14, "101"}, {15, "456"}, {16, "11"}, {17, "12"}, {18, "9"}, {19, "A"}, {21, "Walk|Eat well|Rest"}}),
        record({{1, "HTN--MEDS"}, {2, "01/15/2023"}, {3, "FAIR"}, {4, "SMITH,JANE"}, {5, "GROUP"}, {6, "30"},
                {12, "1"}, {13, "DEMO CLINIC"}, {14, "102"}, {15, "300"}, {16, "22"}, {17, "12"}, {18, "10"}, {19, "A"},
                {20, "HYPERTENSION"}, {22, "401"}}),
        record({{1, "TO-QUIT SMOKING"}, {2, "06/10/2024"}, {3, "POOR"}, {5, "INDIVIDUAL"}, {7, "SMOKING CESSATION"},
                {12, "0"}, {13, "OUTSIDE CLINIC"}, {14, "103"}, {16, "31"}, {17, "77"}, {19, "E"}, {23, "99406"}}),
    };
}

void answerRoad(FakeSession &session, const QStringList &events)
{
    // The question and the reply both have four parts split by "|": the first, at PROVIDER, is 1
    // and the other three begin with 0.
    session.reply(QStringLiteral("TAVUTL CHKSEC"),
                  com::Variant(QStringLiteral("PROVIDER|TAVZ CAC|TAVZ VIEW ONLY|^TAV DISABLE PAT EDU EDITING")),
                  FakeReply::text(QStringLiteral("1|0|0|0^0~")));
    session.reply(QStringLiteral("TAVVPED GET"), com::Variant(QStringLiteral("7")), FakeReply::list(events));
}

} // namespace zv::testkit::education
