#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace modShared {

// One line of "TAVCPTPR GETASSOC": what a super-bill item brings onto a visit. The reply's
// first record is the item's own procedure; the others are its associations.
struct AssociationRecord
{
    QString recordIen;       // 1: the associated record, in its own file
    QString recordName;      // 2: its display text
    QString dataType;        // 3: the data type's name
    QString autoAdd;         // 4: "1": always added with the item
    QString defaultAdd;      // 5: "1": offered ticked
    QString noDuplicates;    // 6: "1": not added twice to a visit
    QString askCharge;       // 7: "1": the charge amount is asked
    QString associationIen;  // 8: the association itself
    QString defaultQuantity; // 9
    QString typeId;          // 11: the type number the visit store goes by

    static AssociationRecord fromLine(QStringView Line);
    // The records of a reply; none for an error reply, and the text after the last CR LF is
    // no record.
    static QList<AssociationRecord> fromReply(const QString &Reply);
};

} // namespace modShared
