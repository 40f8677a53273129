#pragma once

#include "common/session/SentFields.h"

#include <QString>

namespace modShared {

// The fields of an ICD procedure that a visit's services do not list.
namespace vprcField {
inline const QString infection = QStringLiteral("the infection flag");
inline const QString operatingProvider = QStringLiteral("the operating provider");
inline const QString anesthesiologist = QStringLiteral("the anesthesiologist");
inline const QString anesthesiaTime = QStringLiteral("the anesthesia time");
} // namespace vprcField

// The argument of "TAVVPRC SET": one ICD procedure of a visit.
struct VPrcSaveArgs
{
    // Basic names the procedure only (a super-bill association).
    enum Length { Basic = 4, Full = 12 };

    QString visitEntry;        // 1: the entry being changed; empty adds one
    QString procedureIen;      // 2: empty stores the uncoded operation
    QString visitIen;          // 3
    QString dfn;               // 4
    QString diagnosis;         // 6: ICD entry of the visit diagnosis it is for
    QString principal;         // 7: "Y" or "N"
    QString narrative;         // 8
    QString infection;         // 9: "Y" or "N"
    QString operatingProvider; // 10
    QString anesthesiologist;  // 11
    QString anesthesiaTime;    // 12

    // The pieces joined by "^", none of them carrying "^", CR or LF of its own.
    QString text(Length length = Full) const;
    // Every field the pieces of Length carry, under the names of vcptField and these: the
    // code as the ICD procedure's entry. On a change an emptied field is one sent too.
    zv::SentFields sentFields(Length length = Full) const;
};

} // namespace modShared
