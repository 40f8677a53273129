// Comma text, subscript building and M collation on arbitrary texts.

#include "FuzzInput.h"

#include "common/mstrings/CommaText.h"
#include "common/mstrings/Compare.h"
#include "common/mstrings/MFunctions.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const QString a = in.text();
    const QString b = in.text();

    const QStringList items = zv::SplitCommaText(a);
    const QString subscript = zv::BuildSubscript(QStringView(a));
    // A subscript text read back as comma text gives the same items.
    if (zv::SplitCommaText(subscript) != items)
        std::abort();

    const int ab = zv::MCompare(a, b);
    const int ba = zv::MCompare(b, a);
    if (ab != -ba || ab < -1 || ab > 1)
        std::abort();
    if (zv::MCompare(a, a) != 0)
        std::abort();
    zv::SmartCompare(a, b);
    long double value = 0;
    zv::IsNumber(a, value);
    return 0;
}
