/*
 * On a click, builds an argument list from the stored program name and command line and starts the
 * program in the current directory.
 */
#include "components/zvLauncher/TLauncher.h"

#include "common/session/zvInit.h"
#include "common/update/FileUpdate.h"

#include <QDir>
#include <QToolButton>

namespace zvLauncher {

TLauncher::TLauncher()
{
    setStandardGlyph(QStyle::SP_MediaPlay);
}

TLauncher::~TLauncher() = default;

void TLauncher::Initialize()
{
    TzvButtonX::Initialize();
    // Resets any window state set before initialization.
    m_windowState = zv::TxShowWindow::swNormal;
}

QStringList TLauncher::LaunchArguments() const
{
    const auto session = zv::zvSession();
    QStringList arguments{session->ExpandMacros(m_exeName)};
    // Expanding after the split keeps a macro value such as "A B" as one argument.
    for (const QString &argument : zv::SplitCommandLine(m_commandLine))
        arguments << session->ExpandMacros(argument);
    return arguments;
}

void TLauncher::ButtonClick()
{
    TzvButtonX::ButtonClick();
    if (m_exeName.isEmpty())
        return;
    QStringList arguments = LaunchArguments();
    // The list always starts with the program, so there is an element to take even when the
    // command line is empty.
    const QString program = arguments.takeFirst();
    // A program that cannot start leaves the button as it was; the log says why.
    if (!zv::RunImage(program, arguments, 0, QDir::currentPath()))
        qWarning("zvLauncher: the program %s could not be started", qPrintable(program));
}

} // namespace zvLauncher
