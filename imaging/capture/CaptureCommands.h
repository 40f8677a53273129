#pragma once

#include "imaging/zvImagingExport.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace zvImaging70 {

// The commands under way on a capture window: its page's save, addition or removal and the
// window's own questions. Each question is a door: behind it the user or the host may close
// the window or ask for another page, and neither may happen while the command runs. What is
// asked waits here and runs once the last command has ended, after it has returned: a close
// wins; else the page asked for last is set up. The one owner of that protocol, for the window
// and the frame on it alike.
class ZV_IMAGING_EXPORT CaptureCommands : public QObject
{
    Q_OBJECT

public:
    // Marks a command under way for its lifetime.
    class Scope
    {
    public:
        explicit Scope(CaptureCommands &Commands);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        QPointer<CaptureCommands> m_commands;
    };

    using QObject::QObject;

    bool Busy() const { return m_depth > 0; }
    // Closes Window once no command runs; at once when none does.
    void CloseWhenIdle(QWidget *Window);
    // Runs SetUp once no command runs, unless a close is asked for; at once when none runs. A
    // later one replaces one still waiting.
    void SetUpWhenIdle(std::function<void()> SetUp);
    // Runs what waits, unless a command runs. A command's end does so itself, queued (it is
    // still returning); the window's own question calls it as the question ends.
    void RunWaiting();

Q_SIGNALS:
    // A command began, or the last one ended.
    void BusyChanged();
    // The last command under way ended, after its last question.
    void BecameIdle();

private:
    int m_depth = 0;
    QPointer<QWidget> m_close;
    bool m_closeWanted = false;
    std::function<void()> m_setUp;
};

} // namespace zvImaging70
