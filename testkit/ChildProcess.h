#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include <sys/types.h>

class QTemporaryDir;

namespace zv::testkit {

// A program the test kit starts (a server a test talks to, a tool a fixture runs): the one way
// tests and fixtures start one. It runs by fork and exec rather than QProcess, whose vfork-like
// clone() ThreadSanitizer (clang 14) aborts on. Its standard output and errors go to files of
// its own, so a program that writes much never blocks on a reader. It ends when this object
// goes, and the kernel sends it SIGTERM when the thread that started it ends, whether this
// process exits, crashes or is killed: start it on a thread that lives as long as it should.
class ChildProcess
{
public:
    ChildProcess();
    ~ChildProcess(); // stop()
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Runs program with arguments; environment ("NAME=value") is set on top of this process's
    // own. Standard input reads nothing. False, with errorString(), when it could not start.
    bool start(const QString &program, const QStringList &arguments, const QStringList &environment = {});
    QString errorString() const { return m_error; }

    pid_t pid() const { return m_pid; }
    bool isRunning() { return m_pid > 0 && !reap(0); }
    // Waits up to ms (-1: as long as it takes) for the program to end; true once it has
    // ended and was reaped.
    bool waitEnded(int ms) { return m_pid <= 0 || reap(ms); }
    bool succeeded() const { return exitCode() == 0; }
    // The program's exit status once it has exited by itself, -1 otherwise.
    int exitCode() const;
    // How it ended: "exit status 1", "signal 9"; empty while it runs.
    QString endText() const;

    // What the program has written so far: whole lines while it runs (a pattern never
    // matches half a line), everything once it has ended.
    QByteArray standardOutput();
    QByteArray standardError();
    // Waits up to ms for what it wrote to standard output to satisfy done; false when the
    // program ended or the bound passed first.
    bool waitForOutput(const std::function<bool(const QByteArray &)> &done, int ms);

    // SIGTERM, then SIGKILL when it has not ended after five seconds.
    void stop();

private:
    // A file the program writes, read as it grows.
    struct Output
    {
        int fd = -1;
        QByteArray text;

        QByteArray read(bool ended);
        void close();
    };

    bool reap(int ms);
    void closePidfd();

    std::unique_ptr<QTemporaryDir> m_dir;
    Output m_output;
    Output m_errors;
    QString m_error;
    pid_t m_pid = -1;
    int m_pidfd = -1;
    bool m_ended = false;
    bool m_statusKnown = false; // false when another waiter reaped it
    int m_status = 0;
};

} // namespace zv::testkit
