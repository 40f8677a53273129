#pragma once

#include "RawBrokerClient.h"

#include <QByteArray>
#include <QList>

#include <gtest/gtest.h>

#include <vector>

namespace zv::testkit {

// Calls a demo module over the wire as the broker client does: one "^" argument, the reply's
// text, or its records (which must each end with CR LF).
class DemoModuleCalls
{
public:
    explicit DemoModuleCalls(quint16 port) : m_socket(raw::Socket::connectTo(port)) {}

    raw::Reply call(const QByteArray &rpc, const std::vector<raw::Entry> &params)
    {
        return raw::split(m_socket.request(++m_sequence, raw::rpcPayload(rpc, params)));
    }

    QByteArray text(const QByteArray &rpc, const QByteArray &argument)
    {
        const raw::Reply reply = call(rpc, {{1, QByteArray(), argument}});
        EXPECT_EQ(reply.code, 0) << rpc.constData() << ": " << reply.data.constData();
        return reply.data;
    }

    QList<QByteArray> records(const QByteArray &rpc, const QByteArray &argument)
    {
        const QByteArray reply = text(rpc, argument);
        EXPECT_TRUE(reply.isEmpty() || reply.endsWith("\r\n")) << reply.constData();
        QList<QByteArray> out = reply.split('\n');
        out.removeLast();
        for (QByteArray &r : out)
            r.chop(1);
        return out;
    }

    // Piece n (from 1) of a record.
    static QByteArray pieceOf(const QByteArray &record, int n) { return record.split('^').value(n - 1); }

private:
    raw::Socket m_socket;
    quint8 m_sequence = 0;
};

} // namespace zv::testkit
