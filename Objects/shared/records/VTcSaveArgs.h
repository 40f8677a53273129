#pragma once

#include "common/session/SentFields.h"

#include <QString>

namespace modShared {

// The argument of "TAVVTC SET": one transaction code of a visit.
struct VTcSaveArgs
{
    // Full adds the super-bill's duplicate flag.
    enum Length { Basic = 4, Full = 5 };

    QString visitEntry;   // 1: the entry being changed; empty adds one
    QString codeIen;      // 2
    QString visitIen;     // 3
    QString dfn;          // 4
    QString noDuplicates; // 5

    // The pieces joined by "^", none of them carrying "^", CR or LF of its own.
    QString text(Length length = Basic) const;
    // The field it carries: the code (vcptField::code) as the transaction code's entry.
    zv::SentFields sentFields() const;
};

} // namespace modShared
