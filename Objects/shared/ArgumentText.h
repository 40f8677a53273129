#pragma once

#include "common/mstrings/ArgumentText.h"

// The control libraries' names for the rule of text bound for a "^"-joined argument, which
// lives in common so that the imaging library keeps it too.
namespace modShared {

using zv::ArgumentTextValidator;
using zv::CaretGap;
using zv::guardArgumentText;
using zv::IsArgumentTextClean;
using zv::JoinArgumentPieces;
using zv::PrintableArgumentText;
using zv::PrintableArgumentValidator;
using zv::SanitizeArgumentText;

} // namespace modShared
