#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// The small widgets every entry form builds the same way.
namespace modShared {

// A label whose access key moves the focus to Buddy.
QLabel *buddyLabel(const QString &Caption, QWidget *Buddy, QWidget *Parent);
// The "..." button beside a lookup box: as narrow as its text, never an automatic default.
QPushButton *ellipsisButton(const QString &Name, const QString &Tip, QWidget *Parent);
// A push button that never becomes the default by taking the focus; the form sets its default.
QPushButton *newButton(QWidget *Parent, const QString &Name, const QString &Caption, const QString &Tip = QString());

} // namespace modShared
