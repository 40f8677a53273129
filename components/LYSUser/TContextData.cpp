/*
 * Converts the server's user reply into a record, and the record into and out of the host's
 * name=value context text. The text carries only the handle and the name, and only the handle is
 * read back, so the other attributes have to come from a server reply.
 */
#include "components/LYSUser/TContextData.h"

#include "common/mstrings/MFunctions.h"
#include "common/utility/Utility.h"
#include "platform/text/AsciiCase.h"

#include <QRegularExpression>
#include <QStringList>

namespace LYSUser {

namespace {

// The "%s" is literal text that nothing here fills in; writing and reading share this constant and
// so must agree.
const QString kHandleName = QStringLiteral("User.ID.[%s]Logon.Zovanti");
const QString kNameName = QStringLiteral("User.CO.Name");

// The whole trimmed text must be a number that fits an int: " 12 " gives 12, while "12A" or an
// empty piece gives the fallback.
int numberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

TContextData TContextData::FromUserInfo(const QString &Reply)
{
    // Only the first line counts, and a carriage return would otherwise stay at the end of the
    // service name.
    const QString record = Reply.section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r'));
    auto piece = [&](int n) { return zv::Piece(record, u'^', n); };
    TContextData d;
    d.Handle = numberOr(piece(1), 0);
    d.Name = piece(2);
    d.UserClass = numberOr(piece(3), 0);
    d.CanSignOrders = zv::StrToBool(piece(4));
    d.IsProvider = zv::StrToBool(piece(5));
    d.OrderRole = numberOr(piece(6), 0);
    d.NoOrdering = zv::StrToBool(piece(7));
    const QString timeOuts = piece(8);
    // "600;;15" gives 600, 300 and 15, while an explicit 0 stays 0. An empty reply therefore has
    // Handle 0 but non-zero time-outs, so isClear() is false for it; test Handle to learn whether
    // there is a user.
    d.TimeOut = numberOr(zv::Piece(timeOuts, u';', 1), 300);
    d.TimeOut2 = numberOr(zv::Piece(timeOuts, u';', 2), 300);
    d.CountDown = numberOr(zv::Piece(timeOuts, u';', 3), 10);
    d.Service = numberOr(piece(9), 0);
    d.ServiceName = piece(10);
    return d;
}

QString TContextData::ContextText() const
{
    QString text = kHandleName + QLatin1Char('=') + QString::number(Handle) + QStringLiteral("\r\n");
    if (!Name.isEmpty())
        text += kNameName + QLatin1Char('=') + Name + QStringLiteral("\r\n");
    return text;
}

int HandleFromContextText(const QString &Data)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString &line : Data.split(lineBreak)) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        // The first line with this name decides, even when its value is not a number. The name is
        // not trimmed, so a space before the equals sign prevents a match.
        if (zv::text::asciiEqualsNoCase(line.left(equals), kHandleName))
            return numberOr(line.mid(equals + 1), 0);
    }
    return 0;
}

} // namespace LYSUser
