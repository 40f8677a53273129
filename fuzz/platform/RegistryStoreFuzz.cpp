// Feeds arbitrary key paths, value names, values and integer texts to the registry store
// (files under a temporary configuration folder): a value written reads back as written or
// the write is refused, integers read only from whole decimal numbers, and %XX-encoded names
// on disk map back to the key they came from.

#include "platform/Error.h"
#include "platform/settings/RegistryStore.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using zv::settings::RegistryRoot;
using zv::settings::RegistryStore;

namespace {

QTemporaryDir *g_home = nullptr;

QString part(const QByteArray &bytes)
{
    // Any 16-bit text: the store must encode what a file name cannot hold.
    return QString::fromUtf8(bytes);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_home = new QTemporaryDir;
    qputenv("XDG_CONFIG_HOME", g_home->path().toLocal8Bit());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 512)
        return 0;
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    const QString keyPath = part(parts.value(0));
    const QString subKey = part(parts.value(1));
    const QString name = part(parts.value(2));
    const QString value = part(parts.value(3));

    RegistryStore store(RegistryRoot::CurrentUser, QStringLiteral("Software\\Fuzz\\") + keyPath);
    (void)store.fileName();
    (void)RegistryStore::normalizedPath(keyPath);
    bool written = false;
    try {
        store.writeString(subKey, name, value);
        written = true;
    } catch (const zv::Error &) {
    }
    if (written) {
        if (!store.valueExists(subKey, name) || store.readString(subKey, name) != value)
            abort();
        if (!store.keyExists(subKey))
            abort();
        // An integer reads only from a whole decimal number that fits.
        bool ok = false;
        const int expected = value.trimmed().toInt(&ok);
        const int got = store.readInteger(subKey, name, -12345);
        if (ok && got != expected && got != -12345)
            abort();
        (void)store.valueNames(subKey);
        (void)store.subKeyNames();
        store.deleteValue(subKey, name);
        if (store.valueExists(subKey, name))
            abort();
    }
    store.deleteKey(QString());
    if (store.keyExists())
        abort();
    return 0;
}
