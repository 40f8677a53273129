/*
 * Answers a screen reader from the live tile and keeps no copy of its texts, so there is nothing
 * to refresh when they change. Queries the tile does not settle go to QAccessibleWidget, and a
 * press takes the same runClick path as the mouse.
 */
#include "components/zvActiveForms/TzvButtonFormXAccessible.h"

#include "components/zvActiveForms/TzvButtonFormX.h"

#include <QFrame>

namespace zvActiveForms {

TzvButtonFormXAccessible::TzvButtonFormXAccessible(TzvButtonFormX *tile)
    : QAccessibleWidget(tile, QAccessible::Button)
{
}

TzvButtonFormX *TzvButtonFormXAccessible::tile() const
{
    return static_cast<TzvButtonFormX *>(widget());
}

QString TzvButtonFormXAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        // A name set on the widget wins over the text gathered from the labels.
        return tile()->accessibleName().isEmpty() ? tile()->accessibleText() : tile()->accessibleName();
    case QAccessible::Description: {
        // The tile's tip sits on its panel, where the mouse rests.
        QString description = QAccessibleWidget::text(t);
        if (description.isEmpty())
            description = tile()->pnlButton->toolTip();
        return description;
    }
    default:
        return QAccessibleWidget::text(t);
    }
}

void *TzvButtonFormXAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // Offered only while the tile has a picture text. The cast matters: the image interface is the
    // second base, so its address differs from that of the object's first base.
    if (t == QAccessible::ImageInterface && !tile()->pictureText().isEmpty())
        return static_cast<QAccessibleImageInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

QStringList TzvButtonFormXAccessible::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    if (tile()->isEnabled())
        names.prepend(pressAction());
    return names;
}

void TzvButtonFormXAccessible::doAction(const QString &actionName)
{
    // runClick tests for a disabled tile itself, so a press requested then does nothing.
    if (actionName == pressAction())
        tile()->runClick();
    else
        QAccessibleWidget::doAction(actionName);
}

QString TzvButtonFormXAccessible::imageDescription() const
{
    return tile()->pictureText();
}

QSize TzvButtonFormXAccessible::imageSize() const
{
    return tile()->size();
}

QPoint TzvButtonFormXAccessible::imagePosition() const
{
    // The position is given on the screen, not within the parent.
    return tile()->mapToGlobal(QPoint(0, 0));
}

} // namespace zvActiveForms
