#include "common/cipher/CipherTable.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QtGlobal>

#include <optional>

namespace zv::cipher {
namespace {

// A table file is twenty short lines; anything much larger is not one.
constexpr qint64 MaxTableFileSize = 64 * 1024;

QMutex g_mutex;
std::optional<QStringList> g_table;

bool isAlphabet(const QString &line)
{
    if (line.size() != AlphabetLength)
        return false;
    bool seen[LastCode - FirstCode + 1] = {};
    for (QChar c : line) {
        const char16_t u = c.unicode();
        if (u < FirstCode || u > LastCode || seen[u - FirstCode])
            return false;
        seen[u - FirstCode] = true;
    }
    return true;
}

QStringList loadInForce()
{
    const QString path = qEnvironmentVariable(TableVariable);
    if (!path.isEmpty()) {
        QString error;
        const QStringList installed = readTable(path, &error);
        if (!installed.isEmpty())
            return installed;
        qWarning("Cipher table %s is not used: %s", qUtf8Printable(path), qUtf8Printable(error));
    }
    return defaultTable();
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
    QList<QByteArray> lines = data.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QStringList table;
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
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
    const QByteArray data = file.read(MaxTableFileSize + 1);
    if (data.size() > MaxTableFileSize) {
        if (error)
            *error = QStringLiteral("the file is too large");
        return {};
    }
    return parseTable(data, error);
}

QStringList table()
{
    QMutexLocker lock(&g_mutex);
    if (!g_table)
        g_table = loadInForce();
    return *g_table;
}

void reloadTable()
{
    QMutexLocker lock(&g_mutex);
    g_table.reset();
}

} // namespace zv::cipher
