#include "common/mstrings/ArgumentText.h"

#include "common/widgets/EntryTip.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QTextCursor>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace zv {
namespace {

bool forbidden(QChar c)
{
    return c == QLatin1Char('^') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar::LineSeparator
        || c == QChar::ParagraphSeparator;
}

// Keeps the caret where the user was, less what was removed before it. Each line break becomes
// a blank, or, with LineBreaks::Joined, a run of them between two words becomes one blank
// ("pipe", "line" reads "pipe line", never "pipeline") and one beside a blank or at the start
// goes. A "^" taken from between two blanks takes one of them along, so "daily ^ 30" reads
// "daily 30"; one between two words leaves a blank, so "Corner^Pharmacy" reads "Corner Pharmacy".
enum class LineBreaks { ToBlanks, Joined };
bool lineBreak(QChar c)
{
    return c != QLatin1Char('^') && forbidden(c);
}
QString cleaned(const QString &input, int &pos, LineBreaks breaks = LineBreaks::ToBlanks)
{
    QString out;
    out.reserve(input.size());
    int newPos = pos;
    bool caretAfterBlank = false;
    WordGap gap;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        const bool caret = c == QLatin1Char('^');
        const bool blankAfterCaret = caretAfterBlank && c == QLatin1Char(' ');
        const bool joinedBreak = breaks == LineBreaks::Joined && lineBreak(c)
            && (out.isEmpty() || out.endsWith(QLatin1Char(' ')) || (i + 1 < input.size() && input.at(i + 1) == QLatin1Char(' '))
                || (i + 1 < input.size() && lineBreak(input.at(i + 1))));
        if (caret || blankAfterCaret || joinedBreak) {
            if (caret) {
                caretAfterBlank = caretAfterBlank || out.endsWith(QLatin1Char(' '));
                if (!caretAfterBlank)
                    gap.caretTaken(out, i);
            } else if (blankAfterCaret) {
                caretAfterBlank = false;
            }
            if (i < pos)
                --newPos;
            continue;
        }
        caretAfterBlank = false;
        const QChar kept = forbidden(c) ? QLatin1Char(' ') : c;
        gap.beforeKept(out, kept, pos, newPos);
        out.append(kept);
    }
    pos = newPos;
    return out;
}

} // namespace

bool CaretGap::takesBlank(QString &Input, int &Cursor)
{
    if (pos < 0 || Input == text)
        return false;
    const bool blank = Cursor == pos + 1 && Input.size() == text.size() + 1 && Input.at(pos) == QLatin1Char(' ')
                       && QStringView(Input).left(pos) == QStringView(text).left(pos)
                       && QStringView(Input).mid(pos + 1) == QStringView(text).mid(pos);
    if (blank) {
        Input = text;
        Cursor = pos;
    }
    pos = -1;
    return blank;
}

void CaretGap::cleanedFrom(const QString &Input, int Cursor, const QString &Clean, int CleanPos)
{
    const bool typedAfterBlank = Cursor >= 2 && Input.size() == Clean.size() + 1 && Input.at(Cursor - 1) == QLatin1Char('^')
                                 && Input.at(Cursor - 2) == QLatin1Char(' ');
    if (typedAfterBlank && (CleanPos >= Clean.size() || Clean.at(CleanPos) != QLatin1Char(' '))) {
        text = Clean;
        pos = CleanPos;
    }
}

void WordGap::caretTaken(const QString &Out, qsizetype Index)
{
    if (at < 0 && !Out.isEmpty() && Out.back() != QLatin1Char(' ') && !lineBreak(Out.back()))
        at = Index;
}

void WordGap::beforeKept(QString &Out, QChar Kept, int Cursor, int &CleanPos)
{
    if (at < 0)
        return;
    if (Kept != QLatin1Char(' ') && !lineBreak(Kept)) {
        Out.append(QLatin1Char(' '));
        if (at < Cursor)
            ++CleanPos;
    }
    at = -1;
}

namespace {

template <class Edit>
void replaceText(Edit *edit, const QString &Text, int Pos)
{
    {
        const QSignalBlocker quiet(edit);
        edit->setPlainText(Text);
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(qBound(0, Pos, int(edit->document()->characterCount() - 1)));
        edit->setTextCursor(cursor);
    }
    Q_EMIT edit->textChanged();
}

template <class Edit>
void cleanOnChange(Edit *edit)
{
    auto gap = std::make_shared<CaretGap>();
    QObject::connect(edit, &Edit::textChanged, edit, [edit, gap] {
        const QString text = edit->toPlainText();
        const int typedPos = edit->textCursor().position();
        QString clean = text;
        int pos = typedPos;
        if (!gap->takesBlank(clean, pos)) {
            if (IsArgumentTextClean(text))
                return;
            // A box of several lines is one line to the server: pasted lines join with a blank.
            clean = cleaned(text, pos, LineBreaks::Joined);
            gap->cleanedFrom(text, typedPos, clean, pos);
        }
        setCleanText(edit, clean, pos);
        if (text.contains(QLatin1Char('^')))
            TellRefusedCharacter(edit, u'^');
    });
}

} // namespace

namespace {

bool printable(QChar c)
{
    return c.unicode() >= 32 && c.unicode() <= 126 && c != QLatin1Char('^');
}

// The printable characters of Input, a "^" between two words left as a blank; Pos is the caret,
// kept where the user was.
QString printableText(const QString &input, int &pos)
{
    QString out;
    int newPos = pos;
    WordGap gap;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        if (printable(c)) {
            gap.beforeKept(out, c, pos, newPos);
            out.append(c);
            continue;
        }
        // A line break or tab of a paste parts words as a "^" does ("Night", "time" reads
        // "Night time"); a letter the box cannot hold is only dropped.
        if (c == QLatin1Char('^') || c.unicode() < 0x20)
            gap.caretTaken(out, i);
        if (i < pos)
            --newPos;
    }
    pos = newPos;
    return out;
}

} // namespace

QString PrintableArgumentText(const QString &text)
{
    int pos = 0;
    return printableText(text, pos);
}

PrintableArgumentValidator::PrintableArgumentValidator(QObject *parent)
    : QValidator(parent)
{
}

QValidator::State PrintableArgumentValidator::validate(QString &input, int &pos) const
{
    const auto refused = std::find_if(input.cbegin(), input.cend(), [](QChar c) { return !printable(c); });
    if (refused == input.cend())
        return Acceptable;
    TellRefusedCharacter(qobject_cast<QWidget *>(parent()), *refused);
    input = printableText(input, pos);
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
    if (m_gap.takesBlank(input, pos) || IsArgumentTextClean(input))
        return Acceptable;
    const QString typed = input;
    const int typedPos = pos;
    input = cleaned(input, pos);
    m_gap.cleanedFrom(typed, typedPos, input, pos);
    // Line breaks become blanks; a "^" goes, with a word.
    if (typed.contains(QLatin1Char('^')))
        TellRefusedCharacter(qobject_cast<QWidget *>(parent()), u'^');
    return Acceptable;
}

void ArgumentTextValidator::fixup(QString &input) const
{
    input = SanitizeArgumentText(input);
}

void guardArgumentText(QLineEdit *edit)
{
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

void setCleanText(QPlainTextEdit *edit, const QString &Text, int Pos)
{
    replaceText(edit, Text, Pos);
}

void setCleanText(QTextEdit *edit, const QString &Text, int Pos)
{
    replaceText(edit, Text, Pos);
}

} // namespace zv
