#include "Objects/shared/forms/entry/PrintableText.h"

#include "Objects/shared/ArgumentText.h"

#include <QPlainTextEdit>

#include <memory>

namespace modShared {
namespace {

bool printable(QChar c, LineBreaksOnEntry Breaks)
{
    if (Breaks == LineBreaksOnEntry::Kept && (c == QLatin1Char('\r') || c == QLatin1Char('\n')))
        return true;
    return c.unicode() >= 32 && c.unicode() <= 126 && c != QLatin1Char('^');
}

} // namespace

void keepPrintable(QPlainTextEdit *Edit, LineBreaksOnEntry Breaks)
{
    Edit->setTabChangesFocus(true);
    auto gap = std::make_shared<CaretGap>();
    QObject::connect(Edit, &QPlainTextEdit::textChanged, Edit, [Edit, Breaks, gap] {
        const QString text = Edit->toPlainText();
        const int pos = Edit->textCursor().position();
        QString clean = text;
        int newPos = pos;
        if (!gap->takesBlank(clean, newPos)) {
            clean.clear();
            // A "^" taken from between two blanks takes one of them along.
            bool caretAfterBlank = false;
            for (qsizetype i = 0; i < text.size(); ++i) {
                const QChar c = text.at(i);
                const bool blankAfterCaret = caretAfterBlank && c == QLatin1Char(' ');
                if (c == QLatin1Char('^'))
                    caretAfterBlank = caretAfterBlank || clean.endsWith(QLatin1Char(' '));
                else if (blankAfterCaret || printable(c, Breaks))
                    caretAfterBlank = false;
                if (printable(c, Breaks) && !blankAfterCaret)
                    clean.append(c);
                else if (i < pos)
                    --newPos;
            }
            if (clean == text)
                return;
            gap->cleanedFrom(text, pos, clean, newPos);
        }
        zv::setCleanText(Edit, clean, newPos);
    });
}

} // namespace modShared
