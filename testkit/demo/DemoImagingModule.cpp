#include "testkit/demo/DemoImagingModule.h"

#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoSupport.h"

namespace zv::testkit {

void DemoImagingModule::install(LoopbackBrokerServer &server)
{
    server.setHandler(QStringLiteral("MAGGUSERKEYS"), [](const RpcContext &) {
        return demo::lines({QStringLiteral("MAGCAP PHOTOID")});
    });
    // "0^..." is the server's answer for a patient without a photo; another patient is unknown.
    server.setHandler(QStringLiteral("QUNTMAG PAT PHOTOS"), [](const RpcContext &call) {
        if (demo::ienOf(call.request.paramText(1)) != demo::patient.dfn)
            return demo::lines({QStringLiteral("0^Unknown patient.")});
        return demo::lines({QStringLiteral("0^No photo on file.")});
    });
}

} // namespace zv::testkit
