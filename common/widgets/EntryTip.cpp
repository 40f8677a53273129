#include "common/widgets/EntryTip.h"

#include <QToolTip>
#include <QWidget>

namespace zv {

QString RefusedCharacterTip(QChar Refused)
{
    if (Refused == QLatin1Char('\r') || Refused == QLatin1Char('\n') || Refused == QChar::LineSeparator
        || Refused == QChar::ParagraphSeparator)
        return QStringLiteral("Line breaks cannot be used here.");
    if (Refused == QLatin1Char('\t'))
        return QStringLiteral("Tabs cannot be used here.");
    if (!Refused.isPrint())
        return QStringLiteral("Control characters cannot be used here.");
    return QStringLiteral("The character \"%1\" cannot be used here.").arg(Refused);
}

QString LengthLimitText(qsizetype Count, qsizetype Max, qsizetype LeftOut)
{
    QString text = QStringLiteral("%1 of %2 characters").arg(Count).arg(Max);
    if (LeftOut > 0)
        text += QStringLiteral(": no more fit, %1 left out").arg(LeftOut);
    return text;
}

void ShowEntryTip(QWidget *Box, const QString &Text)
{
    if (!Box || Text.isEmpty() || !Box->isVisible())
        return;
    QToolTip::showText(Box->mapToGlobal(QPoint(0, Box->height())), Text, Box, QRect(), 4000);
}

void TellRefusedCharacter(QWidget *Box, QChar Refused)
{
    if (Box && Box->hasFocus())
        ShowEntryTip(Box, RefusedCharacterTip(Refused));
}

} // namespace zv
