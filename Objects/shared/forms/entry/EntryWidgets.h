#pragma once

#include <QList>
#include <QString>

#include <initializer_list>

class QAbstractItemView;
class QGroupBox;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// The small widgets every entry form builds the same way.
namespace modShared {

// A label whose access key moves the focus to Buddy.
QLabel *buddyLabel(const QString &Caption, QWidget *Buddy, QWidget *Parent);
// The "..." button beside a lookup box: as narrow as its text, never an automatic default.
QPushButton *ellipsisButton(const QString &Name, const QString &Tip, QWidget *Parent);
// A push button that never becomes the default by taking the focus; the form sets its default.
QPushButton *newButton(QWidget *Parent, const QString &Name, const QString &Caption, const QString &Tip = QString());
// A lookup box with its "..." button on its right; Spacing -1 keeps the style's spacing.
QHBoxLayout *boxWithButton(QLineEdit *Box, QPushButton *Button, int Spacing = 2);
// Each widget follows the one before it in the tab order.
void chainTabOrder(std::initializer_list<QWidget *> Widgets);
// The event type frame "fraType": "optType(0)" Current, "optType(1)" Historical and
// "optType(2)" Refusal, one below the other, none chosen.
QGroupBox *newEventTypeFrame(QWidget *Parent, QList<QRadioButton *> &Types);
// For a form whose Escape is not bound to Cancel (a stray key must not drop the entries): true,
// the key taken, for Escape.
bool takesEscape(QKeyEvent *Event);
// A multi-line box exactly Lines whole lines high: scrolled, it shows no sliver of the line
// above its first (the text's top margin showed one) nor of the line below its last.
void showWholeLines(QPlainTextEdit *Box, int Lines);
// A list or grid the focus enters with nothing current stays so: taking the focus would make
// its first row current unseen, a choice nobody made. A click, an arrow or Space chooses.
void keepFocusFromChoosing(QAbstractItemView *View);

} // namespace modShared
