#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace modShared {

// One line of "TAVCPTPR GETITEMS": an item of a super-bill, its pieces by name (missing ones
// empty). The line itself is kept: the control keeps it as the item's record and changes
// its visit entry piece in place.
struct SuperBillItemRecord
{
    QString line;
    QString cptIen;         // 1: the procedure's internal number
    QString cptCode;        // 2
    QString cptName;        // 3: the short name
    QString itemName;       // 4: the item's own narrative
    QString frequency;      // 5
    QString visitEntryIen;  // 6: the visit's procedure entry for the item; empty when not on the visit
    QString unitCharge;     // 7
    QString frequencyRank;  // 8
    QString itemIen;        // 9: the item's identity
    QString description;    // 11: the procedure's long text

    bool isOnVisit() const { return !visitEntryIen.isEmpty(); }

    static SuperBillItemRecord fromLine(QStringView Line);
    // The records of a reply; none for an error reply, and the text after the last CR LF is
    // no record.
    static QList<SuperBillItemRecord> fromReply(const QString &Reply);
};

} // namespace modShared
