#include "common/widgets/EntryTip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QScreen>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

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

QString RemovedCharacterTip(QChar Removed)
{
    QString tip = RefusedCharacterTip(Removed);
    tip.chop(1);
    // The tips of a kind of character speak of them all.
    const bool several = !Removed.isPrint() || Removed == QChar::LineSeparator || Removed == QChar::ParagraphSeparator;
    return tip + (several ? QStringLiteral(" and were removed.") : QStringLiteral(" and was removed."));
}

QString LengthLimitText(qsizetype Count, qsizetype Max, qsizetype LeftOut)
{
    QString text = QStringLiteral("%1 of %2 characters").arg(Count).arg(Max);
    if (LeftOut > 0)
        text += QStringLiteral(": no more fit, %1 left out").arg(LeftOut);
    return text;
}

namespace {

// The tip QToolTip shows, a window of its own.
QWidget *shownTip()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->inherits("QTipLabel") && window->isVisible())
            return window;
    }
    return nullptr;
}

// Where a tip of Size goes by Box: right under it, else right above it, at its left edge or its
// right, the first place that covers none of its window's buttons (a tip over OK hides the
// button the user reaches for next) and fits on the screen.
QPoint tipPlace(const QWidget *Box, QSize Size)
{
    const QRect box(Box->mapToGlobal(QPoint(0, 0)), Box->size());
    QList<QRect> buttons;
    for (const QAbstractButton *button : Box->window()->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && !Box->isAncestorOf(button))
            buttons << QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
    }
    const QScreen *screen = Box->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    const int right = box.right() + 1 - Size.width();
    const QPoint places[] = {{box.left(), box.bottom() + 1},
                             {box.left(), box.top() - Size.height()},
                             {right, box.bottom() + 1},
                             {right, box.top() - Size.height()}};
    for (const QPoint &place : places) {
        const QRect tip(place, Size);
        if (!room.isEmpty() && !room.contains(tip))
            continue;
        if (std::none_of(buttons.cbegin(), buttons.cend(), [&](const QRect &button) { return button.intersects(tip); }))
            return place;
    }
    return places[0];
}

} // namespace

void ShowEntryTip(QWidget *Box, const QString &Text)
{
    if (!Box || Text.isEmpty() || !Box->isVisible())
        return;
    const QPoint under = Box->mapToGlobal(QPoint(0, Box->height()));
    QToolTip::showText(under, Text, Box, QRect(), 4000);
    // QToolTip puts its tip a mouse pointer's height below the point, as for a pointer there.
    if (QWidget *tip = shownTip())
        tip->move(tipPlace(Box, tip->frameGeometry().size()));
}

void TellRefusedCharacter(QWidget *Box, QChar Refused)
{
    if (Box && Box->hasFocus())
        ShowEntryTip(Box, RemovedCharacterTip(Refused));
}

} // namespace zv
