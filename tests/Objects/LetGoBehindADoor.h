#pragma once

#include "platform/com/OleControl.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/host/FakeSession.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// A control made by its class name through the host's site, in a window, shown.
struct SiteControl
{
    explicit SiteControl(const QString &ProgId)
        : widget(site.create(ProgId, &window))
    {
        window.show();
        site.show();
    }

    QWidget window;
    zv::com::OleControlSite site;
    QWidget *widget = nullptr; // freed by the site once it let the control go
};

// The host lets a control go behind a command's first question: Door scripts that question
// with the given step behind it, Command starts the command. What runs under the question
// must stop when it closes: nothing is sent from then on and nothing more is asked.
inline void ExpectQuietWhenLetGoBehindADoor(zv::com::OleControlSite &Site, zv::testkit::FakeSession &Session,
                                            zv::testkit::ScriptedPrompts &Prompts,
                                            const std::function<void(std::function<void()>)> &Door,
                                            const std::function<void()> &Command)
{
    qsizetype calls = -1;
    Door([&] {
        Site.terminate();
        calls = Session.calls().size();
    });
    Command();
    EXPECT_GE(calls, 0) << "the question was put";
    EXPECT_EQ(Session.calls().size(), calls) << "nothing was sent once the control was let go";
    EXPECT_TRUE(Prompts.unused().isEmpty()) << Prompts.unused().join(u'|').toStdString();
    // The window and the object go once the event loop turns.
    QCoreApplication::processEvents();
}

// Clicks the control's button Name, which must be there and enabled.
inline void ClickEnabled(QWidget *Control, const char *Name)
{
    auto *button = Control->findChild<QPushButton *>(QString::fromLatin1(Name));
    ASSERT_NE(button, nullptr) << Name;
    ASSERT_TRUE(button->isEnabled()) << Name;
    button->click();
}
