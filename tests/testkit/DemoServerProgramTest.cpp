// zvDemoServer as its user starts it: the built program, its options that lose a reply or refuse
// a call, and the image share it keeps going beside itself.

#include "broker/EBrokerError.h"
#include "broker/TzvRPCBroker.h"
#include "broker/signon/SignOn.h"
#include "platform/Error.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/ChildProcess.h"
#include "testkit/FakeClock.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/WaitFor.h"
#include "testkit/demo/DemoDataSet.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <variant>

namespace {

// The tests script one Yes to this question for each connection they expect to lose, before making
// the call that loses it.
const QString reconnectQuestion = QStringLiteral("Do you wish to reconnect");

// The built demo server on a port of the system's choice, its output gathered as it comes.
class DemoServerRun
{
public:
    // The port is the first argument and the options follow it. Since 0 leaves the choice to the
    // system, the real number has to be read back from the output through port().
    explicit DemoServerRun(const QStringList &options)
    {
        m_process.start(QStringLiteral(ZV_DEMO_SERVER), QStringList{QStringLiteral("0")} + options);
    }

    // The first match of pattern in what the server printed, waiting for it with a bound.
    QRegularExpressionMatch waitForLine(const QString &pattern)
    {
        // The output is matched as one text, so ^ and $ need this option to anchor at its lines
        // instead of at its two ends.
        const QRegularExpression line(pattern, QRegularExpression::MultilineOption);
        // The bound is 60 seconds, stretched by waitScale() for slow runs.
        m_process.waitForOutput([&](const QByteArray &said) { return line.match(QString::fromLocal8Bit(said)).hasMatch(); },
                                60000 * zv::testkit::waitScale());
        // The outcome of the wait is not looked at. After a timeout this match fails as well, and
        // callers notice it through hasMatch() or an empty capture.
        return line.match(output());
    }
    // Gives 0 when the line never came, because the empty capture converts to 0. Callers therefore
    // assert a port above 0 before they connect.
    int port() { return waitForLine(QStringLiteral("^listening on (\\d+)$")).captured(1).toInt(); }
    // The exit code once the server has ended by itself, -1 while it runs.
    int exitCode()
    {
        // Blocks until the program ends or the bound passes, so it suits only runs that are
        // expected to end by themselves.
        m_process.waitEnded(60000 * zv::testkit::waitScale());
        return m_process.exitCode();
    }
    // The image share is a child of this process, and shareProcess() finds it by this id.
    qint64 processId() const { return m_process.pid(); }
    QString output() { return QString::fromLocal8Bit(m_process.standardOutput()); }
    // Joins what kept the program from running with what it wrote itself, so a failed start
    // explains itself in an assertion message too.
    QString errors() { return m_process.errorString() + QString::fromLocal8Bit(m_process.standardError()); }

private:
    zv::testkit::ChildProcess m_process;
};

// The process's parent and state from /proc: {0, 0} once it is gone (reaped).
struct ProcessState
{
    qint64 parent = 0;
    char state = 0;
};
// Reads the one line of the stat file: for "812 (lighttpd) S 640 ..." the name is lighttpd, the
// state 'S' and the parent 640. The name is written only when the line could be parsed.
ProcessState processState(qint64 pid, QString *name = nullptr)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    const qsizetype open = text.indexOf('(');
    // A process name may itself hold spaces and parentheses, so the last ')' ends it, and
    // splitting starts only after that.
    const qsizetype close = text.lastIndexOf(')');
    if (open < 0 || close < 0)
        return {};
    if (name)
        *name = QString::fromLocal8Bit(text.mid(open + 1, close - open - 1));
    // Skipping ") " makes the state field 0 and the parent field 1.
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    const QByteArray state = fields.value(0);
    // value() gives an empty array for a field that is not there, so a line cut short yields zeros
    // instead of an index out of range.
    return {fields.value(1).toLongLong(), state.isEmpty() ? char(0) : state.at(0)};
}

// The lighttpd the server started, 0 when there is none running.
qint64 shareProcess(qint64 server, qint64 other = 0)
{
    // Entries of /proc that are not numbers, such as "self", fail the conversion and are passed
    // over. A process that ends between the listing and the read has parent 0 and so does not
    // match the server.
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        QString name;
        // Lets a caller leave out a process it already knows, so that only a successor is found.
        if (ok && pid != other) {
            const ProcessState state = processState(pid, &name);
            // A killed child keeps its name and parent until it is reaped, so zombies must be
            // excluded by their state.
            if (state.parent == server && state.state != 'Z' && name == QLatin1String("lighttpd"))
                return pid;
        }
    }
    return 0;
}

// The HTTP status line the share answers a request for its images' folder with.
QString shareAnswer(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    // The error text stands in for the status line, so a check for "HTTP/1." fails and can print
    // the reason.
    if (!socket.waitForConnected(10000))
        return socket.errorString();
    socket.write("GET /share/images/ HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    // The status line may arrive in several parts. Reading stops at the first line end, or when
    // nothing more comes within ten seconds.
    while (!answer.contains("\r\n") && socket.waitForReadyRead(10000))
        answer += socket.readAll();
    return QString::fromLatin1(answer.left(answer.indexOf("\r\n")));
}

// A broker signed on to the server as the demo user.
std::unique_ptr<zv::TzvRPCBroker> signedOnBroker(int port)
{
    // The sign-on, server, port and both codes are all set before ConnectBroker uses them. A
    // failed connection gives null, which each test asserts on before its first call.
    auto broker = std::make_unique<zv::TzvRPCBroker>();
    zv::InstallSignOn(*broker);
    broker->Options = zv::opNoDivPrompt;
    broker->SetServer(QStringLiteral("127.0.0.1"));
    broker->SetPort(port);
    broker->UserName = zv::testkit::DemoDataSet::accessCode();
    broker->Password = zv::testkit::DemoDataSet::verifyCode();
    if (!broker->ConnectBroker() || !broker->Connected())
        return nullptr;
    return broker;
}

} // namespace

// The client sees only a connection that closed, so the call must end as Unknown, not as refused
// or done. Reading the value back over the new connection then shows that the store did happen.
TEST(DemoServerProgram, ALostReplyIsRunOnTheServerAndTheCallFailsAsUnknown)
{
    const struct
    {
        const char *name;
        const char *option;
        const char *says;
        // Decides two things below: whether a second reconnect question is scripted, and what the
        // second store is expected to return.
        bool secondLost;
    } rows[] = {
        {"once", "--lose-reply=XANQMRPC SETPAR", "losing the first reply of XANQMRPC SETPAR", false},
        {"every time", "--lose-every-reply=XANQMRPC SETPAR", "losing every reply of XANQMRPC SETPAR", true},
    };
    const QString siteName = QStringLiteral("XANQM SITE NAME");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A new server for each row starts the count of lost replies afresh, which the "once" row
        // depends on.
        DemoServerRun server({QString::fromLatin1(row.option)});
        const int port = server.port();
        ASSERT_GT(port, 0) << qPrintable(server.output() + server.errors());
        // This check does not wait. It relies on the option being announced before the "listening
        // on" line that port() has waited for.
        EXPECT_TRUE(server.output().contains(QString::fromLatin1(row.says) + QLatin1Char('\n'))) << qPrintable(server.output());
        zv::testkit::FakeClock clock; // the reconnection's pauses pass at once
        zv::testkit::ScriptedPrompts prompts;
        const std::unique_ptr<zv::TzvRPCBroker> broker = signedOnBroker(port);
        ASSERT_TRUE(broker) << qPrintable(server.errors());
        // Stores the site name: the reply ("0"), or the outcome of the failed call.
        using Stored = std::variant<QString, zv::CallOutcome>;
        // Turning the exception into a value lets one EXPECT_EQ compare either a reply or an
        // outcome.
        const auto store = [&](const QString &value) -> Stored {
            try {
                return broker->CallRPCStr(QStringLiteral("XANQMRPC SETPAR"), {siteName, value, QStringLiteral("SYS")});
            } catch (const zv::EBrokerError &e) {
                return e.outcome();
            }
        };
        // The option names only SETPAR, so this read keeps its reply and can serve as the witness
        // of what the server stored.
        const auto stored = [&] { return broker->CallRPCStr(QStringLiteral("XANQMRPC GETPAR"), {siteName, QStringLiteral("SYS")}); };

        // The question comes up inside the call that loses its connection, so its answer has to be
        // waiting beforehand.
        prompts.answer(zv::ui::IDYES, reconnectQuestion, QStringLiteral("Connection Lost"));
        EXPECT_EQ(store(QStringLiteral("Lost Reply Clinic")), Stored(zv::CallOutcome::Unknown));
        ASSERT_TRUE(broker->Connected());
        // The server did the work before it closed the connection.
        EXPECT_EQ(stored(), QStringLiteral("Lost Reply Clinic"));

        if (row.secondLost)
            prompts.answer(zv::ui::IDYES, reconnectQuestion, QStringLiteral("Connection Lost"));
        // In the "once" row the server has used up its loss and answers "0". In the other row the
        // outcome is Unknown again, yet the value read next is the new one in both.
        EXPECT_EQ(store(QStringLiteral("Second Clinic")),
                  row.secondLost ? Stored(zv::CallOutcome::Unknown) : Stored(QStringLiteral("0")));
        EXPECT_EQ(stored(), QStringLiteral("Second Clinic"));
        // An answer left over would mean that a reconnect question expected by the script was
        // never asked.
        EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.unused().join(u'|'));
        broker->DisconnectBroker();
    }
}

// The counterpart of the lost reply: the client gets the same Unknown outcome, but here the server
// did nothing. Only reading the value back tells the two cases apart.
TEST(DemoServerProgram, ANeverRunRequestFailsAsUnknownAndChangesNothing)
{
    const struct
    {
        const char *name;
        const char *option;
        const char *says;
        // When set, the second store is not run either, so it needs its own reconnect answer and
        // must leave the old value in place.
        bool secondNeverRun;
    } rows[] = {
        {"once", "--never-run=XANQMRPC SETPAR", "never running the first call of XANQMRPC SETPAR", false},
        {"every time", "--never-run-every=XANQMRPC SETPAR", "never running any call of XANQMRPC SETPAR", true},
    };
    const QString siteName = QStringLiteral("XANQM SITE NAME");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        DemoServerRun server({QString::fromLatin1(row.option)});
        const int port = server.port();
        ASSERT_GT(port, 0) << qPrintable(server.output() + server.errors());
        EXPECT_TRUE(server.output().contains(QString::fromLatin1(row.says) + QLatin1Char('\n'))) << qPrintable(server.output());
        zv::testkit::FakeClock clock;
        zv::testkit::ScriptedPrompts prompts;
        const std::unique_ptr<zv::TzvRPCBroker> broker = signedOnBroker(port);
        ASSERT_TRUE(broker) << qPrintable(server.errors());
        using Stored = std::variant<QString, zv::CallOutcome>;
        const auto store = [&](const QString &value) -> Stored {
            try {
                return broker->CallRPCStr(QStringLiteral("XANQMRPC SETPAR"), {siteName, value, QStringLiteral("SYS")});
            } catch (const zv::EBrokerError &e) {
                return e.outcome();
            }
        };
        const auto stored = [&] { return broker->CallRPCStr(QStringLiteral("XANQMRPC GETPAR"), {siteName, QStringLiteral("SYS")}); };
        // Read before the first store, as this is the value that a call never run has to leave
        // behind.
        const QString before = stored();

        prompts.answer(zv::ui::IDYES, reconnectQuestion, QStringLiteral("Connection Lost"));
        EXPECT_EQ(store(QStringLiteral("Never Run Clinic")), Stored(zv::CallOutcome::Unknown));
        ASSERT_TRUE(broker->Connected());
        EXPECT_EQ(stored(), before) << "the request reached the server and was not run";

        if (row.secondNeverRun)
            prompts.answer(zv::ui::IDYES, reconnectQuestion, QStringLiteral("Connection Lost"));
        EXPECT_EQ(store(QStringLiteral("Second Clinic")),
                  row.secondNeverRun ? Stored(zv::CallOutcome::Unknown) : Stored(QStringLiteral("0")));
        // With "once" the second store ran and its value is found. With "every time" neither store
        // ran, so the first value still stands.
        EXPECT_EQ(stored(), row.secondNeverRun ? before : QStringLiteral("Second Clinic"));
        EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.unused().join(u'|'));
        broker->DisconnectBroker();
    }
}

// A refused call is not run: the clinical procedures answer "-1^TEXT", the others the broker's
// server error; after a first refusal the procedure is served again, with --refuse-every never.
TEST(DemoServerProgram, ARefusedCallIsAnsweredWithItsFamilysErrorWithoutRunning)
{
    using Answer = std::variant<QString, QString>; // a reply, or the text of the failed call
    // Both alternatives of Answer hold a QString, so only the index tells a reply (0) from a
    // failure text (1). That is why each value is built with std::in_place_index.
    const struct
    {
        const char *name;
        // What follows the second '=' is the reason and may be empty: "TAVVPED GET=Chart locked"
        // is answered "-1^Chart locked", and "TAVVPED GET=" is answered "-1^".
        const char *option;
        const char *says;
        const char *rpc;
        QStringList params;
        Answer first;
        Answer second; // a reply of "*": served (anything but a refusal)
    } rows[] = {
        {"a clinical procedure, once, with a reason", "--refuse=TAVVPED GET=Chart locked",
         "refusing the first call of TAVVPED GET: the reply \"-1^Chart locked\"", "TAVVPED GET", {QStringLiteral("7")},
         Answer(std::in_place_index<0>, QStringLiteral("-1^Chart locked")), Answer(std::in_place_index<0>, QStringLiteral("*"))},
        {"a clinical procedure, every time, with no reason", "--refuse-every=TAVVPED GET=",
         "refusing every call of TAVVPED GET: the reply \"-1^\"", "TAVVPED GET", {QStringLiteral("7")},
         Answer(std::in_place_index<0>, QStringLiteral("-1^")), Answer(std::in_place_index<0>, QStringLiteral("-1^"))},
        {"the utility's procedure, once", "--refuse=XANQMRPC GETPAR",
         "refusing the first call of XANQMRPC GETPAR: the server error \"Refused by the demo server (--refuse).\"",
         "XANQMRPC GETPAR", {QStringLiteral("XANQM SITE NAME"), QStringLiteral("SYS")},
         Answer(std::in_place_index<1>, QStringLiteral("Refused by the demo server (--refuse).")),
         Answer(std::in_place_index<0>, QStringLiteral("*"))},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // With --log-calls the server prints a line for each call, which the last check of the
        // loop counts on.
        DemoServerRun server({QStringLiteral("--log-calls"), QString::fromLatin1(row.option)});
        const int port = server.port();
        ASSERT_GT(port, 0) << qPrintable(server.output() + server.errors());
        EXPECT_TRUE(server.output().contains(QString::fromLatin1(row.says) + QLatin1Char('\n'))) << qPrintable(server.output());
        const std::unique_ptr<zv::TzvRPCBroker> broker = signedOnBroker(port);
        ASSERT_TRUE(broker) << qPrintable(server.errors());
        const QString rpc = QString::fromLatin1(row.rpc);
        const auto call = [&]() -> Answer {
            try {
                std::vector<zv::TParamValue> values;
                for (const QString &param : row.params)
                    values.emplace_back(param);
                return Answer(std::in_place_index<0>, broker->CallRPCStr(rpc, values));
            } catch (const zv::EBrokerError &e) {
                // A server's refusal: nothing was done, and the call is known not to have been.
                EXPECT_EQ(e.outcome(), zv::CallOutcome::Refused);
                return Answer(std::in_place_index<1>, e.message());
            }
        };
        for (const Answer &expected : {row.first, row.second}) {
            const Answer got = call();
            // The index has to match before std::get reads the text, because std::get throws when
            // asked for the other alternative.
            ASSERT_EQ(got.index(), expected.index()) << qPrintable(got.index() == 0 ? std::get<0>(got) : std::get<1>(got));
            // A failure text may carry more than the refusal, so it is searched. The "*" is tested
            // ahead of the exact comparison, which would otherwise look for a literal asterisk.
            if (expected.index() == 1)
                EXPECT_TRUE(std::get<1>(got).contains(std::get<1>(expected))) << qPrintable(std::get<1>(got));
            else if (std::get<0>(expected) == QLatin1String("*"))
                EXPECT_FALSE(std::get<0>(got).startsWith(QLatin1String("-1^"))) << qPrintable(std::get<0>(got));
            else
                EXPECT_EQ(std::get<0>(got), std::get<0>(expected));
        }
        // Both calls came to the server: the refusal is its answer, not a lost request.
        const QString logged = QStringLiteral("^call ") + QRegularExpression::escape(rpc) + QLatin1Char('$');
        // Each half is anchored to a line of its own, so one logged call cannot satisfy both.
        // [\s\S]* is used between them because a plain dot stops at a line end.
        EXPECT_TRUE(server.waitForLine(logged + QStringLiteral("[\\s\\S]*") + logged).hasMatch()) << qPrintable(server.output());
        broker->DisconnectBroker();
    }
}

// A name that is not served ends the program with code 2 before it listens, so a mistyped option
// cannot pass for a fault that merely never occurred. A name in lower case is answered with its
// upper-case spelling.
TEST(DemoServerProgram, ALossOfAProcedureTheServerDoesNotServeIsRefused)
{
    const struct
    {
        const char *option;
        const char *says;
    } rows[] = {
        {"--lose-reply=TAVIMM SAVE", "--lose-reply=TAVIMM SAVE: the demo server does not serve the remote procedure \"TAVIMM SAVE\""},
        {"--lose-every-reply=xanqmrpc setpar", "(names are upper case: \"XANQMRPC SETPAR\")"},
        {"--refuse=TAVIMM SAVE=No", "--refuse=TAVIMM SAVE: the demo server does not serve the remote procedure \"TAVIMM SAVE\""},
        {"--refuse-every=tavvped set", "(names are upper case: \"TAVVPED SET\")"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.option);
        DemoServerRun server({QStringLiteral("--log-calls"), QString::fromLatin1(row.option)});
        // Asked first because it waits for the program to end, so the checks after it see what it
        // had to say.
        EXPECT_EQ(server.exitCode(), 2);
        EXPECT_TRUE(server.errors().contains(QString::fromLatin1(row.says))) << qPrintable(server.errors());
        EXPECT_TRUE(server.errors().contains(QStringLiteral("--log-calls names the procedures"))) << qPrintable(server.errors());
        EXPECT_FALSE(server.output().contains(QStringLiteral("listening on"))) << qPrintable(server.output());
    }
}

TEST(DemoServerProgram, AnImageShareThatStopsIsToldOnceAndAnswersAgainOnItsPort)
{
    DemoServerRun server({});
    ASSERT_GT(server.port(), 0) << qPrintable(server.output() + server.errors());
    const QRegularExpressionMatch images = server.waitForLine(QStringLiteral("^images on http://127\\.0\\.0\\.1:(\\d+)/share/images/$"));
    ASSERT_TRUE(images.hasMatch()) << qPrintable(server.output() + server.errors());
    // The port is kept because the restarted share has to answer on this same one.
    const int sharePort = images.captured(1).toInt();
    EXPECT_TRUE(shareAnswer(sharePort).startsWith(QStringLiteral("HTTP/1.")));
    const qint64 stopped = shareProcess(server.processId());
    // This guard matters for the kill below: a pid of 0 would send the signal to the test's own
    // process group.
    ASSERT_GT(stopped, 0);

    // SIGKILL cannot be caught, so the share gets no chance to shut itself down and the server has
    // to notice the loss.
    ASSERT_EQ(::kill(pid_t(stopped), SIGKILL), 0);
    const QString told = QStringLiteral("zvDemoServer: the image share (lighttpd) stopped (signal %1); starting it again on port %2\n")
                             .arg(SIGKILL)
                             .arg(sharePort);
    // The message contains parentheses and dots, so it is escaped to be matched literally.
    ASSERT_TRUE(server.waitForLine(QRegularExpression::escape(told)).hasMatch()) << qPrintable(server.output() + server.errors());
    // "images on " is ten characters long, so mid(10) leaves the address alone. Waiting for this
    // line also puts the process checks below after the restart.
    ASSERT_TRUE(server.waitForLine(QStringLiteral("^images on %1 again$").arg(QRegularExpression::escape(images.captured(0).mid(10))))
                    .hasMatch())
        << qPrintable(server.output() + server.errors());
    // The one that stopped was reaped, not left a zombie; another runs on the same port.
    EXPECT_EQ(processState(stopped).state, 0);
    // Leaving out the killed pid means that only a different lighttpd can satisfy this.
    EXPECT_GT(shareProcess(server.processId(), stopped), 0);
    EXPECT_TRUE(shareAnswer(sharePort).startsWith(QStringLiteral("HTTP/1."))) << qPrintable(shareAnswer(sharePort));
    // The line about the share being back does not contain the word, so a count of 1 means the
    // stop was reported once.
    EXPECT_EQ(server.output().count(QStringLiteral("stopped")), 1) << qPrintable(server.output());
    EXPECT_TRUE(server.errors().isEmpty()) << qPrintable(server.errors());
}
