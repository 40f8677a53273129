#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace KepTavExams {

// One line of "TAVVEXAM GET": an exam ("E^...") or an exam refusal ("R^..."), laid out as the
// grid's 13 columns.
struct ExamRecord
{
    // The grid's columns, in order.
    enum Column {
        ColVisitDate, ColExam, ColResult, ColComment, ColProvider, ColLocation, ColVExamIen, ColVisitIen, ColExamIen,
        ColLocIen, ColPrvIen, ColVCat, ColLocked, ColumnCount
    };
    enum Kind { Other, Exam, Refusal };

    // A short line gives empty pieces; a line of another kind gives a blank row and no key.
    static ExamRecord fromLine(const QString &Line);
    // The records of a reply: the lines before the last CR LF; none for an error reply.
    static QList<ExamRecord> fromReply(const QString &Reply);

    // "E^<VExam IEN>" or "R^<refusal IEN>"; "" for a line of another kind.
    QString key() const;

    Kind kind = Other;
    QStringList columns; // always ColumnCount texts
};

// The kind of the row whose key is Key: a refusal is told by its key, not by an empty visit.
inline bool IsRefusalKey(const QString &Key) { return Key.startsWith(QLatin1String("R^")); }
inline bool IsExamKey(const QString &Key) { return Key.startsWith(QLatin1String("E^")); }

} // namespace KepTavExams
