#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/compression/Zip.h"
#include "base/concurrency/MemoryBudget.h"
#include "base/io/Uri.h"
#include "base/io/net/DownloaderInfo.h"
#include "content/ContentType.h"
#include "content/DiskCacheType.h"
#include "content/TileKey.h"

namespace orvex::content {

/// The urgency of a download. Within one priority, downloads start in the order of their requests.
enum class LoadingPriority : std::int32_t { High = 0, Normal = 1, Low = 2 };

/// One request for content: what to load, who reads it, and how the result may be cached.
struct LoadingOption {
    /// Its full text keys the memory cache; its cache key, which has no host, keys the disk cache.
    base::io::Uri uri = {};
    ContentType contentType = {};
    LoadingPriority priority = LoadingPriority::Normal;
    /// How far the ground of what it is for lies from the camera of its view, for the downloader
    /// to start the nearest first among requests of one priority, then in the order asked: 0 for
    /// what has no place on a view's ground, infinite for a tile that its view does not place.
    double distance = 0;
    /// For the whole transfer.
    std::uint32_t timeoutMs = 12000;
    TileKey tileKey = {};
    /// The layer that asks.
    std::string layerId = "default";
    DiskCacheType diskCacheType = DiskCacheType::None;
    /// Filled in by the content manager when the bytes arrive, for the reader to consult.
    std::shared_ptr<base::io::net::DownloaderInfo> downloaderInfo = nullptr;
    /// Whether the result is added to the memory cache. That cache is consulted either way.
    bool memoryCache = false;
    /// Whether a download that fails for a reason that passes is asked for again, after a wait,
    /// for as long as the request is not cancelled (`DownloaderInfo::isPassing`).
    bool retriesPassingFailures = false;
    /// Whether an answer of a 2xx status that its reader cannot read, or an empty one, is asked
    /// for again a few times, after the waits of a failure that passes, before it is answered as
    /// a failure: for content whose every answer should be readable, such as a tile's.
    bool retriesUnreadAnswers = false;
    /// Whether the disk cache's copy is passed over: the service is asked, with no copy to stand
    /// in for a failure or to be vouched for, and what it answers is kept as usual. The content
    /// manager sets it for a request whose cached copy its reader refused.
    bool passesCachedCopy = false;
    /// For a request that retries: called on the frame thread, among the downloads' completions,
    /// each time its download failed so, or its answer came and could not be read (`unread`), and
    /// it waits to be asked for again. Not called once the request is cancelled.
    std::function<void(bool unread)> onPassingFailure = nullptr;
    /// Called on the frame thread as each download of the request ends, with how it ended, before
    /// its body is read; not once the request is cancelled.
    std::function<void(const base::io::net::DownloaderInfo&)> onDownloadEnded = nullptr;
    /// The most bytes that the body may take once inflated: the content manager sets what its
    /// reader reads at most (`ITypeReader::getLongestBody`). A compressed body that would inflate
    /// past it is not inflated further, and is answered as an empty one, with one line; one that
    /// arrives inflated from its content encoding is cut where it passes it, and the download
    /// fails, with that line, and leaves nothing in the disk cache.
    std::uint32_t longestBody = base::compression::Zip::kInflationLimit;
    /// The fewest bytes of a 2xx answer that are read: a shorter one is answered as one with no
    /// body ("small size contents", `DownloaderInfo::isShortAnswer`). The content manager sets
    /// what its reader reads at least (`ITypeReader::getShortestBody`).
    std::uint32_t shortestBody = kShortestBody;
    /// Room held for this request among the process's budgets, such as that which a tile asked
    /// for again claimed: what its reader reserves comes out of it first (`MemoryBudget::ForHeld`).
    /// Not kept alive by the option, so that it goes back once its holder lets it go.
    std::weak_ptr<base::concurrency::MemoryBudget::Held> heldRoom = {};

    /// Content is longer than this, save for a document that says in a few bytes that there is
    /// none: what a reader of such documents takes (`ITypeReader::getShortestBody`).
    static constexpr std::uint32_t kShortestBody = 30;
};

}  // namespace orvex::content
