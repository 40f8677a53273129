#pragma once

class QLabel;
class QPlainTextEdit;

namespace modShared {

// Keeps a multi-line box to at most Max characters, pasted text included, and shows in Count
// how many it holds; when typing or a paste met the limit, Count says so and how much was left
// out, and a tip under the box says it too (nothing is ever cut at save). Count is shown and
// hidden with the box. Made after the box's cleaning (what it may not carry), it counts the
// cleaned text.
void limitPlainText(QPlainTextEdit *Box, int Max, QLabel *Count);

} // namespace modShared
