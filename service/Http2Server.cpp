/*
 * Divides the work between an I/O thread, which accepts clients and drives their connections, and
 * a pool, which runs the handlers; routes, faults and counters are shared under one mutex. A
 * request arrives in `_onRequest`, which copies its handler and fault into a job. Unless refused
 * or held back, the job goes through `_run` to the pool, where `_answer` makes the response and
 * posts it back to the I/O thread. There the connection sends it, and a stream limit or a
 * retirement may follow. Handlers run without the mutex.
 */
#include "service/Http2Server.h"

#include <algorithm>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <ranges>
#include <thread>

#include "service/Certificate.h"
#include "service/Http2Connection.h"

namespace orvex::service {
namespace {

using asio::ip::tcp;

constexpr int kStatusNotFound = 404;
constexpr int kStatusServerError = 500;

Response errorPage(int status, const std::string& reason) {
    return {status,
            {{"content-type", "text/plain; charset=utf-8"}},
            "The request failed with status " + std::to_string(status) + ": " + reason + "\n"};
}

// An empty handler is what `matchPrefix` returns for a path without a route, hence the 404. The
// text of an exception becomes the reason on the 500 page.
Response answer(const Handler& handler, const Request& request) {
    if (!handler) {
        return errorPage(kStatusNotFound, "no such path");
    }
    try {
        return handler(request);
    } catch (const std::exception& error) {
        return errorPage(kStatusServerError, error.what());
    }
}

/// The value under the longest key that `path` begins with, or a default one.
template <class Value>
Value matchPrefix(const std::map<std::string, Value>& table, const std::string& path) {
    // A prefix sorts before its extensions, so the last match is the longest.
    for (const auto& [prefix, value] : std::views::reverse(table)) {
        // With "/a" and "/a/b" in the table, "/a/b/c" meets "/a/b" first. The match is on plain
        // text, so "/a" also takes "/ab", and an empty prefix takes whatever is left.
        if (path.starts_with(prefix)) {
            return value;
        }
    }
    return {};
}

// Picks HTTP/2 from the protocols that the client offers through ALPN. A client that offers only
// others fails the handshake with an alert.
int selectHttp2(SSL*, const unsigned char** chosen, unsigned char* chosenLength,
                const unsigned char* offered, unsigned offeredLength, void*) {
    const bool isHttp2 = nghttp2_select_next_protocol(const_cast<unsigned char**>(chosen),
                                                      chosenLength, offered, offeredLength) == 1;
    return isHttp2 ? SSL_TLSEXT_ERR_OK : SSL_TLSEXT_ERR_ALERT_FATAL;
}

}  // namespace

std::optional<std::string> Request::header(std::string_view name) const {
    const auto found = std::ranges::find(headers, name, &Headers::value_type::first);
    return found == headers.end() ? std::nullopt : std::optional(found->second);
}

std::optional<std::string> Request::parameter(std::string_view name) const {
    for (const auto piece : std::views::split(query, '&')) {
        const std::string_view pair(piece.begin(), piece.end());
        const std::size_t equals = pair.find('=');
        // Only the first equals sign separates: "b=2=3" gives "2=3" for "b". A piece without one
        // is passed over, while "b=" gives an empty value rather than none.
        if (equals != std::string_view::npos && pair.substr(0, equals) == name) {
            return std::string(pair.substr(equals + 1));
        }
    }
    return std::nullopt;
}

class Http2Server::Impl {
public:
    // The port is read back from the acceptor, so port 0 turns into the number that the system
    // chose. The TLS context is complete before the first accept, and the thread starts last, when
    // what it uses is ready.
    explicit Impl(Options options)
        : _logsRequests(options.logRequests),
          _acceptor(_io, {asio::ip::address_v4::loopback(), options.port}),
          _port(_acceptor.local_endpoint().port()),
          _pool(std::max(options.handlerThreads, 1u)) {
        const Certificate identity = Certificate::MakeForLoopback();
        _certificate = identity.certificate;
        _tls.use_certificate_chain(asio::buffer(identity.certificate));
        _tls.use_private_key(asio::buffer(identity.key), asio::ssl::context::pem);
        SSL_CTX_set_alpn_select_cb(_tls.native_handle(), selectHttp2, nullptr);

        _accept();
        _ioThread = std::thread([this] {
            // A step that memory ran short for ends alone: the connection's client asks again.
            for (;;) {
                try {
                    _io.run();
                    return;
                } catch (const std::exception&) {
                }
            }
        });
    }

    ~Impl() { stop(); }

    // The I/O thread is joined first, so that this thread can then touch the acceptor and the
    // connections, which have no lock. Joining the pool waits for running handlers, so a handler
    // that called this would wait for itself; jobs still queued are dropped. A second caller waits
    // in `call_once` until the first is done.
    void stop() {
        std::call_once(_stopped, [this] {
            _io.stop();
            _ioThread.join();
            _pool.stop();
            _pool.join();

            _acceptor.close();
            for (const auto& weak : _connections) {
                if (const auto connection = weak.lock()) {
                    connection->close();
                }
            }
        });
    }

    void closePort() {
        _onIo([this] {
            std::error_code ignored;
            _acceptor.close(ignored);
            // Closing a connection reports its open requests to `_onAbandon`, which locks
            // `_mutex`, so the mutex must not be held here.
            for (const auto& weak : std::exchange(_connections, {})) {
                if (const auto connection = weak.lock()) {
                    connection->close();
                }
            }
        });
    }

    void reopenPort() {
        _onIo([this] {
            if (_acceptor.is_open()) {
                return;
            }
            try {
                const tcp::endpoint endpoint{asio::ip::address_v4::loopback(), _port};
                _acceptor.open(endpoint.protocol());
                // Lets the port be bound while earlier connections linger in the TCP stack.
                _acceptor.set_option(tcp::acceptor::reuse_address(true));
                _acceptor.bind(endpoint);
                _acceptor.listen();
            } catch (const std::system_error& error) {
                std::error_code ignored;
                // Leaves the acceptor closed, so that a later call tries again instead of taking
                // the port for open. The exception reaches the caller through the future in
                // `_onIo`.
                _acceptor.close(ignored);
                throw std::runtime_error("cannot open port " + std::to_string(_port) +
                                         " again: " + error.what());
            }
            _accept();
        });
    }

    std::uint16_t port() const { return _port; }
    // Needs no lock: the text is set in the constructor and does not change afterwards.
    const std::string& certificate() const { return _certificate; }

    void route(std::string prefix, Handler handler) {
        const std::lock_guard lock(_mutex);
        _handlers[std::move(prefix)] = std::move(handler);
    }

    std::vector<Request> requests() const {
        const std::lock_guard lock(_mutex);
        return _requests;
    }

    void clearRequests() {
        const std::lock_guard lock(_mutex);
        _requests.clear();
    }

    std::vector<std::string> abandonedPaths() const {
        const std::lock_guard lock(_mutex);
        return _abandonedPaths;
    }

    std::size_t connectionCount() const {
        const std::lock_guard lock(_mutex);
        return _connectionCount;
    }

    void setFault(std::string prefix, Fault fault) {
        const std::lock_guard lock(_mutex);
        _faults[std::move(prefix)] = fault;
    }

    void setRetirement(Retirement retirement) {
        const std::lock_guard lock(_mutex);
        _retirement = retirement;
        _answers = 0;
    }

    void setStreamLimitAfterFirstAnswer(std::optional<std::uint32_t> limit) {
        const std::lock_guard lock(_mutex);
        _streamLimit = limit;
    }

    void clearFaults() {
        const std::lock_guard lock(_mutex);
        _faults.clear();
        _faultedPaths.clear();
        // A released job keeps its own copy of the fault, so a forced status, a cut or a drip
        // still applies to it. `_run` only posts, which is why it may be called under the lock.
        for (Job& job : std::exchange(_held, {})) {
            _run(std::move(job));
        }
    }

private:
    /// A request on its way to its handler.
    struct Job {
        // Weak, so that a waiting job does not keep alive a connection whose client has gone.
        std::weak_ptr<Http2Connection> connection;
        Http2Connection::StreamId stream;
        Request request;
        Handler handler;
        Fault fault;
    };

    /// Runs `work` on the I/O thread and waits for it; nothing runs once the server has stopped.
    void _onIo(std::function<void()> work) {
        std::packaged_task<void()> task(std::move(work));
        std::future<void> done = task.get_future();
        asio::post(_io, std::move(task));
        if (!_io.stopped()) {
            done.get();
        }
    }

    void _accept() {
        _acceptor.async_accept([this](std::error_code error, tcp::socket socket) {
            // The error ends this loop even if the port has been opened again by the time the
            // cancelled accept reports. The second test drops a client that was accepted just
            // before the port closed.
            if (error == asio::error::operation_aborted || !_acceptor.is_open()) {
                return;  // The port closed; `reopenPort` listens again.
            }
            if (!error) {
                const auto connection = std::make_shared<Http2Connection>(
                    std::move(socket), _tls, std::bind_front(&Impl::_onRequest, this),
                    std::bind_front(&Impl::_onAbandon, this));
                // The list does not own the connections, so entries of those that have ended are
                // swept out whenever a new one comes.
                std::erase_if(_connections, [](const auto& weak) { return weak.expired(); });
                _connections.push_back(connection);
                {
                    const std::lock_guard lock(_mutex);
                    ++_connectionCount;
                }
                connection->start();
            }
            _accept();
        });
    }

    void _onRequest(std::weak_ptr<Http2Connection> connection, Http2Connection::StreamId stream,
                    const Request& request) {
        const std::lock_guard lock(_mutex);
        if (_logsRequests) {
            _requests.push_back(request);
        }
        // The handler and the fault are copied under the lock, so a later `route` or `setFault`
        // does not change this request.
        Job job{std::move(connection), stream, request, matchPrefix(_handlers, request.path),
                matchPrefix(_faults, request.path)};
        // Counts by path, not by prefix: with `times` at 2, the first two requests for "/a/x" meet
        // the fault and the third does not, while "/a/y" has two of its own.
        if (job.fault.times && ++_faultedPaths[request.path] > *job.fault.times) {
            job.fault = {};
        }
        if (job.fault.refuse) {
            // Posted, not called: this runs inside a callback of the session's receive call, and
            // `refuse` would make the session send from there, which nghttp2 forbids. Refusal goes
            // before holding, and holding before a delay.
            asio::post(_io, [weak = std::move(job.connection), stream] {
                if (const auto connection = weak.lock()) {
                    connection->refuse(stream);
                }
            });
        } else if (job.fault.hold) {
            _held.push_back(std::move(job));
        } else if (job.fault.delay.count() > 0) {
            const auto timer = std::make_shared<asio::steady_timer>(_io, job.fault.delay);
            timer->async_wait([this, timer, job](std::error_code) { _run(job); });
        } else {
            _run(std::move(job));
        }
    }

    /// Whether the answer just given retires its connection, and whether its socket closes then.
    std::optional<bool> _takeRetirement() {
        const std::lock_guard lock(_mutex);
        const std::size_t after = _retirement.afterAnswer;
        ++_answers;
        // With `afterAnswer` at 3, answers 1 and 2 give nothing and answer 3 retires; later ones
        // do so only with `everyAnswer`.
        if (after == 0 || _answers < after || (_answers > after && !_retirement.everyAnswer)) {
            return std::nullopt;
        }
        // False still means a retirement, one that leaves the socket open; only an empty result
        // means none.
        return _retirement.closesSocket;
    }

    std::optional<std::uint32_t> _takeStreamLimit() {
        const std::lock_guard lock(_mutex);
        // Left in place for the other connections; `limitStreams` sees to it that one connection
        // applies it once.
        return _streamLimit;
    }

    void _onAbandon(const Request& request) {
        const std::lock_guard lock(_mutex);
        _abandonedPaths.push_back(request.path);
    }

    void _run(Job job) {
        asio::post(_pool, [this, job = std::move(job)] {
            try {
                _answer(job);
            } catch (const std::exception&) {
                // Memory ran short for the answer: the stream is refused, which a client sends
                // again, or else its time-out asks again.
                try {
                    asio::post(_io, [weak = job.connection, stream = job.stream] {
                        if (const auto connection = weak.lock()) {
                            connection->refuse(stream);
                        }
                    });
                } catch (const std::exception&) {
                }
            }
        });
    }

    /// Answers on a worker of the pool, and hands the answer to the I/O thread.
    void _answer(const Job& job) {
        Response response = job.fault.status ? errorPage(*job.fault.status, "a forced fault")
                                             : answer(job.handler, job.request);
        if (job.fault.status) {
            response.headers.insert(response.headers.end(), job.fault.headers.begin(),
                                    job.fault.headers.end());
        }
        asio::post(_io, [this, weak = job.connection, stream = job.stream, fault = job.fault,
                         response = std::move(response)]() mutable {
            const auto connection = weak.lock();
            // An answer that comes too late is dropped and does not count towards the retirement.
            if (!connection || !connection->respond(stream, std::move(response), fault)) {
                return;
            }
            if (const auto limit = _takeStreamLimit()) {
                connection->limitStreams(*limit);
            }
            if (const auto closesSocket = _takeRetirement()) {
                // Has to follow `respond`, which records the stream that the GOAWAY names.
                connection->retire(*closesSocket);
            }
        });
    }

    const bool _logsRequests;
    std::string _certificate;
    asio::ssl::context _tls{asio::ssl::context::tls_server};
    asio::io_context _io;
    /// Keeps the I/O thread running while the port is closed and nothing else is under way.
    asio::executor_work_guard<asio::io_context::executor_type> _running{_io.get_executor()};
    // Declared after `_io`, which it is built on, and before `_port`, which is read from it.
    tcp::acceptor _acceptor;
    const std::uint16_t _port;
    std::vector<std::weak_ptr<Http2Connection>> _connections;  // I/O thread only.

    mutable std::mutex _mutex;  // Guards the ten below.
    std::map<std::string, Handler> _handlers;
    std::map<std::string, Fault> _faults;
    std::vector<Request> _requests;
    std::vector<std::string> _abandonedPaths;
    std::vector<Job> _held;
    std::size_t _connectionCount = 0;
    Retirement _retirement;
    std::size_t _answers = 0;
    std::optional<std::uint32_t> _streamLimit;
    /// How many requests of each path a fault that applies some `times` has met.
    std::map<std::string, std::size_t> _faultedPaths;

    asio::thread_pool _pool;
    std::thread _ioThread;
    std::once_flag _stopped;
};

Http2Server::Http2Server(Options options) : _impl(std::make_unique<Impl>(options)) {}

Http2Server::Http2Server() : Http2Server(Options{}) {}

// Defined here, where `Impl` is complete, as `unique_ptr` needs in order to delete it.
Http2Server::~Http2Server() = default;

void Http2Server::route(std::string prefix, Handler handler) {
    _impl->route(std::move(prefix), std::move(handler));
}

void Http2Server::stop() {
    _impl->stop();
}

void Http2Server::closePort() {
    _impl->closePort();
}

void Http2Server::reopenPort() {
    _impl->reopenPort();
}

std::uint16_t Http2Server::port() const {
    return _impl->port();
}

std::string Http2Server::baseAddress() const {
    // The number rather than "localhost", which could resolve to IPv6, while the acceptor listens
    // on IPv4.
    return "https://127.0.0.1:" + std::to_string(port());
}

const std::string& Http2Server::certificate() const {
    return _impl->certificate();
}

void Http2Server::writeCertificate(const std::string& path) const {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << certificate();
    // Closing flushes the buffer, so the one test that follows covers opening, writing and
    // flushing.
    file.close();
    if (!file) {
        throw std::runtime_error("cannot write the certificate to " + path);
    }
}

std::vector<Request> Http2Server::requests() const {
    return _impl->requests();
}

void Http2Server::clearRequests() {
    _impl->clearRequests();
}

std::vector<std::string> Http2Server::abandonedPaths() const {
    return _impl->abandonedPaths();
}

std::size_t Http2Server::connectionCount() const {
    return _impl->connectionCount();
}

void Http2Server::setFault(std::string prefix, Fault fault) {
    _impl->setFault(std::move(prefix), fault);
}

void Http2Server::clearFaults() {
    _impl->clearFaults();
}

void Http2Server::setRetirement(Retirement retirement) {
    _impl->setRetirement(retirement);
}

void Http2Server::setStreamLimitAfterFirstAnswer(std::optional<std::uint32_t> limit) {
    _impl->setStreamLimitAfterFirstAnswer(limit);
}

}  // namespace orvex::service
