#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"

#include <QStringList>

#include <memory>

namespace zv::testkit {

// The health factors of the demo server: "TAVVHF" (the factor types, the patient's visit
// health factors: GET, SET, DEL; refusals: SETREF, REFLIST), with learning and other health
// factors of each demo patient, and the files of the refusal items the coding files do not hold
// (labs, measurements, radiology exams, drugs, diagnostic procedures) for the file lookup.
// Each call checks its argument as the server does: a wrong piece count, an unknown factor,
// entry, visit, user or item, a date that is no date or lies ahead is an error reply. A stored
// or deleted health factor posts "TKC." + DFN + ".HF", a refusal "REFUSAL." + DFN + "." + its
// type.
class DemoHealthFactorModule : public BrokerHandlerModule
{
public:
    DemoHealthFactorModule();

    void install(LoopbackBrokerServer &server) override;

    // The patient's health factors as "TAVVHF GET" answers them (without the line ends).
    QStringList healthFactors(int dfn) const;
    // The refusals stored: "type^item^DFN^date^comment".
    QStringList refusals() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zv::testkit
