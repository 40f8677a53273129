#include "imaging/capture/CaptureDebts.h"

#include "common/host/ILYS_Session.h"
#include "common/session/zvInit.h"

#include <map>
#include <memory>

namespace zvImaging70 {

namespace {

// The debts of the host session they arose in: record numbers name records of one server.
struct Debts
{
    std::weak_ptr<zv::ILYS_Session> session;
    std::map<int, PatientDebts> patients;
};

Debts &debts()
{
    static Debts all;
    return all;
}

} // namespace

PatientDebts &CaptureDebtsOf(int Patient)
{
    Debts &all = debts();
    std::shared_ptr<zv::ILYS_Session> session;
    try {
        session = zv::zvSession();
    } catch (const std::exception &) {
    }
    // Another session (signed on anew, perhaps to another server) owes nothing of the last.
    if (session != all.session.lock()) {
        all.patients.clear();
        all.session = session;
    }
    return all.patients[Patient];
}

void ResetCaptureDebts()
{
    debts() = Debts();
}

} // namespace zvImaging70
