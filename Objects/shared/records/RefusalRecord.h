#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace modShared {

// One refusal line of "TAVREF GET" (and of "TAVVEXAM GET", there with "R" in piece 1): its
// pieces by name, missing ones empty, as the server sends them.
struct RefusalRecord
{
    QString kind;         // 1: "R" in the exam replies
    QString refusalIen;   // 2
    QString typeName;     // 4: "MEASUREMENTS", "EXAM", ...
    QString itemIen;      // 5: the refused item
    QString itemName;     // 6
    QString providerIen;  // 7
    QString providerName; // 8
    QString refusedDate;  // 9: a date text
    QString locked;       // 10: "1" when the refusal may not be changed
    QString reason;       // 11
    QString comment;      // 12

    bool isLocked() const { return locked == QLatin1String("1"); }

    static RefusalRecord fromLine(QStringView Line);
    // The records of a reply; none for an error reply, and the text after the last CR LF is
    // no record.
    static QList<RefusalRecord> fromReply(const QString &Reply);
};

} // namespace modShared
