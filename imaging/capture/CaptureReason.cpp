/*
 * Flattens a reply of several lines into one clause without a closing full stop, so a caller can
 * set it inside its own sentence.
 */
#include "imaging/capture/CaptureReason.h"

#include <QLatin1Char>
#include <QRegularExpression>
#include <QStringList>

namespace zvImaging70 {

QString ReasonClause(const QString &Text)
{
    static const QRegularExpression breaks(QStringLiteral("[\r\n]+"));
    QStringList parts;
    for (const QString &line : Text.split(breaks)) {
        if (!line.trimmed().isEmpty())
            parts << line.trimmed();
    }
    QString out = parts.join(QLatin1Char(' '));
    // "Failed.\r\nRetry.." becomes "Failed. Retry"; only the stops at the very end go.
    while (out.endsWith(QLatin1Char('.')))
        out.chop(1);
    return out.isEmpty() ? QStringLiteral("no reason was given") : out;
}

} // namespace zvImaging70
