#pragma once

#include <QString>

namespace KepTavProceduresViewer {

// The type filter's entries, by their list index: the text is what "TAVVCPT GET" is sent.
enum HistoricalType {
    TypeSurgical, TypeMedical, TypeAnesthesia, TypeRadiology, TypeLaboratory, TypeDental, TypeMiscellaneous, TypeAll,
    HistoricalTypeCount
};
QString HistoricalTypeText(int Index);

// The filter entry a saved service of CPT internal entry number Cpt is listed under:
// radiology for 70000-79999, laboratory for 80000-89999, miscellaneous from 100000 on,
// surgical for every other number.
int HistoricalTypeIndex(qint64 Cpt);

} // namespace KepTavProceduresViewer
