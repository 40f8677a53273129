/*
 * Turns rows of cells into tab-delimited text and back, and decodes file bytes to the text that
 * can then be parsed. The writer quotes a cell only where plain text would be misread, and the
 * reader undoes that in a single forward scan, building a cell, then a row, then the list.
 */
#include "platform/grid/TabText.h"

#include "platform/text/WireCodec.h"

#include <QStringDecoder>

namespace zv::grid {

namespace {

// A quote further inside a cell needs no quoting, since the reader treats a quote as special only
// while the cell is still empty: 5"x stays as it is.
bool needsQuotes(const QString &cell)
{
    if (cell.startsWith(u'"'))
        return true;
    for (QChar c : cell) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            return true;
    }
    return false;
}

} // namespace

QString toTabText(const QList<QStringList> &rows)
{
    QString out;
    for (const QStringList &row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += u'\t';
            const QString &cell = row[i];
            if (needsQuotes(cell)) {
                out += u'"';
                // The copy leaves the caller's row untouched; the cell "a" with its quotes becomes
                // """a""".
                out += QString(cell).replace(u'"', QStringLiteral("\"\""));
                out += u'"';
            } else {
                out += cell;
            }
        }
        out += u'\n';
    }
    return out;
}

QList<QStringList> fromTabText(QStringView text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool rowOpen = false;
    while (i < n) {
        rowOpen = true;
        // No character gathered yet means that the quote opens the cell.
        if (cell.isEmpty() && text[i] == u'"') {
            // Quoted cell: runs to the closing quote that is not doubled.
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        cell += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell += text[i++];
            }
            // The cell is not stored yet: the tab, line end or end of text that follows does that,
            // and plain text after the closing quote joins it.
            continue;
        }
        const QChar c = text[i];
        if (c == u'\t') {
            row.append(cell);
            cell.clear();
            ++i;
        } else if (c == u'\n' || c == u'\r') {
            row.append(cell);
            cell.clear();
            rows.append(row);
            row.clear();
            rowOpen = false;
            i += (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
        } else {
            cell += c;
            ++i;
        }
    }
    // Text without a final line end still holds an unfinished row: a, tab, end gives two cells,
    // the second empty.
    if (rowOpen) {
        row.append(cell);
        rows.append(row);
    }
    return rows;
}

QString decodeTextFile(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes count as an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    return zv::text::fromWire(bytes);
}

} // namespace zv::grid
