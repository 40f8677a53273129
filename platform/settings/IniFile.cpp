/*
 * Serves single reads and edits of a settings file by parsing the whole file into an IniDocument.
 * Getters go through read(); edits go through readForUpdate(), change the document in memory and
 * hand it to write(). The object keeps only the file name and protection, so no content is carried
 * from one call to the next.
 */
#include "platform/settings/IniFile.h"

#include "platform/Error.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

namespace zv::settings {

std::optional<int> parseIniInteger(QStringView text)
{
    // Parsing in 64 bits lets the range check below reject what an int cannot hold: 3000000000
    // parses but gives nullopt. Base 10 is fixed, so 0x10 is refused and 010 is 10.
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok, 10);
    if (!ok || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(number);
}

IniFile::IniFile(const QString &fileName, FileProtection protection)
    : m_fileName(fileName)
    , m_protection(protection)
{
}

bool IniFile::exists() const
{
    // A folder of that name does not count.
    return QFileInfo(m_fileName).isFile();
}

// Not a base for write(): a file that failed to open would come back as an empty document, and
// writing that would lose its contents.
IniDocument IniFile::read() const
{
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return IniDocument::parse(file.readAll());
}

IniDocument IniFile::readForUpdate() const
{
    QFile file(m_fileName);
    // A missing file is a valid start: the first write creates it.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read ") + m_fileName + QStringLiteral(": ") + file.errorString());
    const QByteArray bytes = file.readAll();
    // readAll() reports no failure itself, so the error state is checked before the bytes are
    // parsed; otherwise a partly read file could be written back shortened.
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read ") + m_fileName + QStringLiteral(": ") + file.errorString());
    return IniDocument::parse(bytes);
}

void IniFile::write(const IniDocument &document)
{
    writeFileAtomically(m_fileName, document.toBytes(), m_protection);
}

QStringList IniFile::sectionNames() const
{
    return read().sectionNames();
}

bool IniFile::sectionExists(const QString &section) const
{
    return read().hasSection(section);
}

QStringList IniFile::keys(const QString &section) const
{
    return read().keys(section);
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    // A key with nothing after its "=" exists.
    return value(section, key).has_value();
}

QList<IniEntry> IniFile::readSection(const QString &section) const
{
    return read().entries(section);
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    return read().value(section, key);
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    // The default stands in only for a missing key; one stored with an empty value gives an empty
    // string.
    return value(section, key).value_or(defaultValue);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const auto text = value(section, key);
    if (!text)
        return defaultValue;
    return parseIniInteger(*text).value_or(defaultValue);
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    IniDocument document = readForUpdate();
    // Throws on a name or value that cannot be stored, before the file is touched.
    document.setValue(section, key, value);
    write(document);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

bool IniFile::deleteKey(const QString &section, const QString &key)
{
    IniDocument document = readForUpdate();
    // Nothing to remove means no write, so the file on disk is not replaced.
    if (!document.removeKey(section, key))
        return false;
    write(document);
    return true;
}

bool IniFile::eraseSection(const QString &section)
{
    IniDocument document = readForUpdate();
    // As in deleteKey, false leaves the file alone.
    if (!document.removeSection(section))
        return false;
    write(document);
    return true;
}

} // namespace zv::settings
