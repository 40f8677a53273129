#pragma once

#include "platform/com/Unknown.h"

// The problem list control's own interface: its four properties. They are not kept with the
// host's form, so each starts from its initial value.
namespace KepTavProblem {

class _tavProblem : public virtual zv::com::IUnknown
{
public:
    ZV_COM_INTERFACE("{41A5CE9A-7B7C-4E75-8193-94BA42BD27B2}")

    // The load at a patient change or show runs as an asynchronous server call (false).
    virtual bool RunAsync() = 0;
    virtual void SetRunAsync(bool Value) = 0;
    // "&Set as Today's POV" shows, from the next enabling pass on (true).
    virtual bool AllowAddPOV() = 0;
    virtual void SetAllowAddPOV(bool Value) = 0;
    // Writing it hides (true) or shows the four buttons at once (false).
    virtual bool HideButtons() = 0;
    virtual void SetHideButtons(bool Value) = 0;
    // Handed to the entry form when a problem is added (true).
    virtual bool UseLexicon() = 0;
    virtual void SetUseLexicon(bool Value) = 0;
};

} // namespace KepTavProblem
