#pragma once

#include <QString>
#include <QStringView>

// The problem list's own order: by priority when it sorts by that column (no priority counts
// as 999, after 1 to 5), then by problem ID (prefix without regard to case, then the number),
// then by the "Modified" date (texts that are no dates first). A sort reads each row's key
// once; the date is read only for rows whose IDs tie.
namespace KepTavProblem {

class ProblemSortKey
{
public:
    ProblemSortKey() = default;
    ProblemSortKey(QStringView ID, QStringView Priority, QStringView Modified);

    int priority() const { return m_priority; }
    const QString &prefix() const { return m_prefix; }
    double number() const { return m_number; }

    // 1, 0 or -1 as the dates of the "Modified" texts compare (the shared date comparison).
    int compareModified(const ProblemSortKey &Other) const;

private:
    void readDate() const;

    int m_priority = 999;
    QString m_prefix;
    double m_number = 0;
    QString m_modified;
    mutable qint8 m_dateState = 0; // 0 unread, 1 a date, 2 no date
    mutable qint64 m_date = 0;
};

// Negative when A comes first; ByPriority starts with the priority, Ascending false reverses.
int CompareProblemKeys(const ProblemSortKey &A, const ProblemSortKey &B, bool ByPriority, bool Ascending);

} // namespace KepTavProblem
