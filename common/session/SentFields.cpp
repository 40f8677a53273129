/*
 * Decides whether a record read back holds what a step sent. SentFields keeps a name, a value and
 * a comparison rule per field; compare walks them against a HeldFields and sorts the names into
 * differing and unshown, from which the verdict follows. BestOf merges the verdicts of several
 * candidate records.
 */
#include "common/session/SentFields.h"

#include "platform/text/AsciiCase.h"

namespace zv {

bool SameText(const QString &Sent, const QString &Held)
{
    return text::asciiEqualsNoCase(QStringView(Sent).trimmed(), QStringView(Held).trimmed());
}

bool SameNumber(const QString &Sent, const QString &Held)
{
    bool sentIsNumber = false;
    bool heldIsNumber = false;
    const double sent = Sent.trimmed().toDouble(&sentIsNumber);
    const double held = Held.trimmed().toDouble(&heldIsNumber);
    // qFuzzyCompare is relative and does not work against 0, so both sides are shifted by 1:
    // "0.50" and ".5" are compared as 1.5 and 1.5.
    if (sentIsNumber && heldIsNumber)
        return qFuzzyCompare(1 + sent, 1 + held);
    return SameText(Sent, Held);
}

HeldFields &HeldFields::set(const QString &Name, const QString &Value)
{
    // A name set twice keeps the last value. An empty value still counts as shown, so it is
    // compared.
    m_values.insert(Name, Value);
    return *this;
}

SentFields &SentFields::add(const QString &Name, const QString &Value, SameValue Same)
{
    // The fallback lets compare call the rule without a check; calling an empty std::function
    // throws.
    m_fields.append(Field{Name, Value, Same ? std::move(Same) : SameValue(SameText)});
    return *this;
}

QStringList SentFields::names() const
{
    QStringList names;
    for (const Field &field : m_fields)
        names << field.name;
    return names;
}

SentFields::Comparison SentFields::compare(const HeldFields &Held) const
{
    Comparison result;
    for (const Field &field : m_fields) {
        if (!Held.shows(field.name))
            result.unshown << field.name;
        else if (!field.same(field.value, Held.value(field.name)))
            result.differing << field.name;
    }
    // With nothing sent both lists are empty and the verdict is Found, whatever Held contains.
    result.verdict = !result.differing.isEmpty() ? ReadBack::Missing
        : !result.unshown.isEmpty()              ? ReadBack::Unreadable
                                                 : ReadBack::Found;
    return result;
}

ReadBack BestOf(const QList<ReadBack> &Verdicts)
{
    ReadBack best = ReadBack::Missing;
    for (const ReadBack verdict : Verdicts) {
        if (verdict == ReadBack::Found)
            return verdict;
        // The walk goes on after Unreadable because a later Found still wins; an empty list stays
        // Missing.
        if (verdict == ReadBack::Unreadable)
            best = verdict;
    }
    return best;
}

QString UnshownFieldsText(const QString &What, const QStringList &Unshown, const QString &Check)
{
    const QString fields = JoinNames(Unshown);
    return QStringLiteral("The server did not answer, and it cannot be told whether ") + What
        + QStringLiteral(" was stored: the server's list does not show ") + fields + QStringLiteral(". Check ") + Check
        + QStringLiteral(" before you save it again.");
}

} // namespace zv
