#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "base/cache/CacheTable.h"
#include "base/event/EventDispatcherBase.h"
#include "base/invoke/AsyncInvokableWorker.h"
#include "base/toolkit/Timer.h"
#include "content/CompletionExecutor.h"
#include "content/IContentManager.h"

namespace orvex::content {

namespace cache {
class DiskCache;
}

/// The content manager. A request goes: download, reading queue, type reader, delivery queue,
/// callback; a hit in the memory cache starts at the delivery queue. `excute` moves requests along
/// within its budget, and each step drops a request that it finds cancelled.
class AsyncContentManager final : public base::event::EventDispatcherBase<IContentManager>,
                                  public std::enable_shared_from_this<AsyncContentManager> {
public:
    AsyncContentManager(const ContentManagerOption& option,
                        std::shared_ptr<asset::AssetManager> assetManager);
    ~AsyncContentManager() override;

    std::shared_ptr<ICommand> load(const LoadingOption& option, ContentCallback callback) override;
    std::shared_ptr<IObject> loadSync(const LoadingOption& option) override;
    std::shared_ptr<IObject> loadSyncFromDiskCache(const LoadingOption& option) override;
    std::shared_ptr<IObject> loadSyncFromMemory(const LoadingOption& option, const std::string& key,
                                                const std::shared_ptr<ByteArray>& bytes) override;
    std::shared_ptr<ICommand> requestProcessing(std::function<void()> task,
                                                std::function<void()> completion,
                                                Priority priority) override;

    void excute() override;
    void setExcutionTime(std::uint32_t milliseconds) override;
    void reset() override;
    void clearMemoryCache() override;
    void forgetMemoryCache(const base::io::Uri& uri) override;
    void shrinkMemoryCache(const std::function<bool(const IObject&)>& holdsRoom) override;
    void clearDiskCache() override;
    void initialize() override;
    void release() override;

    void addTypeReader(const std::shared_ptr<reader::ITypeReader>& reader) override;
    std::shared_ptr<reader::ITypeReader> getTypeReader(const ContentType& type) const override;
    void removeTypeReader(const ContentType& type) override;

    std::shared_ptr<IDownloaderManager> getDownloadManager() const override { return _downloader; }
    std::int32_t getDiskCacheCount() const override;

    /// Whether every load has been delivered or dropped, or waits to be asked for again after a
    /// failure that passes (of the server, or a read that memory was too short for): whether
    /// nothing loads now.
    bool isIdle() const;

private:
    void _initialize();
    /// A task for a reader worker, and the completion that the frame thread runs after it.
    struct ProcessingJob {
        std::shared_ptr<ICommand> task;
        std::function<void()> completion;
        /// While it waits in `_unqueued`: the job itself, and the one that waited before it.
        std::shared_ptr<ProcessingJob> self;
        ProcessingJob* next = nullptr;
    };

    /// Any thread, with no allocation: keeps a job whose completion memory was too short to queue.
    void _keepUnqueued(const std::shared_ptr<ProcessingJob>& job);
    /// Runs the completions of the jobs kept so.
    void _completeUnqueued();
    /// Once no worker runs: lets them go.
    void _dropUnqueued();

    /// An asynchronous load.
    struct Request {
        std::shared_ptr<LoadingOption> option;
        ContentCallback callback;
        std::shared_ptr<ICommand> command;
        /// While it waits in the reading queue.
        std::shared_ptr<ByteArray> bytes;
        /// While it waits in the delivery queue.
        std::shared_ptr<IObject> result;
        /// Once a step has failed it: it waits in `_failed` for its answer, after the one that
        /// failed before it.
        bool isFailed = false;
        std::shared_ptr<Request> nextFailed;
        /// Whether that step failed for want of memory, which says nothing of the content, or
        /// for an answer that could not be read and may be read next time: the request is then
        /// asked for again at `askAgainAt`, rather than answered.
        bool asksAgain = false;
        /// How many times in a row memory was too short for it.
        std::uint32_t timesShort = 0;
        /// How many of the server's answers in a row, each of a 2xx status, it could not read.
        std::uint32_t timesUnread = 0;
        std::chrono::steady_clock::time_point askAgainAt;
        /// The download that asks for it again; `command` stays the one that its requester holds.
        std::shared_ptr<ICommand> again;
    };
    using RequestPtr = std::shared_ptr<Request>;

    /// What a reader made of some bytes.
    struct Reading {
        std::shared_ptr<IObject> result;
        /// Whether it is neither null nor the reader's null data, nor `reader::ShortOfMemory()`.
        bool isUsable = false;
    };

    std::shared_ptr<reader::ITypeReader> _findReader(const ContentType& type) const;
    /// Bounds the body of a request by what its reader reads at most.
    void _limitBody(LoadingOption& option) const;

    /// Has the reader read, and calls `onRead` once, even if the reader throws or answers twice.
    static void _read(const std::shared_ptr<reader::ITypeReader>& reader,
                      const std::shared_ptr<ByteArray>& bytes,
                      const std::shared_ptr<ICommand>& command,
                      std::function<void(const Reading&)> onRead);

    void _onDownloaded(const RequestPtr& request, std::shared_ptr<ByteArray> bytes);
    void _startReading(const RequestPtr& request);
    void _onRead(const RequestPtr& request, const Reading& reading);
    /// Where the server answered `request` as though with content, which read as `result`, and it
    /// has not done so too many times in a row: lets the answer go, with one error line, and has
    /// the request asked for again after the wait of a failure that passes. Returns whether it did.
    bool _asksAgainForUnread(const RequestPtr& request, const std::shared_ptr<IObject>& result);
    /// Drops a copy of the disk cache that the reader refused, and asks the service in its place:
    /// true where the request is to be asked for again so.
    bool _asksPastCachedCopy(const RequestPtr& request, const std::shared_ptr<IObject>& result);
    /// The answer of a `loadSync` whose time-out passed before its download ended, which is
    /// cancelled.
    std::shared_ptr<IObject> _giveUpLoad(LoadingOption& request, ICommand& download);
    void _deliver(const RequestPtr& request);
    /// Gives up, with one error line and no allocation, a request that a step could not take
    /// further, such as for want of memory: it waits in `_failed` for a later `excute` to answer
    /// it as a failed download is answered.
    /// Without `logs`, the step that failed has said so already.
    void _fail(const RequestPtr& request, const std::exception& error, bool logs = true);
    /// Answers the failed requests with their reader's null data, or lets those that were
    /// cancelled go; one whose answer memory is still too short for waits for the next frame. One
    /// that failed for want of memory is asked for again once its wait is over: at the next frame,
    /// then after 250 ms doubling to 30 s. Returns whether it answered any.
    bool _answerFailed();
    /// Cancels the downloads that ask again for requests that their requesters have cancelled,
    /// which the downloader would otherwise go on asking for while the server fails.
    void _cancelUnwantedAgain();
    /// Downloads the request again (from the disk cache where it is there), as `load` did.
    void _askAgain(const RequestPtr& request);
    /// Starts the download of `request`, whose answer goes to `_onDownloaded`.
    std::shared_ptr<ICommand> _download(const RequestPtr& request);
    /// Puts the failed requests from `first` on back in front of `_failed`.
    void _relinkFailed(RequestPtr first);
    /// Lets the failed requests go unanswered.
    void _dropFailed();
    void _abandon(const RequestPtr& request);

    /// Returns false when the budget ran out.
    bool _runReadingQueue();
    void _runDeliveryQueue();
    bool _isOverBudget() const;

    /// Lets go of some of what the memory cache evicted, a slice of a frame at a time, or of one
    /// only in a frame that has `delivered` loads.
    void _releaseEvicted(bool delivered);

    /// Reads, waits for the answer, and adds it to the memory cache under `key` if asked to.
    Reading _readSync(const std::shared_ptr<LoadingOption>& option, const std::string& key,
                      const std::shared_ptr<ByteArray>& bytes);

    /// Keeps downloads and completions going until `isDone` or until the manager is released.
    void _waitUntil(const std::function<bool()>& isDone);

    const ContentManagerOption _option;
    const std::shared_ptr<asset::AssetManager> _assetManager;
    bool _isInitialized = false;

    base::cache::CacheTable _memoryCache;
    std::shared_ptr<cache::DiskCache> _diskCache;
    CompletionExecutor _completionExecutor;
    std::shared_ptr<IDownloaderManager> _downloader;

    std::vector<std::unique_ptr<base::invoke::AsyncInvokableWorker>> _readerWorkers;
    std::uint32_t _nextWorker = 0;
    /// The last job kept by `_keepUnqueued`, which leads to the others.
    std::atomic<ProcessingJob*> _unqueued = nullptr;
    std::map<ContentType, std::shared_ptr<reader::ITypeReader>> _typeReaders;

    /// Owns every request in flight. Other threads get only weak pointers, so a callback and what
    /// it holds are always destroyed on the frame thread.
    std::unordered_set<RequestPtr> _pending;
    std::deque<RequestPtr> _readingQueue;
    std::deque<RequestPtr> _deliveryQueue;
    /// The last request that `_fail` gave up, which leads to the others; each is also pending.
    RequestPtr _failed;

    /// Objects the memory cache has dropped. An eviction drops a fifth of the cache, and tiles
    /// destroyed all in one frame would make it a slow one.
    std::vector<std::shared_ptr<IObject>> _evicted;

    std::uint32_t _budgetMs = 0;
    base::toolkit::MillisecondTimer _timer;
};

}  // namespace orvex::content
