// Feeds arbitrary command-line server specifications to ParseServerSpec. With a host the
// pieces must fit the specification; without one the (empty) Servers list decides, which
// refuses with a broker error.

#include "broker/BrokerSettings.h"
#include "broker/EBrokerError.h"
#include "broker/signon/ServerSpec.h"
#include "platform/text/WireCodec.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    zv::SetBrokerSettingsFile(home.filePath(QStringLiteral("zvBroker.ini")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString spec = zv::text::fromWire(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    QString host, uci, user, password;
    int port = 4321;
    try {
        if (!zv::ParseServerSpec(spec, host, uci, user, password, port))
            return 0;
    } catch (const zv::EBrokerError &) {
        return 0;
    }
    if (host.isEmpty() || host.contains(QLatin1Char(':')) || host.contains(QLatin1Char('@')))
        abort();
    if (uci.contains(QLatin1Char(':')) || user.contains(QLatin1Char(':')) || password.contains(QLatin1Char(':')))
        abort();
    if (port != 4321 && (port < 1 || port > 65535))
        abort();
    // Everything taken comes from the specification.
    if (!spec.contains(host) || !spec.contains(uci) || !spec.contains(user) || !spec.contains(password))
        abort();
    return 0;
}
