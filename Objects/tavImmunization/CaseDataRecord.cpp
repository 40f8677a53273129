#include "Objects/tavImmunization/CaseDataRecord.h"

#include "Objects/shared/SharedText.h"
#include "Objects/tavImmunization/CaseDataArgs.h"
#include "platform/text/AsciiCase.h"

namespace KepTavImmunization {

namespace {

// The code of a named list entry: its index ("0" to "4"), or the name itself when it is none.
QString indexCode(const QStringList &Names, const QString &Name)
{
    for (qsizetype i = 0; i < Names.size(); ++i) {
        if (modShared::EqualsNoCase(Names.at(i), Name))
            return QString::number(i);
    }
    return Name;
}

} // namespace

zv::HeldFields CaseDataRecord::held() const
{
    namespace f = casefield;
    zv::HeldFields held;
    const auto show = [&](int N, const QString &Name, const QString &Value) {
        if (lines.size() >= N)
            held.set(Name, Value);
    };
    show(1, f::status, line(1).isEmpty() ? QStringLiteral("1") : QString());
    show(1, f::inactiveDate, line(1));
    show(4, f::parent, line(4));
    show(6, f::manager, line(6));
    show(7, f::mother, zv::text::asciiUpper(line(7).left(1)));
    show(9, f::moved, line(9));
    show(11, f::other, line(11));
    show(13, f::risk, line(13).isEmpty() ? QString() : indexCode(CaseRisks(), line(13)));
    // A reason is coded by its first letter, as the form sends it.
    const QString reason = line(15);
    show(15, f::reason, CaseReasons().contains(reason, Qt::CaseInsensitive) ? zv::text::asciiLower(reason.left(1)) : reason);
    return held;
}

CaseDataRecord CaseDataRecord::fromReply(const QString &Reply)
{
    CaseDataRecord r;
    // No case data on file: every value is empty.
    if (Reply.trimmed().isEmpty()) {
        r.lines = QStringList(15);
        return r;
    }
    r.lines = Reply.split(QStringLiteral("\r\n"));
    // The reply's last line ends with CR LF too: what follows it is no line.
    if (!r.lines.isEmpty() && r.lines.last().isEmpty())
        r.lines.removeLast();
    return r;
}

} // namespace KepTavImmunization
