#include "content/net/Http2DownloaderManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <new>
#include <ranges>
#include <tuple>
#include <utility>

#include "base/command/Command.h"
#include "base/compression/Zip.h"
#include "base/toolkit/Clock.h"
#include "base/toolkit/Timer.h"
#include "common/Log.h"
#include "content/PassingFailure.h"
#include "content/RetryWait.h"
#include "content/cache/DiskCache.h"
#include "content/net/BodyMemory.h"
#include "content/net/Network.h"

namespace orvex::content::net {
namespace {

using base::command::Command;
using base::command::MakeCommand;

std::size_t atLeastOne(int count) {
    return static_cast<std::size_t>(std::max(count, 1));
}

std::shared_ptr<DownloaderInfo> makeInfo(DownloaderInfo info) {
    return std::make_shared<DownloaderInfo>(std::move(info));
}

}  // namespace

Http2DownloaderManager::Http2DownloaderManager(std::shared_ptr<cache::DiskCache> diskCache,
                                               int maxActiveDownloads, int networkThreadCount,
                                               std::string trustFile)
    : _diskCache(std::move(diskCache)),
      _maxActiveDownloads(atLeastOne(maxActiveDownloads)),
      _networkThreadCount(atLeastOne(networkThreadCount)),
      _trustFile(std::move(trustFile)) {}

Http2DownloaderManager::~Http2DownloaderManager() {
    stop();
}

std::shared_ptr<ICommand> Http2DownloaderManager::download(
    const std::shared_ptr<LoadingOption>& option, DownloadCompletion completion) {
    // The command has no task, so nothing can make it pending again once it is cancelled.
    auto command = std::make_shared<Command>();
    if (!_network) {
        command->cancel();
        return command;
    }

    auto download = std::make_shared<DownloadParam>();
    download->option = option;
    download->cacheItem.requestTime = base::toolkit::WallTime::GetCurrentTimeT();
    download->completion = std::move(completion);
    download->command = command;
    download->room = base::concurrency::MemoryBudget::currentRoom();

    if (option->diskCacheType == DiskCacheType::None || option->passesCachedCopy) {
        _makeDownloadCommand(download);
    } else {
        _checkDiskCache(std::move(download));
    }
    return command;
}

void Http2DownloaderManager::confirmDiskCache(const std::shared_ptr<LoadingOption>& option,
                                              bool ok) {
    if (_awaitingConfirmation.erase(option) > 0) {
        _diskCache->confirmCache(option->uri.cacheKey, ok);
    }
}

void Http2DownloaderManager::reset() {
    _endUnheard();
    for (const Download& download : _active) {
        if (download->command->isCancelled()) {
            _cancelDownload(*download);
        }
    }
}

void Http2DownloaderManager::_endUnheard() {
    const auto hasEndedUnheard = [](const Download& download) {
        return download->hasEndedUnheard.load(std::memory_order_acquire);
    };
    // One at a time, since a completion may start downloads.
    for (std::vector<Download>* downloads : {&_active, &_onWorker}) {
        for (auto found = std::ranges::find_if(*downloads, hasEndedUnheard);
             found != downloads->end(); found = std::ranges::find_if(*downloads, hasEndedUnheard)) {
            const Download download = *found;
            if (download->endedShortOfMemory.load(std::memory_order_acquire)) {
                try {
                    if (_asksAgainForMemory(download)) {
                        downloads->erase(std::ranges::find(*downloads, download));
                        continue;
                    }
                } catch (const std::bad_alloc&) {
                    return;  // It waits for the next tick, unheard still.
                }
            }
            downloads->erase(found);
            download->stream = nullptr;
            _completeWithoutBody(*download);
        }
    }
}

bool Http2DownloaderManager::_asksAgainForMemory(const Download& download) {
    const auto isWaiting = [&download](const std::vector<Download>& downloads) {
        return std::ranges::find(downloads, download) != downloads.end();
    };
    if (!download->option->retriesPassingFailures || !download->completion ||
        download->command->isCancelled() || isWaiting(_delayed) || isWaiting(_waitingForRoom)) {
        return false;
    }
    _delayed.reserve(_delayed.size() + 1);
    const std::chrono::milliseconds wait = ShortOfMemoryWait(download->timesShortOfMemory++);
    download->askedAgainAt = base::toolkit::Clock::SteadyNow() + wait;
    download->wantsOtherConnection = false;
    download->countsOnRoom = false;
    download->stream = nullptr;
    download->connector = nullptr;
    download->endedShortOfMemory.store(false, std::memory_order_relaxed);
    download->hasEndedUnheard.store(false, std::memory_order_relaxed);
    _delayed.push_back(download);
    common::log2Info(common::kCoreTag,
                     "download of %s ran short of memory: it is asked for again in %lld ms",
                     download->option->uri.text.c_str(), static_cast<long long>(wait.count()));
    tellPassingFailure(*_invoker, download->option, download->command, /*unread=*/false);
    return true;
}

void Http2DownloaderManager::_postToWorker(const Download& download, std::function<void()> step) {
    _onWorker.push_back(download);
    auto guarded = [download, step = std::move(step)] {
        try {
            step();
            return;
        } catch (const std::bad_alloc& error) {
            common::log2Error(common::kCoreTag, "download of %s failed: %s",
                              download->option->uri.text.c_str(), error.what());
            download->endedShortOfMemory.store(true, std::memory_order_relaxed);
        } catch (const std::exception& error) {
            common::log2Error(common::kCoreTag, "download of %s failed: %s",
                              download->option->uri.text.c_str(), error.what());
        }
        download->hasEndedUnheard.store(true, std::memory_order_release);
    };
    try {
        _diskCacheWorker->invoke(MakeCommand(std::move(guarded)), Priority::Normal);
    } catch (...) {
        _onWorker.pop_back();
        throw;
    }
}

void Http2DownloaderManager::_backFromWorker(const Download& download) {
    if (const auto found = std::ranges::find(_onWorker, download); found != _onWorker.end()) {
        _onWorker.erase(found);
    }
}

void Http2DownloaderManager::excute() {
    _settlePending();
    reset();
    _wakeDelayed();
    _wakeForRoom();
    _admitDownloads();
}

void Http2DownloaderManager::_wakeDelayed() {
    if (_delayed.empty()) {
        return;
    }
    const auto now = base::toolkit::Clock::SteadyNow();
    // One at a time, since a completion may start or cancel downloads.
    for (std::size_t index = 0; index < _delayed.size();) {
        const Download download = _delayed[index];
        const bool isCancelled = download->command->isCancelled();
        if (!isCancelled && download->askedAgainAt > now) {
            ++index;
            continue;
        }
        if (isCancelled) {
            _delayed.erase(_delayed.begin() + static_cast<std::ptrdiff_t>(index));
            _completeCancelled(download);
            continue;
        }
        try {
            _makeDownloadCommand(download);
        } catch (const std::bad_alloc&) {
            ++index;  // It waits for the next tick.
            continue;
        }
        _delayed.erase(_delayed.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void Http2DownloaderManager::_waitForRoom(const Download& download, const DownloaderInfo& info) {
    // Room first, so that a download that cannot wait completes as it would have.
    _waitingForRoom.reserve(_waitingForRoom.size() + 1);
    // A body that grew past the room that it lacked before lacks more: so it waits for more, and
    // what waits for room is not asked for again and again for every scrap that comes free.
    download->roomLacked = std::max(download->roomLacked, info.roomLacked);
    download->roomTurn = _nextRoomTurn++;
    download->stream = nullptr;
    download->connector = nullptr;
    _waitingForRoom.push_back(download);
    common::log2Info(common::kCoreTag,
                     "download of %s waits for %llu bytes of room among the bodies to be asked for "
                     "again",
                     download->option->uri.text.c_str(),
                     static_cast<unsigned long long>(download->roomLacked));
}

void Http2DownloaderManager::_wakeForRoom() {
    if (_waitingForRoom.empty()) {
        return;
    }
    const auto isCancelled = [](const Download& download) {
        return download->command->isCancelled();
    };
    // One at a time, since a completion may start or cancel downloads.
    for (auto found = std::ranges::find_if(_waitingForRoom, isCancelled);
         found != _waitingForRoom.end();
         found = std::ranges::find_if(_waitingForRoom, isCancelled)) {
        const Download download = *found;
        _waitingForRoom.erase(found);
        _completeCancelled(download);
    }
    // What those asked for again count on is not free for the next: judged against the free room
    // alone, every one that waits would see the same room, and all but the first be refused again.
    std::uint64_t counted = 0;
    const auto count = [&counted](const auto& downloads) {
        for (const Download& download : downloads) {
            counted += download->countsOnRoom ? download->roomLacked : 0;
        }
    };
    count(_active);
    for (const Queue& queue : _waiting) {
        count(std::views::values(queue));
    }
    const BodyMemory& memory = BodyMemory::process();
    // As the downloads start: by priority, then the nearest to the camera, then the first to wait,
    // so that where room comes back for some, the horizon waits on and not the foreground.
    const auto turnOf = [](const Download& download) {
        const double distance = download->option->distance;
        return std::tuple(download->option->priority,
                          std::isnan(distance) ? std::numeric_limits<double>::infinity() : distance,
                          download->roomTurn);
    };
    std::ranges::stable_sort(_waitingForRoom, {}, turnOf);
    while (!_waitingForRoom.empty()) {
        const Download& next = _waitingForRoom.front();
        // One body may go on past the budget where no other does, as far as its own longest, so
        // that the first in turn goes where nothing counts on the room and none goes on so.
        const bool fits = counted + next->roomLacked <= memory.freeFor(next->room) ||
                          (counted == 0 && !memory.isBeyond());
        if (!fits) {
            return;
        }
        try {
            _makeDownloadCommand(next);
        } catch (const std::bad_alloc&) {
            return;  // It waits for the next tick.
        }
        counted += next->roomLacked;
        next->countsOnRoom = true;
        _waitingForRoom.erase(_waitingForRoom.begin());
    }
}

void Http2DownloaderManager::start() {
    if (_network) {
        return;
    }
    _diskCacheWorker =
        std::make_unique<base::invoke::AsyncInvokableWorker>(/*runPendingOnStop=*/false);
    _diskCacheWorker->start();
    _network =
        std::make_unique<Network>(_diskCache, _trustFile, _networkThreadCount, _maxActiveDownloads);
}

void Http2DownloaderManager::stop() {
    // The threads go first: until then they may still post steps.
    _diskCacheWorker.reset();
    _network.reset();
    clear();
    // Emptied in place: new queues would have to be allocated, which a stop must not need.
    for (auto& queue : _waiting) {
        queue.clear();
    }
    _active.clear();
    _onWorker.clear();
    _delayed.clear();
    _waitingForRoom.clear();
}

void Http2DownloaderManager::_post(std::function<void()> step) {
    invoke(MakeCommand(std::move(step)), Priority::Normal);
    try {
        _invoker->invoke(std::make_shared<Command>(), Priority::Normal);
    } catch (const std::bad_alloc&) {
        // The step is queued all the same: this only wakes a load that waits, which looks again
        // before long.
    }
}

void Http2DownloaderManager::_onTransferEnded(const std::weak_ptr<DownloadParam>& weak,
                                              const std::shared_ptr<ByteArray>& bytes,
                                              const std::shared_ptr<DownloaderInfo>& info) {
    const Download download = weak.lock();
    if (!download) {
        return;
    }
    if (bytes && info) {
        try {
            _post([this, weak, bytes, info] { _onLoadingComplete(weak.lock(), bytes, info); });
            return;
        } catch (const std::bad_alloc&) {
            // Said by the line below.
        }
        common::log2Error(common::kCoreTag, "download of %s failed: %s",
                          download->option->uri.text.c_str(), "its end could not be passed on");
    }
    // Either way, for want of memory: a stream that cannot make its answer gives none.
    download->endedShortOfMemory.store(true, std::memory_order_relaxed);
    download->hasEndedUnheard.store(true, std::memory_order_release);
}

void Http2DownloaderManager::_checkDiskCache(Download download) {
    const std::string key = download->option->uri.cacheKey;
    auto lookUp = [this, key, download] {
        if (download->command->isCancelled()) {
            // Cancelled while it waited for the worker: it leaves its turn to those still wanted.
            _post([this, download] {
                _backFromWorker(download);
                _completeCancelled(download);
            });
            return;
        }
        DiskCacheParam param{.download = download};
        cache::DiskCacheItem& item = download->cacheItem;
        const std::int64_t requestTime = item.requestTime;
        item = _diskCache->findCache(key);
        item.requestTime = requestTime;

        if (item.isFresh()) {
            // Read now, and perhaps changed since it was found.
            item = _diskCache->getCache(key);
            item.requestTime = requestTime;
            if (item.isFresh()) {
                param.needDownload = false;
                param.data = _readCopy(
                    inflateBody(item.data, download->option->longestBody, download->option->uri),
                    download->option->uri, "the service is asked", download->room);
            }
            if (item.data) {
                item.size = item.data->getLength();
                item.data.reset();
            }
        }
        _post([this, param = std::move(param)] { onDiskCacheComplete(param); });
    };
    _postToWorker(download, std::move(lookUp));
}

void Http2DownloaderManager::onDiskCacheComplete(DiskCacheParam param) {
    const Download& download = param.download;
    _backFromWorker(download);
    try {
        // A fresh copy that found no room among the bodies is asked of the service.
        if (!param.needDownload && param.data) {
            _complete(*download, std::move(param.data),
                      makeInfo({DownloaderInfo::DiskCache, "disk cache", true}));
        } else {
            _makeDownloadCommand(download);
        }
    } catch (const std::exception& error) {
        _fail(download, error);
    }
}

void Http2DownloaderManager::_makeDownloadCommand(const Download& download) {
    const double distance = download->option->distance;
    _waiting.at(static_cast<std::size_t>(download->option->priority))
        .try_emplace({std::isnan(distance) ? std::numeric_limits<double>::infinity() : distance,
                      _nextTurn++},
                     download);
}

void Http2DownloaderManager::_admitDownloads() {
    for (auto& queue : _waiting) {
        while (!queue.empty() && _active.size() < _maxActiveDownloads) {
            const Download download = std::move(queue.begin()->second);
            queue.erase(queue.begin());
            _doExcuteCommand(download);
        }
    }
}

void Http2DownloaderManager::_doExcuteCommand(const Download& download) {
    try {
        // A command runs once: one asked for again has run already.
        const bool isWanted = std::exchange(download->hasRun, true)
                                  ? !download->command->isCancelled()
                                  : download->command->excute();
        if (isWanted) {
            _doDownload(download);
            return;
        }
    } catch (const std::exception& error) {
        _fail(download, error);
        return;
    }
    _completeCancelled(download);
}

void Http2DownloaderManager::_completeCancelled(const Download& download) {
    try {
        // The answer first, so that a failure to make it leaves the completion to `_fail`.
        auto body = std::make_shared<ByteArray>();
        auto info = makeInfo({DownloaderInfo::None, "canceled _doExcuteCommand", false});
        const DownloadCompletion completion = std::exchange(download->completion, nullptr);
        completion(body, info);
    } catch (const std::exception& error) {
        _fail(download, error);
    }
}

void Http2DownloaderManager::_doDownload(const Download& download) {
    // The stream holds this function and the download holds the stream, hence the weak pointer.
    auto onEnd = [this, weak = std::weak_ptr(download)](const auto& bytes, const auto& info) {
        _onTransferEnded(weak, bytes, info);
    };

    // Counted as active first, so that a transfer never runs that the books do not know of.
    const LoadingOption& option = *download->option;
    _active.push_back(download);
    try {
        download->connector = &_getConnector(option.uri.host);
        // A copy, since a download that is asked for again needs it again; it has no body.
        download->stream = download->connector->connect(
            {option.uri, std::move(onEnd), option.diskCacheType, download->cacheItem,
             option.timeoutMs, std::exchange(download->wantsOtherConnection, false),
             !option.retriesPassingFailures, option.longestBody, option.shortestBody,
             download->room});
    } catch (...) {
        std::erase(_active, download);
        throw;
    }
}

IConnector& Http2DownloaderManager::_getConnector(const std::string& host) {
    // The network keeps the connectors, since it must stop its threads before they go.
    return _network->getConnector(host);
}

void Http2DownloaderManager::_fail(const Download& download, const std::exception& error) {
    common::log2Error(common::kCoreTag, "download of %s failed: %s",
                      download->option->uri.text.c_str(), error.what());
    if (dynamic_cast<const std::bad_alloc*>(&error)) {
        try {
            if (_asksAgainForMemory(download)) {
                return;
            }
        } catch (const std::bad_alloc&) {
            // Then it ends, as it did.
        }
    }
    _completeWithoutBody(*download);
}

void Http2DownloaderManager::_completeWithoutBody(DownloadParam& download) {
    // Called at once: memory may be short again, and where it is too short even for an empty
    // body, the completion is given none at all, so that its request still ends.
    const DownloadCompletion completion = std::exchange(download.completion, nullptr);
    if (!completion) {
        return;
    }
    std::shared_ptr<ByteArray> body;
    std::shared_ptr<DownloaderInfo> info;
    try {
        body = std::make_shared<ByteArray>();
        info = makeInfo({DownloaderInfo::NotFound, "download canceled", false});
    } catch (const std::bad_alloc&) {
        body = nullptr;
    }
    try {
        completion(body, info);
    } catch (const std::exception&) {
        // The request's owner has said why, where it could.
    }
}

void Http2DownloaderManager::_cancelDownload(DownloadParam& download) {
    if (!download.stream) {
        return;
    }
    try {
        download.connector->disconnect(download.stream);
    } catch (const std::bad_alloc&) {
        // The transfer runs on, and the next `excute` tells it again.
        return;
    }
    download.stream = nullptr;
}

void Http2DownloaderManager::_onLoadingComplete(const Download& download,
                                                const std::shared_ptr<ByteArray>& bytes,
                                                const std::shared_ptr<DownloaderInfo>& info) {
    // The books are done before the completion is posted, since a reader may confirm at once.
    std::erase(_active, download);
    download->countsOnRoom = false;
    try {
        if (_asksAgainLater(download, *info)) {
            return;
        }
        if (info->code == DownloaderInfo::Success &&
            download->option->diskCacheType != DiskCacheType::None) {
            _awaitingConfirmation.insert(download->option);
        }
        if (info->code == DownloaderInfo::StaleCopy && info->fromDiskCache) {
            _serveCachedCopy(download, info);
        } else {
            _complete(*download, bytes, info);
        }
    } catch (const std::exception& error) {
        _fail(download, error);
    }
}

bool Http2DownloaderManager::_asksAgainLater(const Download& download, const DownloaderInfo& info) {
    if (!info.isPassing || download->command->isCancelled()) {
        return false;
    }
    // A body that found no room among the bodies is no failure of the server's: where it is to be
    // asked for again, it waits for that room, with no wait of the server's and nothing told to
    // whoever asked. One that is not asked for again ends so, as it did, since its caller may wait
    // for it on the thread whose readers would give the room back.
    if (info.roomLacked > 0 && download->option->retriesPassingFailures) {
        _waitForRoom(download, info);
        return true;
    }
    // A request that timed out unsent was never processed, whoever asked for it: it goes once more
    // at once, on a connection of its own, since the one that held it would hold it again. Only
    // those that want it are asked for again after waits for the other failures that pass.
    const bool retries = download->option->retriesPassingFailures;
    if (!retries && (!info.wantsOtherConnection || download->passingFailures > 0)) {
        return false;
    }
    // Room first, so that a download that cannot wait completes as it would have.
    _delayed.reserve(_delayed.size() + 1);
    ++download->passingFailures;
    const std::chrono::milliseconds wait =
        retries ? RetryWait(download->passingFailures, info.retryAfterSeconds)
                : std::chrono::milliseconds(0);
    download->askedAgainAt = base::toolkit::Clock::SteadyNow() + wait;
    download->wantsOtherConnection = info.wantsOtherConnection;
    download->stream = nullptr;
    download->connector = nullptr;
    _delayed.push_back(download);
    common::log2Info(common::kCoreTag,
                     "download of %s failed (%s): it is asked for again in %lld ms",
                     download->option->uri.text.c_str(), info.message.c_str(),
                     static_cast<long long>(wait.count()));
    if (retries) {
        tellPassingFailure(*_invoker, download->option, download->command, /*unread=*/false);
    }
    return true;
}

std::shared_ptr<ByteArray> Http2DownloaderManager::_readCopy(std::shared_ptr<ByteArray> copy,
                                                             const base::io::Uri& uri,
                                                             const char* otherwise,
                                                             BodyMemory::Room room) {
    const BodyMemory::ForRoom inRoom(room);
    return BodyMemory::withRoomForCopy(std::move(copy), uri.text, otherwise);
}

void Http2DownloaderManager::_serveCachedCopy(const Download& download,
                                              const std::shared_ptr<DownloaderInfo>& info) {
    const std::string key = download->option->uri.cacheKey;
    auto read = [this, key, download, info] {
        const std::shared_ptr<ByteArray> copy = _diskCache->getCache(key).data;
        // Removed or replaced since: then there is no copy to stand in.
        const bool hasCopy = copy && copy->getLength() > 0;
        const auto bytes =
            hasCopy
                ? _readCopy(inflateBody(copy, download->option->longestBody, download->option->uri),
                            download->option->uri, "it stands in for nothing", download->room)
                : nullptr;
        _post([this, download, info, bytes, hasCopy] {
            _backFromWorker(download);
            try {
                if (bytes) {
                    _complete(*download, bytes, info);
                } else if (hasCopy) {
                    // It had no room: what it stood in for passes.
                    _complete(*download, std::make_shared<ByteArray>(),
                              makeInfo({.code = DownloaderInfo::NotFound,
                                        .message = "no room for its copy",
                                        .isPassing = true}));
                } else {
                    _complete(*download, std::make_shared<ByteArray>(),
                              makeInfo({DownloaderInfo::NotFound, "download canceled", false}));
                }
            } catch (const std::exception& error) {
                _fail(download, error);
            }
        });
    };
    _postToWorker(download, std::move(read));
}

void Http2DownloaderManager::_complete(DownloadParam& download, std::shared_ptr<ByteArray> bytes,
                                       std::shared_ptr<DownloaderInfo> info) {
    // Let go once it is posted, so that what the completion holds is released on this thread, and
    // kept until then, so that a failure to post can still complete.
    _invoker->invoke(
        MakeCommand(std::bind_front(download.completion, std::move(bytes), std::move(info))),
        Priority::Normal);
    download.completion = nullptr;
}

}  // namespace orvex::content::net
