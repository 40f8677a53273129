/*
 * Finds, reads, checks and caches the cipher alphabets that Encrypt and tryDecrypt fetch through
 * table(). A request goes through loadedLocked, which asks namedFileLocked for the file in force
 * and hands it to readTable and parseTable, or takes defaultTable when no file is named. The
 * outcome, good or bad, is kept in g_loaded under g_mutex. setTableFile only records a name, so a
 * bad file shows up at the next table() or tableError() call, as an exception or as text.
 */
#include "common/cipher/CipherTable.h"

#include "platform/Error.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QtGlobal>

#include <optional>

namespace zv::cipher {
namespace {

// A table file is twenty short lines; anything much larger is not one.
constexpr qint64 MaxTableFileSize = 64 * 1024;

// Guards the settings below and g_loaded. It is not recursive, so functions ending in Locked
// expect it held, and nothing they call may lock it again.
QMutex g_mutex;
QString g_settingFile;
QString g_settingNamedBy;

struct Loaded
{
    QString file; // the file it came from; empty for the shipped table
    QStringList table;
    QString error;
};
// Empty before the first use and after reloadTable. A failed load is kept here too, with its error
// set and its table empty.
std::optional<Loaded> g_loaded;

bool isAlphabet(const QString &line)
{
    if (line.size() != AlphabetLength)
        return false;
    // With the length already checked, refusing repeats is enough to prove that each character
    // occurs once. Code 33 uses slot 0 and code 126 slot 93.
    bool seen[LastCode - FirstCode + 1] = {};
    for (QChar c : line) {
        const char16_t u = c.unicode();
        if (u < FirstCode || u > LastCode || seen[u - FirstCode])
            return false;
        seen[u - FirstCode] = true;
    }
    return true;
}

QString namedFileLocked(QString *namedBy)
{
    // Read afresh on each call, so a change within the process takes effect at the next use. A
    // variable set to empty text counts as not set.
    const QString variable = qEnvironmentVariable(TableVariable);
    if (!variable.isEmpty()) {
        *namedBy = QString::fromLatin1(TableVariable);
        return variable;
    }
    *namedBy = g_settingNamedBy;
    return g_settingFile;
}

// The table in force, loaded when the file named changed; g_mutex is held.
const Loaded &loadedLocked()
{
    QString namedBy;
    // Only the name is compared with the cached one, so a good file edited in place stays
    // unnoticed until reloadTable.
    const QString file = namedFileLocked(&namedBy);
    // A file that failed is read again, so a corrected one is taken without a restart.
    if (g_loaded && g_loaded->file == file && g_loaded->error.isEmpty())
        return *g_loaded;
    Loaded l;
    l.file = file;
    if (file.isEmpty()) {
        l.table = defaultTable();
    } else {
        QString reason;
        l.table = readTable(file, &reason);
        if (l.table.isEmpty()) {
            l.error = QStringLiteral("The cipher table ") + file;
            if (!namedBy.isEmpty())
                l.error += QStringLiteral(" (named by ") + namedBy + QLatin1Char(')');
            l.error += QStringLiteral(" cannot be used: ") + reason
                       + QStringLiteral(". Correct the file or the setting that names it.");
        }
    }
    g_loaded = std::move(l);
    // The reference points into g_loaded and holds only while the mutex does, as the next load
    // replaces the object.
    return *g_loaded;
}

} // namespace

QStringList defaultTable()
{
    static const QStringList shipped = [] {
        QString error;
        const QStringList t = readTable(QStringLiteral(":/zv/cipher/zvCipher.txt"), &error);
        // The shipped table is checked by the tests; a broken one is a build fault.
        if (t.isEmpty())
            qFatal("The shipped cipher table is not valid: %s", qUtf8Printable(error));
        return t;
    }();
    return shipped;
}

bool isValidTable(const QStringList &table)
{
    if (table.size() != AlphabetCount)
        return false;
    for (const QString &line : table) {
        if (!isAlphabet(line))
            return false;
    }
    return true;
}

QStringList parseTable(const QByteArray &data, QString *error)
{
    // A final line break leaves an empty last piece, which is dropped. Only one is: a blank line
    // after the twentieth alphabet makes 21 lines and the table is refused.
    QList<QByteArray> lines = data.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QStringList table;
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Latin-1 turns each byte into one character, so a byte above 126 survives to be refused
        // by isAlphabet.
        table << QString::fromLatin1(line);
    }
    if (table.size() != AlphabetCount) {
        if (error)
            *error = QStringLiteral("%1 lines instead of %2").arg(table.size()).arg(AlphabetCount);
        return {};
    }
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (!isAlphabet(table[i])) {
            if (error)
                *error = QStringLiteral("line %1 is not an arrangement of the characters %2 to %3")
                             .arg(i + 1).arg(int(FirstCode)).arg(int(LastCode));
            return {};
        }
    }
    return table;
}

QStringList readTable(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return {};
    }
    // One byte more than the limit is requested, so that a file of exactly 65536 bytes passes and
    // a longer one is noticed without reading it all.
    const QByteArray data = file.read(MaxTableFileSize + 1);
    if (data.size() > MaxTableFileSize) {
        if (error)
            *error = QStringLiteral("the file is too large");
        return {};
    }
    return parseTable(data, error);
}

void setTableFile(const QString &path, const QString &namedBy)
{
    QMutexLocker lock(&g_mutex);
    g_settingFile = path;
    g_settingNamedBy = namedBy;
}

QString tableFile()
{
    QMutexLocker lock(&g_mutex);
    QString namedBy;
    return namedFileLocked(&namedBy);
}

QString tableError()
{
    QMutexLocker lock(&g_mutex);
    return loadedLocked().error;
}

QStringList table()
{
    QMutexLocker lock(&g_mutex);
    const Loaded &l = loadedLocked();
    if (!l.error.isEmpty())
        throw Error(l.error);
    // The list is copied out before the lock is released, so the caller's table survives a later
    // reload.
    return l.table;
}

void reloadTable()
{
    QMutexLocker lock(&g_mutex);
    g_loaded.reset();
}

} // namespace zv::cipher
