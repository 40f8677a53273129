#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace modShared {

// One line of "TAVVPOV RECENT": a diagnosis the patient received at an earlier visit, its
// pieces by name (missing ones empty), as the server sends them.
struct RecentPovRecord
{
    QString visitDate; // 1: display text
    QString facility;  // 3
    QString icdCode;   // 4
    QString icdName;   // 5
    QString narrative; // 6
    QString povIen;    // 7: the visit diagnosis entry
    QString visitIen;  // 8
    QString icdIen;    // 9
    QString onsetDate; // 11: as the server sends it

    static RecentPovRecord fromLine(QStringView Line);
    // The records of a reply; none for an error reply, and the text after the last CR LF is
    // no record.
    static QList<RecentPovRecord> fromReply(const QString &Reply);
};

} // namespace modShared
