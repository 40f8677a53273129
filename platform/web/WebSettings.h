#pragma once

#include "platform/Export.h"

#include <QString>

// Where the web-reference forms search when no reference site gives an address template.
// A setting: registry key Software\Halvorn\zvWebReferences, value "SearchHost" (an http or
// https address without a path); a missing or unusable value gives the built-in host.
namespace zv::web {

ZV_PLATFORM_EXPORT QString defaultSearchHost();
// The setting, or the default; never ends with "/".
ZV_PLATFORM_EXPORT QString searchHost();
// The browser's own search page: the search host's first page.
ZV_PLATFORM_EXPORT QString searchPage();

} // namespace zv::web
