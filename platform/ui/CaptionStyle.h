#pragma once

#include "platform/Export.h"

#include <QString>

namespace zv::ui {

// A caption's access key is drawn as an underlined run of its own, and the letters beside it
// lose their kerning there ("Skin &Test", "&Tools"): drawn wider than Qt measured it, the caption
// lost its last letter wherever it had only its measured width. The application's style then
// draws such a caption's letters as one run, as measured, and underlines the key itself. It is
// also a MarkStyle: focus marks and check marks that stand out in every palette. A program
// installs it once, before its first window; installing again changes nothing.
ZV_PLATFORM_EXPORT void installCaptionStyle();

// The name of the application's kind of style ("fusion"), behind the proxies that adjust its
// drawing (this one among them): what a widget's own style of the same kind is made from.
ZV_PLATFORM_EXPORT QString applicationStyleKind();

} // namespace zv::ui
