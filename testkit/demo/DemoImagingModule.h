#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"

namespace zv::testkit {

// The imaging server of the demo: the user's imaging keys ("MAGGUSERKEYS": the demo user may
// capture patient photos) and the patient photo lookup ("QUNTMAG PAT PHOTOS": the demo keeps
// no image share, so no patient has a photo on file). Imaging itself is switched on by the
// site parameter "QUNTMAG IMAGING ENABLED" the data set defines.
class DemoImagingModule : public BrokerHandlerModule
{
public:
    void install(LoopbackBrokerServer &server) override;
};

} // namespace zv::testkit
