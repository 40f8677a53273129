/*
 * Splits a list text in one forward pass: each round of the main loop reads one quoted or unquoted
 * item, then passes the blanks and at most one comma behind it.
 */
#include "common/mstrings/CommaText.h"

namespace zv {

namespace {

inline bool isBlank(char16_t c)
{
    // Zero is left out because NUL ends the text.
    return c >= 1 && c <= 32;
}

} // namespace

QStringList SplitCommaText(QStringView text)
{
    QStringList items;
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    auto atEnd = [&] { return p == end || *p == 0; };

    while (!atEnd() && isBlank(*p))
        ++p;
    while (!atEnd()) {
        if (*p == u'"') {
            QString item;
            ++p;
            while (p != end && *p != 0) {
                if (*p == u'"') {
                    if (p + 1 != end && p[1] == u'"') {
                        item += u'"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += QChar(*p++);
            }
            items.append(item);
        } else {
            const char16_t *start = p;
            while (p != end && *p > 32 && *p != u',')
                ++p;
            // Empty when p already stands on a comma, so "a,,b" gives "a", "" and "b".
            items.append(QString(reinterpret_cast<const QChar *>(start), p - start));
        }
        while (!atEnd() && isBlank(*p))
            ++p;
        if (!atEnd() && *p == u',') {
            ++p;
            while (!atEnd() && isBlank(*p))
                ++p;
            // The loop ends here without another round, so the empty item after the comma in "a,"
            // is added now.
            if (atEnd())
                items.append(QString());
        }
    }
    return items;
}

} // namespace zv
