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
};

}  // namespace orvex::base::io::net
