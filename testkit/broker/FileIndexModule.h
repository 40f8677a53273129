#pragma once

#include "testkit/broker/FileManModule.h"
#include "testkit/broker/LoopbackBrokerServer.h"

#include <QString>
#include <QStringList>

namespace zv::testkit {

// "XANQMRPC GETIDX" (file number[, "1"]): the entries of a top-level file of the FileMan store
// in the order of their names. The files whose callers want names only (19930.2, 19930.21,
// 19.1, and any file asked with "1") get one name per line; the others (the entity files 4, 44,
// 49, 8930, 200) get "IEN^name". An unknown file answers with no lines.
class FileIndexModule : public BrokerHandlerModule
{
public:
    explicit FileIndexModule(const FileManModule &fileMan);

    void install(LoopbackBrokerServer &server) override;

    // The reply for a file as the procedure gives it.
    static QStringList indexLines(const FileManStore &store, const QString &file, bool namesOnly);

private:
    FileManModule m_fileMan; // shares the store with the module it was made from
};

} // namespace zv::testkit
