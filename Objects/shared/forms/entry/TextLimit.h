#pragma once

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace modShared {

// Keeps a multi-line box to at most Max characters, pasted text included, and shows in Count
// how many it holds; when typing or a paste met the limit, Count says so and how much was left
// out, and a tip under the box says it too (nothing is ever cut at save). Count is shown and
// hidden with the box. Made after the box's cleaning (what it may not carry), it counts the
// cleaned text.
void limitPlainText(QPlainTextEdit *Box, int Max, QLabel *Count);

// Keeps a line box to at most Max characters, typed or pasted: what does not fit is the end of
// what was just entered, and a tip under the box says so and how much was left out. A text the
// program sets is not cut.
void limitLineText(QLineEdit *Box, int Max);

// An outside place of a historical event is the visit's outside location, a field of 50
// characters.
constexpr int OutsideLocationLimit = 50;

} // namespace modShared
