/*
 * Keeps one connector for each host, made when the host is first asked for, and the threads that
 * run the context which the connectors share. The threads start at a given count and may grow with
 * the number of hosts.
 */
#include "content/net/Network.h"

#include <curl/curl.h>

#include <algorithm>

#include "content/net/Http2Connector.h"

namespace orvex::content::net {

Network::CurlLibrary::CurlLibrary() {
    curl_global_init(CURL_GLOBAL_SSL);
}

Network::CurlLibrary::~CurlLibrary() {
    curl_global_cleanup();
}

Network::Network(std::shared_ptr<cache::DiskCache> diskCache, std::string trustFile,
                 std::size_t threadCount, std::size_t maxTransfers)
    : _diskCache(std::move(diskCache)),
      _trustFile(std::move(trustFile)),
      _maxTransfers(maxTransfers) {
    try {
        _growThreadsTo(threadCount);
    } catch (...) {
        // A thread that the system refused: those already running end before they are joined,
        // as no destructor stops them for a network that was never made.
        _context.stop();
        throw;
    }
}

Network::~Network() {
    // The stop comes before the wakes: a thread woken from a connector's sockets then finds the
    // context stopped, rather than going back to wait.
    _context.stop();
    for (const auto& [host, connector] : _connectors) {
        connector->wake();
    }
}

IConnector& Network::getConnector(const std::string& host) {
    auto found = _connectors.find(host);
    if (found == _connectors.end()) {
        auto connector = std::make_unique<Http2Connector>(_context, _diskCache, _trustFile);
        connector->initialize();
        found = _connectors.emplace(host, std::move(connector)).first;
        // With a limit of 4, the third host asks for 3 threads and the tenth for 4; a count
        // already reached starts none.
        _growThreadsTo(std::min(_connectors.size(), _maxTransfers));
    }
    return *found->second;
}

void Network::_growThreadsTo(std::size_t count) {
    while (_threads.size() < count) {
        _threads.emplace_back([this] { _context.run(); });
    }
}

}  // namespace orvex::content::net
