/*
 * Save arguments list what they send as named fields, and a record read from the server's list
 * gives the fields it holds; compare sets one against the other and returns a verdict with the
 * names that differ. The tests for diagnoses, problems and education share a pattern: a helper
 * builds full arguments, a constant holds the listed line for the same entry, the two must match,
 * and then each row changes one field of a fresh copy. Codes are often sent where the list shows
 * names, and dates may have another form, so values are matched by meaning and not by their plain
 * text.
 */
#include "Objects/shared/records/FieldRules.h"
#include "Objects/shared/records/ProblemNoteRecord.h"
#include "Objects/shared/records/ProblemRecord.h"
#include "Objects/shared/records/ProblemSetArgs.h"
#include "Objects/shared/records/VPedRecord.h"
#include "Objects/shared/records/VPedSaveArgs.h"
#include "Objects/shared/records/VPovRecord.h"
#include "Objects/shared/records/VPovSaveArgs.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

// What a diagnosis, problem, note or education save sends against what the server's list
// shows of it: the record as stored holds everything sent, and a record that missed any one
// field sent (a never-run edit of that field alone) differs in that field, by its name.

using modShared::ProblemRecord;
using modShared::ProblemSetArgs;
using modShared::VPedRecord;
using modShared::VPedSaveArgs;
using modShared::VPovRecord;
using modShared::VPovSaveArgs;

// Both sides must be equally exact to match. In the digit form the first three digits are the year
// less 1700, so 3150520 is 315 + 1700 = 2015, month 05, day 20. A 00 stands for a part not given:
// 3150600 equals 06/2015 and 3150000 equals 2015. A time after the point is ignored.
TEST(SentFieldsOfVisitRecords, AnEntryDateIsTheSameDayMonthOrYearInEitherForm)
{
    const struct
    {
        const char *sent;
        const char *held;
        // Two empty dates agree, but an empty one does not match a filled one, whichever side it
        // is on.
        bool same;
    } rows[] = {
        {"05/20/2015", "05/20/2015", true},
        {"05/20/2015", "3150520", true},
        {"3150520.1030", "05/20/2015", true},
        {"05/20/2015", "06/2015", false},
        {"05/20/2015", "05/2015", false},
        {"06/2015", "3150600", true},
        {"2015", "3150000", true},
        {"2015", "06/2015", false},
        {"05/20/2015", "05/21/2015", false},
        {"", "", true},
        {"", "05/20/2015", false},
        {"05/20/2015", "", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.sent) + " / " + row.held);
        EXPECT_EQ(modShared::SameEntryDate(QString::fromLatin1(row.sent), QString::fromLatin1(row.held)), row.same);
    }
}

namespace {

// Has to agree with injuryListed in each compared field, since a second difference would break the
// one-name lists expected in the rows below.
VPovSaveArgs injuryDiagnosis()
{
    VPovSaveArgs a;
    a.vpovIen = QStringLiteral("31");
    a.visitIen = QStringLiteral("5001");
    // Sent with a leading backquote but listed as a bare 77 in piece 17, and still the same
    // diagnosis.
    a.diagnosis = QStringLiteral("`77");
    a.dfn = QStringLiteral("7");
    // Differs from the listed text in letter case only, which the comparison has to accept.
    a.narrative = QStringLiteral("Fall at home");
    a.stage = QStringLiteral("II");
    a.modifier = QStringLiteral("O");
    a.associatedWith = QStringLiteral("1");
    a.visitKind = QStringLiteral("2");
    a.injuryCause = QStringLiteral("880");
    a.injuryPlace = QStringLiteral("H");
    a.primary = QStringLiteral("P");
    // 315 + 1700 = 2015, so this is the listed 05/20/2015; the onset date 3190314 is 03/14/2019 in
    // the same way.
    a.injuryDate = QStringLiteral("3150520");
    a.onsetDate = QStringLiteral("3190314");
    // No piece of injuryListed shows this code, yet the full arguments are expected to match, so
    // it must not count as a difference.
    a.lexiconCode = QStringLiteral("12345");
    return a;
}

// The same diagnosis as the server lists it.
const QString injuryListed = QStringLiteral("31^^^^E880.9^FALL^fall at home^RULE OUT^03/14/2019^II^REVISIT^HOSPITAL ACQUIRED^"
                                            "05/20/2015^FALL ON STAIRS~880^HOME~H^PRIMARY^77^DOCTOR,ONE^5001^0");

} // namespace

TEST(SentFieldsOfVisitRecords, EachDiagnosisFieldSentIsComparedByItsName)
{
    namespace f = modShared::vpovField;
    const VPovRecord stored = VPovRecord::fromLine(injuryListed);
    // The modifier O is matched to RULE OUT and P to PRIMARY, while cause 880 and place H are
    // matched to the part after the tilde. The rows below mean something only if this unchanged
    // pair matches.
    EXPECT_EQ(injuryDiagnosis().sentFields().compare(stored.heldFields()).verdict, modShared::ReadBack::Found);
    const struct
    {
        const QString &field;
        std::function<void(VPovSaveArgs &)> change;
    } rows[] = {
        {f::Diagnosis, [](VPovSaveArgs &a) { a.diagnosis = QStringLiteral("`78"); }},
        {f::Narrative, [](VPovSaveArgs &a) { a.narrative = QStringLiteral("Fall on ice"); }},
        {f::Stage, [](VPovSaveArgs &a) { a.stage = QStringLiteral("III"); }},
        {f::Modifier, [](VPovSaveArgs &a) { a.modifier = QStringLiteral("P"); }},
        {f::Association, [](VPovSaveArgs &a) { a.associatedWith = QStringLiteral("0"); }},
        {f::VisitKind, [](VPovSaveArgs &a) { a.visitKind = QStringLiteral("1"); }},
        {f::InjuryCause, [](VPovSaveArgs &a) { a.injuryCause = QStringLiteral("881"); }},
        {f::InjuryPlace, [](VPovSaveArgs &a) { a.injuryPlace = QStringLiteral("W"); }},
        {f::Priority, [](VPovSaveArgs &a) { a.primary = QStringLiteral("S"); }},
        {f::InjuryDate, [](VPovSaveArgs &a) { a.injuryDate = QStringLiteral("@"); }},
        {f::OnsetDate, [](VPovSaveArgs &a) { a.onsetDate = QStringLiteral("3190315"); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.field.toStdString());
        VPovSaveArgs edit = injuryDiagnosis();
        row.change(edit);
        const auto comparison = edit.sentFields().compare(stored.heldFields());
        EXPECT_EQ(comparison.verdict, modShared::ReadBack::Missing);
        // The whole list is compared, so a change that also disturbed another field would fail
        // here, though the verdict would be Missing in both cases.
        EXPECT_EQ(comparison.differing, QStringList{row.field});
    }
    // The Injury box cleared: no date, cause, place or association, and no visit kind.
    VPovSaveArgs cleared = injuryDiagnosis();
    // Both @ and an emptied string are compared in a diagnosis save, and each differs from the
    // filled piece in the list.
    cleared.injuryDate = QStringLiteral("@");
    cleared.injuryCause.clear();
    cleared.injuryPlace.clear();
    cleared.associatedWith.clear();
    cleared.visitKind.clear();
    // List equality depends on order: the date was cleared first but is reported last, so the
    // names do not follow the order of the edits.
    EXPECT_EQ(cleared.sentFields().compare(stored.heldFields()).differing,
              (QStringList{f::Association, f::VisitKind, f::InjuryCause, f::InjuryPlace, f::InjuryDate}));
    // A name the list gives that is none of the known ones cannot be told as a code.
    QString odd = injuryListed;
    odd.replace(QStringLiteral("RULE OUT"), QStringLiteral("NEW WORDING"));
    const auto unclear = injuryDiagnosis().sentFields().compare(VPovRecord::fromLine(odd).heldFields());
    // The modifier O can be neither confirmed nor ruled out against NEW WORDING, so the verdict is
    // not Missing, and the field is named in unshown instead of differing.
    EXPECT_EQ(unclear.verdict, modShared::ReadBack::Unreadable);
    EXPECT_EQ(unclear.unshown, QStringList{f::Modifier});
    // The short save of an extra code sends no dates.
    EXPECT_FALSE(injuryDiagnosis().sentFields(VPovSaveArgs::Basic).names().contains(f::OnsetDate));
}

namespace {

ProblemSetArgs gout()
{
    ProblemSetArgs a;
    // Compared with the entry number in piece 12 of the list, not with the code 274.9 in piece 3.
    a.icd = QStringLiteral("46");
    a.narrative = QStringLiteral("GOUT");
    a.facility = QStringLiteral("500");
    a.onset = QStringLiteral("05/20/2015");
    a.history = QStringLiteral("P");
    a.status = QStringLiteral("A");
    a.dfn = QStringLiteral("7");
    a.problemIen = QStringLiteral("905");
    // The list shows this number inside the id B-3, which 3 has to match and 3.1 must not.
    a.number = QStringLiteral("3");
    a.priority = QStringLiteral("2");
    return a;
}

// The modified and entered dates, pieces 4 and 7, have no counterpart in gout(), so they play no
// part in the match.
const QString goutListed = QStringLiteral("B-3^^274.9^12/15/2026^P^GOUT^12/01/2026^A^05/20/2015^905^^46^274.9 - GOUT^DOCTOR,ONE^500^2");

} // namespace

TEST(SentFieldsOfVisitRecords, EachProblemFieldSentIsComparedByItsName)
{
    namespace f = modShared::problemField;
    const ProblemRecord stored = ProblemRecord::fromLine(goutListed);
    EXPECT_EQ(gout().sentFields().compare(stored.heldFields()).verdict, modShared::ReadBack::Found);
    // Onset is tried twice: with a date that is less exact, and with @, which is compared and
    // differs from the stored date, unlike an onset left empty.
    const struct
    {
        const QString &field;
        std::function<void(ProblemSetArgs &)> change;
    } rows[] = {
        {f::Diagnosis, [](ProblemSetArgs &a) { a.icd = QStringLiteral("47"); }},
        {f::Narrative, [](ProblemSetArgs &a) { a.narrative = QStringLiteral("GOUTY ARTHRITIS"); }},
        {f::Facility, [](ProblemSetArgs &a) { a.facility = QStringLiteral("501"); }},
        {f::Onset, [](ProblemSetArgs &a) { a.onset = QStringLiteral("06/2015"); }},
        {f::Onset, [](ProblemSetArgs &a) { a.onset = QStringLiteral("@"); }},
        {f::History, [](ProblemSetArgs &a) { a.history = QStringLiteral("F"); }},
        {f::Status, [](ProblemSetArgs &a) { a.status = QStringLiteral("I"); }},
        {f::Number, [](ProblemSetArgs &a) { a.number = QStringLiteral("3.1"); }},
        {f::Priority, [](ProblemSetArgs &a) { a.priority = QStringLiteral("@"); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.field.toStdString());
        ProblemSetArgs edit = gout();
        row.change(edit);
        const auto comparison = edit.sentFields().compare(stored.heldFields());
        EXPECT_EQ(comparison.verdict, modShared::ReadBack::Missing);
        EXPECT_EQ(comparison.differing, QStringList{row.field});
    }
    // What is left empty keeps what is there, and is not compared; the shortcut sends no priority.
    ProblemSetArgs kept = gout();
    // Emptying acts differently here than in the diagnosis save above, where a cleared cause or
    // place is still compared.
    kept.onset.clear();
    kept.number.clear();
    kept.priority.clear();
    EXPECT_EQ(kept.sentFields().names().contains(f::Onset), false);
    EXPECT_EQ(gout().sentFields(ProblemSetArgs::Shortcut).names().contains(f::Priority), false);
    // An uncoded problem is listed by its code.
    ProblemSetArgs uncoded = gout();
    uncoded.icd = QStringLiteral(".9999");
    // Marks icd as a code and not an entry number, so it is matched against piece 3 of the list,
    // as piece 12 is empty for such a problem.
    uncoded.icdIsEntry = false;
    QString listedUncoded = goutListed;
    // The first replacement changes piece 3 and leaves 274.9 - GOUT in piece 13 alone. The second
    // empties piece 12 but keeps both carets, so the pieces after it do not shift.
    listedUncoded.replace(QStringLiteral("^274.9^12/15"), QStringLiteral("^.9999^12/15")).replace(QStringLiteral("^46^"), QStringLiteral("^^"));
    EXPECT_EQ(uncoded.sentFields().compare(ProblemRecord::fromLine(listedUncoded).heldFields()).verdict,
              modShared::ReadBack::Found);
}

TEST(SentFieldsOfVisitRecords, ANoteIsComparedByItsTextAndFacility)
{
    const auto note = modShared::ProblemNoteRecord::fromLine(QStringLiteral("500^61^1^Low purine diet^A^3261201^PROVIDER,PAT"));
    // The key is the first two pieces joined by a caret; the third piece, 1, is not part of it.
    EXPECT_EQ(note.key(), QStringLiteral("500^61"));
    // Letter case and the trailing space are ignored, so this text still counts as the stored
    // note.
    EXPECT_EQ(modShared::ProblemNoteSentFields(QStringLiteral("500"), QStringLiteral("low purine diet ")).verdict(note.heldFields()),
              modShared::ReadBack::Found);
    EXPECT_EQ(modShared::ProblemNoteSentFields(QStringLiteral("500"), QStringLiteral("Low fat diet")).verdict(note.heldFields()),
              modShared::ReadBack::Missing);
    // The same text under another facility does not count as this note.
    EXPECT_EQ(modShared::ProblemNoteSentFields(QStringLiteral("501"), QStringLiteral("Low purine diet")).verdict(note.heldFields()),
              modShared::ReadBack::Missing);
}

namespace {

VPedSaveArgs dietEvent()
{
    VPedSaveArgs a;
    a.vpedIen = QStringLiteral("101");
    a.topicIen = QStringLiteral("11");
    a.dfn = QStringLiteral("7");
    a.visitIen = QStringLiteral("456");
    a.provider = QStringLiteral("9");
    a.comprehension = QStringLiteral("3");
    a.trainingType = QStringLiteral("I");
    a.minutes = QStringLiteral("15");
    a.comment = QStringLiteral("Plate method");
    a.outcome = QStringLiteral("GS");
    a.objective = QStringLiteral("Eat vegetables");
    a.historical = QStringLiteral("0");
    return a;
}

// The numbers come after the names: visit 456 is piece 15, topic 11 piece 16 and provider 9 piece
// 18. They are what the sent numbers are compared with, not DM-DIET or DEMO,USER.
const QString dietListed = QStringLiteral("DM-DIET^03/01/2024^GOOD^DEMO,USER^INDIVIDUAL^15^^Plate method^^GOAL SET^Eat vegetables^0^"
                                          "DEMO CLINIC^101^456^11^12^9^A^^^^");

} // namespace

TEST(SentFieldsOfVisitRecords, EachEducationFieldSentIsComparedByItsName)
{
    namespace f = modShared::vpedField;
    const VPedRecord stored = VPedRecord::fromLine(dietListed);
    // The arguments have no eventDate although the list shows 03/01/2024, and they still match, so
    // the date is not compared for an ordinary event.
    EXPECT_EQ(dietEvent().sentFields().compare(stored.heldFields()).verdict, modShared::ReadBack::Found);
    const struct
    {
        const QString &field;
        std::function<void(VPedSaveArgs &)> change;
    } rows[] = {
        {f::Topic, [](VPedSaveArgs &a) { a.topicIen = QStringLiteral("12"); }},
        {f::Visit, [](VPedSaveArgs &a) { a.visitIen = QStringLiteral("457"); }},
        {f::Provider, [](VPedSaveArgs &a) { a.provider = QStringLiteral("10"); }},
        {f::Comprehension, [](VPedSaveArgs &a) { a.comprehension = QStringLiteral("2"); }},
        {f::TrainingType, [](VPedSaveArgs &a) { a.trainingType = QStringLiteral("G"); }},
        {f::Minutes, [](VPedSaveArgs &a) { a.minutes = QStringLiteral("20"); }},
        {f::Comment, [](VPedSaveArgs &a) { a.comment = QStringLiteral("Portions"); }},
        {f::Outcome, [](VPedSaveArgs &a) { a.outcome = QStringLiteral("GM"); }},
        {f::Objective, [](VPedSaveArgs &a) { a.objective = QStringLiteral("Walk daily"); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.field.toStdString());
        VPedSaveArgs edit = dietEvent();
        row.change(edit);
        const auto comparison = edit.sentFields().compare(stored.heldFields());
        EXPECT_EQ(comparison.verdict, modShared::ReadBack::Missing);
        EXPECT_EQ(comparison.differing, QStringList{row.field});
    }
    // A historical event: its date and place are the user's, its visit the server's.
    VPedSaveArgs historical = dietEvent();
    historical.historical = QStringLiteral("1");
    // The list still shows visit 456, so the emptied visit has to stay out of the comparison for
    // the match to be found.
    historical.visitIen.clear();
    historical.eventDate = QStringLiteral("3240301");
    historical.locationIen = QStringLiteral("12");
    historical.locationText = QStringLiteral("DEMO CLINIC");
    EXPECT_EQ(historical.sentFields().compare(stored.heldFields()).verdict, modShared::ReadBack::Found);
    // 324 + 1700 = 2024, month 03, with no day given: less exact than the listed 03/01/2024, so
    // the event date alone differs.
    historical.eventDate = QStringLiteral("3240300");
    EXPECT_EQ(historical.sentFields().compare(stored.heldFields()).differing, QStringList{f::EventDate});
    // A quick save sends seven pieces: no length, comment or outcome to compare.
    EXPECT_EQ(dietEvent().sentFields(7).names(), (QStringList{f::Topic, f::Visit, f::Provider, f::Comprehension, f::TrainingType}));
}
