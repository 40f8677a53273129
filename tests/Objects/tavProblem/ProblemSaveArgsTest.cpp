/*
 * Checks the caret-separated text sent to save a problem or a note against exact strings. Each
 * problem row changes a field or two of one base problem, so its difference from the first row
 * shows what that choice does.
 */
#include "Objects/tavProblem/ProblemSaveArgs.h"

#include <gtest/gtest.h>

using namespace KepTavProblem;

TEST(ProblemSaveArgs, PiecesForEachChoice)
{
    struct Row
    {
        const char *name;
        ProblemSaveFields fields;
        const char *expected;
    };
    // Its pieces in order are code, narrative, facility, onset, history class, status, patient,
    // problem ien, number and priority. Status and priority stay at their defaults, which give A
    // and an empty last piece.
    const auto base = [] {
        ProblemSaveFields f;
        f.narrative = QStringLiteral("ASTHMA");
        f.facilityIEN = QStringLiteral("500");
        f.dfn = QStringLiteral("7");
        f.number = QStringLiteral("12");
        f.onset = QStringLiteral("03/04/2024");
        return f;
    };
    auto with = [&](auto change) {
        ProblemSaveFields f = base();
        change(f);
        return f;
    };
    const Row rows[] = {
        {"uncoded, active, new, priority never set", base(), ".9999^ASTHMA^500^03/04/2024^^A^7^^12^"},
        {"tag wins", with([](auto &f) { f.icdTag = "77"; f.icdText = "493.90 - ASTHMA"; }), "77^ASTHMA^500^03/04/2024^^A^7^^12^"},
        {"tag 0: the code before \" - \"", with([](auto &f) { f.icdTag = "0"; f.icdText = "493.90 - ASTHMA"; }),
         "493.90^ASTHMA^500^03/04/2024^^A^7^^12^"},
        {"text starting with \" - \"", with([](auto &f) { f.icdText = " - ASTHMA"; }), "^ASTHMA^500^03/04/2024^^A^7^^12^"},
        {"personal history", with([](auto &f) { f.status = 3; }), ".9999^ASTHMA^500^03/04/2024^P^I^7^^12^"},
        {"family history", with([](auto &f) { f.status = 4; }), ".9999^ASTHMA^500^03/04/2024^F^I^7^^12^"},
        {"inactive", with([](auto &f) { f.status = 2; }), ".9999^ASTHMA^500^03/04/2024^^I^7^^12^"},
        {"no onset removes it", with([](auto &f) { f.onset.clear(); }), ".9999^ASTHMA^500^@^^A^7^^12^"},
        {"priority blank removes it", with([](auto &f) { f.priority = " "; }), ".9999^ASTHMA^500^03/04/2024^^A^7^^12^@"},
        {"priority digit", with([](auto &f) { f.priority = "2"; f.problemIEN = "101"; }),
         ".9999^ASTHMA^500^03/04/2024^^A^7^101^12^2"},
        {"ID check said 1: no number", with([](auto &f) { f.number.clear(); }), ".9999^ASTHMA^500^03/04/2024^^A^7^^^"},
        {"carets and line breaks never travel", with([](auto &f) { f.narrative = "A^B\r\nC"; }),
         ".9999^A B  C^500^03/04/2024^^A^7^^12^"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ProblemSaveArgs(row.fields), QString::fromLatin1(row.expected));
    }
}

// A caret inside the note would shift the pieces after it, so it becomes a blank, as does the line
// break at the end: CHECK^BP and a newline give "CHECK BP ".
TEST(ProblemSaveArgs, NoteArguments)
{
    EXPECT_EQ(ProblemNoteSaveArgs(QStringLiteral("101"), QStringLiteral("500"), QStringLiteral("CHECK^BP\n")),
              QStringLiteral("101^^500^^CHECK BP "));
}
