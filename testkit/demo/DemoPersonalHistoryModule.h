#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"
#include "testkit/demo/DemoRecords.h"

#include <QStringList>

#include <memory>

namespace zv::testkit {

// The personal health records of the demo server: reproductive history ("TAVREP" GET, SET,
// DEL), birth measurements ("TAVBMSR" GET, SET, DEL), infant feeding, functional status,
// asthma, treatment contracts and emergency visits ("TAVVIF", "TAVVELD", "TAVVAST", "TAVVTXC",
// "TAVVER" GET by DFN or "^<IEN>", SET, DEL), the asthma registry ("TAVVAST" GETREG, GETNOTE
// and SETREG, short or with the registry form's details), the vendors and mothers the forms
// look up, and the refusals of the personal health form ("TAVREF" GET, DEL, REFLIST and the
// six-piece SET; the vaccination form's refusals go on to the module installed before), with
// a record of each kind but emergency visits for the first demo patient, and birth measurements,
// infant feeding and a refusal for the child. Each call checks its argument as the server does;
// a stored or deleted record posts "TKC." + DFN + "." + its kind, a refusal "REFUSAL." + DFN +
// "." + its type.
class DemoPersonalHistoryModule : public BrokerHandlerModule
{
public:
    DemoPersonalHistoryModule();

    void install(LoopbackBrokerServer &server) override;

    // The patient's reproductive history as "TAVREP GET" answers it, and the birth measurements
    // as "TAVBMSR GET" does.
    QString reproductive(int dfn) const;
    QString birthMeasurements(int dfn) const;
    // The patient's refusals as "TAVREF GET" answers them (without the line ends).
    QStringList refusals(int dfn) const;
    // The records of a kind's namespace ("TAVVAST", ...), as its GET answers them.
    QStringList records(const QString &nameSpace, int dfn) const;
    // Whether the patient is active in the asthma registry.
    bool inAsthmaRegistry(int dfn = demo::patient.dfn) const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zv::testkit
