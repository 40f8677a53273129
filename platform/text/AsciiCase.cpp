/*
 * Changes and compares text one UTF-16 unit at a time through the single-character functions of
 * the header, so lengths never change and the locale plays no part.
 */
#include "platform/text/AsciiCase.h"

namespace zv::text {

QString asciiUpper(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(asciiUpper(text[i].unicode()));
    return out;
}

QString asciiLower(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(asciiLower(text[i].unicode()));
    return out;
}

// Folds to upper case, which affects order: "_" (95) sorts after "a", compared as "A" (65). When
// one text is a prefix of the other, the shorter comes first.
int asciiCompareNoCase(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = asciiUpper(a[i].unicode());
        const char16_t y = asciiUpper(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool asciiEqualsNoCase(QStringView a, QStringView b)
{
    return a.size() == b.size() && asciiCompareNoCase(a, b) == 0;
}

bool asciiStartsWithNoCase(QStringView text, QStringView prefix)
{
    // The length test must come first, as first() requires the text to be that long.
    return text.size() >= prefix.size() && asciiCompareNoCase(text.first(prefix.size()), prefix) == 0;
}

} // namespace zv::text
