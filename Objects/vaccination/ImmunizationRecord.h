#pragma once

#include "common/session/SentFields.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zvVaccination {

// One record of "TAVVIMM GET": its kind (piece 1: "I" vaccination, "R" refusal, "C"
// contraindication, "F" forecast) and its "^" pieces. A short record reads as empty pieces.
struct ImmunizationRecord
{
    QString kind;
    QStringList pieces;

    // Piece N, from 1; "" beyond the record's end.
    QString piece(int N) const { return pieces.value(N - 1); }
    // Sub-piece K (from 1) of piece N at "~".
    QString sub(int N, int K) const;
    // What a vaccination or refusal holds, by the names its store sends them under
    // (VImmSaveArgs::fields(), RefusalFields()), in the form sent: the event date as a FileMan
    // date, a location as LocationKey. A piece the record is too short to carry is not shown.
    zv::HeldFields held() const;

    static ImmunizationRecord fromLine(const QString &Line);
    // The records of a reply: every record ends with CR LF, and what follows the last is not read.
    static QList<ImmunizationRecord> fromReply(const QString &Reply);
};

} // namespace zvVaccination
