#include "content/net/Http2Connector.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <new>

#include "common/Log.h"

namespace orvex::content::net {
namespace {

constexpr int kPollTimeoutMs = 100;

/// How often the transfers whose answers have begun are taken up again, whatever their sockets
/// say. libcurl can keep the rest of an answer that arrived while another transfer read the
/// connection in its own buffers, with nothing on the socket to run that transfer again; taken up
/// again, the transfer reads what waits there. Otherwise the answer waits for its time-out.
constexpr std::chrono::milliseconds kTakeUpInterval{kPollTimeoutMs};

/// The longest that a carrier of resets may take, as long as a first attempt to connect: it finds
/// its connection open at once, and when it does not, the reset that it was to carry has gone with
/// that connection.
constexpr long kCarrierTimeoutMs = 500;

/// The shortest time between two new connections to the host while its connections go as soon as
/// they open: a server that retires each connection after an answer or two, or a listener that
/// refuses each, costs a connection and its handshake a second, not one for each answer.
constexpr std::chrono::milliseconds kConnectionInterval{1000};
/// How long after a connection that went at once new connections stay spaced.
constexpr std::chrono::seconds kQuickCloseMemory{60};
/// What the log says as the first new connection of a spacing waits.
constexpr const char* kSpacingLine =
    "a connection to the host closed as it opened: its new connections open a second apart "
    "for a minute";

/// Of a request whose stream or connection went before its answer was whole: the resends in a row
/// during which no other request to the host was answered whole, or in which its own answer had
/// begun or the server reset its stream. A server that answers nothing, or that resets this answer
/// each time, costs the request this many tries more; one that retires its connections one answer
/// at a time costs none, since each answers one.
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

/// How libcurl ends a transfer whose connection was taken and then went before its TLS handshake
/// was done, as a balancer with no server behind it or a server that restarts does. A certificate
/// that does not verify ends otherwise (`CURLE_PEER_FAILED_VERIFICATION`), and lasts.
bool goesInTheHandshake(CURLcode result) {
    return result == CURLE_SSL_CONNECT_ERROR;
}

/// How libcurl ends a transfer that may go through if it is tried again later: the server or the
/// way to it failed for a while, as opposed to an address, a certificate or a body that is wrong.
bool passes(CURLcode result) {
    switch (result) {
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
            return true;
        default:
            return endsOnTheWire(result) || goesInTheHandshake(result);
    }
}

/// Whether the far side of a connected socket has closed or reset it, as opposed to this side
/// closing it of its own accord, such as to try a refused stream again on a new connection.
/// Whatever the server sent before its close, such as the end of its TLS session, may still wait
/// unread. Reads nothing, waits for nothing and allocates nothing.
bool hasPeerClosed(curl_socket_t socket) {
    pollfd state{socket, POLLRDHUP, 0};
    return ::poll(&state, 1, 0) > 0 && (state.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

}  // namespace

Http2Connector::Http2Connector(asio::io_context& context,
                               std::shared_ptr<cache::DiskCache> diskCache, std::string trustFile)
    : _strand(context), _diskCache(std::move(diskCache)), _trustFile(std::move(trustFile)) {}

Http2Connector::~Http2Connector() {
    release();
}

void Http2Connector::initialize() {
    _openMulti();
    _carrier.reset(curl_easy_init());
    if (!_carrier) {
        throw std::bad_alloc();
    }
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
    CURL* const handle = _takeIdleHandle();
    std::shared_ptr<Http2Stream> stream;
    try {
        stream = std::make_shared<Http2Stream>(handle, _diskCache, _trustFile);
        stream->initialize();
        _strand.post([this, stream, param = std::move(param)]() mutable {
            _start(stream, std::move(param));
        });
    } catch (...) {
        // The transfer never starts, and its handle serves the next.
        _giveBack(handle);
        throw;
    }
    wake();
    return stream;
}

void Http2Connector::disconnect(const std::shared_ptr<IStream>& stream) {
    _strand.post(
        [this, stream = std::static_pointer_cast<Http2Stream>(stream)] { _doDisconnect(stream); });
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
    _held.clear();
    _performScheduled = false;
    if (std::exchange(_isCarrying, false)) {
        curl_multi_remove_handle(_multi.get(), _carrier.get());
    }
    _isResetWaiting = false;
    _carrier.reset();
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
    // Owned before the books can fail to take it.
    std::unique_ptr<CURL, EasyCleanup> handle(curl_easy_init());
    if (!handle) {
        throw std::bad_alloc();
    }
    return _handles.emplace_back(std::move(handle)).get();
}

void Http2Connector::_giveBack(CURL* handle) {
    try {
        _idleHandles.push(handle);
    } catch (const std::bad_alloc&) {
        // The handle is not taken again, and goes with the others at the release.
    }
}

void Http2Connector::_start(const std::shared_ptr<Http2Stream>& stream, RequestParam param) {
    // One new connection at a time, which those that follow share; but one that has no try after
    // this is not left to a connection that may hold it again.
    param.freshConnection = param.freshConnection &&
                            (param.isLastTry || std::exchange(_isFreshConnectionWanted, false));
    try {
        // The stream takes its request first, so that whatever fails after can end it.
        stream->request(std::move(param));
        const auto [entry, isNew] = _streams.emplace(
            stream->getHandle(),
            Transfer{.stream = stream, .answersWhenSent = _answers, .connector = this});
        _setSocketHook(stream->getHandle(), entry->second);
        if (curl_multi_add_handle(_multi.get(), stream->getHandle()) == CURLM_OK) {
            start_download();
        } else {
            _doDisconnect(stream, /*isAnswered=*/true);  // It never reached the server.
        }
    } catch (const std::exception& error) {
        _fail(stream, error);
    }
}

void Http2Connector::start_download() {
    if (!_performScheduled) {
        _strand.post([this] { handle_perform_multi(); });
        _performScheduled = true;
    }
}

void Http2Connector::handle_perform_multi() {
    _performScheduled = false;
    for (;;) {
        int count = 0;
        curl_multi_perform(_multi.get(), &count);

        // Finished transfers are reported before the wait, never after it.
        while (const CURLMsg* message = curl_multi_info_read(_multi.get(), &count)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == _carrier.get()) {
                _endCarrier();
                continue;
            }
            const auto found = _streams.find(message->easy_handle);
            if (message->msg == CURLMSG_DONE && found != _streams.end()) {
                const std::shared_ptr<Http2Stream> stream = found->second.stream;
                try {
                    _onTransferEnded(found->second, message->data.result);
                } catch (const std::exception& error) {
                    _fail(stream, error);
                }
            }
        }

        if (_streams.empty() && !_isCarrying) {
            return;
        }
        curl_multi_poll(_multi.get(), nullptr, 0, kPollTimeoutMs, nullptr);
        _releaseHeld();
        _takeUpAnswers();
        try {
            start_download();
            return;
        } catch (const std::bad_alloc&) {
            // No transfer may wait for a pass that never comes; what else waits on the strand
            // waits until one can be scheduled.
        }
    }
}

void Http2Connector::_fail(const std::shared_ptr<Http2Stream>& stream,
                           const std::exception& error) {
    // Whether or not it got as far as the books and the multi handle.
    stream->fail(error);
    _streams.erase(stream->getHandle());
    curl_multi_remove_handle(_multi.get(), stream->getHandle());
    stream->release();
    _giveBack(stream->getHandle());
}

void Http2Connector::_onTransferEnded(Transfer& transfer, CURLcode result) {
    // A copy, since ending the transfer forgets it.
    const std::shared_ptr<Http2Stream> stream = transfer.stream;
    transfer.isConnectingAgain = false;
    if (std::exchange(transfer.isGated, false) && result != CURLE_OK && stream->prepareResend()) {
        // Refused a connection of its own, it waits for the next that may open, and no one hears
        // but the log, once for each close that began the spacing.
        if (std::exchange(_spacingTold, _lastQuickClose) != _lastQuickClose) {
            common::log2Info(common::kCoreTag, kSpacingLine);
        }
        _hold(*stream);
        return;
    }
    // Held unsent on a connection that this side closed as stalled, it is as one that timed out
    // there, though libcurl may end it as one whose connection went: it is not sent again at once,
    // on a connection that its spent time would give up before it opened.
    const bool isOnClosed = stream->hasConnected() && _isClosedHere(transfer.connection);
    const bool isUnsentOnClosed = isOnClosed && !stream->hasAnswerBegun();
    if (result == CURLE_OK) {
        ++_answers;
        stream->done();
    } else if (result == CURLE_OPERATION_TIMEDOUT) {
        if (_retryConnecting(*stream)) {
            transfer.isConnectingAgain = true;
            return;
        }
        common::log2Info(common::kCoreTag, "request time out");
        // With no byte of its answer, the request may never have left: a connection whose server
        // allows it no stream holds it until it times out, and would hold it again.
        const bool isUnsent = !stream->hasAnswerBegun();
        stream->markPassingFailure(/*wantsOtherConnection=*/isUnsent);
        if (isUnsent && _closeStalled(transfer)) {
            _doDisconnect(stream, /*isAnswered=*/true);  // Nothing waits to be reset there.
            return;
        }
        // A connection that answers others, or one not known, stays; the first request that
        // goes again on another makes it, and those after it share it.
        _isFreshConnectionWanted = _isFreshConnectionWanted || isUnsent;
    } else if (endsOnTheWire(result) && !isUnsentOnClosed && _resend(transfer, result)) {
        return;
    } else if (passes(result)) {
        if (goesInTheHandshake(result)) {
            _noteQuickClose();
        }
        // Held unsent there, it goes on another; and nothing of it waits to be reset.
        stream->markPassingFailure(/*wantsOtherConnection=*/isUnsentOnClosed);
        _doDisconnect(stream, /*isAnswered=*/isOnClosed);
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

bool Http2Connector::_closeStalled(const Transfer& transfer) {
    // A connection that the host has answered nothing on since the request went, for the whole of
    // its time, serves nobody: the server holds every request, or the connection died unseen, as
    // under a change of network. Closed, it takes no more, the requests that it holds end and go
    // again, and all share the next connection.
    if (transfer.answersWhenSent != _answers || !transfer.stream->hasConnected()) {
        return false;
    }
    for (auto& opened : _openedSockets) {
        if (opened.socket != CURL_SOCKET_BAD && !opened.isGone &&
            opened.socket == transfer.connection) {
            if (!opened.isClosedHere && ::shutdown(opened.socket, SHUT_RDWR) != 0) {
                return false;
            }
            opened.isClosedHere = true;
            // libcurl tries some of the requests that it held again itself, each on a connection
            // of its own: spaced, they wait for the first and share it.
            _lastQuickClose = std::chrono::steady_clock::now();
            return true;
        }
    }
    return false;
}

bool Http2Connector::_isClosedHere(curl_socket_t socket) const {
    return std::ranges::any_of(_openedSockets, [socket](const OpenedSocket& opened) {
        return opened.socket != CURL_SOCKET_BAD && opened.socket == socket && opened.isClosedHere;
    });
}

void Http2Connector::_noteQuickClose() {
    if (const auto now = std::chrono::steady_clock::now();
        now - _lastConnectionOpened < kConnectionInterval) {
        _lastQuickClose = now;
    }
}

bool Http2Connector::_resend(Transfer& transfer, CURLcode result) {
    // A connection that goes under its transfers within a second of opening marks a server that
    // retires each, as one that it closes so does, and often before libcurl closes it: the next
    // connections are spaced. It takes more than one transfer with it, where a request that went
    // alone, such as one whose stream was refused as its connection began, which HTTP/2 allows,
    // or reset, says nothing of the connection.
    if (result != CURLE_HTTP2_STREAM && transfer.stream->hasConnected() &&
        !_isClosedHere(transfer.connection)) {
        const auto now = std::chrono::steady_clock::now();
        if (_lastWentOnTheWire && now - *_lastWentOnTheWire < kConnectionInterval) {
            _noteQuickClose();
        }
        _lastWentOnTheWire = now;
    }
    // A stream that the server itself reset says nothing of its connection, whatever others it
    // answers meanwhile; and libcurl hands over no byte of an answer whose stream is reset.
    const bool isFruitless = _answers == transfer.answersWhenSent ||
                             transfer.stream->hasAnswerBegun() || result == CURLE_HTTP2_STREAM;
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

void Http2Connector::_hold(Http2Stream& stream) {
    _held.reserve(_held.size() + 1);
    curl_multi_remove_handle(_multi.get(), stream.getHandle());
    _held.push_back(stream.getHandle());
}

bool Http2Connector::_isOpening(std::chrono::steady_clock::time_point now) const {
    return std::ranges::any_of(_openedSockets, [now](const OpenedSocket& opened) {
        return opened.socket != CURL_SOCKET_BAD && !opened.hasConnected && !opened.isGone &&
               !opened.isCarriers && now - opened.when < kConnectionInterval;
    });
}

void Http2Connector::_releaseHeld() {
    if (_held.empty()) {
        return;
    }
    // Once the last connection to open is made, those that waited for it share it; else they wait
    // for the next that may open.
    const auto now = std::chrono::steady_clock::now();
    const OpenedSocket& last =
        _openedSockets[(_nextOpened + _openedSockets.size() - 1) % _openedSockets.size()];
    const bool isMade = last.socket != CURL_SOCKET_BAD && last.hasConnected && !last.isGone &&
                        !last.isClosedHere && last.when == _lastConnectionOpened &&
                        _releasedOn != _lastConnectionOpened;
    if (!isMade && now - _lastConnectionOpened < kConnectionInterval) {
        return;
    }
    _releasedOn = _lastConnectionOpened;
    // All at once, so that they share the one connection that the first of them opens.
    for (CURL* const handle : std::exchange(_held, {})) {
        const auto found = _streams.find(handle);
        if (found != _streams.end() && curl_multi_add_handle(_multi.get(), handle) != CURLM_OK) {
            _doDisconnect(found->second.stream, /*isAnswered=*/true);
        }
    }
}

curl_socket_t Http2Connector::_openSocket(void* transfer, curlsocktype, curl_sockaddr* address) {
    auto& asking = *static_cast<Transfer*>(transfer);
    Http2Connector& self = *asking.connector;
    const auto now = std::chrono::steady_clock::now();
    const bool isRetiring = self._lastQuickClose && now - *self._lastQuickClose < kQuickCloseMemory;
    // The host's addresses of both families lead to the same server, which must not get a
    // connection over each in a second; but where the transfer's own socket was the last to open,
    // this one of the other family is libcurl's next try within the same attempt.
    const bool isFallback = asking.lastOpenedFamily && *asking.lastOpenedFamily != address->family;
    // Nor does a connection that opens while another is still on its way, which the transfers
    // that a connection left all at once would each make: they wait for it, and share it.
    const bool isSpaced = isRetiring && now - self._lastConnectionOpened < kConnectionInterval;
    if ((isSpaced || self._isOpening(now)) && !asking.isConnectingAgain && !isFallback) {
        asking.isGated = true;
        asking.lastOpenedFamily.reset();
        return CURL_SOCKET_BAD;
    }
    const curl_socket_t socket = ::socket(address->family, address->socktype, address->protocol);
    if (socket != CURL_SOCKET_BAD) {
        self._lastConnectionOpened = now;
        self._forgetLastOpenedFamily();
        asking.lastOpenedFamily = address->family;
        for (auto& opened : self._openedSockets) {
            if (opened.socket == socket) {
                opened.socket = CURL_SOCKET_BAD;  // Its number now serves this one.
            }
        }
        self._openedSockets[self._nextOpened] = {
            .socket = socket, .when = now, .isCarriers = &asking == &self._carrierHook};
        self._nextOpened = (self._nextOpened + 1) % self._openedSockets.size();
    }
    return socket;
}

void Http2Connector::_forgetLastOpenedFamily() {
    for (auto& [handle, transfer] : _streams) {
        transfer.lastOpenedFamily.reset();
    }
    _carrierHook.lastOpenedFamily.reset();
}

int Http2Connector::_closeSocket(void* connector, curl_socket_t socket) {
    auto& self = *static_cast<Http2Connector*>(connector);
    const auto now = std::chrono::steady_clock::now();
    for (auto& opened : self._openedSockets) {
        if (opened.socket == socket && socket != CURL_SOCKET_BAD) {
            if (opened.hasConnected && !opened.isClosedHere &&
                now - opened.when < kConnectionInterval) {
                if (hasPeerClosed(socket)) {
                    self._lastQuickClose = now;
                } else {
                    // libcurl's own, as to try a refused stream again on a new connection: once
                    // says nothing of the server, twice in a second that it refuses every stream.
                    if (self._lastQuickSelfClose &&
                        now - *self._lastQuickSelfClose < kConnectionInterval) {
                        self._lastQuickClose = now;
                    }
                    self._lastQuickSelfClose = now;
                }
            }
            // One closed here is still known as such to the transfers that it held, whose ends
            // may come after, until its number serves another socket.
            if (opened.isClosedHere) {
                opened.isGone = true;
            } else {
                opened.socket = CURL_SOCKET_BAD;
            }
            break;
        }
    }
    return ::close(socket);
}

int Http2Connector::_onConnected(void* transfer, char* primaryIp, char* localIp, int primaryPort,
                                 int localPort) {
    // The connection is known by its local port, which only a socket that has connected has.
    auto& asking = *static_cast<Transfer*>(transfer);
    Http2Connector& self = *asking.connector;
    asking.connection = CURL_SOCKET_BAD;
    for (auto& opened : self._openedSockets) {
        if (opened.socket == CURL_SOCKET_BAD || opened.isGone) {
            continue;
        }
        if (opened.localPort == 0) {
            sockaddr_storage local{};
            socklen_t length = sizeof(local);
            if (::getsockname(opened.socket, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
                continue;
            }
            opened.localPort = local.ss_family == AF_INET6
                                   ? ntohs(reinterpret_cast<const sockaddr_in6*>(&local)->sin6_port)
                                   : ntohs(reinterpret_cast<const sockaddr_in*>(&local)->sin_port);
        }
        if (opened.localPort == localPort) {
            opened.hasConnected = true;
            asking.connection = opened.socket;
            break;
        }
    }
    return asking.stream ? Http2Stream::connectedCallback(asking.stream.get(), primaryIp, localIp,
                                                          primaryPort, localPort)
                         : CURL_PREREQFUNC_OK;
}

void Http2Connector::_setSocketHook(CURL* handle, Transfer& transfer) {
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, &Http2Connector::_openSocket);
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, &transfer);
    // The connection keeps the hook and its data of the transfer that opened it, and may outlive
    // that transfer: its data is the connector.
    curl_easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, &Http2Connector::_closeSocket);
    curl_easy_setopt(handle, CURLOPT_CLOSESOCKETDATA, transfer.connector);
    curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, &Http2Connector::_onConnected);
    curl_easy_setopt(handle, CURLOPT_PREREQDATA, &transfer);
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
    std::erase(_held, stream->getHandle());
    bool isResetWaiting = !isAnswered && stream->hasConnected();
    if (const char* address = nullptr;
        isResetWaiting &&
        curl_easy_getinfo(stream->getHandle(), CURLINFO_EFFECTIVE_URL, &address) == CURLE_OK &&
        address) {
        try {
            _address = address;  // Of the connection that holds the reset.
        } catch (const std::bad_alloc&) {
            // Then it waits there for the connection's next frames, or its close.
            isResetWaiting = false;
        }
    }
    curl_multi_remove_handle(_multi.get(), stream->getHandle());
    stream->cancel();
    stream->release();
    _giveBack(stream->getHandle());
    // A stream that never had its connection has nothing on the wire to reset.
    if (isResetWaiting) {
        _sendResets();
    }
}

void Http2Connector::_sendResets() {
    // Whether libcurl ended the transfer or this did, the stream's reset now waits in the
    // connection, which sends small frames only along with the next frames of a transfer.
    if (_streams.empty()) {
        _carryResets();
        return;
    }
    // Taking up a transfer again after a pause makes its connection send what waits.
    for (const auto& [handle, transfer] : _streams) {
        curl_easy_pause(handle, CURLPAUSE_RECV);
        curl_easy_pause(handle, CURLPAUSE_CONT);
    }
}

void Http2Connector::_takeUpAnswers() {
    const auto now = std::chrono::steady_clock::now();
    if (now - _lastTakeUp < kTakeUpInterval) {
        return;
    }
    _lastTakeUp = now;
    for (const auto& [handle, transfer] : _streams) {
        if (transfer.stream->hasAnswerBegun()) {
            curl_easy_pause(handle, CURLPAUSE_RECV);
            curl_easy_pause(handle, CURLPAUSE_CONT);
        }
    }
}

void Http2Connector::_carryResets() {
    if (_isCarrying) {
        _isResetWaiting = true;
        return;
    }
    _isResetWaiting = false;
    CURL* handle = _carrier.get();
    curl_easy_reset(handle);
    Http2Stream::setConnectionOptions(handle, _trustFile);
    _setSocketHook(handle, _carrierHook);
    curl_easy_setopt(handle, CURLOPT_URL, _address.c_str());
    // The connection is there unless the server has just closed it, when there is nothing to
    // reset; the carrier then makes a new one for the next request, or gives up soon.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, kCarrierTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, kCarrierTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, &Http2Connector::_carryAndAbort);
    curl_easy_setopt(handle, CURLOPT_PREREQDATA, handle);
    if (curl_multi_add_handle(_multi.get(), handle) != CURLM_OK) {
        try {
            _openMulti();  // Closing the connection ends its streams as surely.
        } catch (const std::bad_alloc&) {
            // The reset then waits in its connection, for the next transfer on it or its close.
        }
        return;
    }
    _isCarrying = true;
    try {
        start_download();
    } catch (const std::bad_alloc&) {
        // The carrier waits, harmlessly, for the pass that the next transfer schedules.
    }
}

int Http2Connector::_carryAndAbort(void* handle, char*, char*, int, int) {
    // As for a transfer that runs: taken up again after a pause, the connection sends what waits.
    curl_easy_pause(static_cast<CURL*>(handle), CURLPAUSE_RECV);
    curl_easy_pause(static_cast<CURL*>(handle), CURLPAUSE_CONT);
    return CURL_PREREQFUNC_ABORT;
}

void Http2Connector::_endCarrier() {
    _isCarrying = false;
    curl_multi_remove_handle(_multi.get(), _carrier.get());
    if (std::exchange(_isResetWaiting, false) && _streams.empty()) {
        _carryResets();
    }
}

}  // namespace orvex::content::net
