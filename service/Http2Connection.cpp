/*
 * Carries HTTP/2 for one client over TLS: nghttp2 parses and builds the frames while Asio moves
 * the bytes. After the handshake, received bytes go into the session, whose callbacks collect a
 * request in an exchange keyed by stream id and hand it to the listener once the client has ended
 * it. The answer comes back through `respond`, and `_write` then pulls frames out of the session,
 * which in turn pulls the body through `_readBody`. Submitting a frame only queues it, so a call
 * of `_write` has to follow.
 */
#include "service/Http2Connection.h"

#include <algorithm>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>
#include <cstring>
#include <utility>

namespace orvex::service {
namespace {

constexpr std::uint32_t kMaxConcurrentStreams = 128;
// `_write` stops gathering once it has this much, so a long or endless body goes out in rounds
// instead of piling up in memory. The last piece may take a batch past it.
constexpr std::size_t kWriteBatchSize = 64 * 1024;

// The field only points into the header's strings, so these have to stay alive and unchanged until
// it has been submitted.
nghttp2_nv toField(const std::pair<std::string, std::string>& header) {
    // The session copies both texts and writes to neither.
    const auto bytes = [](const std::string& text) {
        return reinterpret_cast<std::uint8_t*>(const_cast<char*>(text.data()));
    };
    return {bytes(header.first), bytes(header.second), header.first.size(), header.second.size(),
            NGHTTP2_NV_FLAG_NONE};
}

// Splits at the first question mark only: "/a?x=1?y" gives the path "/a" and the query "x=1?y".
// Without one, the whole target is the path and the query stays empty.
void setTarget(Request& request, std::string_view target) {
    const std::size_t mark = target.find('?');
    request.path = target.substr(0, mark);
    if (mark != std::string_view::npos) {
        request.query = target.substr(mark + 1);
    }
}

Http2Connection& connectionOf(void* self) {
    return *static_cast<Http2Connection*>(self);
}

}  // namespace

Http2Connection::Http2Connection(asio::ip::tcp::socket socket, asio::ssl::context& tls,
                                 RequestListener onRequest, AbandonListener onAbandon)
    : _stream(std::move(socket), tls),
      _onRequest(std::move(onRequest)),
      _onAbandon(std::move(onAbandon)) {}

void Http2Connection::start() {
    std::error_code ignored;
    _stream.lowest_layer().set_option(asio::ip::tcp::no_delay(true), ignored);
    _stream.async_handshake(asio::ssl::stream_base::server,
                            [this, self = shared_from_this()](std::error_code error) {
                                if (!error && _openSession()) {
                                    _write();
                                    _read();
                                }
                            });
}

void Http2Connection::close() {
    // One failure can lead here twice, for instance through a failed write and then the read that
    // the closed socket aborts, so only the first call reports the abandoned requests.
    if (std::exchange(_isClosed, true)) {
        return;
    }
    std::error_code ignored;
    _stream.lowest_layer().close(ignored);
    // The session keeps the exchanges as the sources of their bodies until it goes.
    for (const auto& [id, exchange] : _exchanges) {
        _onAbandon(exchange.request);
    }
}

bool Http2Connection::respond(StreamId id, Response response, const Fault& fault) {
    Exchange* exchange = _find(id);
    if (!exchange) {
        return false;
    }

    Headers& headers = response.headers;
    headers.emplace(headers.begin(), ":status", std::to_string(response.status));
    // Repeating an empty body would never yield a byte, so it is answered as an ordinary one.
    exchange->isEndless = fault.endless && !response.body.empty();
    exchange->drip = fault.drip;
    if (!exchange->isEndless) {
        // Taken before the body is moved or cut: a HEAD answer still tells the length, and a
        // 10-byte body cut after 4 announces 10, which lets the client see that it is short.
        headers.emplace_back("content-length", std::to_string(response.body.size()));
    }
    std::vector<nghttp2_nv> fields(headers.size());
    std::ranges::transform(headers, fields.begin(), toField);

    if (exchange->request.method != "HEAD") {
        exchange->body = std::move(response.body);
    }
    if (const auto cutAfter = fault.cutAfter) {
        exchange->body.resize(std::min(*cutAfter, exchange->body.size()));
        exchange->isCut = true;
    }

    exchange->isAnswered = true;
    // Answers may come out of order: after stream 5 and then 3, this stays 5.
    _lastAnswered = std::max(_lastAnswered, id);
    // The session reads through this pointer until the stream closes. It stays valid because the
    // elements of an `unordered_map` do not move when it grows, and `_onStreamClose` is what
    // erases them.
    const nghttp2_data_provider body{{.ptr = exchange}, _readBody};
    nghttp2_submit_response(_session.get(), id, fields.data(), fields.size(), &body);
    _write();
    return true;
}

void Http2Connection::refuse(StreamId id) {
    if (_find(id)) {
        // The exchange then goes in `_onStreamClose`, without an abandon report, as `_onFrame`
        // sees received frames only.
        nghttp2_submit_rst_stream(_session.get(), NGHTTP2_FLAG_NONE, id, NGHTTP2_REFUSED_STREAM);
        _write();
    }
}

void Http2Connection::retire(bool closesSocket) {
    // A later GOAWAY may not name a later stream, so one is enough.
    if (_isClosed || std::exchange(_isRetiring, true)) {
        return;
    }
    _closesWhenAnswered = closesSocket;
    // With streams 1 and 5 answered and 3 and 7 open, this names 5: stream 7 is refused, while 3
    // stays open.
    nghttp2_submit_goaway(_session.get(), NGHTTP2_FLAG_NONE, _lastAnswered, NGHTTP2_NO_ERROR,
                          nullptr, 0);
    _write();
}

void Http2Connection::limitStreams(std::uint32_t limit) {
    if (_isClosed || std::exchange(_hasLimitedStreams, true)) {
        return;
    }
    const nghttp2_settings_entry entry{NGHTTP2_SETTINGS_MAX_CONCURRENT_STREAMS, limit};
    nghttp2_submit_settings(_session.get(), NGHTTP2_FLAG_NONE, &entry, 1);
    _write();
}

bool Http2Connection::_openSession() {
    nghttp2_session_callbacks* callbacks = nullptr;
    if (nghttp2_session_callbacks_new(&callbacks) != 0) {
        return false;
    }
    nghttp2_session_callbacks_set_on_begin_headers_callback(callbacks, _onBeginHeaders);
    nghttp2_session_callbacks_set_on_header_callback(callbacks, _onHeader);
    nghttp2_session_callbacks_set_on_frame_recv_callback(callbacks, _onFrame);
    nghttp2_session_callbacks_set_on_stream_close_callback(callbacks, _onStreamClose);

    nghttp2_session* session = nullptr;
    const bool opened = nghttp2_session_server_new(&session, callbacks, this) == 0;
    nghttp2_session_callbacks_del(callbacks);
    if (!opened) {
        return false;
    }
    _session.reset(session);

    const nghttp2_settings_entry limit{NGHTTP2_SETTINGS_MAX_CONCURRENT_STREAMS,
                                       kMaxConcurrentStreams};
    return nghttp2_submit_settings(session, NGHTTP2_FLAG_NONE, &limit, 1) == 0;
}

void Http2Connection::_read() {
    _stream.async_read_some(asio::buffer(_input), [this, self = shared_from_this()](
                                                      std::error_code error, std::size_t length) {
        if (error || _isClosed ||
            nghttp2_session_mem_recv(_session.get(), _input.data(), length) < 0) {
            close();
            return;
        }
        _write();
        _read();
    });
}

void Http2Connection::_write() {
    // One write at a time, because `_output` has to stay untouched until it completes. Frames
    // queued meanwhile are picked up by the `_write` in the completion handler.
    if (_isWriting || _isClosed) {
        return;
    }

    _output.clear();
    while (_output.size() < kWriteBatchSize) {
        const std::uint8_t* frames = nullptr;
        const ssize_t length = nghttp2_session_mem_send(_session.get(), &frames);
        if (length < 0) {
            close();
            return;
        }
        if (length == 0) {
            break;
        }
        _output.append(reinterpret_cast<const char*>(frames), static_cast<std::size_t>(length));
    }
    if (_output.empty()) {
        // Nothing is left to send here. The session stops wanting input once a GOAWAY has passed
        // and no stream is open, and the connection ends then.
        if (_closesWhenWritten || !nghttp2_session_want_read(_session.get())) {
            close();
        }
        return;
    }

    _isWriting = true;
    asio::async_write(_stream, asio::buffer(_output),
                      [this, self = shared_from_this()](std::error_code error, std::size_t) {
                          _isWriting = false;
                          if (error) {
                              close();
                          } else {
                              _write();
                          }
                      });
}

Http2Connection::Exchange* Http2Connection::_find(StreamId id) {
    const auto found = _exchanges.find(id);
    return found == _exchanges.end() ? nullptr : &found->second;
}

int Http2Connection::_onBeginHeaders(nghttp2_session*, const nghttp2_frame* frame, void* self) {
    // Trailers also arrive as HEADERS, but in another category, so they start no exchange;
    // `_onHeader` adds their fields to those of the request.
    if (frame->hd.type == NGHTTP2_HEADERS && frame->headers.cat == NGHTTP2_HCAT_REQUEST) {
        connectionOf(self)._exchanges.try_emplace(frame->hd.stream_id);
    }
    return 0;
}

int Http2Connection::_onHeader(nghttp2_session*, const nghttp2_frame* frame,
                               const std::uint8_t* name, std::size_t nameLength,
                               const std::uint8_t* value, std::size_t valueLength, std::uint8_t,
                               void* self) {
    Exchange* exchange = connectionOf(self)._find(frame->hd.stream_id);
    if (!exchange) {
        return 0;
    }
    const std::string_view field(reinterpret_cast<const char*>(name), nameLength);
    const std::string_view text(reinterpret_cast<const char*>(value), valueLength);
    if (field == ":method") {
        exchange->request.method = text;
    } else if (field == ":path") {
        setTarget(exchange->request, text);
    } else {
        exchange->request.headers.emplace_back(field, text);
    }
    return 0;
}

// A request is whole when its HEADERS or DATA frame carries END_STREAM. No callback takes the data
// itself, so request bodies are dropped. A client's reset is seen here while the exchange still
// exists, before `_onStreamClose` erases it.
int Http2Connection::_onFrame(nghttp2_session*, const nghttp2_frame* frame, void* self) {
    const bool endsRequest =
        (frame->hd.type == NGHTTP2_HEADERS || frame->hd.type == NGHTTP2_DATA) &&
        (frame->hd.flags & NGHTTP2_FLAG_END_STREAM);
    Http2Connection& connection = connectionOf(self);
    const Exchange* exchange = connection._find(frame->hd.stream_id);
    if (exchange && endsRequest) {
        connection._onRequest(connection.weak_from_this(), frame->hd.stream_id, exchange->request);
    } else if (exchange && frame->hd.type == NGHTTP2_RST_STREAM) {
        connection._onAbandon(exchange->request);
    }
    return 0;
}

// Only answered exchanges count for closing, so requests still with a handler do not hold a
// retiring socket open.
int Http2Connection::_onStreamClose(nghttp2_session*, StreamId id, std::uint32_t, void* self) {
    Http2Connection& connection = connectionOf(self);
    connection._exchanges.erase(id);
    // The last frames of the answer are being serialised: the socket closes once they are written.
    if (connection._closesWhenAnswered &&
        std::ranges::none_of(connection._exchanges,
                             [](const auto& entry) { return entry.second.isAnswered; })) {
        connection._closesWhenWritten = true;
    }
    return 0;
}

void Http2Connection::_dripLater(StreamId id, std::chrono::milliseconds interval) {
    // The handler holds the timer, whose destruction would cancel the wait, and looks the stream
    // up again by id, since it may have closed meanwhile.
    const auto timer = std::make_shared<asio::steady_timer>(_stream.get_executor(), interval);
    timer->async_wait([this, self = shared_from_this(), timer, id](std::error_code error) {
        if (Exchange* exchange = _find(id); exchange && !error) {
            exchange->isDripDue = true;
            nghttp2_session_resume_data(_session.get(), id);
            _write();
        }
    });
}

ssize_t Http2Connection::_readBody(nghttp2_session*, StreamId id, std::uint8_t* out,
                                   std::size_t room, std::uint32_t* flags,
                                   nghttp2_data_source* source, void* self) {
    Exchange& exchange = *static_cast<Exchange*>(source->ptr);
    if (exchange.drip.count() > 0) {
        // The flag starts out true, so "abc" with a drip of 100 ms sends "a" at once, "b" after
        // about 100 ms and "c" after about 200. In between, deferring makes the session pass over
        // the stream until `_dripLater` resumes it.
        if (!std::exchange(exchange.isDripDue, false)) {
            return NGHTTP2_ERR_DEFERRED;
        }
        room = std::min<std::size_t>(room, 1);
        connectionOf(self)._dripLater(id, exchange.drip);
    }
    const std::size_t length = std::min(room, exchange.body.size() - exchange.sent);
    // The kept bytes went out in earlier calls, which left the end flag unset: cut after 4, with
    // enough room, the first call gives 4 bytes and the next one lands here.
    if (exchange.isCut && length == 0) {
        return NGHTTP2_ERR_TEMPORAL_CALLBACK_FAILURE;  // Resets this stream only.
    }
    std::memcpy(out, exchange.body.data() + exchange.sent, length);
    exchange.sent += length;
    if (exchange.isEndless && exchange.sent == exchange.body.size()) {
        exchange.sent = 0;
        return static_cast<ssize_t>(length);
    }
    if (exchange.sent == exchange.body.size() && !exchange.isCut) {
        *flags |= NGHTTP2_DATA_FLAG_EOF;
    }
    return static_cast<ssize_t>(length);
}

}  // namespace orvex::service
