/*
 * Pins how a broker failure becomes an EBrokerError and how its number is then judged. Plain
 * function calls are enough here: no broker or server is started. A number is turned into text,
 * action, text and number go into the exception, and a server's error reply is split into the same
 * three parts before it is raised. The last case covers the socket numbers, both which of them
 * mean a lost connection and how errno values map onto them.
 */
#include "broker/EBrokerError.h"

#include <gtest/gtest.h>

using namespace zv;

TEST(EBrokerError, ErrorTextTable)
{
    EXPECT_EQ(ErrorText(20000), QStringLiteral("No response from host"));
    EXPECT_EQ(ErrorText(20003), QStringLiteral("Null subscript"));
    EXPECT_EQ(ErrorText(20005), QStringLiteral("No active connection"));
    EXPECT_EQ(ErrorText(20007), QStringLiteral("Name/value pair mismatch"));
    // The unknown numbers probe zero and both edges of the 20000 block: 19999 lies just below it
    // and 20008 just above the last number tested. The fallback text still carries the number.
    EXPECT_EQ(ErrorText(0), QStringLiteral("Unknown error code #0"));
    EXPECT_EQ(ErrorText(19999), QStringLiteral("Unknown error code #19999"));
    EXPECT_EQ(ErrorText(20008), QStringLiteral("Unknown error code #20008"));
    EXPECT_EQ(ErrorText(10054), QStringLiteral("An existing connection was forcibly closed by the remote host."));
}

TEST(EBrokerError, MessageIsTheDisplayForm)
{
    const EBrokerError e(QStringLiteral("TCP Read"), ErrorText(10054), 10054);
    // The number gets no line of its own in the message, so callers that need it must read the
    // field or code().
    EXPECT_EQ(e.message(), QStringLiteral("An error was encountered.\r\n\r\nAction:  TCP Read\r\nError:  ")
                               + ErrorText(10054));
    EXPECT_EQ(e.Code, 10054);
    EXPECT_EQ(e.code(), 10054);
}

TEST(EBrokerError, ServerErrorSplitsNumberAndText)
{
    // Only the first CR divides the reply: "12\rfirst\rsecond" gives 12, raised as -12, and the
    // text "first\rsecond" with its own CR intact. The letter does nothing but pick the action.
    struct Row
    {
        const char *name;
        char letter;
        QString data;
        // Zero also serves as "no usable number", so a caller cannot tell "0\rx" from "5a\rx" by
        // the code alone.
        int code;
        QString action;
        QString error;
    } rows[] = {
        {"two more lines", 'R', QStringLiteral("12\rfirst\rsecond"), -12, QStringLiteral("Remote Procedure Call"),
         QStringLiteral("first\rsecond")},
        {"LF after the CR dropped", 'S', QStringLiteral("5\r\ntext"), -5, QStringLiteral("Subscribe"), QStringLiteral("text")},
        {"no break, not a number", 'Q', QStringLiteral("oops"), 0, QStringLiteral("Query"), QString()},
        {"unknown letter", 'Z', QStringLiteral("3\rx"), -3, QStringLiteral("Connect"), QStringLiteral("x")},
        {"largest number", 'R', QStringLiteral("2147483647\rx"), -2147483647, QStringLiteral("Remote Procedure Call"),
         QStringLiteral("x")},
        // A negative number is negated like any other.
        {"negative", 'R', QStringLiteral("-5\rx"), 5, QStringLiteral("Remote Procedure Call"), QStringLiteral("x")},
        {"negative one", 'R', QStringLiteral("-1\rx"), 1, QStringLiteral("Remote Procedure Call"), QStringLiteral("x")},
        {"zero", 'R', QStringLiteral("0\rx"), 0, QStringLiteral("Remote Procedure Call"), QStringLiteral("x")},
        {"blanks around", 'R', QStringLiteral(" 7 \rx"), -7, QStringLiteral("Remote Procedure Call"), QStringLiteral("x")},
        {"one above the smallest int", 'R', QStringLiteral("-2147483647\rx"), 2147483647,
         QStringLiteral("Remote Procedure Call"), QStringLiteral("x")},
        // A number that is no int, or whose negation is none, is no error number; the text stays.
        {"smallest int", 'R', QStringLiteral("-2147483648\rtoo small"), 0, QStringLiteral("Remote Procedure Call"),
         QStringLiteral("too small")},
        {"one past the largest", 'R', QStringLiteral("2147483648\rx"), 0, QStringLiteral("Remote Procedure Call"),
         QStringLiteral("x")},
        {"one below the smallest int", 'R', QStringLiteral("-2147483649\rx"), 0, QStringLiteral("Remote Procedure Call"),
         QStringLiteral("x")},
        {"not a number", 'R', QStringLiteral("5a\rx"), 0, QStringLiteral("Remote Procedure Call"), QStringLiteral("x")},
        {"beyond 64 bits", 'R', QStringLiteral("99999999999999999999\rtoo big"), 0, QStringLiteral("Remote Procedure Call"),
         QStringLiteral("too big")},
        {"empty number", 'R', QStringLiteral("\rno number"), 0, QStringLiteral("Remote Procedure Call"),
         QStringLiteral("no number")},
        {"empty reply", 'R', QString(), 0, QStringLiteral("Remote Procedure Call"), QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        try {
            RaiseServerError(row.letter, row.data);
            // Reached only if the call returns; even an empty reply has to throw.
            FAIL();
        } catch (const EBrokerError &e) {
            EXPECT_EQ(e.Code, row.code);
            EXPECT_EQ(e.Action, row.action);
            EXPECT_EQ(e.Error, row.error);
        }
    }
}

TEST(EBrokerError, ConnectionLossCodes)
{
    // The range is tried just below its start, across 10050 to 10058, and at 10060, the Winsock
    // timeout, which is not a loss by itself.
    EXPECT_FALSE(IsConnectionLoss(10049));
    for (int c = 10050; c <= 10058; ++c)
        EXPECT_TRUE(IsConnectionLoss(c)) << c;
    EXPECT_FALSE(IsConnectionLoss(10060));
    // ECONNRESET and EPIPE both land inside the loss range above.
    EXPECT_EQ(SocketCodeFromErrno(ECONNRESET), 10054);
    EXPECT_EQ(SocketCodeFromErrno(EPIPE), 10058);
    EXPECT_EQ(SocketCodeFromErrno(ECONNREFUSED), 10061);
}
