/*
 * Moves word-processing text between a Qt editor and the broker's field values. LoadValue fills
 * the editor with m_loading set, so that only other changes mark the control as modified. Lines
 * reads the text back for CommitValue and AddFilerEntry, and focus events are passed on to the
 * guarded enter and exit handlers. AddWPFilerEntry is a free function, so other controls that hold
 * lines can file through it.
 */
#include "broker/fileman/TFMMemo.h"

#include "broker/TParamItem.h"
#include "broker/fileman/TFMFieldObj.h"
#include "broker/fileman/TFMFiler.h"
#include "broker/fileman/TFMGets.h"
#include "common/mstrings/CanonicNumber.h"
#include "common/mstrings/Delimiters.h"

namespace zv {
namespace {

// Word-processing lines as running text: lines joined by blanks, a blank line as a paragraph
// break, each further blank line one more line break.
QString wrapLines(const QStringList &lines)
{
    QString text;
    QString previous;
    for (const QString &line : lines) {
        if (!line.isEmpty() && line != QLatin1String(" ")) {
            if (!text.isEmpty() && !line.startsWith(QLatin1Char(' ')))
                text += QLatin1Char(' ');
            text += line;
        } else {
            // For "a", "", "" the first blank line adds two line breaks; the second equals
            // previous and adds one.
            text += previous != line ? crlf + crlf : crlf;
        }
        previous = line;
    }
    return text;
}

} // namespace

void AddWPFilerEntry(TParamItem &item, int n, const QString &head, const QStringList &lines)
{
    const QString number = CanonicNumber(n);
    item.SetValue({number}, head + QStringLiteral("DDRROOT(") + number + QLatin1Char(')'));
    for (int i = 0; i < lines.size(); ++i)
        item.SetValue({number, CanonicNumber(i + 1)}, lines.at(i));
    if (lines.isEmpty())
        item.SetValue({number, QStringLiteral("1")}, QString());
}

TFMMemo::TFMMemo(QWidget *parent)
    : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            SetFMModified(true);
    });
}

QStringList TFMMemo::Lines() const
{
    const QString text = toPlainText();
    // Splitting an empty text would give one empty line, and CommitValue would then not see the
    // memo as empty.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TFMMemo::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    guardedEnter();
}

void TFMMemo::focusOutEvent(QFocusEvent *event)
{
    guardedExit();
    QPlainTextEdit::focusOutEvent(event);
}

void TFMMemo::CommitValue()
{
    commitWPText(Lines().isEmpty(), [this](const TFMFieldObj &loaded) { LoadValue(&loaded); });
}

void TFMMemo::LoadValue(const TFMFieldObj *value)
{
    value = valueToLoad(value);
    if (!value)
        return;
    // clear and setPlainText emit textChanged, so without the flag a load would count as an edit.
    m_loading = true;
    RecordIENS = value->IENS();
    clear();
    // Wrapped text loses the stored line ends: Lines then returns the joined text, and that is
    // what gets filed.
    if (FMMemoStyle == msByLines)
        setPlainText(value->WPText.join(QLatin1Char('\n')));
    else
        setPlainText(wrapLines(value->WPText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_loading = false;
}

bool TFMMemo::HasRequiredValue()
{
    return !FMRequired || !toPlainText().isEmpty();
}

void TFMMemo::AddFilerEntry(TParamItem &item, int n)
{
    AddWPFilerEntry(item, n, filerHead(), Lines());
}

} // namespace zv
