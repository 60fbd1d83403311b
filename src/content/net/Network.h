#pragma once

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "content/net/IConnector.h"

namespace orvex::content::cache {
class DiskCache;
}

namespace orvex::content::net {

/// A downloader's network threads and its connectors, one for each host. Destroying it drops the
/// running transfers without completing them. Frame thread only.
class Network {
public:
    /// Starts `threadCount` threads. A busy connector keeps a thread waiting, so more are added as
    /// hosts appear, but no more than `maxTransfers` can keep busy.
    Network(std::shared_ptr<cache::DiskCache> diskCache, std::string trustFile,
            std::size_t threadCount, std::size_t maxTransfers);
    ~Network();

    IConnector& getConnector(const std::string& host);

private:
    /// A share in libcurl's process-wide state.
    struct CurlLibrary {
        CurlLibrary();
        ~CurlLibrary();
    };

    void _growThreadsTo(std::size_t count);

    const CurlLibrary _library;
    const std::shared_ptr<cache::DiskCache> _diskCache;
    const std::string _trustFile;
    const std::size_t _maxTransfers;

    asio::io_context _context;
    asio::executor_work_guard<asio::io_context::executor_type> _work{_context.get_executor()};
    std::map<std::string, std::unique_ptr<IConnector>> _connectors;
    /// Last, so that they are joined before anything that they use is destroyed.
    std::vector<std::jthread> _threads;
};

}  // namespace orvex::content::net
