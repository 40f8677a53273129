/*
 * Turns a row's ID, priority and modified text into a sort key and compares two such keys. The
 * constructor reads everything but the date, which compareModified reads on first need and caches
 * in mutable members. Const comparisons therefore write to the keys, so one key must not be
 * compared from two threads at once.
 */
#include "Objects/tavProblem/ProblemOrder.h"

#include "Objects/shared/SharedText.h"
#include "platform/text/AsciiCase.h"

#include <QDate>

namespace KepTavProblem {
namespace {

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The number an ID's number part reads as: blanks skipped, a sign, then digits and points;
// anything that does not read as a number is 0 (as the shared ID comparison reads it).
double idNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        ++i;
    while (i < text.size() && (text.at(i).isDigit() || text.at(i) == u'.'))
        ++i;
    bool ok = false;
    // Reading stops at the first other character, so "12a" gives 12; "1.2.3" does not convert as a
    // whole and gives 0, as does an empty text.
    const double value = text.sliced(start, i - start).toDouble(&ok);
    return ok ? value : 0;
}

int priorityOf(QStringView text)
{
    if (text.isEmpty())
        return 999;
    // A single digit is read directly, which spares the string that the shared conversion needs.
    if (text.size() == 1 && isDigit(text.front()))
        return text.front().unicode() - u'0';
    return modShared::ToLongDefault(text.toString(), 999);
}

// "m/d/yyyy", the form the server sends; anything else goes to the shared date reading.
std::optional<qint64> plainDate(QStringView text)
{
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    for (const QChar c : text) {
        if (isDigit(c)) {
            parts[part] = parts[part] * 10 + (c.unicode() - u'0');
            // Four digits at most in a part also keep the running number far from overflow.
            if (++digits[part] > 4)
                return std::nullopt;
        } else if (c == u'/' && part < 2) {
            ++part;
        } else {
            return std::nullopt;
        }
    }
    // "3/7/2024" passes with 1, 1 and 4 digits; "3/7/24" does not and is left to the shared
    // reading.
    if (part != 2 || digits[0] == 0 || digits[0] > 2 || digits[1] == 0 || digits[1] > 2 || digits[2] != 4)
        return std::nullopt;
    const QDate date(parts[2], parts[0], parts[1]);
    if (!date.isValid())
        return std::nullopt;
    // Days scaled to seconds: dates one day apart differ by 86400.
    return date.toJulianDay() * 86400;
}

} // namespace

ProblemSortKey::ProblemSortKey(QStringView ID, QStringView Priority, QStringView Modified)
    : m_priority(priorityOf(Priority))
    , m_modified(Modified.toString())
{
    // "<prefix>-<number>"; without a second "-" piece the whole ID is the number.
    const qsizetype dash = ID.indexOf(u'-');
    // "ABC-12" gives the prefix ABC and the number 12, and "ABC-12-3" still gives 12. "ABC-" has
    // no second piece, so the prefix stays empty and the whole text reads as 0.
    QStringView number = ID;
    if (dash >= 0) {
        const qsizetype next = ID.indexOf(u'-', dash + 1);
        const QStringView second = next < 0 ? ID.sliced(dash + 1) : ID.sliced(dash + 1, next - dash - 1);
        if (!second.isEmpty()) {
            m_prefix = ID.first(dash).toString();
            number = second;
        }
    }
    m_number = idNumber(number);
}

void ProblemSortKey::readDate() const
{
    std::optional<qint64> date = plainDate(QStringView(m_modified).trimmed());
    if (!date && !m_modified.trimmed().isEmpty())
        date = modShared::DateTextKey(m_modified);
    m_dateState = date ? 1 : 2;
    m_date = date.value_or(0);
}

int ProblemSortKey::compareModified(const ProblemSortKey &Other) const
{
    if (m_dateState == 0)
        readDate();
    if (Other.m_dateState == 0)
        Other.readDate();
    if (m_dateState == 1 && Other.m_dateState == 1)
        return m_date == Other.m_date ? 0 : (m_date > Other.m_date ? 1 : -1);
    if (Other.m_dateState == 1)
        return -1;
    if (m_dateState == 1)
        return 1;
    // Neither text is a date, so the texts themselves decide, without regard to ASCII case.
    const int c = zv::text::asciiCompareNoCase(m_modified, Other.m_modified);
    return c == 0 ? 0 : (c > 0 ? 1 : -1);
}

int CompareProblemKeys(const ProblemSortKey &A, const ProblemSortKey &B, bool ByPriority, bool Ascending)
{
    int result = 0;
    if (ByPriority)
        result = A.priority() == B.priority() ? 0 : (A.priority() > B.priority() ? 1 : -1);
    if (result == 0) {
        const int byPrefix = zv::text::asciiCompareNoCase(A.prefix(), B.prefix());
        if (byPrefix != 0)
            result = byPrefix > 0 ? 1 : -1;
        else if (A.number() != B.number())
            result = A.number() > B.number() ? 1 : -1;
    }
    if (result == 0)
        result = A.compareModified(B);
    // The whole result is negated, so in descending order the IDs within one priority run
    // downwards too.
    return Ascending ? result : -result;
}

} // namespace KepTavProblem
