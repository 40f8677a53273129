#pragma once

class QPlainTextEdit;

namespace modShared {

// Keeps a comment box to the characters 32 to 126 except "^", typed or pasted (a line break
// is dropped too, unless the box's check measures the text with its line breaks and removes
// them itself), with the cursor where it was; Tab leaves the box. A "^" taken from between
// two blanks leaves one.
enum class LineBreaksOnEntry { Dropped, Kept };
void keepPrintable(QPlainTextEdit *Edit, LineBreaksOnEntry Breaks = LineBreaksOnEntry::Dropped);

} // namespace modShared
