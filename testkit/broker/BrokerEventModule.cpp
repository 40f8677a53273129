/*
 * Registers the broadcast call on the loopback server, turning its parameters into a posted event;
 * a call without an event name gets an error reply and posts nothing.
 */
#include "testkit/broker/BrokerEventModule.h"

#include "testkit/broker/ModuleSupport.h"

namespace zv::testkit {

void BrokerEventModule::install(LoopbackBrokerServer &server)
{
    server.setHandler(QStringLiteral("XANNBEVT BCAST"), [](const RpcContext &call) {
        const QString name = call.request.paramText(1);
        if (name.isEmpty())
            return RpcReply::error(1, QStringLiteral("No event name"));
        // Stays unset when parameter 3 is absent. When it is present the list exists even if no
        // "UID" entry was found, which keeps "no recipients named" apart from "no restriction".
        std::optional<QStringList> recipients;
        if (const RpcParameter *to = call.request.param(3)) {
            recipients = QStringList();
            for (const auto &entry : to->entries) {
                const QStringList items = subscriptItems(entry.subscript);
                if (items.size() == 2 && items.at(0) == QLatin1String("UID"))
                    *recipients << items.at(1);
            }
        }
        call.server.postEvent(name, call.request.paramText(2), recipients);
        return RpcReply::text(QStringLiteral("1"));
    });
}

} // namespace zv::testkit
