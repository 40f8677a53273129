#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"

#include <QList>
#include <QString>

#include <memory>

namespace zv::testkit {

// The visit diagnoses of the demo server: "TAVVPOV" (GET, SET, DEL, CHRTREVW, TELEPHON,
// CHECK, GETCODE, GETICD, and RECENT: the patient's diagnoses of every visit, three earlier
// visits among them), the ICD lookups "TAVICDLK ICDLKUP" and "TAVUTL ICDLEX", and the
// visit's providers ("TAVVPRV PRIPRV", "TAVVPRV SETVPRV"). The first patient's open visit
// starts with three diagnoses, the child's with two, each with the demo user as its primary
// provider. A stored or removed diagnosis
// posts "VISIT.<visit>.POV" and "TKC.<DFN>.POV" (data "DFN^visit^VPOV IEN^ICD IEN"); a
// diagnosis removed by "TAVUTL VFDEL" of its visit file does the same.
class DemoDiagnosisModule : public BrokerHandlerModule
{
public:
    DemoDiagnosisModule();

    void install(LoopbackBrokerServer &server) override;

    struct Diagnosis
    {
        int ien = 0;
        int visit = 0;
        int icdIen = 0;
        QString narrative;
        bool primary = false;
    };
    // The visit's diagnoses in the order stored; the other modules read them from here.
    QList<Diagnosis> diagnoses(int visit) const;
    // The lines "TAVVPOV GET" answers for the visit.
    QStringList records(int visit) const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zv::testkit
