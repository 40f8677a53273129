#pragma once

#include "common/components/ILauncher.h"
#include "components/zvActiveForms/TzvButtonX.h"

namespace zvLauncher {

// The program launcher button: starts ExeName with CommandLine's arguments, host macros
// expanded in each argument, never through a shell; the button does not wait.
class TLauncher : public zvActiveForms::TzvButtonX
{
    Q_OBJECT
public:
    TLauncher();
    ~TLauncher() override;

    void Initialize() override;

    QString ExeName() const { return m_exeName; }
    void setExeName(const QString &value) { m_exeName = value; }
    QString CommandLine() const { return m_commandLine; }
    void setCommandLine(const QString &value) { m_commandLine = value; }
    // Kept for hosts that set it; the desktop decides how a new program's window shows.
    zv::TxShowWindow WindowState() const { return m_windowState; }
    void setWindowState(zv::TxShowWindow value) { m_windowState = value; }

    // The program and its arguments a click starts: CommandLine split first, then each
    // argument (and the program) expanded, so a macro's value stays one argument.
    QStringList LaunchArguments() const;

protected:
    void ButtonClick() override;

private:
    QString m_exeName;
    QString m_commandLine;
    zv::TxShowWindow m_windowState = zv::TxShowWindow::swNormal;
};

} // namespace zvLauncher
