/*
 * Ties the type filter's entries to their texts and a CPT number to its entry.
 */
#include "Objects/tavProceduresViewer/HistoricalTypeIndex.h"

namespace KepTavProceduresViewer {

QString HistoricalTypeText(int Index)
{
    // The texts follow the order of HistoricalType, so a new entry needs its text at the same
    // place.
    static const char *const texts[HistoricalTypeCount] = {"Surgical",   "Medical", "Anesthesia",    "Radiology",
                                                           "Laboratory", "Dental",  "Miscellaneous", "All"};
    return Index >= 0 && Index < HistoricalTypeCount ? QString::fromLatin1(texts[Index]) : QString();
}

int HistoricalTypeIndex(qint64 Cpt)
{
    if (Cpt >= 70000 && Cpt <= 79999)
        return TypeRadiology;
    if (Cpt >= 80000 && Cpt <= 89999)
        return TypeLaboratory;
    if (Cpt >= 100000)
        return TypeMiscellaneous;
    // 99213 ends here, as does 0.
    return TypeSurgical;
}

} // namespace KepTavProceduresViewer
