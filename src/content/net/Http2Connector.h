#pragma once

#include <curl/curl.h>

#include <array>
#include <asio/io_context.hpp>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/concurrency/AtomicQueue.h"
#include "base/object/ObjectBase.h"
#include "content/net/Http2Stream.h"
#include "content/net/IConnector.h"
#include "content/net/Strand.h"

namespace orvex::content::net {

/// Multiplexes the transfers to one host over HTTP/2, on one libcurl multi handle.
///
/// All libcurl work runs on a strand. While transfers run, a loop of passes keeps one network
/// thread waiting for their sockets; whatever is posted to the strand wakes it and gets its turn
/// between two passes. The connector must outlive the threads that run its context.
class Http2Connector final : public base::object::ObjectBase<IConnector> {
public:
    Http2Connector(asio::io_context& context, std::shared_ptr<cache::DiskCache> diskCache,
                   std::string trustFile);
    ~Http2Connector() override;

    void initialize() override;
    std::shared_ptr<IStream> connect(RequestParam param) override;
    void disconnect(const std::shared_ptr<IStream>& stream) override;
    void wake() override;
    void release() override;

private:
    struct EasyCleanup {
        void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    };
    struct MultiCleanup {
        void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
    };

    /// A running transfer, and the resends that it has cost.
    struct Transfer {
        std::shared_ptr<Http2Stream> stream;
        /// `_answers` when the request was last sent.
        std::uint64_t answersWhenSent = 0;
        /// Resends in a row that nothing justified: see `kMaxFruitlessResends`.
        int fruitlessResends = 0;
        /// Whose hook libcurl calls as it opens a socket for the transfer.
        Http2Connector* connector = nullptr;
        /// Whether it was refused a new connection, for coming too soon after the last.
        bool isGated = false;
        /// Whether it tries again to connect after a handshake that stalled, which no connection
        /// came of: that may open one at once.
        bool isConnectingAgain = false;
        /// The address family of the socket that it opened last, while that is the host's last:
        /// libcurl may then try the host's address of the other family within the same attempt.
        /// Cleared when an opening of its own is refused.
        std::optional<int> lastOpenedFamily;
        /// The socket of the connection that its request last went on, where it is one of
        /// `_openedSockets`.
        curl_socket_t connection = CURL_SOCKET_BAD;
    };

    /// Frame thread only, like `_handles`.
    CURL* _takeIdleHandle();
    /// Has `handle` serve the next transfer; where memory is short it is not taken again, and goes
    /// with the others at the release. Any thread.
    void _giveBack(CURL* handle);

    // On the strand.
    void _start(const std::shared_ptr<Http2Stream>& stream, RequestParam param);
    /// Schedules a pass, unless one is scheduled. Throws, with none scheduled, where memory is
    /// short.
    void start_download();
    /// One pass: moves the transfers on, ends the finished ones and waits for the others. Where the
    /// next pass cannot be scheduled, it runs at once.
    void handle_perform_multi();
    void _onTransferEnded(Transfer& transfer, CURLcode result);
    /// Ends a transfer that a step could not take further, such as for want of memory: it fails
    /// alone, with one error line, and its handle serves the next. Only for a stream that is
    /// starting or running.
    void _fail(const std::shared_ptr<Http2Stream>& stream, const std::exception& error);
    bool _retryConnecting(Http2Stream& stream);
    /// Notes that a connection went within `kConnectionInterval` of opening, as `_closeSocket` does
    /// of one that it closes, where the transfer's end tells of it first.
    void _noteQuickClose();
    /// After `transfer` timed out with no byte of its answer: closes its connection where that has
    /// served nobody since the request went. False where it is left open.
    bool _closeStalled(const Transfer& transfer);
    bool _isClosedHere(curl_socket_t socket) const;
    /// Sends a request again whose stream or connection went before its answer was whole, unless
    /// that has been tried enough.
    bool _resend(Transfer& transfer, CURLcode result);
    bool _readd(Http2Stream& stream);
    /// Keeps a transfer that was refused a new connection off the multi handle until
    /// `_releaseHeld`. Throws where memory is short.
    void _hold(Http2Stream& stream);
    /// Puts back on the multi handle the transfers that wait for a connection, once the last to
    /// open is made, or once the next may open.
    void _releaseHeld();
    /// Whether a connection that opened less than `kConnectionInterval` ago is still on its way.
    bool _isOpening(std::chrono::steady_clock::time_point now) const;
    /// libcurl's hook for every socket that it opens: while the host's connections go soon after
    /// they open, it refuses one that would open no more than `kConnectionInterval` after the
    /// last, and its transfer, if any, waits for the next; and so it does where another connection
    /// is still on its way, whose transfer waits to share it.
    static curl_socket_t _openSocket(void* transfer, curlsocktype purpose, curl_sockaddr* address);
    /// As a socket opens: no transfer's socket is the host's last any more.
    void _forgetLastOpenedFamily();
    /// libcurl's hook for every socket that it closes: it notes a connection that the server
    /// retired within `kConnectionInterval` of opening. A socket that never connected, such as one
    /// to an address that refuses, says nothing of the server; nor does one that the server still
    /// holds open, which libcurl closes of its own accord, as after a stream that was refused,
    /// unless libcurl closed another so within `kConnectionInterval` before.
    static int _closeSocket(void* connector, curl_socket_t socket);
    /// libcurl's hook for every request, once its connection is made or taken up again: it marks
    /// the socket of a connection just made as connected, and tells the transfer's stream.
    static int _onConnected(void* transfer, char* primaryIp, char* localIp, int primaryPort,
                            int localPort);
    static void _setSocketHook(CURL* handle, Transfer& transfer);
    /// Ends the stream. Unless `isAnswered`, or the request never went out, the server is told to
    /// stop sending it.
    void _doDisconnect(const std::shared_ptr<Http2Stream>& stream, bool isAnswered = false);
    /// Puts the reset of a stream that ended early on the wire at once, and keeps the connection.
    void _sendResets();
    /// With no transfer running, a carrier takes the connection up and gives it back at the moment
    /// before it would send its request: long enough for the connection to send what waits in it,
    /// and too soon for the server to hear of any request.
    void _carryResets();
    /// Every `kTakeUpInterval` at most, takes each transfer whose answer has begun up again after
    /// a pause, so that it reads what of its answer the connection has already received.
    void _takeUpAnswers();
    void _endCarrier();
    /// The carrier's last step, once it has its connection and before its request goes.
    static int _carryAndAbort(void* handle, char*, char*, int, int);
    void _openMulti();

    Strand _strand;
    const std::shared_ptr<cache::DiskCache> _diskCache;
    const std::string _trustFile;

    /// Replaced only on the strand, and only while no transfer runs; the lock is against `wake`.
    std::unique_ptr<CURLM, MultiCleanup> _multi;
    std::mutex _multiMutex;
    /// Every easy handle made so far. Frame thread only.
    std::vector<std::unique_ptr<CURL, EasyCleanup>> _handles;
    base::concurrency::AtomicDeque<CURL*> _idleHandles;

    /// The running transfers, by easy handle. Strand only, like the two below.
    std::unordered_map<CURL*, Transfer> _streams;
    bool _performScheduled = false;
    /// The requests answered whole so far: what tells a retiring server that makes progress from
    /// one that processes nothing.
    std::uint64_t _answers = 0;
    /// The address of the last stream that ended early, which a carrier takes to find its
    /// connection.
    std::string _address;
    /// Made in `initialize`, and used only on the strand.
    std::unique_ptr<CURL, EasyCleanup> _carrier;
    /// Whether the carrier is on its way, and whether a reset has come to wait since it set out.
    bool _isCarrying = false;
    bool _isResetWaiting = false;
    /// When `_takeUpAnswers` last took the transfers up. Strand only.
    std::chrono::steady_clock::time_point _lastTakeUp;
    /// When a connection to the host was last opened, over either address family, and the
    /// transfers that wait to open the next, off the multi handle. Strand only, like the two below.
    std::chrono::steady_clock::time_point _lastConnectionOpened;
    /// The sockets opened last, with when: enough to tell a connection that the server retires at
    /// once from one that served, without allocating in libcurl's hooks.
    struct OpenedSocket {
        curl_socket_t socket = CURL_SOCKET_BAD;
        std::chrono::steady_clock::time_point when;
        /// Whether a request has gone on it.
        bool hasConnected = false;
        /// Once it has one; 0 until then.
        std::uint16_t localPort = 0;
        /// Whether this side closed it, as one that served nobody, and whether libcurl has since.
        bool isClosedHere = false;
        bool isGone = false;
        /// Whether the carrier opened it, which gives up before any request goes and is never
        /// marked as connected: no transfer waits for it.
        bool isCarriers = false;
    };
    /// Enough for the connections that a host keeps open at once, as those that it closed at once
    /// make way.
    std::array<OpenedSocket, 32> _openedSockets;
    std::size_t _nextOpened = 0;
    /// When a connection last went within `kConnectionInterval` of opening: for a minute after,
    /// new connections to the host are spaced, and an honest server's never are.
    std::optional<std::chrono::steady_clock::time_point> _lastQuickClose;
    /// The quick close whose spacing the log has told of.
    std::optional<std::chrono::steady_clock::time_point> _spacingTold;
    /// When a transfer last went on the wire with its connection, rather than its stream alone.
    std::optional<std::chrono::steady_clock::time_point> _lastWentOnTheWire;
    /// Whether a request timed out with no byte on a connection that stays open: the next that
    /// asks for a connection of its own makes one, and those after it share it.
    bool _isFreshConnectionWanted = false;
    std::vector<CURL*> _held;
    /// The opening of the connection that the held transfers were last put back for.
    std::chrono::steady_clock::time_point _releasedOn;
    /// When libcurl last closed a connection of its own accord within `kConnectionInterval` of
    /// opening it.
    std::optional<std::chrono::steady_clock::time_point> _lastQuickSelfClose;
    /// Stands for the carrier as it opens a socket, which is refused as a transfer's is, and then
    /// gives up.
    Transfer _carrierHook{.connector = this};
};

}  // namespace orvex::content::net
