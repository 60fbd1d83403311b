#pragma once

#include <cstdint>
#include <memory>

#include "base/concurrency/MemoryBudget.h"
#include "content/IDownloaderManager.h"
#include "content/cache/DiskCacheItem.h"

namespace orvex::content::net {

/// All that one transfer needs.
struct RequestParam {
    base::io::Uri uri;
    /// Called once, on a network thread, when the transfer ends; with two nulls where memory was
    /// too short to make its outcome, which has then been logged. It must not throw.
    DownloadCompletion completion;
    DiskCacheType diskCacheType = DiskCacheType::None;
    /// The time of the request, and the expired copy if there is one, without its body: a stream
    /// that answers with the copy completes with no bytes and `fromDiskCache`, and the copy is read
    /// then.
    cache::DiskCacheItem cacheItem;
    std::uint32_t timeoutMs = 0;
    /// Goes on another connection than the one that held it unsent. One that may be asked for
    /// again later shares the connector's next new connection; one that may not opens its own.
    bool freshConnection = false;
    bool isLastTry = false;
    /// The most that the body may inflate to (`LoadingOption::longestBody`).
    std::uint32_t longestBody = base::compression::Zip::kInflationLimit;
    /// The fewest bytes of a 2xx answer that are content (`LoadingOption::shortestBody`).
    std::uint32_t shortestBody = LoadingOption::kShortestBody;
    /// The view whose room among the bodies of the process the body is counted in, or none.
    base::concurrency::MemoryBudget::Room room = nullptr;
};

/// `body` inflated, or itself where it is not compressed. One that would inflate past `longest` is
/// inflated no further and gives an empty body, with one line that names `uri`.
std::shared_ptr<ByteArray> inflateBody(const std::shared_ptr<ByteArray>& body,
                                       std::uint32_t longest, const base::io::Uri& uri);

/// One request that is answered once.
class IDownloader : public IObject {
public:
    virtual void initialize() = 0;
    virtual void request(RequestParam param) = 0;

    /// Ends a running request without the server's answer.
    virtual void cancel() = 0;

    /// `DownloaderInfo::DiskCache` when the cached copy was the answer, otherwise 0.
    virtual std::int32_t getStatusCode() const = 0;

    /// The bytes received.
    virtual std::uint32_t getDownloadBodyCount() const = 0;
    virtual std::uint32_t getDownloadHeaderCount() const = 0;

    /// Drops the request without completing it.
    virtual void release() = 0;
};

/// One of the transfers that share a connector. Used on that connector's strand only.
class IStream : public IDownloader {
public:
    /// Ends a running request with what has been received.
    virtual void done() = 0;
    virtual bool isCanceled() const = 0;
};

}  // namespace orvex::content::net
