#include "platform/settings/IniDocument.h"

#include "platform/Error.h"
#include "platform/text/WireCodec.h"

#include <QStringDecoder>

namespace zv::settings {
namespace {

constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

enum class LineKind { Blank, Comment, Section, Entry, Other };

struct Line
{
    LineKind kind = LineKind::Blank;
    QStringView name;  // section name or key
    QStringView value; // entry value, quotes removed
};

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

bool hasEnclosingQuotes(QStringView text)
{
    return text.size() >= 2 && isQuote(text.front()) && text.back() == text.front();
}

Line classify(QStringView raw)
{
    Line line;
    const QStringView text = trimBlanks(raw);
    if (text.isEmpty())
        return line;
    if (text.front() == u';') {
        line.kind = LineKind::Comment;
        return line;
    }
    if (text.front() == u'[') {
        // A header without its "]" still opens a section, as the profile functions read it.
        const qsizetype close = text.indexOf(u']');
        line.kind = LineKind::Section;
        line.name = trimBlanks(close < 0 ? text.mid(1) : text.mid(1, close - 1));
        return line;
    }
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0) {
        line.kind = LineKind::Other;
        return line;
    }
    line.kind = LineKind::Entry;
    line.name = trimBlanks(text.left(eq));
    QStringView value = trimBlanks(text.mid(eq + 1));
    if (hasEnclosingQuotes(value))
        value = value.mid(1, value.size() - 2);
    line.value = value;
    return line;
}

bool hasLineBreak(QStringView text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

void checkSectionName(const QString &section)
{
    if (hasLineBreak(section) || section.contains(u']') || trimBlanks(section).size() != section.size())
        throw Error(QStringLiteral("The section name cannot be stored in a settings file: ") + section);
}

void checkKey(const QString &key)
{
    const bool bad = hasLineBreak(key) || key.contains(u'=') || trimBlanks(key).size() != key.size()
        || key.startsWith(u';') || key.startsWith(u'[');
    if (bad)
        throw Error(QStringLiteral("The key cannot be stored in a settings file: ") + key);
}

QString storedValue(const QString &value)
{
    if (hasLineBreak(value))
        throw Error(QStringLiteral("A value with a line break cannot be stored in a settings file."));
    const bool quote = !value.isEmpty()
        && (isBlank(value.front()) || isBlank(value.back()) || hasEnclosingQuotes(value));
    return quote ? u'"' + value + u'"' : value;
}

bool isUtf8(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString ignored = utf8.decode(bytes);
    return !utf8.hasError();
}

} // namespace

bool IniDocument::sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

IniDocument IniDocument::parse(QByteArrayView bytes)
{
    IniDocument doc;
    // Every leading mark goes, once, here: an editor that added one to a file that had one
    // leaves several, and none of them belongs to the first line.
    while (bytes.startsWith(kByteOrderMark)) {
        bytes = bytes.sliced(kByteOrderMark.size());
        ++doc.m_byteOrderMarks;
    }
    QString text;
    if (isUtf8(bytes)) {
        // The decoder must not drop a mark of its own: none is left, and the text is kept as is.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        text = utf8.decode(bytes);
        if (doc.m_byteOrderMarks > 0)
            doc.m_encoding = Encoding::Utf8WithBom;
    } else {
        doc.m_encoding = Encoding::Windows1252;
        text = zv::text::fromWire(bytes);
    }
    if (text.isEmpty())
        return doc;

    doc.m_crlf = text.contains(u"\r\n");
    doc.m_finalBreak = text.endsWith(u'\n');
    if (doc.m_finalBreak)
        text.chop(1);
    doc.m_lines = text.split(u'\n');
    // Only a line that ended in CR LF loses its CR; an unterminated last line keeps all of it.
    const qsizetype terminated = doc.m_finalBreak ? doc.m_lines.size() : doc.m_lines.size() - 1;
    for (qsizetype i = 0; i < terminated; ++i) {
        if (doc.m_lines[i].endsWith(u'\r'))
            doc.m_lines[i].chop(1);
    }
    return doc;
}

QByteArray IniDocument::toBytes() const
{
    // The file keeps exactly the marks it had, so its bytes change only where it was edited.
    const QByteArray marks = kByteOrderMark.toByteArray().repeated(m_byteOrderMarks);
    if (m_lines.isEmpty())
        return marks;
    const QString lineBreak = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text = m_lines.join(lineBreak);
    if (m_finalBreak)
        text += lineBreak;

    if (m_encoding == Encoding::Windows1252) {
        const QByteArray bytes = zv::text::toWire(text);
        // A character the code page cannot hold moves the whole file to UTF-8 rather than
        // turning it into "?"; so do bytes that would read as UTF-8 next time (the edit
        // removed the only byte that told the code page apart), so the text reads back the same.
        if (zv::text::fromWire(bytes) == text && !isUtf8(bytes))
            return marks + bytes;
        return marks + text.toUtf8();
    }
    return marks + text.toUtf8();
}

std::optional<IniDocument::Range> IniDocument::findSection(QStringView section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line line = classify(m_lines[i]);
        if (line.kind != LineKind::Section || !sameName(line.name, section))
            continue;
        Range range{i, m_lines.size()};
        for (qsizetype j = i + 1; j < m_lines.size(); ++j) {
            if (classify(m_lines[j]).kind == LineKind::Section) {
                range.end = j;
                break;
            }
        }
        return range;
    }
    return std::nullopt;
}

qsizetype IniDocument::findEntry(const Range &range, QStringView key) const
{
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const Line line = classify(m_lines[i]);
        if (line.kind == LineKind::Entry && sameName(line.name, key))
            return i;
    }
    return -1;
}

QStringList IniDocument::sectionNames() const
{
    QStringList names;
    for (const QString &raw : m_lines) {
        const Line line = classify(raw);
        if (line.kind != LineKind::Section)
            continue;
        if (!names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name.toString());
    }
    return names;
}

bool IniDocument::hasSection(QStringView section) const
{
    return findSection(section).has_value();
}

QList<IniEntry> IniDocument::entries(QStringView section) const
{
    QList<IniEntry> result;
    const auto range = findSection(section);
    if (!range)
        return result;
    QStringList seen;
    for (qsizetype i = range->header + 1; i < range->end; ++i) {
        const Line line = classify(m_lines[i]);
        if (line.kind != LineKind::Entry || seen.contains(line.name, Qt::CaseInsensitive))
            continue;
        seen.append(line.name.toString());
        result.append({line.name.toString(), line.value.toString()});
    }
    return result;
}

QStringList IniDocument::keys(QStringView section) const
{
    QStringList result;
    for (const IniEntry &entry : entries(section))
        result.append(entry.key);
    return result;
}

std::optional<QString> IniDocument::value(QStringView section, QStringView key) const
{
    const auto range = findSection(section);
    if (!range)
        return std::nullopt;
    const qsizetype at = findEntry(*range, key);
    if (at < 0)
        return std::nullopt;
    return classify(m_lines[at]).value.toString();
}

void IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    checkSectionName(section);
    checkKey(key);
    const QString stored = storedValue(value);

    const auto range = findSection(section);
    if (!range) {
        m_lines.append(u'[' + section + u']');
        m_lines.append(key + u'=' + stored);
        return;
    }
    const qsizetype at = findEntry(*range, key);
    if (at >= 0) {
        // Keep the key as the file spells it; only the value changes.
        m_lines[at] = classify(m_lines[at]).name.toString() + u'=' + stored;
        return;
    }
    // A new key goes after the last line of the section that is not blank, so the blank lines
    // that separate it from the next section stay where they are.
    qsizetype insertAt = range->header + 1;
    for (qsizetype i = range->end - 1; i > range->header; --i) {
        if (classify(m_lines[i]).kind != LineKind::Blank) {
            insertAt = i + 1;
            break;
        }
    }
    m_lines.insert(insertAt, key + u'=' + stored);
}

void IniDocument::addSection(const QString &section)
{
    checkSectionName(section);
    if (!hasSection(section))
        m_lines.append(u'[' + section + u']');
}

bool IniDocument::removeKey(QStringView section, QStringView key)
{
    const auto range = findSection(section);
    if (!range)
        return false;
    // Every copy goes: removing only the first would bring an older value back to life.
    bool removed = false;
    for (qsizetype i = range->end - 1; i > range->header; --i) {
        const Line line = classify(m_lines[i]);
        if (line.kind == LineKind::Entry && sameName(line.name, key)) {
            m_lines.removeAt(i);
            removed = true;
        }
    }
    return removed;
}

bool IniDocument::removeSection(QStringView section)
{
    bool removed = false;
    while (const auto range = findSection(section)) {
        m_lines.remove(range->header, range->end - range->header);
        removed = true;
    }
    return removed;
}

} // namespace zv::settings
