#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"

#include <QStringList>

#include <memory>

namespace zv::testkit {

// The exams of the demo server: "TAVVEXAM" (the exam types, the patient's exams and exam
// refusals: GET, SET, DEL, the visit's primary provider: PRIPRV) and the exam refusals of
// "TAVREF SET" (eight pieces, type EXAM). Each call checks its argument as the server does: a
// wrong piece count, an unknown patient, exam, entry, provider or result, a visit that is not
// open, a historical date that is no date, lies ahead or before the patient's birth, a locked
// entry is an error reply that stores nothing. A stored or deleted exam posts "TKC." + DFN +
// ".XAM", an exam refusal "REFUSAL." + DFN + ".EXAM".
class DemoExamModule : public BrokerHandlerModule
{
public:
    DemoExamModule();

    void install(LoopbackBrokerServer &server) override;

    // The patient's exams and exam refusals as "TAVVEXAM GET" answers them (without the line ends).
    QStringList records(int dfn) const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zv::testkit
