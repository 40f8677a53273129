/*
 * Runs one program at a time by fork and exec, its output going to files in a temporary directory
 * that the parent reads through descriptors of its own. start() prepares what needs allocation
 * before the fork, then reads a close-on-exec pipe to learn whether the exec worked. Whether the
 * program has ended is settled in reap(), which collects the status once; the waits, stop() and
 * the output readers rely on it.
 */
#include "testkit/ChildProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zv::testkit {

namespace {

// Words for exec: the bytes, and the pointers to them the call takes.
struct Words
{
    // The pointers lead into the buffers held here, so bytes must stay unchanged and alive until
    // the exec. The constructor therefore walks bytes by reference and ends the list with the null
    // that execve looks for.
    std::vector<QByteArray> bytes;
    std::vector<char *> pointers;

    explicit Words(std::vector<QByteArray> words)
        : bytes(std::move(words))
    {
        for (QByteArray &word : bytes)
            pointers.push_back(word.data());
        pointers.push_back(nullptr);
    }
};

QString systemError(const QString &what, int error)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

ChildProcess::ChildProcess() = default;

ChildProcess::~ChildProcess()
{
    stop();
    m_output.close();
    m_errors.close();
}

bool ChildProcess::start(const QString &program, const QStringList &arguments, const QStringList &environment)
{
    // An earlier program has to be ended and reaped before m_pid is reset, or nothing could reach
    // it any more.
    stop();
    m_output.close();
    m_errors.close();
    m_output.text.clear();
    m_errors.text.clear();
    m_pid = -1;
    m_ended = false;
    m_statusKnown = false;
    m_status = 0;

    // Only a bare name is looked for on the PATH, as a shell would.
    const QString path = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        m_error = program + QStringLiteral(": not found on the PATH");
        return false;
    }
    std::vector<QByteArray> argv{QFile::encodeName(path)};
    for (const QString &argument : arguments)
        argv.push_back(argument.toLocal8Bit());
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // Split at the first "=", so "A=b=c" sets A to "b=c".
    for (const QString &variable : environment)
        variables.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    std::vector<QByteArray> envp;
    for (const QString &variable : variables.toStringList())
        envp.push_back(variable.toLocal8Bit());
    // Built before the fork, because the child may not allocate.
    Words words(std::move(argv));
    Words variableWords(std::move(envp));

    m_dir = std::make_unique<QTemporaryDir>();
    const QByteArray outputPath = QFile::encodeName(m_dir->filePath(QStringLiteral("output")));
    const QByteArray errorPath = QFile::encodeName(m_dir->filePath(QStringLiteral("errors")));
    const int output = ::open(outputPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int errors = ::open(errorPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // The child says through this pipe why it could not run the program; exec closes it.
    int failure[2] = {-1, -1};
    const bool prepared = m_dir->isValid() && output >= 0 && errors >= 0 && input >= 0 && ::pipe2(failure, O_CLOEXEC) == 0;
    const int prepareError = errno;
    if (prepared) {
        m_output.fd = ::open(outputPath.constData(), O_RDONLY | O_CLOEXEC);
        m_errors.fd = ::open(errorPath.constData(), O_RDONLY | O_CLOEXEC);
    }

    pid_t pid = -1;
    int forkError = 0;
    if (prepared) {
        const pid_t starter = ::getpid();
        pid = ::fork();
        if (pid == 0) {
            // Only what is safe between fork and exec: no allocation, no locks.
            int error = 0;
            // The death signal covers a parent that ends after this call; comparing the parent's
            // pid with starter catches one that was gone before it.
            if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != starter)
                error = ESRCH;
            else if (::dup2(input, 0) < 0 || ::dup2(output, 1) < 0 || ::dup2(errors, 2) < 0)
                error = errno;
            if (error == 0) {
                // Nothing else of this process reaches the program (a test harness's pipes);
                // the failure pipe is close-on-exec and stays until the exec.
                const unsigned first = 3;
                // With the failure pipe at 9, this closes 3 to 8 and then 10 upwards. At 3 the
                // first range would be empty and is skipped.
                if (unsigned(failure[1]) > first)
                    ::syscall(SYS_close_range, first, unsigned(failure[1]) - 1, 0U);
                ::syscall(SYS_close_range, unsigned(failure[1]) + 1, ~0U, 0U);
                ::execve(words.pointers[0], words.pointers.data(), variableWords.pointers.data());
                error = errno;
            }
            // _exit leaves out the exit handlers and buffered output copied from the parent, which
            // must not run twice.
            [[maybe_unused]] const ssize_t said = ::write(failure[1], &error, sizeof error);
            ::_exit(127);
        }
        forkError = errno;
    }
    // The parent's copy of the pipe's write end must go too, or the read below would never see the
    // end that a successful exec causes.
    for (const int fd : {output, errors, input, failure[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
    if (!prepared) {
        m_error = systemError(QStringLiteral("could not prepare to run ") + path, prepareError);
        return false;
    }
    if (pid < 0) {
        ::close(failure[0]);
        m_error = systemError(QStringLiteral("could not start ") + path, forkError);
        return false;
    }
    m_pid = pid;
    m_pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
    int childError = 0;
    ssize_t got = 0;
    do
        got = ::read(failure[0], &childError, sizeof childError);
    while (got < 0 && errno == EINTR);
    ::close(failure[0]);
    // A whole number means the exec failed and the child is exiting, so the unbounded wait is
    // short and leaves no zombie. Nothing read means the exec closed the pipe.
    if (got == ssize_t(sizeof childError)) {
        waitEnded(-1);
        m_error = systemError(QStringLiteral("could not run ") + path, childError);
        return false;
    }
    m_error.clear();
    return true;
}

int ChildProcess::exitCode() const
{
    return m_ended && m_statusKnown && WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
}

QString ChildProcess::endText() const
{
    if (!m_ended)
        return QString();
    if (!m_statusKnown)
        return QStringLiteral("ended");
    if (WIFSIGNALED(m_status))
        return QStringLiteral("signal %1").arg(WTERMSIG(m_status));
    return QStringLiteral("exit status %1").arg(WEXITSTATUS(m_status));
}

QByteArray ChildProcess::standardOutput()
{
    return m_output.read(!isRunning());
}

QByteArray ChildProcess::standardError()
{
    return m_errors.read(!isRunning());
}

bool ChildProcess::waitForOutput(const std::function<bool(const QByteArray &)> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    for (;;) {
        // Asked before the read: once the program has ended, the read that follows takes in its
        // last output, and done gets a final look at it.
        const bool ended = !isRunning();
        if (done(m_output.read(ended)))
            return true;
        if (ended || deadline.hasExpired())
            return false;
        // The program's end, or a short while for it to write more.
        const qint64 left = deadline.remainingTime();
        reap(int(left < 0 ? 10 : std::min<qint64>(left, 10)));
    }
}

// Does nothing to a program already reaped, whose pid may belong to another process by now.
// SIGKILL cannot be ignored, so the last wait needs no bound.
void ChildProcess::stop()
{
    if (m_pid > 0 && !m_ended) {
        ::kill(m_pid, SIGTERM);
        if (!reap(5000)) {
            ::kill(m_pid, SIGKILL);
            reap(-1);
        }
    }
    closePidfd();
}

bool ChildProcess::reap(int ms)
{
    if (m_ended)
        return true;
    QDeadlineTimer deadline = ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(ms);
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        // ECHILD means the status was collected elsewhere: the program counts as ended, but
        // exitCode() gives -1 and endText() just "ended".
        if (done == m_pid || (done < 0 && errno == ECHILD)) {
            m_ended = true;
            m_statusKnown = done == m_pid;
            m_status = status;
            closePidfd();
            return true;
        }
        const qint64 left = deadline.remainingTime(); // -1: no bound
        if (left == 0)
            return false;
        if (m_pidfd >= 0) {
            pollfd p{m_pidfd, POLLIN, 0};
            ::poll(&p, 1, left < 0 ? -1 : int(left));
        } else {
            // No process descriptor (an old kernel): look again shortly.
            ::poll(nullptr, 0, int(left < 0 ? 10 : std::min<qint64>(left, 10)));
        }
    }
}

void ChildProcess::closePidfd()
{
    if (m_pidfd >= 0)
        ::close(m_pidfd);
    m_pidfd = -1;
}

QByteArray ChildProcess::Output::read(bool ended)
{
    if (fd >= 0) {
        char buffer[65536];
        ssize_t got = 0;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
            if (got > 0)
                text.append(buffer, got);
        }
    }
    // For "ab\ncd" the last line break is at 2, so the first 3 bytes are returned; without one, -1
    // + 1 gives an empty text. The rest stays in text for the next call.
    return ended ? text : text.left(text.lastIndexOf('\n') + 1);
}

void ChildProcess::Output::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace zv::testkit
