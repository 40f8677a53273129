#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"

#include <QList>
#include <QString>

#include <memory>

namespace zv::testkit {

class DemoDiagnosisModule;
class SiteModule;

// The visit services of the demo server: CPT procedures ("TAVVCPT" GET, SET, DEL, CPTLKUP,
// IMMCK; an E&M level's 11-piece SET, and GET "^MEDICAL" of the medical and E&M codes), the
// E&M control's "TAVUTL FIRVIS" (an established patient) and "TAVUTL VCLN" (an ordinary
// clinic), ICD procedures ("TAVVPRC SET") and transaction codes ("TAVVTC" SET, CMLKUP, GETTC),
// the general lookups of CPT modifiers and ICD procedures, and the deletes of their visit
// files through "TAVUTL VFDEL". The first patient's open visit starts with three CPT codes (a
// vaccine among them) and a transaction code, the child's with an office visit. A service may be linked only to one of the visit's
// diagnoses, which it reads from the diagnosis module. A change posts "TKC.<DFN>.CPT",
// ".PRC" or ".TC"; a CPT change also "VISIT.<visit>.CPT" with the data
// "DFN^visit^entry^CPT IEN", from which the super-bill takes the procedure.
// The code sets of the entry form are switched on by the framework parameters
// "TAV ENABLE CHARGEMASTER ENTRY" and "TAV ENABLE ICD PROCEDURE ENTRY", defined here on the
// site module and set at the system.
class DemoServiceModule : public BrokerHandlerModule
{
public:
    // Both are kept: they must outlive the module.
    DemoServiceModule(SiteModule &site, const DemoDiagnosisModule &diagnoses);

    void install(LoopbackBrokerServer &server) override;

    enum class Kind { Cpt, Procedure, Transaction };
    struct Service
    {
        int ien = 0;
        int visit = 0;
        Kind kind = Kind::Cpt;
        int code = 0; // the CPT, ICD procedure or transaction code's IEN
        QList<int> modifiers;
        QString narrative;
    };
    // The visit's services in the order stored.
    QList<Service> services(int visit) const;
    // The lines "TAVVCPT GET" answers for the visit.
    QStringList records(int visit) const;

    // A vaccination given at an open visit is billed by its vaccine's CPT code, which the server
    // files on the visit with it unless the visit has the code already; a later new entry of
    // that code (a super-bill's own item) takes that entry over instead of adding a second.
    // The entry's IEN, 0 when none was filed.
    int fileVaccineService(int visit, int cpt, int provider, int immunization, const RpcContext &call);
    // Removes what fileVaccineService filed for the immunization, unless it was taken over.
    void removeVaccineService(int immunization, const RpcContext &call);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zv::testkit
