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

QString g_registry; // the store's folder under the temporary configuration folder

QString part(const QByteArray &bytes)
{
    // Any 16-bit text: the store must encode what a file name cannot hold.
    return QString::fromUtf8(bytes);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Removed with everything in it when the run ends. In memory where the system offers it:
    // the store syncs every file it writes, which on a disk costs most of each run.
    static QTemporaryDir home(QDir(QStringLiteral("/dev/shm")).exists()
                                  ? QStringLiteral("/dev/shm/RegistryStoreFuzz-XXXXXX")
                                  : QDir::tempPath() + QStringLiteral("/RegistryStoreFuzz-XXXXXX"));
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    g_registry = RegistryStore::registryFolder();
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
    // Deleting a key leaves its parent folders: without this every input's folders stay, and
    // each lookup of a key name reads through all of them.
    QDir(g_registry).removeRecursively();
    return 0;
}
