#pragma once

#include "common/session/SentFields.h"

#include <QString>
#include <QStringList>

namespace KepTavImmunization {

// The field names the case data's store and its read share.
namespace casefield {
inline const QString manager = QStringLiteral("the case manager");
inline const QString parent = QStringLiteral("the parent or guardian");
inline const QString other = QStringLiteral("the other information");
inline const QString status = QStringLiteral("the registry status");
inline const QString inactiveDate = QStringLiteral("the inactive date");
inline const QString reason = QStringLiteral("the inactive reason");
inline const QString moved = QStringLiteral("the place moved or treated elsewhere");
inline const QString risk = QStringLiteral("the forecast risk");
inline const QString mother = QStringLiteral("the mother's HBsAg status");
} // namespace casefield

// The reply of "TAVVIMM GETCASE": the patient's case data, one value a CR LF line.
struct CaseDataRecord
{
    QStringList lines;

    // Line N, from 1, trimmed; "" beyond the reply's end.
    QString line(int N) const { return lines.value(N - 1).trimmed(); }
    // What the server holds, by the names CaseDataArgs::fields() sends them under, in the form
    // sent (the reason, risk and mother's status as codes). A line the reply lacks is not shown.
    zv::HeldFields held() const;

    static CaseDataRecord fromReply(const QString &Reply);
};

} // namespace KepTavImmunization
