#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/event/IEventDispatcher.h"
#include "content/ContentFwd.h"
#include "content/ContentManagerOption.h"
#include "content/LoadingOption.h"

namespace orvex::content {

/// The events of a content manager.
enum class ContentEventType : std::uint32_t {
    Delivered = 2,  ///< An `excute` has handed over at least one result.
};

/// Turns requests into engine objects: from the memory cache, the disk cache or the network,
/// through the type reader of the request's content type.
///
/// Each render view owns one, and so does the font manager. Frame thread only.
class IContentManager : public base::event::IEventDispatcher {
public:
    /// Starts a load. `callback` runs at most once, inside a later `excute`; cancelling the
    /// returned command suppresses it. A failed load delivers the reader's null data, and a content
    /// type without a reader an empty `ByteArray`. Equal requests are not merged. Where memory is
    /// too short to start it, it throws `std::bad_alloc` and has started nothing: `callback` never
    /// runs.
    virtual std::shared_ptr<ICommand> load(const LoadingOption& option,
                                           ContentCallback callback) = 0;

    /// Blocks until the content is loaded and read. Other loads make progress meanwhile, but none
    /// is delivered.
    virtual std::shared_ptr<IObject> loadSync(const LoadingOption& option) = 0;

    /// Reads the cached copy, however old, without the network. Gives the reader's null data when
    /// there is no copy or the reader does not answer at once.
    virtual std::shared_ptr<IObject> loadSyncFromDiskCache(const LoadingOption& option) = 0;

    /// Reads `bytes` as if they had been downloaded, and caches them under `key`. For
    /// `loadSyncFromDiskCache` to find them again, `key` must be the cache key of the address.
    virtual std::shared_ptr<IObject> loadSyncFromMemory(
        const LoadingOption& option, const std::string& key,
        const std::shared_ptr<ByteArray>& bytes) = 0;

    /// Runs `task` on a reader worker, then `completion` on the frame thread, also when the task
    /// threw. Cancelling the returned command before the task starts suppresses both.
    virtual std::shared_ptr<ICommand> requestProcessing(std::function<void()> task,
                                                        std::function<void()> completion,
                                                        Priority priority) = 0;

    /// One frame's share of reading and delivery.
    virtual void excute() = 0;

    /// Sets the time that one `excute` may take.
    virtual void setExcutionTime(std::uint32_t milliseconds) = 0;

    /// Cancels every request in flight.
    virtual void reset() = 0;

    virtual void clearMemoryCache() = 0;

    /// Drops what the memory cache keeps for `uri`, so that the next load of it reads it anew: for
    /// an answer that was read but could not be used.
    virtual void forgetMemoryCache(const base::io::Uri& uri) = 0;

    /// Drops the least recently used fifth of what the memory cache keeps, of the entries that
    /// `holdsRoom`, for a layer whose tile found no room: what was drawn longest ago gives its
    /// room back before one in view does without, and what holds none of it stays.
    virtual void shrinkMemoryCache(const std::function<bool(const IObject&)>& holdsRoom) = 0;

    /// Returns at once; the files go in the background.
    virtual void clearDiskCache() = 0;

    /// Opens the caches and starts the threads. Every load needs this first.
    virtual void initialize() = 0;

    /// Discards all work in flight without calling back, releases the readers and has the disk
    /// cache commit what it confirmed, on a thread of its own, so that the release waits for no
    /// disk. A disk cache made later on the same folders opens once that is done.
    virtual void release() = 0;

    /// Connects `reader` to this manager, and registers it unless its content type is taken.
    virtual void addTypeReader(const std::shared_ptr<reader::ITypeReader>& reader) = 0;

    /// Throws `std::runtime_error` when no reader is registered for the type.
    virtual std::shared_ptr<reader::ITypeReader> getTypeReader(const ContentType& type) const = 0;

    /// Unregisters the reader without releasing it.
    virtual void removeTypeReader(const ContentType& type) = 0;

    virtual std::shared_ptr<IDownloaderManager> getDownloadManager() const = 0;

    /// The number of committed short-term entries, or -1 when the disk cache is not open.
    virtual std::int32_t getDiskCacheCount() const = 0;
};

namespace factory {

/// The asset manager supplies the cache directory and the trust file, read at `initialize`.
std::shared_ptr<IContentManager> CreateAsyncContentManager(
    const ContentManagerOption& option, std::shared_ptr<asset::AssetManager> assetManager);

}  // namespace factory

}  // namespace orvex::content
