#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"

#include <QStringList>

#include <memory>

namespace zv::testkit {

class SiteModule;

// The problem list road of the demo server: "TAVPROB" (the patient's problems: GET, SET, DEL,
// NEXTID, CKID) and "TAVPRBN" (their notes: GET, SET, DEL), with a few problems and notes of
// each demo patient. Each call checks its argument as the server does: a wrong piece count, an
// unknown patient, problem or note is an error reply, never a silent success. A stored or
// deleted problem or note posts "TKC." + DFN + ".PRB" to its subscribers. The default filter
// of the list is the framework parameter "TAV PL DEFAULT FILTER" of the site module.
class DemoProblemModule : public BrokerHandlerModule
{
public:
    explicit DemoProblemModule(SiteModule &site);

    void install(LoopbackBrokerServer &server) override;

    // The patient's problems as "TAVPROB GET" answers them (without the line ends).
    QStringList problems(int dfn) const;
    // A problem's notes as "TAVPRBN GET" answers them.
    QStringList notes(int problemIen) const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zv::testkit
