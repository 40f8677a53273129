#pragma once

#include "common/zvCommonExport.h"
#include "platform/com/Unknown.h"

#include <QString>

namespace zv {

// The date entry control: a date box with a "..." button for the date service's calendar.
// Hosts create it by ProgID, place it through com::IOleControl and receive its events by
// advising a tavZvDatEvents sink on its connection point.
class ZV_COMMON_EXPORT _tavZvDat : public virtual com::IUnknown
{
public:
    ZV_COM_INTERFACE("{D190C16F-2240-4F85-A150-46AD9CB31F23}")
    ~_tavZvDat() override;

    // Setting True clears RequireTime.
    virtual bool DateOnly() = 0;
    virtual void SetDateOnly(bool Value) = 0;
    // Setting True clears DateOnly and sets ExactOnly.
    virtual bool RequireTime() = 0;
    virtual void SetRequireTime(bool Value) = 0;
    // The box's background as the decimal text of an OLE colour number ("-2147483643" is the
    // window background); a text that is no number raises com::ComError.
    virtual QString BackColor() = 0;
    virtual void SetBackColor(const QString &Value) = 0;
    // The box and its button together.
    virtual bool Enabled() = 0;
    virtual void SetEnabled(bool Value) = 0;
    // The text as the box shows it. Writing validates it ("0" is empty) and shows its normal
    // form (MM/DD/YYYY); a text that fails shows the error box and leaves the last accepted text.
    virtual QString Value() = 0;
    virtual void SetValue(const QString &Value) = 0;
    // False also accepts month/year and a year alone.
    virtual bool ExactOnly() = 0;
    virtual void SetExactOnly(bool Value) = 0;
    // Refuses dates after the reference day (the ReferenceDate event, today when unanswered).
    virtual bool PastOnly() = 0;
    virtual void SetPastOnly(bool Value) = 0;
    // Value contains ":".
    virtual bool HasTime() = 0;
    // The outcome of the last validation.
    virtual bool Validated() = 0;
};

} // namespace zv
