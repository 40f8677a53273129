#pragma once

#include "Objects/shared/SharedRpc.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

namespace modShared {

// The "^" pieces of one record, numbered from 1; a piece past the last one is empty. The
// record is cut once and a piece becomes a text only when it is read.
class RecordPieces
{
public:
    explicit RecordPieces(QStringView Line)
    {
        qsizetype from = 0;
        for (qsizetype at = Line.indexOf(u'^'); at >= 0; at = Line.indexOf(u'^', from)) {
            m_pieces.append(Line.sliced(from, at - from));
            from = at + 1;
        }
        m_pieces.append(Line.sliced(from));
    }

    QString operator[](int N) const { return N >= 1 && N <= m_pieces.size() ? m_pieces[N - 1].toString() : QString(); }

private:
    QVarLengthArray<QStringView, 24> m_pieces;
};

// The records of a list reply, each line read by Record::fromLine. Every record ends with
// CR LF, so the text after the last one is none; an error reply ("-code^message") holds none,
// whatever its lines look like.
template <class Record>
QList<Record> ReadReplyRecords(const QString &Reply)
{
    QList<Record> records;
    if (RPCErrorCode(Reply) != 0)
        return records;
    const QStringView all(Reply);
    records.reserve(all.count(u"\r\n"));
    qsizetype start = 0;
    for (qsizetype end = all.indexOf(u"\r\n"); end >= 0; end = all.indexOf(u"\r\n", start)) {
        const QStringView line = all.sliced(start, end - start);
        if constexpr (requires { Record::fromLine(line); })
            records << Record::fromLine(line);
        else
            records << Record::fromLine(line.toString());
        start = end + 2;
    }
    return records;
}

} // namespace modShared
