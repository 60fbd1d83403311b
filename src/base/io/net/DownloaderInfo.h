#pragma once

#include <cstdint>
#include <string>

namespace orvex::base::io::net {

/// How a download ended.
struct DownloaderInfo {
    /// Values of `code`. They are the downloader's own: the HTTP status is not passed on.
    enum Code : std::int32_t {
        None = 0,        ///< Nothing was tried: the request was cancelled in its queue.
        DiskCache = 2,   ///< The cached copy was fresh.
        StaleCopy = 89,  ///< An expired copy: it proved current, or the transfer failed.
        Success = 200,   ///< The body came from the network.
        NotFound = 404,  ///< No body.
    };

    std::int32_t code = None;
    std::string message = {};
    bool fromDiskCache = false;

    /// A failure that may pass, so that the same request may yet be answered: a 5xx, 429 or 408
    /// answer, a temporary redirect (302, 303, 307, never followed), a time-out, a request that the
    /// server did not process, a connection that failed, closed or went in its handshake. False for
    /// a success, a cancellation, a lasting answer such as 404 or 301, and a certificate that does
    /// not verify.
    bool isPassing = false;
    /// What the answer's Retry-After asked for, in seconds; negative when it named nothing.
    std::int64_t retryAfterSeconds = -1;
    /// The request timed out with no byte of its answer, maybe never sent on a connection that had
    /// no room for it: another connection is to carry it next.
    bool wantsOtherConnection = false;
    /// A 2xx answer whose body was too short to be content, such as an empty one (`NotFound`):
    /// as unreadable as one that is not of its kind.
    bool isShortAnswer = false;
    /// Where the body found no room among the bodies of the process, the bytes that it would have
    /// taken by then: no failure of the server's, and the request waits for that room, not for a
    /// time. 0 otherwise.
    std::uint64_t roomLacked = 0;
};

}  // namespace orvex::base::io::net
