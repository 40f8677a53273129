/*
 * Checks how a "^" separated line becomes one fixed row of columns. Exam lines start with E and
 * refusal lines with R and hold their fields in different orders, yet both are mapped to the same
 * column order, and fromReply does so for a whole reply of several lines.
 */
#include "Objects/tavExams/ExamRecord.h"

#include <gtest/gtest.h>

using KepTavExams::ExamRecord;

TEST(ExamRecord, ReadsExamAndRefusalLinesAndAnotherKindGivesABlankRow)
{
    const ExamRecord exam = ExamRecord::fromLine(
        QStringLiteral("E^DEPRESSION SCREENING^05/02/2023^NEGATIVE^calm^SMITH,ANN^CLINIC A^9^11^21^7001^301^A^1"));
    EXPECT_EQ(exam.columns, (QStringList{"05/02/2023", "DEPRESSION SCREENING", "NEGATIVE", "calm", "SMITH,ANN", "CLINIC A",
                                         "7001", "301", "21", "11", "9", "A", "1"}));
    EXPECT_EQ(exam.key(), "E^7001");

    // The entry number is piece 1 here but piece 10 in an exam line. Columns for which a refusal
    // has no value stay as empty strings, so positions do not shift.
    const ExamRecord refusal = ExamRecord::fromLine(
        QStringLiteral("R^8001^x^y^22^ALCOHOL SCREENING^9^SMITH,ANN^11/20/2023^^REFUSED SERVICE^no time"));
    EXPECT_EQ(refusal.columns, (QStringList{"11/20/2023", "ALCOHOL SCREENING", "REFUSED SERVICE", "no time", "SMITH,ANN", "",
                                            "8001", "", "22", "", "9", "", ""}));
    EXPECT_EQ(refusal.key(), "R^8001");

    for (const char *line : {"X^a^b^c", "", "e^1^2"}) {
        const ExamRecord other = ExamRecord::fromLine(QString::fromLatin1(line));
        EXPECT_EQ(other.columns, QStringList(ExamRecord::ColumnCount)) << line;
        EXPECT_EQ(other.key(), "") << line;
    }
    const ExamRecord shortOne = ExamRecord::fromLine(QStringLiteral("E^VISION"));
    EXPECT_EQ(shortOne.columns.value(ExamRecord::ColExam), "VISION");
    EXPECT_EQ(shortOne.key(), "E^");
    EXPECT_EQ(ExamRecord::fromReply(QStringLiteral("E^a\r\nR^b\r\n")).size(), 2);
    EXPECT_TRUE(ExamRecord::fromReply(QStringLiteral("-1^No patient\r\n")).isEmpty());
}
