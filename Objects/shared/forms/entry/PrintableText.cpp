#include "Objects/shared/forms/entry/PrintableText.h"

#include "Objects/shared/ArgumentText.h"
#include "common/widgets/EntryTip.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <memory>

namespace modShared {
namespace {

bool lineBreak(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

bool printable(QChar c, LineBreaksOnEntry Breaks)
{
    if (Breaks == LineBreaksOnEntry::Kept && lineBreak(c))
        return true;
    return c.unicode() >= 32 && c.unicode() <= 126 && c != QLatin1Char('^');
}

// A box that holds no line break takes no typed Enter either: a blank would appear where the
// user meant a new line.
class EnterDropped : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void keepPrintable(QPlainTextEdit *Edit, LineBreaksOnEntry Breaks)
{
    Edit->setTabChangesFocus(true);
    if (Breaks == LineBreaksOnEntry::Dropped)
        Edit->installEventFilter(new EnterDropped(Edit));
    auto gap = std::make_shared<CaretGap>();
    QObject::connect(Edit, &QPlainTextEdit::textChanged, Edit, [Edit, Breaks, gap] {
        const QString text = Edit->toPlainText();
        const int pos = Edit->textCursor().position();
        QString clean = text;
        int newPos = pos;
        QChar refused; // the first character typed or pasted that the box cannot hold
        if (!gap->takesBlank(clean, newPos)) {
            clean.clear();
            // A "^" taken from between two blanks takes one of them along; one between two
            // words leaves a blank ("Corner^Pharmacy" reads "Corner Pharmacy").
            bool caretAfterBlank = false;
            zv::WordGap wordGap;
            for (qsizetype i = 0; i < text.size(); ++i) {
                const QChar c = text.at(i);
                // The lines of a paste join with one blank ("pipe", "line" reads "pipe line"),
                // none where a blank already stands beside the break or nothing comes before it.
                if (Breaks == LineBreaksOnEntry::Dropped && lineBreak(c)) {
                    const bool next = i + 1 < text.size();
                    if (clean.isEmpty() || clean.endsWith(QLatin1Char(' '))
                        || (next && (text.at(i + 1) == QLatin1Char(' ') || lineBreak(text.at(i + 1))))) {
                        if (i < pos)
                            --newPos;
                    } else {
                        wordGap.beforeKept(clean, QLatin1Char(' '), pos, newPos);
                        clean.append(QLatin1Char(' '));
                        caretAfterBlank = false;
                    }
                    continue;
                }
                const bool blankAfterCaret = caretAfterBlank && c == QLatin1Char(' ');
                if (c == QLatin1Char('^')) {
                    caretAfterBlank = caretAfterBlank || clean.endsWith(QLatin1Char(' '));
                    if (!caretAfterBlank)
                        wordGap.caretTaken(clean, i);
                } else if (blankAfterCaret || printable(c, Breaks)) {
                    caretAfterBlank = false;
                }
                if (printable(c, Breaks) && !blankAfterCaret) {
                    wordGap.beforeKept(clean, c, pos, newPos);
                    clean.append(c);
                } else if (i < pos) {
                    --newPos;
                }
                if (!printable(c, Breaks) && refused.isNull())
                    refused = c;
            }
            if (clean == text)
                return;
            gap->cleanedFrom(text, pos, clean, newPos);
        }
        zv::setCleanText(Edit, clean, newPos);
        if (!refused.isNull())
            zv::TellRefusedCharacter(Edit, refused);
    });
}

} // namespace modShared
