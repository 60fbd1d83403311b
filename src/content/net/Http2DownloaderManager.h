#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/concurrency/MemoryBudget.h"
#include "base/invoke/AsyncInvokableWorker.h"
#include "base/invoke/InvokableBase.h"
#include "content/IDownloaderManager.h"
#include "content/cache/DiskCacheItem.h"

namespace orvex::content::cache {
class DiskCache;
}

namespace orvex::content::net {

class IConnector;
class IStream;
class Network;

/// Answers requests from the disk cache where it holds a fresh body, and otherwise over HTTP/2,
/// a few at a time: the most urgent first, and of those the nearest to the camera, so that where a
/// view asks for more than can go at once, what waits is what it shows farthest away.
///
/// A request goes: cache look-up (on a worker), queue, transfer (on a network thread), completion,
/// confirmation. Other threads only post steps to this manager's own queue, which `excute` runs, so
/// all tables belong to the frame thread. One cancelled before its look-up runs ends there, and
/// takes no turn on the worker from those still wanted.
class Http2DownloaderManager final : public base::invoke::InvokableBase<IDownloaderManager> {
public:
    /// `trustFile` holds the certificates to trust; empty means the system's.
    Http2DownloaderManager(std::shared_ptr<cache::DiskCache> diskCache, int maxActiveDownloads,
                           int networkThreadCount, std::string trustFile = {});
    ~Http2DownloaderManager() override;

    /// While the manager is not started, the command comes back cancelled and nothing happens.
    std::shared_ptr<ICommand> download(const std::shared_ptr<LoadingOption>& option,
                                       DownloadCompletion completion) override;
    void confirmDiskCache(const std::shared_ptr<LoadingOption>& option, bool ok) override;
    void reset() override;
    std::size_t getRetryingCount() const override {
        return _delayed.size() + _waitingForRoom.size();
    }
    void setInvoker(base::invoke::IInvokable* invoker) override { _invoker = invoker; }

    /// Runs the posted steps, interrupts cancelled transfers and starts waiting ones. No budget.
    void excute() override;

    void start() override;
    /// Drops every request without completing it.
    void stop() override;
    void release() override { stop(); }

private:
    /// One request, from `download` to its completion.
    struct DownloadParam {
        std::shared_ptr<LoadingOption> option;
        /// Never with its body: while a download waits or runs, its copy waits on the disk.
        cache::DiskCacheItem cacheItem;
        DownloadCompletion completion;
        std::shared_ptr<ICommand> command;
        /// The view that asked, whose room among the bodies of the process its body is counted in.
        base::concurrency::MemoryBudget::Room room = nullptr;

        /// While the transfer runs and has not been told to stop.
        IConnector* connector = nullptr;
        std::shared_ptr<IStream> stream;
        /// Set on a network thread or the worker when a step ended and what follows could not be
        /// posted, for want of memory; the next `excute` ends the download, or asks for it again.
        std::atomic<bool> hasEndedUnheard = false;
        /// Set before that where the step ended for want of memory, and how many of its steps in a
        /// row memory was too short for.
        std::atomic<bool> endedShortOfMemory = false;
        std::uint32_t timesShortOfMemory = 0;

        /// Its transfers in a row that failed for a reason that passes (for a request that does
        /// not retry those, the one unsent time-out that it is sent again for), and when it is
        /// asked for again after the last of them.
        std::size_t passingFailures = 0;
        std::chrono::steady_clock::time_point askedAgainAt;
        bool wantsOtherConnection = false;

        /// The most bytes that its body lacked among the bodies of the process, in the times that
        /// it found no room, and the order in which it began to wait for the last of them. Once it
        /// is asked for again, it counts on that room until its transfer ends, so that the room is
        /// not free for the next one that waits.
        std::uint64_t roomLacked = 0;
        std::uint64_t roomTurn = 0;
        bool countsOnRoom = false;
        /// Whether its command has run: one asked for again is not run again.
        bool hasRun = false;
    };
    using Download = std::shared_ptr<DownloadParam>;

    /// What the disk cache's look-up found for one download, made on the worker and handed to the
    /// frame thread. The request, its cache item, completion and command stay in the download,
    /// so that the completion is held once and let go on the frame thread.
    struct DiskCacheParam {
        Download download;
        /// The cached body, inflated and holding its room among the bodies; null unless the copy
        /// is fresh and found room.
        std::shared_ptr<ByteArray> data;
        /// False where the copy is fresh, and `data` answers the request if it is there.
        bool needDownload = true;
    };

    static constexpr std::size_t kLoadingPriorityCount = 3;

    /// From any thread: has `step` run in the next `excute`. Throws, and then it never runs, where
    /// memory is short.
    void _post(std::function<void()> step);
    /// What a stream calls as its transfer ends, on a network thread.
    void _onTransferEnded(const std::weak_ptr<DownloadParam>& weak,
                          const std::shared_ptr<ByteArray>& bytes,
                          const std::shared_ptr<DownloaderInfo>& info);
    /// Ends, with no body, the downloads whose end could not be posted, save those that memory ran
    /// short for, which are asked for again as `_asksAgainForMemory` says.
    void _endUnheard();
    /// Whether a download that memory ran short for, not completed yet, is tried again, as one that
    /// is to be asked for again after the failures that pass is: memory says nothing of the
    /// server's answer. It waits as a read that memory was too short for does. Throws, and changes
    /// nothing, where memory is too short to keep it waiting.
    bool _asksAgainForMemory(const Download& download);
    /// Has `step` run on the worker for `download`, whose next step it posts; where it cannot,
    /// for want of memory, the download ends with one error line.
    void _postToWorker(const Download& download, std::function<void()> step);
    /// The first thing of each step that the worker posts.
    void _backFromWorker(const Download& download);

    void _checkDiskCache(Download download);
    /// Completes with the cached body where it will do without the server, and else queues the
    /// transfer.
    void onDiskCacheComplete(DiskCacheParam param);
    void _makeDownloadCommand(const Download& download);
    void _admitDownloads();
    void _doExcuteCommand(const Download& download);
    void _doDownload(const Download& download);
    /// The connector of `host`, made the first time that it is asked for; it lasts until the stop.
    IConnector& _getConnector(const std::string& host);
    /// Tells the transfer of a cancelled download to stop; where memory is too short for that,
    /// it is told at the next `excute`.
    void _cancelDownload(DownloadParam& download);
    void _onLoadingComplete(const Download& download, const std::shared_ptr<ByteArray>& bytes,
                            const std::shared_ptr<DownloaderInfo>& info);
    /// Whether the transfer that ended so is tried again, after a wait, in place of completing.
    bool _asksAgainLater(const Download& download, const DownloaderInfo& info);
    /// Queues those whose wait is over, and ends those that were cancelled while they waited.
    void _wakeDelayed();
    /// Has a download whose body found no room among the bodies wait for that room.
    void _waitForRoom(const Download& download, const DownloaderInfo& info);
    /// Queues, the most urgent first, then the nearest to the camera, then in the order that they
    /// began to wait, those that waited for room, as far as the room that the bodies have free and
    /// that no download asked for again so counts on yet holds them; and ends those that were
    /// cancelled meanwhile.
    void _wakeForRoom();
    /// Completes a download whose command was cancelled before its transfer started.
    void _completeCancelled(const Download& download);
    /// Completes with the cached copy that the stream answered with, read now on the worker.
    void _serveCachedCopy(const Download& download, const std::shared_ptr<DownloaderInfo>& info);
    /// `copy`, read from the disk cache, holding its room among the bodies of the process; null,
    /// with one line that ends in `otherwise`, where there is none. On the disk cache's worker.
    static std::shared_ptr<ByteArray> _readCopy(std::shared_ptr<ByteArray> copy,
                                                const base::io::Uri& uri, const char* otherwise,
                                                base::concurrency::MemoryBudget::Room room);
    void _complete(DownloadParam& download, std::shared_ptr<ByteArray> bytes,
                   std::shared_ptr<DownloaderInfo> info);
    /// Ends, with no body and one error line, a request that a step could not take further; or,
    /// where memory ran short, asks for it again as `_asksAgainForMemory` says.
    void _fail(const Download& download, const std::exception& error);
    /// Completes with no body, at once and without a line of its own.
    static void _completeWithoutBody(DownloadParam& download);

    const std::shared_ptr<cache::DiskCache> _diskCache;
    const std::size_t _maxActiveDownloads;
    const std::size_t _networkThreadCount;
    const std::string _trustFile;
    base::invoke::IInvokable* _invoker = nullptr;

    /// Those that wait for a transfer, indexed by `LoadingPriority`: each the nearest first
    /// (`LoadingOption::distance`), then in the order that they began to wait.
    using Queue = std::map<std::pair<double, std::uint64_t>, Download>;
    std::array<Queue, kLoadingPriorityCount> _waiting;
    std::uint64_t _nextTurn = 0;
    std::vector<Download> _active;
    /// Those whose step on the worker has not posted the next yet.
    std::vector<Download> _onWorker;
    /// Those that failed for a reason that passes, waiting to be asked for again.
    std::vector<Download> _delayed;
    /// Those whose body found no room among the bodies, waiting for that room.
    std::vector<Download> _waitingForRoom;
    std::uint64_t _nextRoomTurn = 0;
    std::unordered_set<std::shared_ptr<LoadingOption>> _awaitingConfirmation;

    /// These two exist between `start` and `stop`.
    std::unique_ptr<base::invoke::AsyncInvokableWorker> _diskCacheWorker;
    std::unique_ptr<Network> _network;
};

}  // namespace orvex::content::net
