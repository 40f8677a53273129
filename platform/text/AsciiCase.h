#pragma once

#include "platform/Export.h"

#include <QString>
#include <QStringView>

namespace zv::text {

// Case rules for texts that go to the server: only a-z and A-Z change. Unicode case
// mapping would turn the end-of-list marker (character 255) into another character.
ZV_PLATFORM_EXPORT QString asciiUpper(QStringView text);
ZV_PLATFORM_EXPORT QString asciiLower(QStringView text);
ZV_PLATFORM_EXPORT int asciiCompareNoCase(QStringView a, QStringView b);
ZV_PLATFORM_EXPORT bool asciiEqualsNoCase(QStringView a, QStringView b);
ZV_PLATFORM_EXPORT bool asciiStartsWithNoCase(QStringView text, QStringView prefix);

inline constexpr char16_t asciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

inline constexpr char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

} // namespace zv::text
