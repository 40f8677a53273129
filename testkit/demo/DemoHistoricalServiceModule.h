#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"
#include "testkit/demo/DemoRecords.h"

#include <QStringList>

#include <memory>

namespace zv::testkit {

class DemoServiceModule;

// The historical services of the demo server: each demo patient's services of past visits and
// of other places, listed by "TAVVCPT GET" with "DFN^count^^type" (the patient's open visit's
// services among them), stored by a sixteen-piece "TAVVCPT SET" whose pieces 15 and 16 are "1",
// and deleted by "TAVVCPT DEL". Every other form of these calls goes on to the visit services.
// The first patient starts with four services of past visits, one of them locked, the child
// with two. Each call checks
// its argument as the server does (piece count, patient, type, date in the past and not before
// the birth, CPT, provider, location); a change posts "TKC.<DFN>.CPT".
class DemoHistoricalServiceModule : public BrokerHandlerModule
{
public:
    // Kept: it must outlive the module.
    explicit DemoHistoricalServiceModule(const DemoServiceModule &services);

    void install(LoopbackBrokerServer &server) override;

    // The patient's historical entries as "TAVVCPT GET" lists them (without the line ends).
    QStringList records(int dfn = demo::patient.dfn) const;
    // The type a CPT code is listed under ("Surgical", "Radiology", ...), as the historical
    // service form files it.
    static QString typeOf(int cpt);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zv::testkit
