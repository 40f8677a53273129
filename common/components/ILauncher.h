#pragma once

#include "common/components/IzvButtonX.h"

namespace zv {

// How a started program's first window is shown; kept for hosts that set it.
enum class TxShowWindow { swHide = 0, swNormal = 1, swMinimized = 2, swMaximized = 3 };

// The program launcher button.
class ZV_COMMON_EXPORT ILauncher : public IzvButtonX
{
public:
    ZV_COM_INTERFACE("{2D3D6667-EE28-40AD-8A92-7B08E8EA5154}")
    ~ILauncher() override;

    virtual TxShowWindow WindowState() = 0;
    virtual void SetWindowState(TxShowWindow Value) = 0;
    // The program's arguments, with host macros; split into arguments before they are expanded.
    virtual QString CommandLine() = 0;
    virtual void SetCommandLine(const QString &Value) = 0;
    virtual QString ExeName() = 0;
    virtual void SetExeName(const QString &Value) = 0;
};

} // namespace zv
