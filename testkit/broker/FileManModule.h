#pragma once

#include "testkit/broker/FileManStore.h"
#include "testkit/broker/LoopbackBrokerServer.h"

#include <memory>
#include <mutex>

namespace zv::testkit {

// The FileMan data-server procedures over an in-memory FileManStore: "DDR LISTER",
// "DDR FIND1", "DDR GETS ENTRY DATA", "DDR VALIDATOR", "DDR FILER" and "DDR DELETE ENTRY".
// Requests carry their arguments as named entries of parameter 1 (subscripts "\"FILE\"", ...);
// replies use the sections the client reads ("[BEGIN_diDATA]", "[BEGIN_diERRORS]", ...).
//
//   FileManModule fileman;
//   fileman.withStore([](FileManStore &store) { store.defineFile(...); store.addRecord(...); });
//   server.installModule(fileman);
//
// The handlers share the store with the module, so the module may go before the server.
class FileManModule : public BrokerHandlerModule
{
public:
    FileManModule();

    void install(LoopbackBrokerServer &server) override;

    // Runs f on the store under the lock the handlers take.
    template<typename F>
    decltype(auto) withStore(F &&f)
    {
        std::lock_guard<std::mutex> lock(*m_mutex);
        return f(*m_store);
    }

private:
    std::shared_ptr<FileManStore> m_store;
    std::shared_ptr<std::mutex> m_mutex;
};

} // namespace zv::testkit
