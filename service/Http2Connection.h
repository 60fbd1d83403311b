#pragma once

#include <nghttp2/nghttp2.h>

#include <array>
#include <asio/ip/tcp.hpp>
#include <asio/ssl.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <unordered_map>

#include "service/Http2Server.h"

namespace orvex::service {

/// One client of an `Http2Server`: the TLS stream and the HTTP/2 session on it.
/// Its pending reads and writes keep it alive. I/O thread only.
class Http2Connection : public std::enable_shared_from_this<Http2Connection> {
public:
    using StreamId = std::int32_t;

    /// Hears of every complete request; the answer comes later, through `respond`.
    using RequestListener = std::function<void(std::weak_ptr<Http2Connection>, StreamId, Request)>;
    /// Hears of every request that the client gives up before its answer is whole: it resets the
    /// stream, or the connection ends.
    using AbandonListener = std::function<void(const Request&)>;

    Http2Connection(asio::ip::tcp::socket socket, asio::ssl::context& tls,
                    RequestListener onRequest, AbandonListener onAbandon);

    void start();
    /// Ends the connection for good. The requests whose answers are not yet whole are abandoned.
    void close();

    /// Sends the answer, unless the client has given the stream up, as the fault's `cutAfter`,
    /// `endless` and `drip` say. False when it was given up.
    bool respond(StreamId id, Response response, const Fault& fault);

    /// Resets the stream with REFUSED_STREAM, which says that it was not processed.
    void refuse(StreamId id);

    /// Sends GOAWAY, once: the last request that the connection processes is the last one that it
    /// has answered so far. With `closesSocket`, the socket closes once the answers begun are out,
    /// and the requests below that one are left unanswered.
    void retire(bool closesSocket);

    /// Sends SETTINGS with this limit of concurrent streams, unless it has sent one already.
    void limitStreams(std::uint32_t limit);

private:
    struct Exchange {
        Request request;
        std::string body;
        std::size_t sent = 0;
        bool isCut = false;
        bool isEndless = false;
        std::chrono::milliseconds drip{0};
        bool isDripDue = true;
        bool isAnswered = false;
    };

    static constexpr std::size_t kReadSize = 16 * 1024;

    bool _openSession();
    void _read();
    void _write();
    Exchange* _find(StreamId id);
    /// Lets the stream's next byte go once `interval` has passed.
    void _dripLater(StreamId id, std::chrono::milliseconds interval);

    static int _onBeginHeaders(nghttp2_session*, const nghttp2_frame* frame, void* self);
    static int _onHeader(nghttp2_session*, const nghttp2_frame* frame, const std::uint8_t* name,
                         std::size_t nameLength, const std::uint8_t* value, std::size_t valueLength,
                         std::uint8_t flags, void* self);
    static int _onFrame(nghttp2_session*, const nghttp2_frame* frame, void* self);
    static int _onStreamClose(nghttp2_session*, StreamId id, std::uint32_t error, void* self);
    static ssize_t _readBody(nghttp2_session*, StreamId id, std::uint8_t* out, std::size_t room,
                             std::uint32_t* flags, nghttp2_data_source* source, void* self);

    asio::ssl::stream<asio::ip::tcp::socket> _stream;
    RequestListener _onRequest;
    AbandonListener _onAbandon;
    std::unordered_map<StreamId, Exchange> _exchanges;
    std::unique_ptr<nghttp2_session, void (*)(nghttp2_session*)> _session{nullptr,
                                                                          nghttp2_session_del};
    std::array<std::uint8_t, kReadSize> _input;
    std::string _output;
    bool _isWriting = false;
    /// Once closed, nothing more is read or written.
    bool _isClosed = false;
    StreamId _lastAnswered = 0;
    bool _isRetiring = false;
    bool _hasLimitedStreams = false;
    /// Set by `retire` with a closed socket: then the socket closes once no answer is under way.
    bool _closesWhenAnswered = false;
    /// Closes the socket once everything serialised is written.
    bool _closesWhenWritten = false;
};

}  // namespace orvex::service
