#include "content/net/Http2Connector.h"

#include <asio/post.hpp>

#include "common/Log.h"

namespace orvex::content::net {
namespace {

constexpr int kPollTimeoutMs = 100;

}  // namespace

Http2Connector::Http2Connector(asio::io_context& context,
                               std::shared_ptr<cache::DiskCache> diskCache, std::string trustFile)
    : _strand(context.get_executor()),
      _diskCache(std::move(diskCache)),
      _trustFile(std::move(trustFile)) {}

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
    for (const auto& [handle, stream] : _streams) {
        curl_multi_remove_handle(_multi.get(), handle);
        stream->release();
    }
    _streams.clear();
    _performScheduled = false;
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
    _streams.emplace(stream->getHandle(), stream);
    stream->request(std::move(param));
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
            _onTransferEnded(std::shared_ptr(found->second), message->data.result);
        }
    }

    if (!_streams.empty()) {
        curl_multi_poll(_multi.get(), nullptr, 0, kPollTimeoutMs, nullptr);
        start_download();
    }
}

void Http2Connector::_onTransferEnded(const std::shared_ptr<Http2Stream>& stream, CURLcode result) {
    if (result == CURLE_OK) {
        stream->done();
    } else if (result == CURLE_OPERATION_TIMEDOUT) {
        if (_retryConnecting(*stream)) {
            return;
        }
        common::log2Info(common::kCoreTag, "request time out");
    }
    _doDisconnect(stream, /*isAnswered=*/result == CURLE_OK);
}

bool Http2Connector::_retryConnecting(Http2Stream& stream) {
    if (stream.hasConnected() || !stream.prepareRetry()) {
        return false;
    }
    curl_multi_remove_handle(_multi.get(), stream.getHandle());
    return curl_multi_add_handle(_multi.get(), stream.getHandle()) == CURLM_OK;
}

void Http2Connector::_doDisconnect(const std::shared_ptr<Http2Stream>& stream, bool isAnswered) {
    // If the stream has ended, its handle may be serving another by now.
    const auto found = _streams.find(stream->getHandle());
    if (found == _streams.end() || found->second != stream) {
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
        // Nothing else will send on the connection: closing it ends the stream as surely, and
        // at once. The next transfer connects anew, which a revalidation would pay each time it
        // ran alone: its connection stays, and holds no more of what the server sends on than
        // its windows let in unread.
        if (!keepsConnection) {
            _openMulti();
        }
        return;
    }
    // Taking up a transfer again after a pause makes its connection send what waits.
    for (const auto& [handle, stream] : _streams) {
        curl_easy_pause(handle, CURLPAUSE_RECV);
        curl_easy_pause(handle, CURLPAUSE_CONT);
    }
}

}  // namespace orvex::content::net
