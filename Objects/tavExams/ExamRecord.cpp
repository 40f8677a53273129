/*
 * Turns the lines of a patient's exam reply into grid rows. The first piece of a line picks a
 * table that says which piece fills each column, and the row's key is built afterwards from the
 * kind and the entry number column.
 */
#include "Objects/tavExams/ExamRecord.h"

#include "Objects/shared/records/RecordReply.h"

namespace KepTavExams {

ExamRecord ExamRecord::fromLine(const QString &Line)
{
    const modShared::RecordPieces p(Line);
    ExamRecord r;
    r.columns = QStringList(ColumnCount);
    const QString kind = p[1];
    if (kind == QLatin1String("E")) {
        r.kind = Exam;
        const int pieceOf[ColumnCount] = {3, 2, 4, 5, 6, 7, 11, 12, 10, 9, 8, 13, 14};
        for (int c = 0; c < ColumnCount; ++c)
            r.columns[c] = p[pieceOf[c]];
    } else if (kind == QLatin1String("R")) {
        r.kind = Refusal;
        // No location and no visit: a refusal belongs to no encounter.
        const int pieceOf[ColumnCount] = {9, 6, 11, 12, 8, 0, 2, 0, 5, 0, 7, 0, 10};
        for (int c = 0; c < ColumnCount; ++c)
            r.columns[c] = p[pieceOf[c]];
    }
    return r;
}

QList<ExamRecord> ExamRecord::fromReply(const QString &Reply)
{
    return modShared::ReadReplyRecords<ExamRecord>(Reply);
}

QString ExamRecord::key() const
{
    // The entry number came from piece 11 of an exam line or piece 2 of a refusal line, so
    // R^57^... gives "R^57".
    switch (kind) {
    case Exam:
        return QStringLiteral("E^") + columns[ColVExamIen];
    case Refusal:
        return QStringLiteral("R^") + columns[ColVExamIen];
    case Other:
        break;
    }
    return {};
}

} // namespace KepTavExams
