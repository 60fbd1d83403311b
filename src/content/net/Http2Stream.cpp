#include "content/net/Http2Stream.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <new>
#include <utility>

#include "base/compression/Zip.h"
#include "base/toolkit/Clock.h"
#include "common/Log.h"
#include "common/StringUtils.h"
#include "content/cache/DiskCache.h"
#include "content/net/HttpHeaders.h"

namespace orvex::content::net {
namespace {

using base::compression::Zip;

/// By attempt. A lost handshake is cheaper to start again than to wait out; a slow one gets its
/// time in the end.
constexpr std::array<long, 4> kConnectTimeoutsMs = {500, 500, 3000, 3000};
constexpr long kConnectionMaxAgeSeconds = 10;

/// For a response that names none.
constexpr std::int64_t kDefaultMaxAgeSeconds = 1;
/// libcurl inflates a content encoding on its own, so its output needs the same limit as ours.
constexpr std::uint32_t kBodyLengthLimit = Zip::kInflationLimit;

constexpr long kFirstSuccessStatus = 200;
constexpr long kLastSuccessStatus = 299;

/// Whether an answer of `status` says that the request may be served later as it stands: the
/// server could not serve it now (a time-out of its own, too many requests, a failure of its own),
/// or sent it elsewhere for a while. Redirects are not followed, and the temporary ones are what a
/// captive portal answers with until its page has been seen; a permanent one names a new address
/// for good, which asking again does not change.
bool isPassingStatus(long status) {
    constexpr long kFound = 302;
    constexpr long kSeeOther = 303;
    constexpr long kTemporaryRedirect = 307;
    constexpr long kRequestTimeout = 408;
    constexpr long kTooManyRequests = 429;
    constexpr long kFirstServerError = 500;
    constexpr long kLastServerError = 599;
    switch (status) {
        case kFound:
        case kSeeOther:
        case kTemporaryRedirect:
        case kRequestTimeout:
        case kTooManyRequests:
            return true;
        default:
            return status >= kFirstServerError && status <= kLastServerError;
    }
}

/// What a libcurl callback returns, in place of the byte count, to end the transfer.
constexpr std::size_t kAbort = 0;

}  // namespace

Http2Stream::Http2Stream(CURL* handle, std::shared_ptr<cache::DiskCache> diskCache,
                         std::string trustFile)
    : _handle(handle), _diskCache(std::move(diskCache)), _trustFile(std::move(trustFile)) {}

void Http2Stream::initialize() {
    _state = State::Idle;
}

void Http2Stream::request(RequestParam param) {
    _param = std::move(param);
    _response = cache::DiskCacheItem(0, _param.cacheItem.requestTime, kDefaultMaxAgeSeconds,
                                     _param.diskCacheType, {}, std::make_shared<ByteArray>());
    _bodyShare = {};
    _attempt = 0;
    _hasConnected = false;
    _bodyCount = 0;
    _headerCount = 0;
    _resetOutcome();

    _initSocket();
    _setTimeouts();
    curl_easy_setopt(_handle, CURLOPT_URL, _param.uri.text.c_str());
    if (_param.freshConnection) {
        curl_easy_setopt(_handle, CURLOPT_FRESH_CONNECT, 1L);
    }
    _state = State::Requesting;
}

void Http2Stream::cancel() {
    if (_state != State::Requesting) {
        return;
    }
    _state = State::Canceled;
    if (_param.cacheItem.hasBody()) {
        _completeWithCachedCopy("download canceled");
    } else {
        _completeWithoutBody("download canceled");
    }
}

void Http2Stream::done() {
    if (_state != State::Requesting) {
        return;
    }
    if (const long status = _status();
        status < kFirstSuccessStatus || status > kLastSuccessStatus) {
        _isPassingFailure = isPassingStatus(status);
        cancel();  // An error page is no better than no answer.
    } else if (_response.data->getLength() < _param.shortestBody) {
        _state = State::Done;
        _isShortAnswer = true;
        _completeWithoutBody("small size contents");
    } else {
        _state = State::Done;
        _endContent();
    }
}

void Http2Stream::_resetOutcome() {
    _isPassingFailure = false;
    _wantsOtherConnection = false;
    _retryAfterSeconds = -1;
    _isShortAnswer = false;
    _roomLacked = 0;
}

void Http2Stream::markPassingFailure(bool wantsOtherConnection) {
    _isPassingFailure = true;
    _wantsOtherConnection = wantsOtherConnection;
}

void Http2Stream::fail(const std::exception& error) {
    _state = State::Canceled;
    if (_param.completion) {
        _logFailure(error);
        if (dynamic_cast<const std::bad_alloc*>(&error)) {
            _isPassingFailure = true;
        }
        _complete(nullptr, DownloaderInfo::NotFound, "download canceled", false);
    }
}

void Http2Stream::release() {
    curl_easy_reset(_handle);
    _param = {};
    _response = {};
    _bodyShare = {};
    _state = State::Idle;
}

bool Http2Stream::prepareRetry() {
    if (_attempt + 1 == kConnectTimeoutsMs.size() || !_chargeSpentTime()) {
        return false;
    }
    common::log2Info(common::kCoreTag, "connection time out: %i",
                     static_cast<int>(kConnectTimeoutsMs[_attempt]));
    ++_attempt;
    _setTimeouts();
    return true;
}

bool Http2Stream::prepareResend() {
    if (!_chargeSpentTime()) {
        return false;
    }
    _response = cache::DiskCacheItem(0, _param.cacheItem.requestTime, kDefaultMaxAgeSeconds,
                                     _param.diskCacheType, {}, std::make_shared<ByteArray>());
    _bodyShare = {};
    _hasConnected = false;
    _bodyCount = 0;
    _headerCount = 0;
    _resetOutcome();
    _setTimeouts();
    return true;
}

bool Http2Stream::_chargeSpentTime() {
    if (_param.timeoutMs == 0) {
        return true;  // The request may take as long as it takes.
    }
    curl_off_t spentMicroseconds = 0;
    curl_easy_getinfo(_handle, CURLINFO_TOTAL_TIME_T, &spentMicroseconds);
    const auto spent =
        std::chrono::ceil<std::chrono::milliseconds>(std::chrono::microseconds(spentMicroseconds));
    if (spent.count() >= _param.timeoutMs) {
        return false;
    }
    _param.timeoutMs -= static_cast<std::uint32_t>(spent.count());
    return true;
}

void Http2Stream::setConnectionOptions(CURL* handle, const std::string& trustFile) {
    // Addresses come from downloaded documents, and libcurl would as gladly read a local file.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_2_0});
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!trustFile.empty()) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, trustFile.c_str());
    }

    // Wait for a connection that is being made and share it, rather than open a second.
    curl_easy_setopt(handle, CURLOPT_PIPEWAIT, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXAGE_CONN, kConnectionMaxAgeSeconds);
    // The process's signal handlers are the host's.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
}

void Http2Stream::_initSocket() {
    setConnectionOptions(_handle, _trustFile);
    curl_easy_setopt(_handle, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(_handle, CURLOPT_PREREQFUNCTION, connectedCallback);
    curl_easy_setopt(_handle, CURLOPT_PREREQDATA, this);
    curl_easy_setopt(_handle, CURLOPT_HEADERFUNCTION, _HeaderFunction);
    curl_easy_setopt(_handle, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(_handle, CURLOPT_WRITEFUNCTION, _WriteCallback);
    curl_easy_setopt(_handle, CURLOPT_WRITEDATA, this);
}

void Http2Stream::_setTimeouts() {
    curl_easy_setopt(_handle, CURLOPT_TIMEOUT_MS, static_cast<long>(_param.timeoutMs));
    curl_easy_setopt(_handle, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutsMs[_attempt]);
}

long Http2Stream::_status() const {
    long status = 0;
    curl_easy_getinfo(_handle, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

bool Http2Stream::_isSuccessStatus() const {
    const long status = _status();
    return status >= kFirstSuccessStatus && status <= kLastSuccessStatus;
}

bool Http2Stream::_readHeader(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return true;
    }

    const std::string name = common::StringUtils::ToLowerCase(line.substr(0, colon));
    const std::string_view value = line.substr(colon + 1);
    if (name == "retry-after") {
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
            base::toolkit::Clock::WallNow().time_since_epoch());
        _retryAfterSeconds = parseRetryAfter(value, now.count()).value_or(-1);
        return true;
    }
    // The other headers of an error page say nothing of the body that is wanted.
    if (!_isSuccessStatus()) {
        return true;
    }
    if (name == "last-modified") {
        return _readLastModified(value);
    }
    if (name == "cache-control") {
        _response.maxAge = parseMaxAge(value).value_or(_response.maxAge);
    }
    return true;
}

bool Http2Stream::_readLastModified(std::string_view value) {
    const cache::DiskCacheItem& cached = _param.cacheItem;
    const auto modified = parseLastModified(value);
    if (cached.hasBody() && modified == cached.ctime) {
        _diskCache->updateAccessTime(_param.uri.cacheKey, cached.requestTime);
        _state = State::Done;
        _completeWithCachedCopy("update disk cache access time");
        return false;
    }
    _response.ctime = modified.value_or(cache::DiskCacheItem::kUnreadableTime);
    return true;
}

void Http2Stream::_endContent() {
    const std::shared_ptr<ByteArray> body = _response.data;
    body->setPosition(0);
    _bodyCount = body->getLength();
    if (_param.diskCacheType != DiskCacheType::None) {
        _diskCache->addCache(_param.uri.cacheKey, _response);
    }
    _complete(body, DownloaderInfo::Success, "success", false);
}

void Http2Stream::_completeWithCachedCopy(const char* message) {
    // The downloader reads the copy, which waits on the disk meanwhile.
    _statusCode = DownloaderInfo::DiskCache;
    _complete(nullptr, DownloaderInfo::StaleCopy, message, true);
}

void Http2Stream::_completeWithoutBody(const char* message) {
    _complete(nullptr, DownloaderInfo::NotFound, message, false);
}

void Http2Stream::_complete(const std::shared_ptr<ByteArray>& bytes, DownloaderInfo::Code code,
                            const char* message, bool fromDiskCache) {
    const DownloadCompletion completion = std::exchange(_param.completion, nullptr);
    // The body's share goes with it to its reader, and back once the reader lets it go; any
    // other end gives it back now.
    BodyMemory::Share share = std::exchange(_bodyShare, {});
    if (!completion) {
        return;
    }
    std::shared_ptr<ByteArray> body;
    std::shared_ptr<DownloaderInfo> info;
    try {
        std::shared_ptr<ByteArray> read = bytes ? inflateBody(bytes, _param.longestBody, _param.uri)
                                                : std::make_shared<ByteArray>();
        // A body inflated from what came takes its room too: past the room of all the bodies, it
        // is refused for now, and asked for again.
        const BodyMemory::ForRoom inRoom(_param.room);
        if (bytes && read && read != bytes && !BodyMemory::process().takeRead(share, *read)) {
            _refuseForRoom(share.bytes() + read->getStorageSize());
            code = DownloaderInfo::NotFound;
            message = "no room among the bodies";
            read = std::make_shared<ByteArray>();
        }
        body = bytes ? BodyMemory::withShare(std::move(read), std::move(share)) : std::move(read);
        // A stale copy stands in for what failed, and the request has its answer.
        const bool isPassing = _isPassingFailure && code == DownloaderInfo::NotFound;
        info = std::make_shared<DownloaderInfo>(DownloaderInfo{
            code, message, fromDiskCache, isPassing, isPassing ? _retryAfterSeconds : -1,
            isPassing && _wantsOtherConnection, _isShortAnswer && code == DownloaderInfo::NotFound,
            isPassing ? _roomLacked : 0});
    } catch (const std::exception& error) {
        _logFailure(error);
        body = nullptr;
        info = nullptr;
    }
    completion(body, info);
}

namespace {

void logPastLongest(const base::io::Uri& uri, std::uint32_t longest) {
    common::log2Error(common::kCoreTag,
                      "the body of %s would inflate past the %u bytes that its reader reads; it is "
                      "refused",
                      uri.text.c_str(), longest);
}

}  // namespace

std::shared_ptr<ByteArray> inflateBody(const std::shared_ptr<ByteArray>& body,
                                       std::uint32_t longest, const base::io::Uri& uri) {
    bool isPastLimit = false;
    auto inflated = Zip::CheckAndUncompress(body, longest, &isPastLimit);
    if (isPastLimit) {
        logPastLongest(uri, longest);
    }
    return inflated;
}

void Http2Stream::_refuseForRoom(std::uint64_t bytes) {
    markPassingFailure();
    _roomLacked = std::max<std::uint64_t>(bytes, 1);
    const BodyMemory& memory = BodyMemory::process();
    common::log2Error(common::kCoreTag,
                      "the body of %s finds no room: the bodies of the process hold %llu of the "
                      "%llu bytes that they may take; it is refused for now",
                      _param.uri.text.c_str(), static_cast<unsigned long long>(memory.held()),
                      static_cast<unsigned long long>(memory.budget()));
}

void Http2Stream::_logPastLongest() const {
    logPastLongest(_param.uri, _param.longestBody);
}

void Http2Stream::_logFailure(const std::exception& error) const {
    common::log2Error(common::kCoreTag, "download of %s failed: %s", _param.uri.text.c_str(),
                      error.what());
}

void Http2Stream::_failInCallback(const std::exception& error) {
    _logFailure(error);
    if (dynamic_cast<const std::bad_alloc*>(&error)) {
        markPassingFailure();
    }
}

int Http2Stream::connectedCallback(void* stream, char*, char*, int, int) {
    static_cast<Http2Stream*>(stream)->_hasConnected = true;
    return CURL_PREREQFUNC_OK;
}

std::size_t Http2Stream::_HeaderFunction(char* data, std::size_t size, std::size_t count,
                                         void* stream) {
    auto& self = *static_cast<Http2Stream*>(stream);
    const std::size_t length = size * count;
    try {
        if (!self._readHeader({data, length})) {
            return kAbort;
        }
    } catch (const std::exception& error) {
        // Nothing may be thrown through libcurl. The transfer ends as cancelled.
        self._failInCallback(error);
        return kAbort;
    }
    self._headerCount += static_cast<std::uint32_t>(length);
    return length;
}

std::size_t Http2Stream::_WriteCallback(char* data, std::size_t size, std::size_t count,
                                        void* stream) {
    Http2Stream& self = *static_cast<Http2Stream*>(stream);
    ByteArray& body = *self._response.data;
    const auto length = static_cast<std::uint32_t>(size * count);
    if (length >= kBodyLengthLimit - body.getLength()) {
        return kAbort;
    }
    // Counted before it is kept, by what its storage grows to: a body past the room of all the
    // bodies ends, to be asked for again once readers have let theirs go.
    const BodyMemory::ForRoom inRoom(self._param.room);
    if (!BodyMemory::process().takeToGrow(self._bodyShare, body, length, kBodyLengthLimit)) {
        self._refuseForRoom(body.storageFor(length, kBodyLengthLimit));
        return kAbort;
    }
    try {
        body.invalidateBufferSize(length, kBodyLengthLimit);
        body.writeBuffer(data, length);
        // What libcurl inflates arrives so, and is past what its reader reads once it is longer;
        // a body that is still compressed is inflated later, as far as that.
        if (body.getLength() > self._param.longestBody && !Zip::CheckHeader(&body)) {
            self._logPastLongest();
            return kAbort;
        }
    } catch (const std::exception& error) {
        // Memory ran short for the body. The transfer ends as cancelled, and passes.
        self._failInCallback(error);
        return kAbort;
    }
    return length;
}

}  // namespace orvex::content::net
