/*
 * Counts nested commands and holds back a close or a page set-up while the count is above zero;
 * the end of the outermost Scope queues RunWaiting.
 */
#include "imaging/capture/CaptureCommands.h"

#include "platform/ui/Guard.h"

namespace zvImaging70 {

CaptureCommands::Scope::Scope(CaptureCommands &Commands)
    : m_commands(&Commands)
{
    if (++Commands.m_depth == 1)
        Q_EMIT Commands.BusyChanged();
}

CaptureCommands::Scope::~Scope()
{
    // The commands object may be destroyed while a command runs; the pointer is then null.
    CaptureCommands *commands = m_commands.data();
    if (!commands || --commands->m_depth > 0)
        return;
    Q_EMIT commands->BusyChanged();
    Q_EMIT commands->BecameIdle();
    QMetaObject::invokeMethod(commands, zv::ui::guarded(commands, &CaptureCommands::RunWaiting), Qt::QueuedConnection);
}

void CaptureCommands::CloseWhenIdle(QWidget *Window)
{
    m_close = Window;
    m_closeWanted = true;
    RunWaiting();
}

void CaptureCommands::SetUpWhenIdle(std::function<void()> SetUp)
{
    m_setUp = std::move(SetUp);
    RunWaiting();
}

void CaptureCommands::RunWaiting()
{
    if (Busy())
        return;
    if (m_closeWanted) {
        m_closeWanted = false;
        m_setUp = nullptr;
        if (QWidget *window = m_close.data())
            window->close();
        return;
    }
    if (m_setUp) {
        // Emptied before the call, so a set-up that gets back into RunWaiting does not start
        // itself again.
        const std::function<void()> setUp = std::move(m_setUp);
        m_setUp = nullptr;
        setUp();
    }
}

} // namespace zvImaging70
