#pragma once

#include "testkit/WaitFor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

// Input as a user gives it, through the events a real keyboard and mouse send: the window is
// active, so focus changes reach the boxes' leave rules.
namespace zv::testkit {

// Makes Widget's window the active one; false when it could not become active.
inline bool activate(QWidget *Widget)
{
    QWidget *window = Widget->window();
    if (!window->isVisible())
        window->show();
    QApplication::setActiveWindow(window);
    return waitFor([window] { return QApplication::activeWindow() == window; });
}

// Tabs into Box and types Text there (the text it held is replaced).
inline void typeInto(QLineEdit *Box, const QString &Text)
{
    activate(Box);
    Box->setFocus(Qt::TabFocusReason);
    Box->selectAll();
    QTest::keyClicks(Box, Text);
}

// Types Text into Widget a character at a time as a keyboard would, letters outside ASCII
// included (QTest::keyClicks takes ASCII only).
inline void typeText(QWidget *Widget, const QString &Text)
{
    for (const QChar c : Text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(Widget, &press);
        QApplication::sendEvent(Widget, &release);
    }
}

// A left click on Button: the press moves the focus to it first, as with a real mouse. No
// events run between press and release, as when the user clicks quickly.
inline void clickWithMouse(QAbstractButton *Button)
{
    activate(Button);
    QTest::mouseClick(Button, Qt::LeftButton);
}

// A left click on Button with the events posted meanwhile delivered between press and release,
// as when the user holds the button a moment: what the press started (a leave rule's deferred
// check, a box put up) runs before the click lands.
inline void clickSlowly(QAbstractButton *Button)
{
    activate(Button);
    QTest::mousePress(Button, Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (Button->isVisible())
        QTest::mouseRelease(Button, Qt::LeftButton);
}

// The two ways a user clicks a button, for a table of cases: quickly, and slowly.
struct ClickWay
{
    const char *name;
    void (*click)(QAbstractButton *);
};
inline constexpr ClickWay clickWays[] = {{"quick", clickWithMouse}, {"slow", clickSlowly}};

} // namespace zv::testkit
