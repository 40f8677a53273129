#pragma once

#include "broker/TPoll.h"
#include "broker/TzvRPCBroker.h"
#include "common/session/zvInit.h"
#include "host/ComponentRegistration.h"
#include "host/DemoHost.h"
#include "host/DemoHostWindow.h"
#include "host/DemoSession.h"
#include "testkit/FakeClock.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/WaitFor.h"
#include "testkit/demo/DemoDataSet.h"
#include "testkit/demo/DemoRecords.h"

#include <QCoreApplication>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Hears the events of the names it is registered for over the host's session, as a control
// does: the server's and the host's own notifications.
class EventEar : public zv::ILYS_SessionEvents
{
public:
    void RPCCallback(zv::RpcHandle, const QString &) override {}
    void RPCCallbackError(zv::RpcHandle, int, const QString &) override {}
    void EventCallback(const QString &EventType, const QString &) override { heard << EventType; }

    QStringList heard;
};

// A control's scenario in the demo host: the demo data set on a loopback server, the demo
// host signed on to it with the demo codes, the built component libraries registered, and a
// host window that shows the controls by their ProgIDs, each in a tab of its own.
//
//   TEST_F(DemoScenario, ...)
//   {
//       QWidget *control = open(QStringLiteral("KepTavProblem.tavProblem"));
//       auto *grid = child<zv::grid::Grid>(control, "fgData");
//       prompts.onForm(QStringLiteral("frmAddProblem"), [](QDialog &form) { ...; pressButton(&form, Qt::Key_S); });
//       ASSERT_TRUE(pressButton(control, Qt::Key_A));
//       ASSERT_TRUE(pollUntil([&] { return calls(QStringLiteral("TAVPROB GET")) == 2; })); // the event
//   }
class DemoScenario : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const zvDemoHost::RegisteredComponents components =
            zvDemoHost::registerComponentLibraries({QStringLiteral(ZV_COMPONENT_DIR)});
        ASSERT_TRUE(components.problems.isEmpty()) << components.problems.join(u'\n').toStdString();
        demo.install(server);
        host = std::make_unique<zvDemoHost::DemoHost>();
        host->setServer(server.address(), server.port(), zv::testkit::DemoDataSet::accessCode(),
                        zv::testkit::DemoDataSet::verifyCode());
        ASSERT_TRUE(host->signOn()) << host->errorString().toStdString();
        window = std::make_unique<zvDemoHost::DemoHostWindow>(*host);
        window->resize(1000, 600);
        window->show();
    }

    void TearDown() override
    {
        window.reset();
        host.reset();
        zv::ReleaseAll();
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(QStringLiteral(" | ")).toStdString();
    }

    // Shows the control and lets the event loop turn once, as the host's first moments do.
    bool show(const QString &progId)
    {
        const bool shown = window->showControl(progId);
        EXPECT_TRUE(shown) << window->errorString().toStdString();
        QCoreApplication::processEvents();
        return shown;
    }

    // Opens the control in a new tab and makes the host's window the active one; the
    // control's window, or nullptr (and a failed test) when it cannot be made.
    QWidget *open(const QString &progId);

    template <class T>
    T *find(const QString &name) const
    {
        T *found = window->findChild<T *>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }

    QString uid() const { return QString::number(host->broker().SessionID); }

    // How often the server was asked rpc.
    int calls(const QString &rpc) const
    {
        int n = 0;
        for (const zv::testkit::LoggedRequest &logged : server.requests())
            n += logged.request.rpcName() == rpc;
        return n;
    }
    // The arguments of those calls (each call's parameters joined by "|"), in order.
    QStringList argumentsOf(const QString &rpc) const;

    // A key as the user presses it, to the window the widget is in: it reaches the focus, the
    // default button and the mnemonics as on a screen. type() types into the focus widget.
    static void press(QWidget *anyInWindow, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void type(const QString &text);
    // Alt+key for a button's mnemonic in the (then active) window, which clicks it a moment
    // later as a visible press: true once the click (and whatever it opened) is over.
    static bool pressButton(QWidget *anyInWindow, Qt::Key key);
    // Makes the widget's window the active one, as the user's click on it would.
    static bool activate(QWidget *widget);
    static QString focusName();

    template <class T = QWidget>
    static T *child(const QWidget *parent, const char *name)
    {
        T *found = parent ? parent->findChild<T *>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Runs poll cycles until cond holds (each cycle's pause runs on the fake clock).
    bool pollUntil(const std::function<bool()> &cond)
    {
        for (int i = 0; i < 20 && !cond(); ++i) {
            zv::TPoll *poll = host->broker().Poller();
            if (!poll)
                return false;
            const int before = poll->Cycles();
            clock.advance(poll->Interval());
            if (!zv::testkit::waitFor([&] { return host->broker().Poller() != poll || poll->Cycles() > before; }))
                return false;
            QCoreApplication::processEvents();
        }
        return cond();
    }

    zv::testkit::ScriptedPrompts prompts;
    // The host's day is the demo server's, which keeps one day for the run: a scenario run
    // at midnight sees no date change between them.
    zv::testkit::FakeClock clock{QDateTime(zv::testkit::demo::today(), QTime(12, 0))};
    zv::testkit::DemoDataSet demo;
    zv::testkit::LoopbackBrokerServer server;
    std::unique_ptr<zvDemoHost::DemoHost> host;
    std::unique_ptr<zvDemoHost::DemoHostWindow> window;
};
