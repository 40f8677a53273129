/*
 * Turns delimited records into shown text and reads the comma lists that choose the pieces. Pieces
 * are numbered from 1, and an empty piece list means the whole record.
 */
#include "controls/lists/ListDisplayRule.h"

#include <QVarLengthArray>

namespace zv {

QList<int> ParseNumberList(QStringView text, bool (*keep)(int value))
{
    QList<int> values;
    // Without this, blank text would yield one item read as 0.
    if (text.trimmed().isEmpty())
        return values;
    for (QStringView item : text.tokenize(u',')) {
        bool ok = false;
        int value = item.trimmed().toInt(&ok);
        // The 0 still has to pass keep(): "3,x,5" gives 3, 0, 5 only if keep() accepts 0.
        if (!ok)
            value = 0;
        if (keep(value)) {
            values.append(value);
            if (values.size() == MaxListNumbers)
                break;
        }
    }
    return values;
}

QString JoinNumberList(const QList<int> &values)
{
    QString out;
    for (int value : values) {
        if (!out.isEmpty())
            out += u',';
        out += QString::number(value);
    }
    return out;
}

QString BuildDisplayText(QStringView fullText, QChar delimiter, const QList<int> &pieces, QChar separator)
{
    if (pieces.isEmpty())
        return fullText.toString();

    int highest = 0;
    for (int p : pieces)
        highest = std::max(highest, p);
    // Start offsets of pieces 1..highest+1 (one past the last delimiter), found in one pass.
    QVarLengthArray<qsizetype, 48> starts;
    starts.append(0);
    const QChar *data = fullText.data();
    const qsizetype size = fullText.size();
    // Stops once the end of the highest piece is known. For "a^b^c" and piece 2, starts becomes 0,
    // 2, 4, so the piece runs from 2 up to 3: "b".
    for (qsizetype i = 0; i < size && starts.size() <= highest; ++i) {
        if (data[i] == delimiter)
            starts.append(i + 1);
    }

    QString out;
    out.reserve(size + pieces.size());
    for (int p : pieces) {
        // A piece the record lacks adds just its separator. Piece numbers must be at least 1, as p
        // - 1 is the index.
        if (p <= starts.size()) {
            const qsizetype begin = starts[p - 1];
            const qsizetype end = p < starts.size() ? starts[p] - 1 : size;
            out.append(data + begin, end - begin);
        }
        out += separator;
    }
    qsizetype keepLength = out.size();
    while (keepLength > 0 && out.at(keepLength - 1).unicode() <= u' ')
        --keepLength;
    out.truncate(keepLength);
    return out;
}

QString RecordID(QStringView fullText, QChar delimiter)
{
    const qsizetype at = fullText.indexOf(delimiter);
    return (at < 0 ? fullText : fullText.first(at)).toString();
}

qint64 RecordIEN(QStringView fullText, QChar delimiter)
{
    const qsizetype at = fullText.indexOf(delimiter);
    bool ok = false;
    // A number too large for 64 bits also fails the conversion and gives 0.
    const qint64 value = (at < 0 ? fullText : fullText.first(at)).trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

} // namespace zv
