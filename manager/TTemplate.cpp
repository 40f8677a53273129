/*
 * Keeps an XML template as text and exchanges it with the server or a file. Whatever the source,
 * the text goes through setText, which checks it and refreshes the cached root name, NAME and
 * VERSION together. Changes are made in the text itself at offsets found by a small scanner, so
 * the rest of the document keeps its spelling and layout. On the way to the server GetLines wraps
 * the text into lines, and Load joins the lines it receives with CR LF. Server calls need the RPC
 * procedure given to the constructor and throw ETemplateError without it.
 */
#include "manager/TTemplate.h"

#include "platform/text/AsciiCase.h"
#include "platform/text/WireCodec.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamReader>

namespace zvManager {

namespace {

const QString kEmptyDocument = QStringLiteral("<Template/>\r\n");
const QString kRoot = QStringLiteral("Template");
const QString kCrLf = QStringLiteral("\r\n");

bool isXmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Where the root element's start tag lies in a well-formed document.
struct RootTag
{
    // The three are offsets into the scanned text. Callers test end: it stays -1 unless the whole
    // tag was found.
    qsizetype begin = -1;
    qsizetype nameEnd = -1;
    qsizetype end = -1; // one past its ">"
};

// Steps over the prolog, whose comments, instructions and document type may hold "<" and ">" of
// their own, and stops at the first real tag. For "<Template/>" it gives begin 0, nameEnd 9 and
// end 11.
RootTag findRootTag(const QString &t)
{
    const qsizetype n = t.size();
    qsizetype i = 0;
    while (i < n) {
        if (t.at(i) != u'<') {
            ++i;
            continue;
        }
        const QStringView rest = QStringView(t).mid(i);
        if (rest.startsWith(u"<!--")) {
            const qsizetype close = t.indexOf(QLatin1String("-->"), i + 4);
            if (close < 0)
                return {};
            i = close + 3;
            continue;
        }
        if (rest.startsWith(u"<?")) {
            const qsizetype close = t.indexOf(QLatin1String("?>"), i + 2);
            if (close < 0)
                return {};
            i = close + 2;
            continue;
        }
        if (rest.startsWith(u"<!")) {
            // A document type declaration, with an internal subset that may hold quoted
            // texts, comments and brackets.
            int depth = 0;
            QChar quote;
            qsizetype k = i + 2;
            // Only a ">" outside quotes and outside the bracketed subset closes the declaration.
            for (; k < n; ++k) {
                const QChar c = t.at(k);
                if (!quote.isNull()) {
                    if (c == quote)
                        quote = QChar();
                } else if (c == u'"' || c == u'\'') {
                    quote = c;
                } else if (c == u'[') {
                    ++depth;
                } else if (c == u']') {
                    --depth;
                } else if (c == u'>' && depth <= 0) {
                    break;
                } else if (depth > 0 && QStringView(t).mid(k).startsWith(u"<!--")) {
                    const qsizetype close = t.indexOf(QLatin1String("-->"), k + 4);
                    if (close < 0)
                        return {};
                    // Stops on the comment's ">"; the loop's own step then moves past it.
                    k = close + 2;
                }
            }
            i = k + 1;
            continue;
        }
        RootTag tag;
        tag.begin = i;
        qsizetype k = i + 1;
        while (k < n && !isXmlSpace(t.at(k)) && t.at(k) != u'>' && t.at(k) != u'/')
            ++k;
        tag.nameEnd = k;
        QChar quote;
        // A ">" may stand unescaped in an attribute value, so quotes are followed here too.
        for (; k < n; ++k) {
            const QChar c = t.at(k);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                tag.end = k + 1;
                return tag;
            }
        }
        return {};
    }
    return {};
}

struct AttributeSpan
{
    // The span covers the value without its quotes; valueBegin stays -1 when the attribute was not
    // found.
    qsizetype valueBegin = -1;
    qsizetype valueEnd = -1;
    QChar quote;
};

// Walks the attributes from the end of the tag's name, comparing names with case as XML does. In
// <Template NAME="AB"> the value of NAME spans 16 to 18, the end not included.
AttributeSpan findAttribute(const QString &t, const RootTag &tag, QStringView name)
{
    qsizetype k = tag.nameEnd;
    while (k < tag.end) {
        while (k < tag.end && isXmlSpace(t.at(k)))
            ++k;
        if (k >= tag.end || t.at(k) == u'>' || t.at(k) == u'/')
            break;
        const qsizetype nameBegin = k;
        while (k < tag.end && !isXmlSpace(t.at(k)) && t.at(k) != u'=' && t.at(k) != u'>' && t.at(k) != u'/')
            ++k;
        const QStringView attribute = QStringView(t).mid(nameBegin, k - nameBegin);
        while (k < tag.end && isXmlSpace(t.at(k)))
            ++k;
        if (k >= tag.end || t.at(k) != u'=')
            break;
        ++k;
        while (k < tag.end && isXmlSpace(t.at(k)))
            ++k;
        if (k >= tag.end || (t.at(k) != u'"' && t.at(k) != u'\''))
            break;
        AttributeSpan span;
        span.quote = t.at(k);
        span.valueBegin = k + 1;
        span.valueEnd = t.indexOf(span.quote, span.valueBegin);
        if (span.valueEnd < 0 || span.valueEnd >= tag.end)
            break;
        if (attribute == name)
            return span;
        k = span.valueEnd + 1;
    }
    return {};
}

// Tab and line breaks become character references because an XML reader turns literal ones in an
// attribute value into spaces. Of the two quote characters just the enclosing one needs escaping.
QString escapedValue(const QString &value, QChar quote)
{
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'\t': out += QLatin1String("&#9;"); break;
        case u'\n': out += QLatin1String("&#10;"); break;
        case u'\r': out += QLatin1String("&#13;"); break;
        default:
            if (c == quote)
                out += quote == u'"' ? QLatin1String("&quot;") : QLatin1String("&apos;");
            else
                out += c;
        }
    }
    return out;
}

// Files keep the encoding their declaration names: the Windows code page (and its Latin-1
// and ASCII subsets) or UTF-16; UTF-8 otherwise, as XML's default.
enum class FileEncoding { Utf8, Windows1252, Utf16 };

// Looks at the first 256 characters, enough for a declaration, which has to open the document. The
// name is compared in upper case, so "windows-1252" matches too.
FileEncoding declaredEncoding(QStringView head)
{
    static const QRegularExpression declaration(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    const auto match = declaration.match(head.left(256));
    if (!match.hasMatch())
        return FileEncoding::Utf8;
    const QString name = zv::text::asciiUpper(match.captured(1));
    static const QStringList codePage{QStringLiteral("WINDOWS-1252"), QStringLiteral("CP1252"),
                                      QStringLiteral("ISO-8859-1"),   QStringLiteral("LATIN1"),
                                      QStringLiteral("ISO_8859-1"),   QStringLiteral("US-ASCII"),
                                      QStringLiteral("ASCII")};
    if (codePage.contains(name))
        return FileEncoding::Windows1252;
    if (name.startsWith(QLatin1String("UTF-16")))
        return FileEncoding::Utf16;
    return FileEncoding::Utf8;
}

// A byte order mark decides before any declaration does. Without one, the head is read as Latin-1,
// which maps every byte to one character, so an ASCII declaration can be read before the encoding
// is known.
QString decodeFile(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringConverter::Utf16);
        return utf16.decode(bytes);
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    const QString ascii = QString::fromLatin1(bytes.left(256));
    if (declaredEncoding(ascii) == FileEncoding::Windows1252)
        return zv::text::fromWire(bytes);
    return QString::fromUtf8(bytes);
}

// The declaration inside the text picks the encoding, so a document that names another one is
// written in that one. UTF-16 gets a byte order mark, by which decodeFile recognises it; UTF-8 is
// written without one.
QByteArray encodeFile(const QString &text)
{
    switch (declaredEncoding(text)) {
    case FileEncoding::Windows1252:
        return zv::text::toWire(text);
    case FileEncoding::Utf16: {
        QStringEncoder utf16(QStringConverter::Utf16, QStringConverter::Flag::WriteBom);
        return utf16.encode(text);
    }
    case FileEncoding::Utf8:
        break;
    }
    return text.toUtf8();
}

// "1" counts as success; "0", an empty line, other text or an empty reply does not.
bool firstLineIsNonZeroNumber(const QStringList &reply)
{
    if (reply.isEmpty())
        return false;
    bool ok = false;
    const double value = reply.first().trimmed().toDouble(&ok);
    return ok && value != 0;
}

} // namespace

TTemplate::TTemplate(RpcProcedure rpc)
    : m_rpc(std::move(rpc))
{
    // The object starts with an empty but active document. It has no NAME, so GetLines and Save
    // return false until one is set.
    Clear();
}

void TTemplate::Clear()
{
    setText(kEmptyDocument);
}

void TTemplate::requireRpc() const
{
    if (!m_rpc)
        throw ETemplateError(QStringLiteral("RPC procedure undefined"));
}

// Replaces the document or drops it: on failure the former one is gone as well and m_active is
// false.
bool TTemplate::setText(const QString &text)
{
    QXmlStreamReader reader(text);
    QString root;
    QString name;
    QString version;
    bool seenRoot = false;
    // Reads on after the root's start tag, since an error further down must also reject the text.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && !seenRoot) {
            seenRoot = true;
            root = reader.name().toString();
            name = reader.attributes().value(QLatin1String("NAME")).toString();
            version = reader.attributes().value(QLatin1String("VERSION")).toString();
        }
    }
    // The scanner has to find the tag as well, because SetAttribute relies on its offsets.
    if (reader.hasError() || !seenRoot || findRootTag(text).end < 0) {
        m_text.clear();
        m_active = false;
        m_rootName.clear();
        m_name.clear();
        m_version.clear();
        return false;
    }
    m_text = text;
    m_active = true;
    m_rootName = root;
    m_name = name;
    m_version = version;
    return true;
}

bool TTemplate::isTemplateRoot() const
{
    // setText accepts any root element. With a root other than Template, in whatever case,
    // attributes read as empty and cannot be set, so GetLines gives nothing to save.
    return m_active && zv::text::asciiEqualsNoCase(m_rootName, kRoot);
}

bool TTemplate::Load(const QString &name)
{
    requireRpc();
    m_work.clear();
    m_rpc(QStringLiteral("XANQMCFG GETTEMPL"), {name}, m_work);
    // An empty reply returns false and leaves the current document in place, while a reply that is
    // not well-formed XML clears it.
    const bool loaded = LoadFromLines(m_work);
    m_work.clear();
    return loaded;
}

bool TTemplate::LoadFromLines(const QStringList &lines)
{
    if (lines.isEmpty())
        return false;
    return setText(lines.join(kCrLf) + kCrLf);
}

// An empty name saves under the document's own. Another name is written into the document first
// and stays there even if the server then reports failure.
bool TTemplate::Save(const QString &name)
{
    requireRpc();
    // The same name leaves the attribute as the document spells it.
    if (!name.isEmpty() && name != Attribute(atName))
        SetAttribute(atName, name);
    m_work.clear();
    if (!GetLines(m_work))
        return false;
    // The copy is needed because m_work, which holds the lines, is also handed over to take the
    // reply.
    const QStringList lines = m_work;
    m_rpc(QStringLiteral("XANQMCFG SETTEMPL"), {Attribute(atName), int(lines.size()), lines}, m_work);
    return firstLineIsNonZeroNumber(m_work);
}

bool TTemplate::Delete(const QString &name)
{
    requireRpc();
    m_work.clear();
    // Deleting uses the procedure that saves, with a line count of 0 and no lines.
    m_rpc(QStringLiteral("XANQMCFG SETTEMPL"), {name, 0}, m_work);
    return firstLineIsNonZeroNumber(m_work);
}

// Compares the server's lines with those Save would send, so a different wrapping counts as a
// difference. Local lists keep the document and m_work untouched; a document without a NAME gives
// false.
bool TTemplate::ServerHolds(const QString &name)
{
    requireRpc();
    QStringList held;
    m_rpc(QStringLiteral("XANQMCFG GETTEMPL"), {name}, held);
    QStringList sent;
    return GetLines(sent) && held == sent;
}

bool TTemplate::GetLines(QStringList &list) const
{
    list.clear();
    if (!Attribute(atName).isEmpty())
        list = WrapLines(m_text);
    return !list.isEmpty();
}

bool TTemplate::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        // The empty text fails to parse, which drops the former document, so a file that cannot be
        // opened leaves nothing loaded.
        setText(QString());
        return false;
    }
    return setText(decodeFile(file.readAll()));
}

bool TTemplate::SaveToFile(const QString &fileName) const
{
    if (!m_active)
        return false;
    // QSaveFile writes to a temporary file and replaces the target on commit, so an early return
    // leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = encodeFile(m_text);
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

QString TTemplate::Attribute(int index) const
{
    if (!isTemplateRoot())
        return {};
    switch (index) {
    case atName: return m_name;
    case atVersion: return m_version;
    default: return {};
    }
}

void TTemplate::SetAttribute(int index, const QString &value)
{
    if (!isTemplateRoot() || (index != atName && index != atVersion))
        return;
    const QString attribute = index == atName ? QStringLiteral("NAME") : QStringLiteral("VERSION");
    const RootTag tag = findRootTag(m_text);
    if (tag.end < 0)
        return;
    QString text = m_text;
    const AttributeSpan span = findAttribute(text, tag, attribute);
    // An existing value is replaced between its own quotes; a missing attribute goes in right
    // after the element name. Setting NAME to A turns <Template VERSION="1"> into <Template
    // NAME="A" VERSION="1">.
    if (span.valueBegin >= 0)
        text.replace(span.valueBegin, span.valueEnd - span.valueBegin, escapedValue(value, span.quote));
    else
        text.insert(tag.nameEnd, QLatin1Char(' ') + attribute + QStringLiteral("=\"") + escapedValue(value, u'"')
                                     + QLatin1Char('"'));
    // Parsing the changed text again brings the cached attributes in line with it.
    setText(text);
}

// Splits long lines after a space, a tab or ">", never inside a quoted attribute value. With width
// 10, <a b="1" c="2"/> passes the limit at index 10; the last allowed place is the space at 8, so
// the pieces are <a b="1" with that space, and c="2"/>.
QStringList TTemplate::WrapLines(const QString &text, int width)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the break that ends the last line starts no new one
    QStringList out;
    // Tag and quote state carry over from line to line, because a tag or a value may span several.
    bool inTag = false;
    QChar quote;
    for (const QString &line : lines) {
        qsizetype start = 0;
        qsizetype lastBreak = -1;
        for (qsizetype i = 0; i < line.size(); ++i) {
            // Too long: break after the last place that allowed it.
            if (i - start + 1 > width && lastBreak >= start) {
                out << line.mid(start, lastBreak - start + 1);
                start = lastBreak + 1;
                lastBreak = -1;
            }
            const QChar c = line.at(i);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            // Quotes count inside a tag alone; an apostrophe in running text must not suppress the
            // breaks after it.
            if (inTag && (c == u'"' || c == u'\''))
                quote = c;
            else if (c == u'<')
                inTag = true;
            else if (c == u'>')
                inTag = false;
            if (!quote.isNull() || (c != u'\t' && c != u' ' && c != u'>'))
                continue;
            if (i - start + 1 > width) {
                // Nothing allowed a break within the width: the first place after it does.
                out << line.mid(start, i - start + 1);
                // With width 4, "abcdef gh" has its first break at index 6, so the piece "abcdef "
                // runs over the width and "gh" follows.
                start = i + 1;
                lastBreak = -1;
            } else {
                lastBreak = i;
            }
        }
        // An empty source line is kept as an empty line, but a break at the very end of a line
        // adds none.
        if (start < line.size() || start == 0)
            out << line.mid(start);
    }
    return out;
}

} // namespace zvManager
