#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace KepTavIcdPickList {

// One line of "TAVICDPR GETITEMS": an item of an ICD pick list, its pieces by name (missing
// ones empty), as the server sends them.
struct IcdItemRecord
{
    QString line;        // the whole record
    QString icdIen;      // 1
    QString icdCode;     // 2
    QString icdName;     // 3
    QString narrative;   // 4: the provider narrative
    QString frequency;   // 5
    QString povIen;      // 6: the visit diagnosis coding it on the visit asked about, "" for none
    QString rank;        // 7: the frequency rank
    QString itemIen;     // 8
    QString description; // 9

    // The ICD IEN as a whole number; false when piece 1 is none.
    bool icdNumber(int &Number) const;

    static IcdItemRecord fromLine(QStringView Line);
    // The records of a reply; none for an error reply, and the text after the last CR LF is
    // no record.
    static QList<IcdItemRecord> fromReply(const QString &Reply);
};

} // namespace KepTavIcdPickList
