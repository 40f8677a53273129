#pragma once

class QPlainTextEdit;

namespace modShared {

// Keeps a comment box to the characters 32 to 126 except "^", typed or pasted (a line break
// is dropped too), with the cursor where it was; Tab leaves the box.
void keepPrintable(QPlainTextEdit *Edit);

} // namespace modShared
