#pragma once

#include "common/components/IzvDates.h"

namespace zvDate {

// The date service object: each member converts its arguments, calls a date function or
// runs one of the date dialogs for the length of the call, and returns.
class zvDates : public zv::IzvDates
{
public:
    bool DateRange(zv::DateStruct &DateRec, zv::DateRangeLogic DateLogic) override;
    QString DateToFMDateStr(zv::TDateTime Value) override;
    zv::TFMDate DateToFMDate(zv::TDateTime Value) override;
    zv::TDateTime FMDateStrToDate(const QString &Value) override;
    zv::TFMDate FMDateStrToFMDate(const QString &Value) override;
    zv::TDateTime FMDateToDate(zv::TFMDate Value) override;
    QString FMDateToFMDateStr(zv::TFMDate Value) override;
    QString DefaultDateFormat(zv::TDateTime Value) override;
    QString FormatAge(zv::TDateTime DOB) override;
    zv::TDateTime HL7DateToDate(const QString &HL7Date) override;
    zv::TDateTime HODateToDate(const QString &HODate) override;
    bool DateSelect(zv::TDateTime &Date, bool DateOnly, bool ReqTime) override;
    bool DateSelect2(zv::TDateTime &Date, bool DateOnly, bool ReqTime, bool AllowFutureDates) override;
    bool DateRange2(zv::DateStruct2 &DateRec, zv::DateRangeLogic DateLogic) override;
};

} // namespace zvDate
