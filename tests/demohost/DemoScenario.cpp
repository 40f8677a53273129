/*
 * Drives the host window with simulated keys and reads back what the server was asked. Opening a
 * control also activates its window, and presses go to the native window, so Qt itself routes them
 * to a shortcut, a mnemonic or the focus widget. That routing depends on the window being active,
 * so a button's mnemonic is sent only after waiting for activation.
 */
#include "DemoScenario.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QTest>

QWidget *DemoScenario::open(const QString &progId)
{
    if (!show(progId))
        return nullptr;
    QWidget *control = window->site().widget();
    EXPECT_TRUE(activate(control));
    return control;
}

QStringList DemoScenario::argumentsOf(const QString &rpc) const
{
    QStringList out;
    for (const zv::testkit::LoggedRequest &logged : server.requests()) {
        if (logged.request.type != 'R' || logged.request.rpcName() != rpc)
            continue;
        QStringList params;
        for (const zv::testkit::RpcParameter &p : logged.request.params)
            params << logged.request.paramText(p.index);
        // A call without parameters still adds an empty string, so the entries stay in step with
        // the calls; parameters "a" and "b" give "a|b".
        out << params.join(QLatin1Char('|'));
    }
    return out;
}

void DemoScenario::press(QWidget *anyInWindow, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(anyInWindow->window()->windowHandle(), key, modifiers);
}

void DemoScenario::type(const QString &text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
}

bool DemoScenario::pressButton(QWidget *anyInWindow, Qt::Key key)
{
    QWidget *w = anyInWindow->window();
    const QKeySequence mnemonic(Qt::ALT | key);
    bool clicked = false;
    QList<QMetaObject::Connection> connections;
    for (QAbstractButton *button : w->findChildren<QAbstractButton *>()) {
        // The search also descends into child dialogs, so buttons of another window are left out.
        if (button->window() == w && button->isVisible() && QKeySequence::mnemonic(button->text()) == mnemonic)
            connections << QObject::connect(button, &QAbstractButton::clicked, [&clicked] { clicked = true; });
    }
    EXPECT_FALSE(connections.isEmpty()) << "no button for Alt+" << QKeySequence(key).toString().toStdString();
    // Back from a dialog the window is the active one again, as the window manager makes it.
    EXPECT_TRUE(activate(w));
    press(w, key, Qt::AltModifier);
    const bool done = zv::testkit::waitFor([&clicked] { return clicked; });
    // The handlers write to the local variable clicked, so they must be gone before it is; a later
    // click would otherwise write to a dead variable.
    for (const QMetaObject::Connection &c : connections)
        QObject::disconnect(c);
    return done;
}

bool DemoScenario::activate(QWidget *widget)
{
    if (!widget)
        return false;
    QWidget *w = widget->window();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    return zv::testkit::waitFor([w] { return QApplication::activeWindow() == w; });
}

QString DemoScenario::focusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}
