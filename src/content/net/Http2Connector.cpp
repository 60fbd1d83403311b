#include "content/net/Http2Connector.h"

#include <asio/post.hpp>

#include "common/Log.h"

namespace orvex::content::net {
namespace {

constexpr int kPollTimeoutMs = 100;

/// How long the reset of the last stream on a connection waits for the next transfer, whose frames
/// carry it. A view that pans away from tiles still loading asks for others at once; when nothing
/// follows, the connection is closed, which ends the stream as surely.
constexpr std::chrono::milliseconds kLoneResetGrace{1000};

/// Of a request whose stream or connection went before its answer was whole: the resends in a row
/// during which no other request to the host was answered whole, or in which its own answer had
/// begun. A server that answers nothing, or that resets this answer each time, costs the request
/// this many tries more; one that retires its connections one answer at a time costs none, since
/// each answers one.
constexpr int kMaxFruitlessResends = 3;

/// How libcurl ends a transfer whose stream or connection went before its answer was whole. When
/// no byte of the answer has come, the stream was refused (REFUSED_STREAM, or above a GOAWAY's
/// last stream) or never sent, and the server did not process the request; or the connection
/// closed under it, or the server reset it, and it may have. Either way the request is a GET,
/// which changes nothing on the server however often it comes, and nothing of the first try was
/// delivered or stored, since a stream delivers only a whole answer, so sending it again can do
/// no harm. Time-outs, and the ends that this side chose, are not among these.
bool endsOnTheWire(CURLcode result) {
    switch (result) {
        case CURLE_HTTP2:         // A stream that could not be opened, on a retiring connection.
        case CURLE_HTTP2_STREAM:  // A stream reset, REFUSED_STREAM among them.
        case CURLE_SEND_ERROR:    // The request could not be written, or the connection was dead.
        case CURLE_RECV_ERROR:    // The connection failed before the answer.
        case CURLE_PARTIAL_FILE:  // The connection closed under the stream.
        case CURLE_GOT_NOTHING:   // The same, as libcurl says it of a reused connection.
            return true;
        default:
            return false;
    }
}

}  // namespace

Http2Connector::Http2Connector(asio::io_context& context,
                               std::shared_ptr<cache::DiskCache> diskCache, std::string trustFile)
    : _strand(context.get_executor()),
      _diskCache(std::move(diskCache)),
      _trustFile(std::move(trustFile)),
      _resetTimer(_strand) {}

Http2Connector::~Http2Connector() {
    release();
}

void Http2Connector::initialize() {
    _openMulti();
}

void Http2Connector::_openMulti() {
    std::unique_ptr<CURLM, MultiCleanup> multi(curl_multi_init());
    if (!multi) {
        throw std::bad_alloc();
    }
    curl_multi_setopt(multi.get(), CURLMOPT_PIPELINING, long{CURLPIPE_MULTIPLEX});
    const std::lock_guard lock(_multiMutex);
    // The old one closes its connections as it goes.
    _multi = std::move(multi);
}

std::shared_ptr<IStream> Http2Connector::connect(RequestParam param) {
    auto stream = std::make_shared<Http2Stream>(_takeIdleHandle(), _diskCache, _trustFile);
    stream->initialize();
    asio::post(_strand, [this, stream, param = std::move(param)]() mutable {
        _start(stream, std::move(param));
    });
    wake();
    return stream;
}

void Http2Connector::disconnect(const std::shared_ptr<IStream>& stream) {
    asio::post(_strand, [this, stream = std::static_pointer_cast<Http2Stream>(stream)] {
        _doDisconnect(stream);
    });
    wake();
}

void Http2Connector::wake() {
    const std::lock_guard lock(_multiMutex);
    if (_multi) {
        curl_multi_wakeup(_multi.get());
    }
}

void Http2Connector::release() {
    for (const auto& [handle, transfer] : _streams) {
        curl_multi_remove_handle(_multi.get(), handle);
        transfer.stream->release();
    }
    _streams.clear();
    _performScheduled = false;
    _isResetWaiting = false;
    _resetTimer.cancel();
    {
        const std::lock_guard lock(_multiMutex);
        _multi.reset();
    }
    _idleHandles.clear();
    _handles.clear();
}

CURL* Http2Connector::_takeIdleHandle() {
    if (CURL* idle = _idleHandles.pop()) {
        return idle;
    }
    CURL* handle = curl_easy_init();
    if (!handle) {
        throw std::bad_alloc();
    }
    return _handles.emplace_back(handle).get();
}

void Http2Connector::_start(const std::shared_ptr<Http2Stream>& stream, RequestParam param) {
    _streams.emplace(stream->getHandle(), Transfer{stream, _answers});
    stream->request(std::move(param));
    // Its frames carry whatever waits in the connection.
    _isResetWaiting = false;
    if (curl_multi_add_handle(_multi.get(), stream->getHandle()) == CURLM_OK) {
        start_download();
    } else {
        _doDisconnect(stream, /*isAnswered=*/true);  // It never reached the server.
    }
}

void Http2Connector::start_download() {
    if (!std::exchange(_performScheduled, true)) {
        asio::post(_strand, [this] { handle_perform_multi(); });
    }
}

void Http2Connector::handle_perform_multi() {
    _performScheduled = false;

    int count = 0;
    curl_multi_perform(_multi.get(), &count);

    // Finished transfers are reported before the wait, never after it.
    while (const CURLMsg* message = curl_multi_info_read(_multi.get(), &count)) {
        const auto found = _streams.find(message->easy_handle);
        if (message->msg == CURLMSG_DONE && found != _streams.end()) {
            _onTransferEnded(found->second, message->data.result);
        }
    }

    if (!_streams.empty()) {
        curl_multi_poll(_multi.get(), nullptr, 0, kPollTimeoutMs, nullptr);
        start_download();
    }
}

void Http2Connector::_onTransferEnded(Transfer& transfer, CURLcode result) {
    // A copy, since ending the transfer forgets it.
    const std::shared_ptr<Http2Stream> stream = transfer.stream;
    if (result == CURLE_OK) {
        ++_answers;
        stream->done();
    } else if (result == CURLE_OPERATION_TIMEDOUT) {
        if (_retryConnecting(*stream)) {
            return;
        }
        common::log2Info(common::kCoreTag, "request time out");
    } else if (endsOnTheWire(result) && _resend(transfer)) {
        return;
    }
    _doDisconnect(stream, /*isAnswered=*/result == CURLE_OK);
}

bool Http2Connector::_retryConnecting(Http2Stream& stream) {
    if (stream.hasConnected() || !stream.prepareRetry()) {
        return false;
    }
    return _readd(stream);
}

bool Http2Connector::_resend(Transfer& transfer) {
    const bool isFruitless =
        _answers == transfer.answersWhenSent || transfer.stream->hasAnswerBegun();
    if ((isFruitless && transfer.fruitlessResends == kMaxFruitlessResends) ||
        !transfer.stream->prepareResend()) {
        return false;
    }
    transfer.fruitlessResends = isFruitless ? transfer.fruitlessResends + 1 : 0;
    transfer.answersWhenSent = _answers;
    // libcurl takes no new stream on a connection that is retiring or closed, so this goes on
    // another.
    return _readd(*transfer.stream);
}

bool Http2Connector::_readd(Http2Stream& stream) {
    curl_multi_remove_handle(_multi.get(), stream.getHandle());
    return curl_multi_add_handle(_multi.get(), stream.getHandle()) == CURLM_OK;
}

void Http2Connector::_doDisconnect(const std::shared_ptr<Http2Stream>& stream, bool isAnswered) {
    // If the stream has ended, its handle may be serving another by now.
    const auto found = _streams.find(stream->getHandle());
    if (found == _streams.end() || found->second.stream != stream) {
        return;
    }
    _streams.erase(found);
    // A copy found current is what revalidating is for, and the server has said all it had to.
    const bool hasAnswer = stream->hasAnswer();
    curl_multi_remove_handle(_multi.get(), stream->getHandle());
    stream->cancel();
    stream->release();
    _idleHandles.push(stream->getHandle());
    if (!isAnswered) {
        _sendResets(/*keepsConnection=*/hasAnswer);
    }
}

void Http2Connector::_sendResets(bool keepsConnection) {
    // Whether libcurl ended the transfer or this did, the stream's reset now waits in the
    // connection, which sends small frames only along with the next frames of a transfer.
    if (_streams.empty()) {
        // libcurl has no way to send a frame on a connection without a transfer. A revalidation
        // whose copy is current leaves its reset for the next transfer whenever it comes: the
        // server has said all it had to, and its windows hold back what it would send on.
        if (!keepsConnection) {
            _isResetWaiting = true;
            _resetTimer.expires_after(kLoneResetGrace);
            _resetTimer.async_wait([this](std::error_code error) {
                if (!error) {
                    _closeIfResetWaits();
                }
            });
        }
        return;
    }
    // Taking up a transfer again after a pause makes its connection send what waits.
    _isResetWaiting = false;
    for (const auto& [handle, transfer] : _streams) {
        curl_easy_pause(handle, CURLPAUSE_RECV);
        curl_easy_pause(handle, CURLPAUSE_CONT);
    }
}

void Http2Connector::_closeIfResetWaits() {
    if (std::exchange(_isResetWaiting, false) && _streams.empty()) {
        _openMulti();  // The old one closes its connections as it goes.
    }
}

}  // namespace orvex::content::net
