#include "Objects/shared/forms/FormText.h"

#include <QWidget>

#include <algorithm>

namespace modShared {

QString ProperCase(const QString &Text, QStringView Separators)
{
    QString out = Text;
    bool wordStart = true;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        // The separators are a character or two: a search call for each character of a long
        // list's texts cost more than the rest of the loop.
        if (c.isSpace() || std::find(Separators.begin(), Separators.end(), c) != Separators.end()) {
            wordStart = true;
            continue;
        }
        // ASCII only: the texts travel back to the server, whose 8-bit set Unicode mapping can break.
        const char16_t u = c.unicode();
        if (wordStart && u >= 'a' && u <= 'z')
            out[i] = QChar(u - 32);
        else if (!wordStart && u >= 'A' && u <= 'Z')
            out[i] = QChar(u + 32);
        wordStart = false;
    }
    return out;
}

QStringList ReplyRecords(const QString &Reply)
{
    QStringList records = Reply.split(QStringLiteral("\r\n"));
    records.removeLast();
    return records;
}

int TwipsToPixels(const QWidget *Widget, int Twips)
{
    const int dpi = Widget ? Widget->logicalDpiY() : 96;
    return (Twips * dpi + 720) / 1440;
}

} // namespace modShared
