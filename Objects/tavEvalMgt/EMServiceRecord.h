#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace KepTavEM {

// One line of "TAVVCPT GET" as the E&M control reads it: the pieces of a stored visit service
// that tell its level.
struct EMServiceRecord
{
    QString code;      // 4: the CPT code
    QString narrative; // 6: "<minutes> MINUTES" for a critical-care or transport entry
    QString diagnosis; // 7: the visit diagnosis it is for, by name (or ICD IEN)
    QString principal; // 8: "Y" for the visit's principal procedure
    QString modifier1; // 9: "<modifier IEN>~<name>"
    QString modifier2; // 10
    QString vcptIen;   // 11: the visit CPT entry
    QString quantity;  // 14

    static EMServiceRecord fromLine(QStringView Line);
    // The records of a reply; none for an error reply, and the text after the last CR LF is
    // no record.
    static QList<EMServiceRecord> fromReply(const QString &Reply);
};

} // namespace KepTavEM
