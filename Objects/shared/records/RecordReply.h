#pragma once

#include "Objects/shared/SharedRpc.h"
#include "common/mstrings/RecordPieces.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <iterator>

namespace modShared {

// The pieces of a record line, as every reader here takes them.
using zv::RecordPieces;

namespace detail {

// The next line of a list reply at or after Pos (Pos moves past its CR LF); false when no CR LF
// follows, so the text after the last one is none. A lone CR or LF stays inside its line.
inline bool nextReplyLine(QStringView All, qsizetype &Pos, QStringView &Line)
{
    for (qsizetype cr = All.indexOf(u'\r', Pos); cr >= 0; cr = All.indexOf(u'\r', cr + 1)) {
        if (cr + 1 < All.size() && All[cr + 1] == u'\n') {
            Line = All.sliced(Pos, cr - Pos);
            Pos = cr + 2;
            return true;
        }
    }
    return false;
}

template <class Record>
Record readReplyLine(QStringView Line)
{
    if constexpr (requires { Record::fromLine(Line); })
        return Record::fromLine(Line);
    else
        return Record::fromLine(Line.toString());
}

} // namespace detail

// The records of a list reply read one at a time, each line by Record::fromLine when it is
// reached, so a long reply never stands as a whole list of records beside its text and a
// record's pieces can be moved on (into a grid's cells) as they are read. Every record ends
// with CR LF, so the text after the last one is none; an error reply ("-code^message") holds
// none, whatever its lines look like.
//
//     for (ProblemRecord &r : ReplyRecordReader<ProblemRecord>(reply))
//         cells[colID] = std::move(r.id);
template <class Record>
class ReplyRecordReader
{
public:
    // Keeps its own reference to the reply's text, so a temporary reply is safe.
    explicit ReplyRecordReader(const QString &Reply)
        : m_reply(RPCErrorCode(Reply) != 0 ? QString() : Reply)
    {
    }

    // Reads the next record into Out; false, Out untouched, when there is none.
    bool next(Record &Out)
    {
        QStringView line;
        if (!detail::nextReplyLine(m_reply, m_pos, line))
            return false;
        Out = detail::readReplyLine<Record>(line);
        return true;
    }

    // One pass, for a range-for; the record is the iterator's own, so its fields may be moved
    // from before the next one is read.
    class Iterator
    {
    public:
        using value_type = Record;
        using difference_type = std::ptrdiff_t;

        explicit Iterator(ReplyRecordReader *Reader)
            : m_reader(Reader)
        {
            ++*this;
        }
        Record &operator*() { return m_record; }
        Iterator &operator++()
        {
            m_more = m_reader->next(m_record);
            return *this;
        }
        bool operator==(std::default_sentinel_t) const { return !m_more; }

    private:
        ReplyRecordReader *m_reader;
        Record m_record;
        bool m_more = false;
    };

    Iterator begin() { return Iterator(this); }
    std::default_sentinel_t end() const { return {}; }

private:
    QString m_reply;
    qsizetype m_pos = 0;
};

// The records of a list reply as one list, by the rules of ReplyRecordReader; for short replies and
// for readers whose records are looked at more than once.
template <class Record>
QList<Record> ReadReplyRecords(const QString &Reply)
{
    QList<Record> records;
    if (RPCErrorCode(Reply) != 0)
        return records;
    const QStringView all(Reply);
    qsizetype pos = 0;
    QStringView line;
    while (detail::nextReplyLine(all, pos, line))
        records << detail::readReplyLine<Record>(line);
    return records;
}

} // namespace modShared
