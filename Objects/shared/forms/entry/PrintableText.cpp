#include "Objects/shared/forms/entry/PrintableText.h"

#include <QPlainTextEdit>
#include <QTextCursor>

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
    QObject::connect(Edit, &QPlainTextEdit::textChanged, Edit, [Edit, Breaks] {
        const QString text = Edit->toPlainText();
        QString clean;
        const int pos = Edit->textCursor().position();
        int newPos = pos;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (printable(text.at(i), Breaks))
                clean.append(text.at(i));
            else if (i < pos)
                --newPos;
        }
        if (clean == text)
            return;
        Edit->setPlainText(clean);
        QTextCursor cursor = Edit->textCursor();
        cursor.setPosition(qBound(0, newPos, int(clean.size())));
        Edit->setTextCursor(cursor);
    });
}

} // namespace modShared
