#pragma once

#include <curl/curl.h>

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "base/object/ObjectBase.h"
#include "content/net/BodyMemory.h"
#include "content/net/IStream.h"

namespace orvex::content::cache {
class DiskCache;
}

namespace orvex::content::net {

/// One GET on a libcurl easy handle. It collects the body and hands it to the disk cache; or, when
/// the headers show that the cached copy is current, stops there and delivers that copy.
class Http2Stream final : public base::object::ObjectBase<IStream> {
public:
    /// The handle stays the connector's. An empty `trustFile` means the system's certificates.
    Http2Stream(CURL* handle, std::shared_ptr<cache::DiskCache> diskCache, std::string trustFile);

    void initialize() override;
    void request(RequestParam param) override;
    void cancel() override;
    void done() override;
    void release() override;

    std::int32_t getStatusCode() const override { return _statusCode; }
    std::uint32_t getDownloadBodyCount() const override { return _bodyCount; }
    std::uint32_t getDownloadHeaderCount() const override { return _headerCount; }
    bool isCanceled() const override { return _state == State::Canceled; }

    CURL* getHandle() const { return _handle; }

    /// What every transfer to a host shares: how it finds, makes and trusts its connection.
    static void setConnectionOptions(CURL* handle, const std::string& trustFile);

    /// Ends the request, with one error line, after a step could not take it further, such as for
    /// want of memory. Its completion, if it has not had it, hears that it failed: for a while,
    /// where memory ran short, as memory says nothing of the answer.
    void fail(const std::exception& error);

    /// Whether the transfer got as far as sending its request.
    bool hasConnected() const { return _hasConnected; }
    /// libcurl's hook as the request is about to go on its connection, for the stream's handle;
    /// one that takes the hook over calls this in its turn.
    static int connectedCallback(void* stream, char*, char*, int, int);

    /// After a connect time-out, arms the handle for another, more patient attempt. False when the
    /// attempts or the request's time are used up.
    bool prepareRetry();

    /// Whether any byte of the answer has come: its status line at least.
    bool hasAnswerBegun() const { return _headerCount > 0; }

    /// After the server has not processed the request, arms the handle to send it again as it was,
    /// within what is left of the request's time. False when none is left.
    bool prepareResend();

    /// Has the end that follows say that its failure may pass; and, with `wantsOtherConnection`,
    /// that the next try is to go on another connection.
    void markPassingFailure(bool wantsOtherConnection = false);

private:
    enum class State { Idle, Requesting, Done, Canceled };

    void _initSocket();
    void _resetOutcome();
    void _setTimeouts();
    /// Takes the time spent so far from the request's time-out; false when that is used up.
    bool _chargeSpentTime();
    long _status() const;
    bool _isSuccessStatus() const;

    /// Both return false to abort the transfer.
    bool _readHeader(std::string_view line);
    bool _readLastModified(std::string_view value);

    void _endContent();
    void _completeWithCachedCopy(const char* message);
    void _completeWithoutBody(const char* message);
    /// Completes at most once. No body is an empty one. Where what it hands over cannot be made,
    /// it logs that the download failed and hands over two nulls, which takes no memory.
    void _complete(const std::shared_ptr<ByteArray>& bytes, DownloaderInfo::Code code,
                   const char* message, bool fromDiskCache);
    void _logFailure(const std::exception& error) const;
    /// Logs the failure of a callback, which ends the transfer; one that memory ran short for
    /// passes, as the answer itself may be whole.
    void _failInCallback(const std::exception& error);
    /// The one line for a body that its reader would not read for its length.
    void _logPastLongest() const;
    /// The one line for a body that found no room among the bodies of the process, and its end
    /// as one that waits for `bytes` of that room.
    void _refuseForRoom(std::uint64_t bytes);

    static std::size_t _HeaderFunction(char* data, std::size_t size, std::size_t count,
                                       void* stream);
    static std::size_t _WriteCallback(char* data, std::size_t size, std::size_t count,
                                      void* stream);

    CURL* const _handle;
    const std::shared_ptr<cache::DiskCache> _diskCache;
    const std::string _trustFile;

    State _state = State::Idle;
    /// Its time-out is what the earlier attempts have left.
    RequestParam _param;
    std::size_t _attempt = 0;
    bool _hasConnected = false;

    /// The response as the disk cache would keep it.
    cache::DiskCacheItem _response;
    /// What its body takes among the bodies of the process, handed on with the body to its reader.
    BodyMemory::Share _bodyShare;
    std::int32_t _statusCode = 0;
    std::uint32_t _bodyCount = 0;
    std::uint32_t _headerCount = 0;

    /// Of the end to come: see `DownloaderInfo`.
    bool _isPassingFailure = false;
    bool _wantsOtherConnection = false;
    std::int64_t _retryAfterSeconds = -1;
    /// Whether it was answered with a 2xx status and too short a body.
    bool _isShortAnswer = false;
    /// What its body would have taken among the bodies where it found no room; 0 if it found room.
    std::uint64_t _roomLacked = 0;
};

}  // namespace orvex::content::net
