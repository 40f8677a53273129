#pragma once

#include <QString>

namespace zvImaging70 {

// What a parameter frame calls on the window it is on while it saves: the progress of the
// save. The capture window implements it.
class ICaptureProgress
{
public:
    virtual ~ICaptureProgress() = default;
    virtual void StartProgress() = 0;
    virtual void UpdateProgress(const QString &Message, int Position, int Maximum) = 0;
    virtual void EndProgress() = 0;
};

} // namespace zvImaging70
