#pragma once

#include "common/session/SentFields.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace KepTavSkinTest {

// One record of "TAVVSK GET": a skin test ("S") or a refusal ("R"), with its "^" pieces. A
// short record reads as empty pieces.
struct SkinTestRecord
{
    QString kind;
    QStringList pieces;

    // Piece N, from 1; "" beyond the record's end.
    QString piece(int N) const { return pieces.value(N - 1); }
    // Sub-piece K (from 1) of piece N at "~" ("<IEN>~<name>").
    QString sub(int N, int K) const;
    // What a skin test or refusal holds, by the names its store sends them under
    // (SkinTestSaveArgs::fields(), SkinRefusalFields()), in the form sent: the result as its
    // code, a location as LocationKey. A piece the record is too short to carry is not shown.
    zv::HeldFields held() const;

    static SkinTestRecord fromLine(const QString &Line);
    // The records of a reply: every record ends with CR LF, and what follows the last is not read.
    static QList<SkinTestRecord> fromReply(const QString &Reply);
};

} // namespace KepTavSkinTest
