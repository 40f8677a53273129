#pragma once

#include <QString>

namespace KepTavItems {

// The type codes of the entries associated with a super-bill item, as the store and the
// delete forms dispatch on them.
enum TypeID : int {
    Diagnosis = 0,
    IcdProcedure = 1,
    CptProcedure = 2,
    SkinTest = 3,
    Unused = 4, // nothing is stored or deleted for it
    CptModifier = 5,
    HealthFactor = 6,
    Immunization = 7,
    EducationTopic = 8,
    TransactionCode = 9,
};

// The code in a reply piece read as a number; -1 for text that is no whole number, which
// falls to the "any other code" branch of each dispatch.
int TypeIDValue(const QString &Piece);

} // namespace KepTavItems
