/*
 * Keeps the "^" separator and line breaks out of text that will become one field of a "^"-joined
 * argument. Line edits are guarded by a validator and the two multi-line boxes by a textChanged
 * handler; both clean the text through the same routine, which also corrects the caret position.
 * Joining cleans each piece again, so a caret in the joined result is always a separator. A
 * stricter rule, which keeps printable ASCII without "^", has its own filter and validator.
 */
#include "Objects/shared/ArgumentText.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

namespace modShared {
namespace {

bool forbidden(QChar c)
{
    return c == QLatin1Char('^') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar::LineSeparator
        || c == QChar::ParagraphSeparator;
}

// Keeps the caret where the user was, less what was removed before it. Line breaks become
// blanks, or go with the carets when LineBreaks says so.
enum class LineBreaks { ToBlanks, Removed };
QString cleaned(const QString &input, int &pos, LineBreaks breaks = LineBreaks::ToBlanks)
{
    QString out;
    out.reserve(input.size());
    int newPos = pos;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        if (c == QLatin1Char('^') || (breaks == LineBreaks::Removed && forbidden(c))) {
            // Only a character dropped before the caret moves it: "a^b" with pos 2 becomes "ab"
            // with pos 1. A blank replaces its line break one for one and needs no correction.
            if (i < pos)
                --newPos;
            continue;
        }
        out.append(forbidden(c) ? QLatin1Char(' ') : c);
    }
    pos = newPos;
    return out;
}

template <class Edit>
void cleanOnChange(Edit *edit)
{
    QObject::connect(edit, &Edit::textChanged, edit, [edit] {
        const QString text = edit->toPlainText();
        // setPlainText below fires textChanged again; this return ends that second round, because
        // the cleaned text holds nothing forbidden.
        if (IsArgumentTextClean(text))
            return;
        // Read before setPlainText, which puts the cursor back at the start.
        int pos = edit->textCursor().position();
        // A box of several lines loses pasted line breaks, as its text is one line to the server.
        const QString clean = cleaned(text, pos, LineBreaks::Removed);
        edit->setPlainText(clean);
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(qBound(0, pos, int(clean.size())));
        edit->setTextCursor(cursor);
    });
}

} // namespace

namespace {

bool printable(QChar c)
{
    return c.unicode() >= 32 && c.unicode() <= 126 && c != QLatin1Char('^');
}

} // namespace

QString PrintableArgumentText(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (printable(c))
            out.append(c);
    }
    return out;
}

PrintableArgumentValidator::PrintableArgumentValidator(QObject *parent)
    : QValidator(parent)
{
}

QValidator::State PrintableArgumentValidator::validate(QString &input, int &pos) const
{
    QString out;
    int newPos = pos;
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (printable(input.at(i)))
            out.append(input.at(i));
        else if (i < pos)
            --newPos;
    }
    input = out;
    pos = newPos;
    // Unfit characters are taken out in place, so a keystroke or paste is never refused as a
    // whole.
    return Acceptable;
}

QString SanitizeArgumentText(const QString &text)
{
    int pos = 0;
    return cleaned(text, pos);
}

bool IsArgumentTextClean(const QString &text)
{
    for (const QChar c : text) {
        if (forbidden(c))
            return false;
    }
    return true;
}

QString JoinArgumentPieces(const QStringList &pieces, int count)
{
    QStringList out;
    out.reserve(qMax(count, 0));
    // value(i) gives an empty string past the end, so count alone fixes the number of fields: "a",
    // "b" with count 4 gives "a^b^^", and pieces beyond count are left out.
    for (int i = 0; i < count; ++i)
        out << SanitizeArgumentText(pieces.value(i));
    return out.join(QLatin1Char('^'));
}

ArgumentTextValidator::ArgumentTextValidator(QObject *parent)
    : QValidator(parent)
{
}

QValidator::State ArgumentTextValidator::validate(QString &input, int &pos) const
{
    if (!IsArgumentTextClean(input))
        input = cleaned(input, pos);
    return Acceptable;
}

void ArgumentTextValidator::fixup(QString &input) const
{
    input = SanitizeArgumentText(input);
}

void guardArgumentText(QLineEdit *edit)
{
    // setValidator takes no ownership; the edit as parent deletes the validator with itself.
    edit->setValidator(new ArgumentTextValidator(edit));
}

void guardArgumentText(QPlainTextEdit *edit)
{
    cleanOnChange(edit);
}

void guardArgumentText(QTextEdit *edit)
{
    cleanOnChange(edit);
}

} // namespace modShared
