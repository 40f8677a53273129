#pragma once

#include <QAccessibleWidget>

namespace zvActiveForms {

class TzvButtonFormX;

// A tile as a screen reader reads it: a button named by what it shows (accessibleText), its
// tooltip as its description, pressed as a click; a tile showing a picture gives the picture
// a text of its own (pictureText). Its labels are part of it, not children.
class TzvButtonFormXAccessible : public QAccessibleWidget, public QAccessibleImageInterface
{
public:
    explicit TzvButtonFormXAccessible(TzvButtonFormX *tile);

    TzvButtonFormX *tile() const;

    QString text(QAccessible::Text t) const override;
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void *interface_cast(QAccessible::InterfaceType t) override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

    // QAccessibleImageInterface
    QString imageDescription() const override;
    QSize imageSize() const override;
    QPoint imagePosition() const override;
};

} // namespace zvActiveForms
