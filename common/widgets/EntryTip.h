#pragma once

#include "common/zvCommonExport.h"

#include <QString>

class QWidget;

// What a box says, in a tip right under it, when what was typed or pasted there was not all
// taken: a character it cannot hold, or more than fits. Every box of the suite says it in these
// words, so nothing typed vanishes without a sign.
namespace zv {

// "The character "^" cannot be used here."; "Line breaks cannot be used here." for a line
// break, and the like for a tab or another control character.
ZV_COMMON_EXPORT QString RefusedCharacterTip(QChar Refused);
// The same, for a box that took it out of what was typed or pasted: "The character "^" cannot
// be used here and was removed.", "Line breaks cannot be used here and were removed.".
ZV_COMMON_EXPORT QString RemovedCharacterTip(QChar Removed);
// "37 of 250 characters", and when typing or a paste met the limit ": no more fit, 12 left out".
ZV_COMMON_EXPORT QString LengthLimitText(qsizetype Count, qsizetype Max, qsizetype LeftOut = 0);
// Shows Text under Box while it is on screen; an empty Text shows nothing.
ZV_COMMON_EXPORT void ShowEntryTip(QWidget *Box, const QString &Text);
// A box's cleaning took Refused out of what was typed or pasted: says so (RemovedCharacterTip)
// under the box when it has the focus (a text set by the program, not the user, is cleaned
// without a word).
ZV_COMMON_EXPORT void TellRefusedCharacter(QWidget *Box, QChar Refused);

} // namespace zv
