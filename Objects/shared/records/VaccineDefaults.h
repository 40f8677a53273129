#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace modShared {

// The reply of "TAVVIMM LOADIMM": a vaccine's defaults for this patient (its first record)
// and the patient's contraindications for it (piece 2 of every further record).
struct VaccineDefaults
{
    QString lotIen;     // 1: the default lot's entry number, may be empty
    QString volume;     // 2
    QString sheetDate;  // 3: the information sheet's date, FileMan form
    QStringList contraindications;

    // Nothing for an error reply or a reply without a first record.
    static std::optional<VaccineDefaults> fromReply(const QString &Reply);
};

} // namespace modShared
