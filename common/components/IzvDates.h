#pragma once

#include "common/components/DateStruct.h"
#include "common/dates/DateFunctions.h"
#include "common/zvCommonExport.h"
#include "platform/com/Unknown.h"

#include <QString>

namespace zv {

// The date service: the FileMan, HL7 and $HOROLOG conversions and the date-time and date
// range dialogs, for any component. Every member keeps nothing between calls; a failure
// inside one reaches the caller as com::ComError carrying the failure's text.
class ZV_COMMON_EXPORT IzvDates : public virtual com::IUnknown
{
public:
    ZV_COM_INTERFACE("{ABC8D064-C921-427A-BE8B-E2BF5B9C65BD}")
    ~IzvDates() override;

    // DateRange2 with future dates allowed.
    virtual bool DateRange(DateStruct &DateRec, DateRangeLogic DateLogic = DateRangeLogic::None) = 0;
    virtual QString DateToFMDateStr(TDateTime Value) = 0;
    virtual TFMDate DateToFMDate(TDateTime Value) = 0;
    virtual TDateTime FMDateStrToDate(const QString &Value) = 0;
    virtual TFMDate FMDateStrToFMDate(const QString &Value) = 0;
    virtual TDateTime FMDateToDate(TFMDate Value) = 0;
    virtual QString FMDateToFMDateStr(TFMDate Value) = 0;
    virtual QString DefaultDateFormat(TDateTime Value) = 0;
    virtual QString FormatAge(TDateTime DOB) = 0;
    virtual TDateTime HL7DateToDate(const QString &HL7Date) = 0;
    virtual TDateTime HODateToDate(const QString &HODate) = 0;
    // DateSelect2 with future dates allowed.
    virtual bool DateSelect(TDateTime &Date, bool DateOnly, bool ReqTime) = 0;
    // The date-time dialog on Date; true on OK, with Date the chosen value; on Cancel Date
    // stays as it was.
    virtual bool DateSelect2(TDateTime &Date, bool DateOnly, bool ReqTime, bool AllowFutureDates) = 0;
    // The date range dialog on the record's dates; true on OK, with the record's dates and
    // FileMan texts the chosen ones in the order DateLogic asks for; on Cancel the record
    // stays as it was.
    virtual bool DateRange2(DateStruct2 &DateRec, DateRangeLogic DateLogic = DateRangeLogic::None) = 0;
};

} // namespace zv
