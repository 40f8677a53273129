// The FileMan, HL7 and $HOROLOG readers and the typed-date recogniser on arbitrary texts.

#include "FuzzInput.h"

#include "common/dates/DateFunctions.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const QString text = in.text();

    const zv::TDateTime fm = zv::FMDateStrToDate(text);
    if (fm != zv::NULLDATE) {
        // Whatever reads as a FileMan date writes back and reads again as the same value.
        const zv::TDateTime again = zv::FMDateToDate(zv::DateToFMDate(fm));
        if (again != fm)
            std::abort();
        zv::DefaultDateFormat(fm);
    }
    zv::FMDateStrToFMDate(text);
    zv::DefaultDateFormat(QStringView(text));
    zv::DefaultDateFormat(zv::HL7DateToDate(text));
    zv::DefaultDateFormat(zv::HODateToDate(text));
    zv::DateToFMDateStr(zv::HODateToDate(text));
    zv::TDateTime typed;
    if (zv::IsDate(text, typed))
        zv::DateToFMDate(typed);

    double raw = 0;
    if (size >= sizeof raw) {
        std::memcpy(&raw, data, sizeof raw);
        zv::DateToFMDate(zv::TDateTime(raw));
        zv::FMDateToFMDateStr(raw);
        zv::DefaultDateFormat(zv::FMDateToDate(raw));
        zv::FormatAge(zv::TDateTime(raw));
    }
    return 0;
}
