#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex::service {

/// Header fields in the order of the wire. Names are lower case.
using Headers = std::vector<std::pair<std::string, std::string>>;

/// One request as the client sent it. Nothing in it is percent-decoded.
struct Request {
    std::string method;
    std::string path;   ///< Up to the first "?".
    std::string query;  ///< After the first "?".
    Headers headers;

    /// The first header field with this lower-case name.
    std::optional<std::string> header(std::string_view name) const;

    /// The value of the first "name=value" pair of the query.
    std::optional<std::string> parameter(std::string_view name) const;
};

/// A handler's answer. The server adds "content-length".
struct Response {
    int status = 200;
    Headers headers = {};
    std::string body = {};
};

/// Runs on one of the server's pool threads, several at a time. An exception answers 500.
using Handler = std::function<Response(const Request&)>;

/// What can go wrong with an answer, for trying out clients.
struct Fault {
    /// Holds the answer back for this long, without occupying a pool thread.
    std::chrono::milliseconds delay{0};
    /// Holds the answer back until `Http2Server::clearFaults`.
    bool hold = false;
    /// Answers with this status and an error page, in place of the handler.
    std::optional<int> status = {};
    /// Header fields of that error page, such as "retry-after".
    Headers headers = {};
    /// Resets the stream after this many bytes of the body.
    std::optional<std::size_t> cutAfter = {};
    /// Sends the body again and again, without a length, until the client gives the stream up.
    bool endless = false;
    /// Sends the body a byte at a time, one each time this has passed.
    std::chrono::milliseconds drip{0};
    /// Refuses the stream with REFUSED_STREAM, which says that it was not processed.
    bool refuse = false;
    /// Applies to the first this many requests of each path, and not to those that follow.
    std::optional<std::size_t> times = {};
};

/// How the server retires its connections with GOAWAY, for trying out clients. The GOAWAY names the
/// stream just answered as the last one that the connection will process: the requests above it
/// are refused, those below it are still answered, unless the socket is closed.
struct Retirement {
    /// The answer, counted from 1 over all connections, after which the first GOAWAY goes. 0 means
    /// never.
    std::size_t afterAnswer = 0;
    /// Then every later answer retires its connection too.
    bool everyAnswer = false;
    /// Closes the socket once the answer and the GOAWAY are out, leaving the requests below the
    /// last stream unanswered.
    bool closesSocket = false;
};

/// A small HTTP/2 server over TLS on the loopback interface.
///
/// It makes a key and a self-signed certificate for "localhost" and 127.0.0.1 when it is
/// constructed, and serves from then until it is stopped or destroyed. The key never leaves memory.
/// Every operation may be called from any thread, except that a handler must not stop its server.
class Http2Server {
public:
    struct Options {
        std::uint16_t port = 0;  ///< 0 takes a free port.
        unsigned handlerThreads = 4;
        /// Keeps every request for `requests`. A server that runs for long turns this off.
        bool logRequests = true;
    };

    /// Throws `std::runtime_error` when the port cannot be opened.
    explicit Http2Server(Options options);
    Http2Server();
    ~Http2Server();

    Http2Server(const Http2Server&) = delete;
    Http2Server& operator=(const Http2Server&) = delete;

    /// Serves the paths that begin with `prefix`, replacing its earlier handler. The longest
    /// matching prefix wins; a path without one answers 404.
    void route(std::string prefix, Handler handler);

    /// Closes the port and every connection, and waits for running handlers.
    void stop();

    /// Closes the port and every connection, as a server that went away: a client that connects
    /// meanwhile is refused. The handlers, faults and requests stay.
    void closePort();

    /// Opens the same port again, with the same certificate, as the same server come back. Throws
    /// `std::runtime_error` when the port cannot be opened.
    void reopenPort();

    std::uint16_t port() const;

    /// "https://127.0.0.1:PORT", without a final slash.
    std::string baseAddress() const;

    /// The certificate that clients must trust, as PEM text.
    const std::string& certificate() const;

    /// Writes `certificate` to a file. Throws `std::runtime_error` when it cannot.
    void writeCertificate(const std::string& path) const;

    /// The requests received so far, in order of arrival, whether or not they have been answered.
    std::vector<Request> requests() const;
    void clearRequests();

    /// The paths of the requests that a client gave up before their answers were whole, by
    /// resetting their streams or by closing their connections, in that order.
    std::vector<std::string> abandonedPaths() const;

    /// How many connections clients have opened so far.
    std::size_t connectionCount() const;

    /// Applies `fault` to later requests whose path begins with `prefix`.
    void setFault(std::string prefix, Fault fault);

    /// Removes all faults and lets held answers go.
    void clearFaults();

    /// Applies to the answers from the next one on, which are counted afresh.
    void setRetirement(Retirement retirement);

    /// Has each connection, once it has sent its first answer from now on, allow the client this
    /// many streams at once (SETTINGS_MAX_CONCURRENT_STREAMS); nothing restores the limit.
    void setStreamLimitAfterFirstAnswer(std::optional<std::uint32_t> limit);

private:
    class Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace orvex::service
