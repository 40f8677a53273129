#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"
#include "testkit/demo/DemoRecords.h"

#include <memory>

namespace zv::testkit {

// The framework components' road of the demo server: the user context ("JOVOUSCX" USERINFO,
// HASKEYS, VALIDSIG), the cover-sheet views' lists and details ("JOVOXQCV", "JOVORXCV",
// "JOVOENCV", "JOVOCACV", "JOVORMCV", "JOVOLRCV", "JOVOCNCV", "JOVOARCV"), the postings
// ("JOVOCACV CWAD", "JOVOCACV PRF" with and without a flag), note text ("TIU GET RECORD
// TEXT") and the patient inquiry ("JOVOPTCX PTINQ"), with each demo patient's data. A call
// with a wrong count or kind of arguments fails as the server's would. The demo user's
// electronic signature code is signatureCode().
class DemoFrameworkModule : public BrokerHandlerModule
{
public:
    DemoFrameworkModule();
    ~DemoFrameworkModule() override;

    void install(LoopbackBrokerServer &server) override;

    static QString signatureCode();

    // A visit or an allergy added for a demo patient, with the server's event for it
    // ("TKC.<DFN>.VST", "GMRA.<DFN>") posted to its subscribers once the module is installed.
    void addVisit(const QString &line, int dfn = demo::patient.dfn);
    void addAllergy(const QString &line, int dfn = demo::patient.dfn);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zv::testkit
