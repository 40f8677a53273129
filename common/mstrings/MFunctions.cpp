/*
 * Cuts, counts and replaces the delimited pieces of M strings, builds quoted subscripts, and
 * searches and sorts lines by one piece. pieceRange turns piece numbers into offsets; PieceView
 * slices the caller's text with them, and Piece, IndexOfPiece and SortByPiece read through that
 * view, which is good only while the text is unchanged. SetPiece takes the parts to keep from the
 * same walk and rebuilds the string around the new value.
 */
#include "common/mstrings/MFunctions.h"

#include "common/mstrings/CommaText.h"
#include "common/mstrings/ScanText.h"
#include "platform/Error.h"
#include "platform/text/AsciiCase.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace zv {

namespace {

// Finds `delim` at or after `from`; -1 when absent.
inline qsizetype findDelimiter(QStringView text, QStringView delim, qsizetype from)
{
    // Reads d[0] at once, so the delimiter must not be empty; PieceCount checks that before
    // calling.
    const char16_t *s = text.utf16();
    const char16_t *d = delim.utf16();
    const qsizetype dlen = delim.size();
    const qsizetype n = text.size();
    while (true) {
        const qsizetype at = scan::findChar(s, from, n, d[0]);
        if (at < 0 || dlen == 1)
            return at;
        if (at + dlen > n)
            return -1;
        qsizetype k = 1;
        while (k < dlen && s[at + k] == d[k])
            ++k;
        if (k == dlen)
            return at;
        // Resumes one character on, not dlen, so that CR CR LF still matches at its second CR.
        from = at + 1;
    }
}

// The range of pieces first..last as [start, end) offsets; false when nothing is selected.
// 64-bit counters so that last = INT_MAX + 1 (from SetPiece) is fine.
bool pieceRange(QStringView text, QStringView delim, qint64 first, qint64 last,
                qsizetype *startOut, qsizetype *endOut)
{
    // An empty range is a normal request: SetPiece asks for pieces 1 to 0 when there is nothing to
    // keep in front.
    if (text.isEmpty() || delim.isEmpty() || last < first || first < 1)
        return false;
    // The delimiter's first character is walked block by block (a search started afresh for
    // each piece costs a mispredicted loop end each, a third of a long reply's walk); a longer
    // delimiter is matched from there, and a match hides the occurrences inside it.
    const char16_t *s = text.utf16();
    const char16_t *d = delim.utf16();
    const qsizetype n = text.size();
    const qsizetype dlen = delim.size();
    scan::CharPositions positions(s, n, d[0]);
    // counter numbers the piece being walked, start stays -1 until piece first is reached, and end
    // stays n when the text runs out before last. In a^b^c, piece 2 starts at offset 2; the second
    // caret, at 3, lifts counter to 3 and ends it.
    qint64 counter = 1;
    qsizetype start = first == 1 ? 0 : -1;
    qsizetype end = n;
    if (dlen == 1) {
        // One character: its occurrences cannot overlap, and each is a delimiter.
        while (true) {
            const qsizetype at = positions.next();
            if (at < 0)
                break;
            ++counter;
            if (counter > last) {
                end = at;
                break;
            }
            if (counter == first)
                start = at + 1;
        }
        if (start < 0)
            return false;
        *startOut = start;
        *endOut = end;
        return true;
    }
    qsizetype pos = 0; // where the piece being walked starts
    while (true) {
        const qsizetype at = positions.next();
        if (at < 0 || at + dlen > n)
            break;
        // Skips a hit inside the delimiter just matched: with ^^ as delimiter, ^^^ matches at 0
        // and the caret at 1 belongs to that match.
        if (at < pos)
            continue;
        // CR LF, the delimiter of every list reply, compared at once.
        const bool match = dlen == 2 ? s[at + 1] == d[1] : std::equal(d + 1, d + dlen, s + at + 1);
        if (!match)
            continue;
        ++counter;
        if (counter > last) {
            end = at;
            break;
        }
        pos = at + dlen;
        if (counter == first)
            start = pos;
    }
    if (start < 0)
        return false;
    *startOut = start;
    *endOut = end;
    return true;
}

inline qint64 effectiveLast(int first, int last)
{
    return last == PieceOmitted ? first : last;
}

QString quoted(QStringView value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += u'"';
    for (QChar c : value) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
    return out;
}

} // namespace

// An empty piece and a missing piece both come back as an empty view, so isEmpty cannot tell them
// apart.
QStringView PieceView(QStringView text, QStringView delimiter, int first, int last)
{
    qsizetype start = 0;
    qsizetype end = 0;
    if (!pieceRange(text, delimiter, first, effectiveLast(first, last), &start, &end))
        return {};
    return text.sliced(start, end - start);
}

QStringView PieceView(QStringView text, QChar delimiter, int first, int last)
{
    return PieceView(text, QStringView(&delimiter, 1), first, last);
}

QString Piece(QStringView text, QStringView delimiter, int first, int last)
{
    return PieceView(text, delimiter, first, last).toString();
}

QString Piece(QStringView text, QChar delimiter, int first, int last)
{
    return PieceView(text, QStringView(&delimiter, 1), first, last).toString();
}

int PieceCount(QStringView text, QStringView delimiter)
{
    if (delimiter.isEmpty())
        return 0;
    if (text.isEmpty())
        return 1;
    qint64 count = 1;
    qsizetype pos = 0;
    while (true) {
        const qsizetype at = findDelimiter(text, delimiter, pos);
        if (at < 0)
            break;
        ++count;
        // Continues behind the whole match, the same rule pieceRange follows, so that counts and
        // piece numbers agree.
        pos = at + delimiter.size();
    }
    return int(std::min<qint64>(count, INT_MAX));
}

int PieceCount(QStringView text, QChar delimiter)
{
    return PieceCount(text, QStringView(&delimiter, 1));
}

void SetPiece(QString &text, QStringView delimiter, QStringView value, int first, int last)
{
    // 64-bit, so that lastPiece + 1 cannot overflow for PieceToEnd. An omitted last takes first
    // before it is raised to 1: first 0 alone changes nothing, while 0 to 2 replaces pieces 1 and
    // 2.
    const qint64 lastPiece = effectiveLast(first, last);
    const qint64 firstPiece = std::max(first, 1);
    if (lastPiece < firstPiece)
        return;
    if (delimiter.isEmpty()) {
        text = value.toString();
        return;
    }
    qsizetype start = 0;
    qsizetype end = 0;
    // head and tail are views into text, so text must stay untouched until out is complete.
    QStringView head;
    if (pieceRange(text, delimiter, 1, firstPiece - 1, &start, &end))
        head = QStringView(text).sliced(start, end - start);
    QStringView tail;
    if (pieceRange(text, delimiter, lastPiece + 1, qint64(INT_MAX) + 1, &start, &end))
        tail = QStringView(text).sliced(start, end - start);

    // An empty head counts as one piece, so piece 1 needs no filler. Setting piece 5 of a^b to X
    // keeps 2 pieces and adds 3 delimiters: a^b^^^X.
    const qint64 fillers = firstPiece - PieceCount(head, delimiter);
    QString out;
    out.reserve(head.size() + std::max<qint64>(fillers, 0) * delimiter.size() + value.size()
                + (tail.isEmpty() ? 0 : delimiter.size() + tail.size()));
    out += head;
    for (qint64 i = 0; i < fillers; ++i)
        out += delimiter;
    out += value;
    if (!tail.isEmpty()) {
        out += delimiter;
        out += tail;
    }
    text = std::move(out);
}

QString Xlate(QStringView text, QStringView from, QStringView to)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // A character repeated in from follows its first place there. With from "-." and to "_",
        // a-b.c gives a_bc: the point has index 1, past the end of to.
        const qsizetype p = from.indexOf(c);
        if (p < 0)
            out += c;
        else if (p < to.size())
            out += to[p];
    }
    return out;
}

QString RepeatStr(QStringView text, int count)
{
    if (count <= 0 || text.isEmpty())
        return {};
    return text.toString().repeated(count);
}

QString BuildSubscript(const TaggedValueList &values)
{
    QString out;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString s = ConstToStr(values[i]);
        if (s.isEmpty())
            throw Error(QStringLiteral("Null subscript"));
        if (i > 0)
            out += u',';
        out += quoted(s);
    }
    return out;
}

QString BuildSubscript(QStringView commaText)
{
    QString out;
    const QStringList items = SplitCommaText(commaText);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += u',';
        out += quoted(items[i]);
    }
    return out;
}

int IndexOfPiece(QStringView value, QStringView delimiter, const QStringList &lines,
                 int pieceNumber, bool caseSensitive)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A line with too few pieces yields an empty view, so a case-sensitive search for an empty
        // value matches it.
        const QStringView piece = PieceView(lines[i], delimiter, pieceNumber);
        // Case-blind matching of server texts is ASCII-only, as everywhere at the wire.
        const bool match = caseSensitive ? piece == value : text::asciiEqualsNoCase(piece, value);
        if (match)
            return int(i);
    }
    return -1;
}

void SortByPiece(QStringList &lines, QChar delimiter, int pieceNumber, bool caseSensitive)
{
    if (lines.size() < 2)
        return;
    // Braces are needed: with parentheses this would declare a function.
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    const QStringView delim(&delimiter, 1);
    // Cuts both pieces anew on each call, since exchanges move the lines. as_const picks the
    // indexing that does not detach the list.
    auto compare = [&](qsizetype i, qsizetype j) {
        return collator.compare(PieceView(std::as_const(lines)[i], delim, pieceNumber),
                                PieceView(std::as_const(lines)[j], delim, pieceNumber));
    };

    // The list's own quicksort, the pivot followed by index through the exchanges, so lines
    // with equal pieces end in the same order as they always have.
    auto quickSort = [&](auto &&self, qsizetype l, qsizetype r) -> void {
        qsizetype i = 0;
        do {
            i = l;
            qsizetype j = r;
            qsizetype p = (l + r) / 2;
            do {
                // The scans halt at the pivot at the latest, where compare gives 0, or at a line
                // an earlier exchange moved, so they need no bounds check.
                while (compare(i, p) < 0)
                    ++i;
                while (compare(j, p) > 0)
                    --j;
                if (i <= j) {
                    if (i != j)
                        lines.swapItemsAt(i, j);
                    // The pivot is an index, so it must move with its line. Pieces 3, 1, 2 start
                    // with p = 1; exchanging 0 and 1 gives 1, 3, 2 and p becomes 0.
                    if (p == i)
                        p = j;
                    else if (p == j)
                        p = i;
                    ++i;
                    --j;
                }
            } while (i <= j);
            // Only the left part recurses; the outer loop takes the right part, i to r, by moving
            // l up.
            if (l < j)
                self(self, l, j);
            l = i;
        } while (i < r);
    };
    quickSort(quickSort, 0, lines.size() - 1);
}

} // namespace zv
