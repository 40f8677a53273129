/*
 * Answers date requests in two ways: conversions go straight to the zv date functions, while
 * selections run a dialog that lives only for the call. DateSelect and DateRange are narrower
 * forms that hand over to DateSelect2 and DateRange2 with future dates allowed. The work runs
 * inside comCall, which turns failures into ComError for the caller. The object keeps no state
 * between calls; chosen dates travel back through the reference arguments, and the bool result
 * tells whether the dialog was accepted.
 */
#include "components/zvDate/zvDates.h"

#include "controls/dates/TzvDateRangeDlg.h"
#include "controls/dates/TzvDateTimeDlg.h"
#include "platform/com/ComError.h"

#include <utility>

namespace zvDate {

using zv::DateRangeLogic;
using zv::DateStruct;
using zv::DateStruct2;
using zv::TDateTime;
using zv::TFMDate;

namespace {

// A failure inside a member reaches the caller as a failed call with the failure's text;
// the service itself never shows it.
template <class F>
auto comCall(F &&f) -> decltype(f())
{
    try {
        return std::forward<F>(f)();
    } catch (const zv::com::ComError &) {
        // Passes on unchanged an error that is already a ComError, such as one from FMDateToDate
        // called within DateRange2, where one comCall runs inside another.
        throw;
    } catch (const zv::Error &e) {
        throw zv::com::ComError(e.message());
    } catch (const std::exception &e) {
        throw zv::com::ComError(QString::fromLocal8Bit(e.what()));
    }
}

// The comparison is strict, so equal dates are never later than each other and DateRange2 leaves
// them in place.
bool later(TDateTime a, TDateTime b)
{
    return a.linearDays() > b.linearDays();
}

} // namespace

bool zvDates::DateRange(DateStruct &DateRec, DateRangeLogic DateLogic)
{
    // The values are matched by position, so their order must follow the members of DateStruct2;
    // the closing true allows future dates.
    DateStruct2 range{DateRec.Date1,       DateRec.Date2,       DateRec.Date1FM,
                      DateRec.Date2FM,     DateRec.UseFMDateStr, DateRec.DateOnly,
                      DateRec.RequireTime, DateRec.Instruction, DateRec.Date1Label,
                      DateRec.Date2Label,  true};
    const bool result = DateRange2(range, DateLogic);
    // Runs after a cancel too, which is harmless because DateRange2 then leaves the dates in range
    // as they came. If it throws, DateRec is not touched.
    DateRec = DateStruct{range.Date1,       range.Date2,       range.Date1FM,
                         range.Date2FM,     range.UseFMDateStr, range.DateOnly,
                         range.RequireTime, range.Instruction, range.Date1Label,
                         range.Date2Label};
    return result;
}

QString zvDates::DateToFMDateStr(TDateTime Value)
{
    // The zv:: prefix matters here and in the wrappers below: without it the name would find this
    // member, which would call itself without end.
    return comCall([&] { return zv::DateToFMDateStr(Value); });
}

TFMDate zvDates::DateToFMDate(TDateTime Value)
{
    return comCall([&] { return zv::DateToFMDate(Value); });
}

TDateTime zvDates::FMDateStrToDate(const QString &Value)
{
    return comCall([&] { return zv::FMDateStrToDate(Value); });
}

TFMDate zvDates::FMDateStrToFMDate(const QString &Value)
{
    return comCall([&] { return zv::FMDateStrToFMDate(Value); });
}

TDateTime zvDates::FMDateToDate(TFMDate Value)
{
    return comCall([&] { return zv::FMDateToDate(Value); });
}

QString zvDates::FMDateToFMDateStr(TFMDate Value)
{
    return comCall([&] { return zv::FMDateToFMDateStr(Value); });
}

QString zvDates::DefaultDateFormat(TDateTime Value)
{
    return comCall([&] { return zv::DefaultDateFormat(Value); });
}

QString zvDates::FormatAge(TDateTime DOB)
{
    return comCall([&] { return zv::FormatAge(DOB); });
}

TDateTime zvDates::HL7DateToDate(const QString &HL7Date)
{
    return comCall([&] { return zv::HL7DateToDate(HL7Date); });
}

TDateTime zvDates::HODateToDate(const QString &HODate)
{
    return comCall([&] { return zv::HODateToDate(HODate); });
}

bool zvDates::DateSelect(TDateTime &Date, bool DateOnly, bool ReqTime)
{
    return DateSelect2(Date, DateOnly, ReqTime, true);
}

bool zvDates::DateSelect2(TDateTime &Date, bool DateOnly, bool ReqTime, bool AllowFutureDates)
{
    return comCall([&] {
        zv::TzvDateTimeDlg dialog;
        // DateOnly last, so that it wins over a time that is also required.
        dialog.SetRequireTime(ReqTime);
        dialog.SetAllowFutureDates(AllowFutureDates);
        dialog.SetDateOnly(DateOnly);
        dialog.SetFMDateTime(zv::DateToFMDate(Date));
        // A cancel returns before Date is assigned, so the caller keeps the original value.
        if (!dialog.Execute())
            return false;
        Date = zv::FMDateToDate(dialog.FMDateTime());
        return true;
    });
}

bool zvDates::DateRange2(DateStruct2 &DateRec, DateRangeLogic DateLogic)
{
    return comCall([&] {
        zv::TzvDateRangeDlg dialog;
        if (!DateRec.Instruction.isEmpty())
            dialog.SetInstruction(DateRec.Instruction);
        if (!DateRec.Date1Label.isEmpty())
            dialog.SetLabelStart(DateRec.Date1Label);
        if (!DateRec.Date2Label.isEmpty())
            dialog.SetLabelStop(DateRec.Date2Label);
        // The flag chooses only which pair of dates seeds the dialog; on acceptance both pairs are
        // filled.
        if (DateRec.UseFMDateStr) {
            dialog.SetFMDateStart(zv::FMDateStrToFMDate(DateRec.Date1FM));
            dialog.SetFMDateStop(zv::FMDateStrToFMDate(DateRec.Date2FM));
        } else {
            dialog.SetFMDateStart(zv::DateToFMDate(DateRec.Date1));
            dialog.SetFMDateStop(zv::DateToFMDate(DateRec.Date2));
        }
        dialog.SetDateOnly(DateRec.DateOnly);
        dialog.SetRequireTime(DateRec.RequireTime);
        dialog.SetAllowFutureDates(DateRec.AllowFutureDates);
        if (!dialog.Execute())
            return false;

        DateRec.Date1 = FMDateToDate(dialog.FMDateStart());
        DateRec.Date2 = FMDateToDate(dialog.FMDateStop());
        DateRec.Date1FM = FMDateToFMDateStr(dialog.FMDateStart());
        DateRec.Date2FM = FMDateToFMDateStr(dialog.FMDateStop());
        // With Date1LTEDate2, picking 10 May as start and 3 May as stop gives an exchange, so
        // Date1 becomes 3 May and Date2 10 May. Date2LTEDate1 does the reverse.
        const bool exchange = (DateLogic == DateRangeLogic::Date1LTEDate2 && later(DateRec.Date1, DateRec.Date2))
                           || (DateLogic == DateRangeLogic::Date2LTEDate1 && later(DateRec.Date2, DateRec.Date1));
        if (exchange) {
            // Both pairs are swapped together so that each text form still matches its date.
            std::swap(DateRec.Date1, DateRec.Date2);
            std::swap(DateRec.Date1FM, DateRec.Date2FM);
        }
        return true;
    });
}

} // namespace zvDate
