#pragma once

// What every list reply reader must hold on any input: one record per CR LF, none for an
// error reply, and no field that carries the "^" or the CR LF its record was cut at.

#include "Objects/shared/SharedRpc.h"
#include "platform/text/WireCodec.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The input as the server's text, decoded the way replies are.
inline QString FuzzReply(const uint8_t *data, size_t size)
{
    return zv::text::fromWire(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
}

inline qsizetype ExpectedRecords(const QString &Reply)
{
    return modShared::RPCErrorCode(Reply) != 0 ? 0 : Reply.count(QStringLiteral("\r\n"));
}

inline bool IsOnePiece(const QString &Field)
{
    return !Field.contains(QLatin1Char('^')) && !Field.contains(QStringLiteral("\r\n"));
}

// Reads Reply with Record::fromReply and checks the named fields of every record.
template <class Record, class... Fields>
QList<Record> CheckListReader(const QString &Reply, Fields... fields)
{
    const QList<Record> records = Record::fromReply(Reply);
    if (records.size() != ExpectedRecords(Reply))
        std::abort();
    for (const Record &r : records) {
        if (!(IsOnePiece(r.*fields) && ...))
            std::abort();
    }
    return records;
}
