#pragma once

class QPlainTextEdit;

namespace modShared {

// Keeps a comment box to the characters 32 to 126 except "^", typed or pasted, with the cursor
// where it was; Tab leaves the box. The lines of a paste join with one blank and a typed Enter
// adds nothing (unless the box's check measures the text with its line breaks and removes them
// itself). A "^" taken from between two blanks leaves one, and one from between two words
// leaves a blank. A character the box cannot hold is named in a tip under it, which says it was
// removed (common/widgets/EntryTip).
enum class LineBreaksOnEntry { Dropped, Kept };
void keepPrintable(QPlainTextEdit *Edit, LineBreaksOnEntry Breaks = LineBreaksOnEntry::Dropped);

} // namespace modShared
