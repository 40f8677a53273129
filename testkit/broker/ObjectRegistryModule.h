#pragma once

#include "testkit/broker/FileManModule.h"
#include "testkit/broker/LoopbackBrokerServer.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace zv::testkit {

// The server's object registry in the FileMan store: file 19930.2 (its .01 the ProgID; Name,
// Version and Source required; word-processing fields 8, 9, 10, 23, 98 and 99; switches as
// 1/0 codes) with the multiples 19930.206 (categories, pointing into 19930.21), 19930.221
// (dependencies, pointing into 19930.2) and 19930.204 (security keys, pointing into 19.1).
//
// "XANQMCFG SETCAT", "SETKEYS" and "SETUSES" (IENS of the object, the names as a list, a flag)
// replace one multiple of the object with the entries of those names; a missing parameter 2
// is the empty set. The reply is "1"; a name the index file does not hold answers
// "0^Unknown entry: name" and changes nothing; an unknown object is a server error.
class ObjectRegistryModule : public BrokerHandlerModule
{
public:
    static QString registryFile() { return QStringLiteral("19930.2"); }
    static QString categoriesSubfile() { return QStringLiteral("19930.206"); }
    static QString usesSubfile() { return QStringLiteral("19930.221"); }
    static QString keysSubfile() { return QStringLiteral("19930.204"); }

    // Defines the files in the module's store.
    explicit ObjectRegistryModule(const FileManModule &fileMan);

    void install(LoopbackBrokerServer &server) override;

    // Fixture helpers. Values by field number, word-processing fields as lines joined by "\n".
    QString addObject(const QMap<QString, QString> &values); // returns the IEN
    QString addCategory(const QString &name);
    QString addKey(const QString &name);
    // Replaces one multiple of the object; false when a name or the object is unknown.
    bool setList(const QString &progId, const QString &subfile, const QStringList &names);

    // What the store holds now.
    QString objectIen(const QString &progId) const; // empty when not registered
    QString value(const QString &progId, const QString &field) const;
    QStringList text(const QString &progId, const QString &field) const;
    QStringList list(const QString &progId, const QString &subfile) const;

private:
    FileManModule m_fileMan; // shares the store with the module it was made from
};

} // namespace zv::testkit
