#include "imaging/capture/CaptureDebts.h"

#include <map>

namespace zvImaging70 {

namespace {

std::map<int, PatientDebts> &debts()
{
    static std::map<int, PatientDebts> all;
    return all;
}

} // namespace

PatientDebts &CaptureDebtsOf(int Patient)
{
    return debts()[Patient];
}

void ResetCaptureDebts()
{
    debts().clear();
}

} // namespace zvImaging70
