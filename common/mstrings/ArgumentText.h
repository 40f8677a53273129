#pragma once

#include "common/zvCommonExport.h"

#include <QString>
#include <QStringList>
#include <QValidator>

class QLineEdit;
class QPlainTextEdit;
class QTextEdit;

// User text bound for a "^"-joined argument (narratives, comments): it may not carry "^",
// CR or LF, whether typed or pasted. A "^" (or, in the printable boxes, any character they
// cannot hold) that a box takes out is named in a tip under it (common/widgets/EntryTip).
namespace zv {

// Text with every "^" removed and every CR or LF turned into a blank.
ZV_COMMON_EXPORT QString SanitizeArgumentText(const QString &text);
ZV_COMMON_EXPORT bool IsArgumentTextClean(const QString &text);
// Exactly Count pieces (missing ones empty, extra ones dropped), each cleaned, joined by "^".
ZV_COMMON_EXPORT QString JoinArgumentPieces(const QStringList &pieces, int count);

// A "^" typed right after a blank is taken out; the blank typed next at that place would make
// two, and goes too. One per box that cleans its text on each change: the text and caret the
// removal left.
struct ZV_COMMON_EXPORT CaretGap
{
    QString text;
    int pos = -1;

    // With each new text and caret of the box, before it is cleaned: true when it is the gap's
    // text with one blank typed at the gap, and then Input and Cursor are the gap's again.
    bool takesBlank(QString &Input, int &Cursor);
    // After a cleaning of Input (as typed, caret at Cursor) into Clean, caret at CleanPos.
    void cleanedFrom(const QString &Input, int Cursor, const QString &Clean, int CleanPos);
};

// A "^" (in a name box also a line break or tab) taken out right after a word leaves a blank
// there once another word follows, so "Corner^Pharmacy" reads "Corner Pharmacy" (none at the
// end of the text, nor beside a blank or a line break). One per cleaning, told of each such
// character it takes out and each character it keeps.
struct ZV_COMMON_EXPORT WordGap
{
    qsizetype at = -1; // the index of the first such character in the text cleaned

    // A "^" (or the like) at Index of the text cleaned was taken out; Out is what is kept so far.
    void caretTaken(const QString &Out, qsizetype Index);
    // Before Kept is added to Out: the blank, when one is owed. Cursor is the caret in the text
    // cleaned, CleanPos the caret in Out, moved past the blank when the "^" stood before it.
    void beforeKept(QString &Out, QChar Kept, int Cursor, int &CleanPos);
};

// Cleans the text on every change (QLineEdit::setValidator).
class ZV_COMMON_EXPORT ArgumentTextValidator : public QValidator
{
    Q_OBJECT
public:
    explicit ArgumentTextValidator(QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    mutable CaretGap m_gap;
};

// Names the server keeps as plain 7-bit text: only " " to "~", and no "^", typed or pasted. A
// "^", line break or tab taken out from between two words leaves a blank (WordGap).
ZV_COMMON_EXPORT QString PrintableArgumentText(const QString &text);
class ZV_COMMON_EXPORT PrintableArgumentValidator : public QValidator
{
    Q_OBJECT
public:
    explicit PrintableArgumentValidator(QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
};

// Installs the validator on a line box; multi-line boxes are cleaned on every change, their
// pasted lines joined with one blank.
ZV_COMMON_EXPORT void guardArgumentText(QLineEdit *edit);
ZV_COMMON_EXPORT void guardArgumentText(QPlainTextEdit *edit);
ZV_COMMON_EXPORT void guardArgumentText(QTextEdit *edit);

// What a box's cleaning on change puts in its place: Text, with the caret at Pos, and the box's
// textChanged listeners told once, with the caret already there (told as the text was set, a
// listener after the cleaning, a length limit say, found the caret at the start).
ZV_COMMON_EXPORT void setCleanText(QPlainTextEdit *edit, const QString &Text, int Pos);
ZV_COMMON_EXPORT void setCleanText(QTextEdit *edit, const QString &Text, int Pos);

} // namespace zv
