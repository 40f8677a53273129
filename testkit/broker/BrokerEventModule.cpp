#include "testkit/broker/BrokerEventModule.h"

namespace zv::testkit {

namespace {

// Splits a subscript text ("\"UID\",\"5\"") into its items, undoubling inner quotes.
QStringList subscriptItems(const QString &subscript)
{
    QStringList items;
    QString item;
    bool quoted = false;
    for (qsizetype i = 0; i < subscript.size(); ++i) {
        const QChar c = subscript.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < subscript.size() && subscript.at(i + 1) == QLatin1Char('"')) {
                    item += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                item += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            items << item;
            item.clear();
        } else {
            item += c;
        }
    }
    items << item;
    return items;
}

} // namespace

void BrokerEventModule::install(LoopbackBrokerServer &server)
{
    server.setHandler(QStringLiteral("XANNBEVT BCAST"), [](const RpcContext &call) {
        const QString name = call.request.paramText(1);
        if (name.isEmpty())
            return RpcReply::error(1, QStringLiteral("No event name"));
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
