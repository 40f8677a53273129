#pragma once

#include "common/dates/DateFunctions.h"

#include <QString>

// The records and the enumeration the date service's range dialog takes.
namespace zv {

// Which order the two dates of a range must keep; the dates are exchanged when they do not.
enum class DateRangeLogic : int {
    None = 0,
    Date1LTEDate2 = 1, // the first date must not be later than the second
    Date2LTEDate1 = 2, // the second date must not be later than the first
};

// A date range passed in and out: the dates as date-times and as FileMan date texts, the
// dialog's modes and texts (an empty text keeps the dialog's own).
struct DateStruct
{
    TDateTime Date1;
    TDateTime Date2;
    QString Date1FM;
    QString Date2FM;
    bool UseFMDateStr = false; // on input, read the dates from Date1FM and Date2FM
    bool DateOnly = false;
    bool RequireTime = false;
    QString Instruction;
    QString Date1Label;
    QString Date2Label;
};

// DateStruct with the choice whether dates after today may be picked.
struct DateStruct2
{
    TDateTime Date1;
    TDateTime Date2;
    QString Date1FM;
    QString Date2FM;
    bool UseFMDateStr = false;
    bool DateOnly = false;
    bool RequireTime = false;
    QString Instruction;
    QString Date1Label;
    QString Date2Label;
    bool AllowFutureDates = false;
};

} // namespace zv
