#pragma once

#include "platform/Export.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace zv::settings {

// One key=value line of a section, as a reader sees it (trimmed, enclosing quotes removed).
struct IniEntry
{
    QString key;
    QString value;

    friend bool operator==(const IniEntry &, const IniEntry &) = default;
};

// The text of an INI file read and edited with the Windows profile rules: section and key
// names compared without case, the first matching section and key win, a value is the text
// after the first "=", trimmed, with one pair of enclosing quotes removed; nothing else is
// interpreted. Edits touch only the lines they change, so comments, blank lines, unknown
// lines and the order of the file survive.
class ZV_PLATFORM_EXPORT IniDocument
{
public:
    enum class Encoding { Utf8, Utf8WithBom, Windows1252 };

    IniDocument() = default;

    // Never fails: bytes that are not UTF-8 are read as Windows-1252.
    static IniDocument parse(QByteArrayView bytes);
    QByteArray toBytes() const;

    Encoding encoding() const { return m_encoding; }
    // The UTF-8 byte-order marks the file began with; written back as many as there were.
    int byteOrderMarks() const { return m_byteOrderMarks; }
    const QStringList &lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }

    // Distinct section names in file order, spelled as their first header.
    QStringList sectionNames() const;
    bool hasSection(QStringView section) const;
    // Distinct keys of the first section of that name, in file order.
    QStringList keys(QStringView section) const;
    // The entries of the first section of that name; a key that repeats counts once, first.
    QList<IniEntry> entries(QStringView section) const;
    std::optional<QString> value(QStringView section, QStringView key) const;

    // Writers throw zv::Error for a name or value the format cannot carry back unchanged
    // (line breaks, "=" in a key, "]" in a section name, leading or trailing blanks in a name).
    // Values with outer blanks or outer quotes are written quoted so that they read back as given.
    void setValue(const QString &section, const QString &key, const QString &value);
    // Adds an empty section when there is none of that name.
    void addSection(const QString &section);
    // Removes every line of the key in the first section of that name.
    bool removeKey(QStringView section, QStringView key);
    // Removes every section of that name with all its lines.
    bool removeSection(QStringView section);

    static bool sameName(QStringView a, QStringView b);

private:
    struct Range
    {
        qsizetype header = -1; // index of the "[...]" line
        qsizetype end = -1;    // one past the last line of the section
    };
    std::optional<Range> findSection(QStringView section) const;
    qsizetype findEntry(const Range &range, QStringView key) const;

    QStringList m_lines;
    Encoding m_encoding = Encoding::Utf8;
    int m_byteOrderMarks = 0;
    bool m_crlf = false;
    bool m_finalBreak = true;
};

} // namespace zv::settings
