#pragma once

#include "common/dates/DateFunctions.h"

#include <QDate>
#include <QTime>

// The date-time of a calendar day and clock time, as the tests write their expected values.
inline zv::TDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return zv::TDateTime::fromDate(QDate(y, m, d), QTime(h, mi, s));
}
