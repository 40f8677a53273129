#include "Objects/shared/forms/entry/EntryWidgets.h"

#include <QLabel>
#include <QPushButton>

namespace modShared {

QLabel *buddyLabel(const QString &Caption, QWidget *Buddy, QWidget *Parent)
{
    auto *label = new QLabel(Caption, Parent);
    label->setBuddy(Buddy);
    return label;
}

QPushButton *ellipsisButton(const QString &Name, const QString &Tip, QWidget *Parent)
{
    auto *button = new QPushButton(QStringLiteral("..."), Parent);
    button->setObjectName(Name);
    button->setToolTip(Tip);
    button->setAutoDefault(false);
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) + 16);
    return button;
}

QPushButton *newButton(QWidget *Parent, const QString &Name, const QString &Caption, const QString &Tip)
{
    auto *button = new QPushButton(Caption, Parent);
    button->setObjectName(Name);
    button->setToolTip(Tip);
    button->setAutoDefault(false);
    return button;
}

} // namespace modShared
