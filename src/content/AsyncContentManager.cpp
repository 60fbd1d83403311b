#include "content/AsyncContentManager.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

#include "base/command/Command.h"
#include "base/compression/Zip.h"
#include "base/concurrency/MemoryBudget.h"
#include "base/toolkit/Clock.h"
#include "common/Log.h"
#include "content/ContentManagerInfo.h"
#include "content/PassingFailure.h"
#include "content/RetryWait.h"
#include "content/asset/AssetManager.h"
#include "content/cache/DiskCache.h"
#include "content/net/BodyMemory.h"
#include "content/net/Http2DownloaderManager.h"
#include "content/reader/ITypeReader.h"

namespace orvex::content {
namespace {

using base::command::Command;
using base::command::MakeCommand;

constexpr std::uint32_t kDefaultBudgetMs = 6;

/// A blocked load is woken by its answer; this only bounds the sleep for one that comes otherwise.
constexpr std::chrono::milliseconds kLongestSleep{16};

/// How long a frame may spend on destroying evicted objects, once it has destroyed one.
constexpr std::chrono::microseconds kReleaseSlice{100};

template <class T>
T popFront(std::deque<T>& queue) {
    T front = std::move(queue.front());
    queue.pop_front();
    return front;
}

std::shared_ptr<ICommand> makeCancelledCommand() {
    return std::make_shared<Command>(base::command::CommandStatus::Cancelled);
}

/// Takes the job's steps out, so that what they hold goes here, and runs its completion.
template <class Job>
void runCompletion(Job& job) {
    const std::function<void()> completion = std::exchange(job.completion, nullptr);
    job.task = nullptr;
    if (completion) {
        completion();
    }
}

/// How many answers in a row that cannot be read a request that retries is asked for again after,
/// before it is answered as one that failed for good.
constexpr std::uint32_t kUnreadAnswersAskedAgain = 3;

/// The answer to a request whose content type has no reader.
std::shared_ptr<IObject> makeUnreadResult() {
    return std::make_shared<ByteArray>();
}

}  // namespace

AsyncContentManager::AsyncContentManager(const ContentManagerOption& option,
                                         std::shared_ptr<asset::AssetManager> assetManager)
    : _option(option),
      _assetManager(std::move(assetManager)),
      _memoryCache(static_cast<std::uint32_t>(option.memoryCacheCapacity)) {}

AsyncContentManager::~AsyncContentManager() {
    release();
}

void AsyncContentManager::initialize() {
    if (std::exchange(_isInitialized, true)) {
        return;
    }
    try {
        _initialize();
    } catch (...) {
        // Taken back whole (no memory, no thread), so that a release finds nothing half made and
        // a later initialisation starts afresh.
        release();
        throw;
    }
}

void AsyncContentManager::_initialize() {
    _diskCache = std::make_shared<cache::DiskCache>(
        _assetManager->getCacheDirectoryPath(), _assetManager->getRootPath(),
        static_cast<DiskCacheSpec>(_option.diskCacheSpec));
    _diskCache->setCacheSaveFrequency(_option.diskCacheSaveFrequency);

    _downloader = std::make_shared<net::Http2DownloaderManager>(
        _diskCache, _option.maxActiveDownloads, _option.networkThreadCount,
        _assetManager->getServiceSettings().trustFile);
    _downloader->setInvoker(&_completionExecutor);
    _downloader->start();

    ContentManagerInfo::GetInstance();

    _nextWorker = 0;
    for (std::int32_t count = std::max(_option.readerWorkerCount, 1); count > 0; --count) {
        _readerWorkers.push_back(
            std::make_unique<base::invoke::AsyncInvokableWorker>(/*runPendingOnStop=*/false));
        _readerWorkers.back()->start();
    }

    common::log2Info(common::kCoreTag, "DownloadManager initialized");
    setExcutionTime(kDefaultBudgetMs);
}

void AsyncContentManager::release() {
    if (!std::exchange(_isInitialized, false)) {
        return;
    }

    // The owner is being torn down, so nothing that is under way may reach it: cancel, then stop
    // the threads that post completions, then drop what they posted.
    for (const RequestPtr& request : _pending) {
        request->command->cancel();
        if (request->again) {
            request->again->cancel();
        }
    }
    if (_downloader) {
        _downloader->release();
    }
    _readerWorkers.clear();
    _dropUnqueued();
    _completionExecutor.clear();
    _readingQueue.clear();
    _deliveryQueue.clear();
    _dropFailed();

    for (const auto& [type, reader] : std::exchange(_typeReaders, {})) {
        reader->release();
    }
    _pending.clear();

    // What the cache has confirmed is committed on a thread of its own: the bodies that wait to
    // be written can keep a busy disk for seconds, and a stop waits for no disk.
    cache::DiskCache::CloseAside(std::exchange(_diskCache, nullptr));
    _evicted.clear();
    _memoryCache.reset();
}

std::shared_ptr<ICommand> AsyncContentManager::load(const LoadingOption& option,
                                                    ContentCallback callback) {
    if (!_isInitialized) {
        return makeCancelledCommand();
    }

    const auto request = std::make_shared<Request>();
    request->option = std::make_shared<LoadingOption>(option);
    request->callback = std::move(callback);
    _limitBody(*request->option);

    // Kept first, and let go where what follows fails, so that a load that throws is neither
    // downloaded for nobody nor answered to a caller who was told that it failed.
    _pending.insert(request);
    try {
        if (_memoryCache.existItem(option.uri.text)) {
            request->command = std::make_shared<base::command::ImmediatelyCommand>();
            request->result = _memoryCache.acquireItem(option.uri.text);
            _deliveryQueue.push_back(request);
        } else {
            request->command = _download(request);
        }
    } catch (...) {
        _pending.erase(request);
        throw;
    }
    return request->command;
}

std::shared_ptr<ICommand> AsyncContentManager::_download(const RequestPtr& request) {
    return _downloader->download(request->option, [this, weak = std::weak_ptr(request)](
                                                      const auto& bytes, const auto& info) {
        if (const RequestPtr pending = weak.lock()) {
            pending->option->downloaderInfo = info;
            if (info && pending->option->onDownloadEnded && !pending->command->isCancelled()) {
                pending->option->onDownloadEnded(*info);
            }
            _onDownloaded(pending, bytes);
        }
    });
}

void AsyncContentManager::_askAgain(const RequestPtr& request) {
    // Made before the request counts as asked for, so that a download that memory is still too
    // short for leaves it waiting as before.
    std::shared_ptr<ICommand> again = _download(request);
    request->isFailed = false;
    request->asksAgain = false;
    if (const auto previous = std::exchange(request->again, std::move(again))) {
        previous->cancel();
    }
}

std::shared_ptr<IObject> AsyncContentManager::loadSync(const LoadingOption& option) {
    if (!_isInitialized) {
        return nullptr;
    }
    if (_memoryCache.existItem(option.uri.text)) {
        return _memoryCache.acquireItem(option.uri.text);
    }

    const auto request = std::make_shared<LoadingOption>(option);
    _limitBody(*request);
    const auto body = std::make_shared<std::optional<std::shared_ptr<ByteArray>>>();
    // No longer than the request's time-out, whatever the downloader does once a transfer has
    // timed out, such as sending it again on another connection.
    const auto deadline =
        base::toolkit::Clock::SteadyNow() + std::chrono::milliseconds(option.timeoutMs);
    const auto download =
        _downloader->download(request, [request, body](const auto& bytes, const auto& info) {
            request->downloaderInfo = info;
            *body = bytes;
            if (info && request->onDownloadEnded) {
                request->onDownloadEnded(*info);
            }
        });
    _waitUntil([&] { return body->has_value() || base::toolkit::Clock::SteadyNow() >= deadline; });
    if (!_isInitialized) {
        return nullptr;
    }
    if (!body->has_value()) {
        return _giveUpLoad(*request, *download);
    }
    if (!**body) {
        // The downloader had no room even for an empty body.
        _downloader->confirmDiskCache(request, false);
        const auto reader = _findReader(option.contentType);
        return reader ? reader->getNullData() : makeUnreadResult();
    }

    const Reading reading = _readSync(request, option.uri.text, **body);
    _downloader->confirmDiskCache(request, reading.isUsable);
    return reading.result;
}

std::shared_ptr<IObject> AsyncContentManager::_giveUpLoad(LoadingOption& request,
                                                          ICommand& download) {
    common::log2Error(common::kCoreTag, "%s did not come within its %u ms: it is given up",
                      request.uri.text.c_str(), request.timeoutMs);
    download.cancel();
    // Its caller hears of a time-out, which passes, and nothing of what the download does later.
    if (const auto onEnded = std::exchange(request.onDownloadEnded, nullptr)) {
        try {
            onEnded(DownloaderInfo{.code = DownloaderInfo::NotFound,
                                   .message = "request time out",
                                   .isPassing = true});
        } catch (const std::bad_alloc&) {
            // Its caller hears of no way that the download ended, as where it made no answer.
        }
    }
    const auto reader = _findReader(request.contentType);
    return reader ? reader->getNullData() : makeUnreadResult();
}

std::shared_ptr<IObject> AsyncContentManager::loadSyncFromDiskCache(const LoadingOption& option) {
    const auto reader = _findReader(option.contentType);
    if (!reader) {
        return makeUnreadResult();
    }

    const std::string& key = option.uri.cacheKey;
    if (_memoryCache.existItem(key)) {
        return _memoryCache.acquireItem(key);
    }

    // Shared with the reader, whose answer may come after this call has returned.
    const auto result = std::make_shared<std::shared_ptr<IObject>>(reader->getNullData());
    const auto item = _isInitialized ? _diskCache->getCache(key) : cache::DiskCacheItem();
    // The copy waits for its reader, which may keep it, as a download's body does.
    const auto copy = item.hasData() ? net::BodyMemory::withRoomForCopy(
                                           base::compression::Zip::CheckAndUncompress(item.data),
                                           option.uri.text, "it is not read")
                                     : nullptr;
    if (copy) {
        _read(reader, copy, std::make_shared<Command>(), [result, reader](const Reading& reading) {
            *result =
                reading.result == reader::ShortOfMemory() ? reader->getNullData() : reading.result;
        });
    }
    return *result;
}

std::shared_ptr<IObject> AsyncContentManager::loadSyncFromMemory(
    const LoadingOption& option, const std::string& key, const std::shared_ptr<ByteArray>& bytes) {
    if (!_isInitialized) {
        return nullptr;
    }
    if (_memoryCache.existItem(key)) {
        return _memoryCache.acquireItem(key);
    }

    const bool usesDiskCache = option.diskCacheType != DiskCacheType::None;
    if (usesDiskCache) {
        cache::DiskCacheItem item;
        item.ctime = item.requestTime = base::toolkit::WallTime::GetCurrentTimeT();
        item.type = option.diskCacheType;
        item.data = bytes;
        _diskCache->addCache(key, std::move(item));
    }

    const Reading reading = _readSync(std::make_shared<LoadingOption>(option), key, bytes);
    if (usesDiskCache) {
        _diskCache->confirmCache(key, reading.isUsable);
    }
    return reading.result;
}

std::shared_ptr<ICommand> AsyncContentManager::requestProcessing(std::function<void()> task,
                                                                 std::function<void()> completion,
                                                                 Priority priority) {
    if (!_isInitialized) {
        return makeCancelledCommand();
    }

    // Both steps travel on to the frame thread, so that what they hold is destroyed there. The
    // completion's command is made here, so that all that the worker has left to do is to queue
    // it; where memory is too short even for that, the job waits for a frame in `_unqueued`.
    // Both count what they reserve and hold in the room of the view that asked, on every thread.
    auto job = std::make_shared<ProcessingJob>();
    // They reserve first out of the room held for what asked, if any.
    job->task = MakeCommand([room = base::concurrency::MemoryBudget::currentRoom(),
                             held = base::concurrency::MemoryBudget::currentHeld(),
                             task = std::move(task)] {
        const base::concurrency::MemoryBudget::ForRoom inRoom(room);
        const base::concurrency::MemoryBudget::ForHeld inHeld(held);
        if (task) {
            task();
        }
    });
    job->completion = [room = base::concurrency::MemoryBudget::currentRoom(),
                       held = base::concurrency::MemoryBudget::currentHeld(),
                       completion = std::move(completion)] {
        const base::concurrency::MemoryBudget::ForRoom inRoom(room);
        const base::concurrency::MemoryBudget::ForHeld inHeld(held);
        if (completion) {
            completion();
        }
    };
    auto finish = MakeCommand([job] { runCompletion(*job); });
    auto command = MakeCommand([this, job, finish = std::move(finish), priority]() mutable {
        const std::shared_ptr<ProcessingJob> ownJob = std::move(job);
        const std::shared_ptr<ICommand> ownFinish = std::move(finish);
        base::invoke::RunGuarded(*ownJob->task);
        try {
            _completionExecutor.invoke(ownFinish, priority);
        } catch (const std::bad_alloc&) {
            _keepUnqueued(ownJob);
        }
    });
    _readerWorkers[_nextWorker++ % _readerWorkers.size()]->invoke(command, priority);
    return command;
}

void AsyncContentManager::_keepUnqueued(const std::shared_ptr<ProcessingJob>& job) {
    job->self = job;
    ProcessingJob* last = _unqueued.load(std::memory_order_relaxed);
    do {
        job->next = last;
    } while (!_unqueued.compare_exchange_weak(last, job.get(), std::memory_order_release,
                                              std::memory_order_relaxed));
}

void AsyncContentManager::_completeUnqueued() {
    for (ProcessingJob* job = _unqueued.exchange(nullptr, std::memory_order_acquire); job;) {
        ProcessingJob* const next = job->next;
        const std::shared_ptr<ProcessingJob> owner = std::move(job->self);
        try {
            runCompletion(*owner);
        } catch (const std::exception& error) {
            // As the completion executor would have said it.
            common::log2Error(common::kCoreTag, "A command failed: %s", error.what());
        }
        job = next;
    }
}

void AsyncContentManager::_dropUnqueued() {
    for (ProcessingJob* job = _unqueued.exchange(nullptr, std::memory_order_acquire); job;) {
        ProcessingJob* const next = job->next;
        job->self.reset();
        job = next;
    }
}

void AsyncContentManager::excute() {
    if (!_isInitialized) {
        return;
    }
    const auto self = weak_from_this().lock();  // A callback may drop the last other owner.

    _cancelUnwantedAgain();
    _downloader->excute();
    _timer.start();
    bool delivered = _answerFailed();
    _completeUnqueued();
    _completionExecutor.excute();
    if (_runReadingQueue() && !_deliveryQueue.empty()) {
        _runDeliveryQueue();
        delivered = true;
    }
    if (delivered) {
        dispatch(base::event::Event(this, ContentEventType::Delivered));
    }
    _releaseEvicted(delivered);
}

void AsyncContentManager::_cancelUnwantedAgain() {
    for (const RequestPtr& request : _pending) {
        if (request->again && request->command->isCancelled()) {
            request->again->cancel();
        }
    }
}

void AsyncContentManager::setExcutionTime(std::uint32_t milliseconds) {
    // The completions leave a millisecond for the two queues, where there is one to leave.
    _budgetMs = milliseconds;
    _completionExecutor.setExcutionTime(milliseconds > 1 ? milliseconds - 1 : 1);
}

void AsyncContentManager::reset() {
    for (const RequestPtr& request : _pending) {
        request->command->cancel();
        if (request->again) {
            request->again->cancel();
        }
    }
    if (_isInitialized) {
        _downloader->reset();
    }
}

void AsyncContentManager::clearMemoryCache() {
    _memoryCache.reset();
}

void AsyncContentManager::forgetMemoryCache(const base::io::Uri& uri) {
    _memoryCache.removeItem(uri.text);
}

void AsyncContentManager::shrinkMemoryCache(const std::function<bool(const IObject&)>& holdsRoom) {
    // What goes is let go as a cache's evictions are, a few in a frame.
    _memoryCache.evictLeastRecent(_evicted, holdsRoom);
}

void AsyncContentManager::clearDiskCache() {
    if (_isInitialized) {
        _diskCache->clear();
    }
}

void AsyncContentManager::addTypeReader(const std::shared_ptr<reader::ITypeReader>& reader) {
    _typeReaders.try_emplace(reader->getContentType(), reader);
    reader->setContentManager(this);
}

std::shared_ptr<reader::ITypeReader> AsyncContentManager::getTypeReader(
    const ContentType& type) const {
    auto reader = _findReader(type);
    if (!reader) {
        throw std::runtime_error("can't find a type");
    }
    return reader;
}

void AsyncContentManager::removeTypeReader(const ContentType& type) {
    if (const auto found = _typeReaders.find(type); found != _typeReaders.end()) {
        _typeReaders.erase(found);
    }
}

bool AsyncContentManager::isIdle() const {
    // Each of those that wait is one of the requests in the table.
    std::size_t waiting = _downloader ? _downloader->getRetryingCount() : 0;
    for (const Request* request = _failed.get(); request; request = request->nextFailed.get()) {
        waiting += request->asksAgain && !request->command->isCancelled();
    }
    return _pending.size() <= waiting;
}

std::int32_t AsyncContentManager::getDiskCacheCount() const {
    return _isInitialized ? _diskCache->getCacheEntitiesCount(DiskCacheType::ShortTerm) : -1;
}

void AsyncContentManager::_limitBody(LoadingOption& option) const {
    if (const auto reader = _findReader(option.contentType)) {
        option.longestBody = std::min(option.longestBody, reader->getLongestBody());
        option.shortestBody = std::min(option.shortestBody, reader->getShortestBody());
    }
}

std::shared_ptr<reader::ITypeReader> AsyncContentManager::_findReader(
    const ContentType& type) const {
    const auto found = _typeReaders.find(type);
    return found == _typeReaders.end() ? nullptr : found->second;
}

void AsyncContentManager::_read(const std::shared_ptr<reader::ITypeReader>& reader,
                                const std::shared_ptr<ByteArray>& bytes,
                                const std::shared_ptr<ICommand>& command,
                                std::function<void(const Reading&)> onRead) {
    // The null data is taken now, since the reader may have been released when it answers; and
    // again then, since a tile reader makes its null data for the tile.
    const auto nullData = reader->getNullData();
    // Nor is what found no room kept in either cache.
    const auto isUsable = [nullData, weak = std::weak_ptr(reader)](const auto& result) {
        const auto alive = weak.lock();
        return result && result != nullData && result != reader::ShortOfMemory() &&
               !(alive && (result == alive->getNullData() || alive->foundNoRoom(result)));
    };
    const auto unanswered = std::make_shared<decltype(onRead)>(std::move(onRead));
    const auto answer = [isUsable, unanswered](const std::shared_ptr<IObject>& result) {
        if (const auto call = std::exchange(*unanswered, nullptr)) {
            call({result, isUsable(result)});
        }
    };

    try {
        reader->read(bytes, command, answer);
    } catch (const std::bad_alloc& error) {
        common::log2Error(common::kCoreTag, "cannot read content of type %s for now: %s",
                          reader->getContentType().getName().c_str(), error.what());
        answer(reader::ShortOfMemory());
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag, "cannot read content of type %s: %s",
                          reader->getContentType().getName().c_str(), error.what());
        answer(nullData);
    }
}

void AsyncContentManager::_onDownloaded(const RequestPtr& request,
                                        std::shared_ptr<ByteArray> bytes) {
    if (request->isFailed) {
        return;
    }
    if (request->command->isCancelled()) {
        _abandon(request);
        return;
    }
    if (!bytes) {
        _fail(request, std::bad_alloc());  // The downloader had no room even for an empty body.
        return;
    }
    request->bytes = std::move(bytes);
    request->bytes->setPosition(0);
    try {
        _readingQueue.push_back(request);
    } catch (const std::exception& error) {
        _fail(request, error);
    }
}

void AsyncContentManager::_startReading(const RequestPtr& request) {
    if (request->command->isCancelled()) {
        _abandon(request);
        return;
    }

    const auto reader = _findReader(request->option->contentType);
    if (!reader) {
        try {
            request->result = makeUnreadResult();
        } catch (const std::exception& error) {
            _fail(request, error);
            return;
        }
        _abandon(request);
        _deliver(request);
        return;
    }

    try {
        reader->setOption(request->option);
        const base::concurrency::MemoryBudget::ForHeld inHeld(request->option->heldRoom);
        _read(reader, std::exchange(request->bytes, nullptr), request->command,
              [this, weak = std::weak_ptr(request)](const Reading& reading) {
                  if (const RequestPtr pending = weak.lock()) {
                      _onRead(pending, reading);
                  }
              });
    } catch (const std::exception& error) {
        _fail(request, error);
    }
}

void AsyncContentManager::_onRead(const RequestPtr& request, const Reading& reading) {
    // What the answer leads to, such as other requests, is not built in the room held for it.
    const base::concurrency::MemoryBudget::ForHeld delivered({});
    if (request->isFailed) {
        return;  // A reader that answers after its start failed.
    }
    if (reading.result == reader::ShortOfMemory()) {
        // Nothing is known of the bytes, which are asked for again: from the disk cache, where a
        // body just downloaded waits unconfirmed.
        _fail(request, std::bad_alloc(), /*logs=*/false);
        return;
    }
    // The work is done, so even a request that was cancelled meanwhile fills the caches; where
    // memory is too short for that, the result is still delivered.
    try {
        if (reading.isUsable && request->option->memoryCache) {
            _memoryCache.addItem(request->option->uri.text, reading.result, _evicted);
        }
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag, "%s is not kept in memory: %s",
                          request->option->uri.text.c_str(), error.what());
    }
    _downloader->confirmDiskCache(request->option, reading.isUsable);
    if (!reading.isUsable && (_asksPastCachedCopy(request, reading.result) ||
                              _asksAgainForUnread(request, reading.result))) {
        return;
    }
    request->timesUnread = 0;

    if (!reading.result || request->command->isCancelled()) {
        _pending.erase(request);
        return;
    }
    request->result = reading.result;
    try {
        _deliveryQueue.push_back(request);
    } catch (const std::exception& error) {
        request->result = nullptr;
        _fail(request, error);
    }
}

bool AsyncContentManager::_asksAgainForUnread(const RequestPtr& request,
                                              const std::shared_ptr<IObject>& result) {
    // A body that a proxy or portal put in place of the content, or a cut one, says nothing of
    // the content itself; a reader that finds one so each time has its answer in the end.
    const LoadingOption& option = *request->option;
    const auto& info = option.downloaderInfo;
    const bool isAnswer =
        info &&
        ((info->code == DownloaderInfo::Success && !info->fromDiskCache) || info->isShortAnswer);
    if (!isAnswer || !option.retriesUnreadAnswers || request->command->isCancelled() ||
        request->timesUnread >= kUnreadAnswersAskedAgain) {
        return false;
    }
    if (const auto reader = _findReader(option.contentType);
        reader && reader->foundNoRoom(result)) {
        return false;  // Its layer asks for it again once there is room.
    }
    const std::chrono::milliseconds wait = RetryWait(++request->timesUnread);
    common::log2Error(common::kCoreTag,
                      "the answer for %s cannot be read: it is asked for again in %lld ms",
                      option.uri.text.c_str(), static_cast<long long>(wait.count()));
    request->isFailed = true;
    request->asksAgain = true;
    request->bytes = nullptr;
    request->result = nullptr;
    request->askAgainAt = base::toolkit::Clock::SteadyNow() + wait;
    request->nextFailed = std::exchange(_failed, request);
    tellPassingFailure(_completionExecutor, request->option, request->command, /*unread=*/true);
    return true;
}

bool AsyncContentManager::_asksPastCachedCopy(const RequestPtr& request,
                                              const std::shared_ptr<IObject>& result) {
    // A copy that the disk cache gave, fresh or vouched for by the server, or that this request
    // itself left there when memory ran short as it was first read, is no answer of the
    // service's: kept, it would answer every later request the same way for its whole age.
    LoadingOption& option = *request->option;
    const auto& info = option.downloaderInfo;
    if (!info || !info->fromDiskCache || option.passesCachedCopy ||
        option.diskCacheType == DiskCacheType::None || request->command->isCancelled()) {
        return false;
    }
    if (const auto reader = _findReader(option.contentType);
        reader && reader->foundNoRoom(result)) {
        return false;
    }
    common::log2Error(common::kCoreTag,
                      "the copy of %s in the disk cache cannot be read: it is dropped, and the "
                      "service is asked",
                      option.uri.text.c_str());
    if (_diskCache) {
        _diskCache->removeCache(option.uri.cacheKey);
    }
    option.passesCachedCopy = true;
    request->isFailed = true;
    request->asksAgain = true;
    request->bytes = nullptr;
    request->result = nullptr;
    request->askAgainAt = base::toolkit::Clock::SteadyNow();
    request->nextFailed = std::exchange(_failed, request);
    return true;
}

void AsyncContentManager::_deliver(const RequestPtr& request) {
    _pending.erase(request);
    if (request->callback && !request->command->isCancelled()) {
        request->callback(request->result);
    }
}

void AsyncContentManager::_fail(const RequestPtr& request, const std::exception& error, bool logs) {
    if (std::exchange(request->isFailed, true)) {
        return;
    }
    request->asksAgain = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
    request->bytes = nullptr;
    request->result = nullptr;
    if (request->asksAgain) {
        // A body just downloaded stays unconfirmed in the disk cache, where the request asked
        // again finds it; it is given up only if the request is.
        request->askAgainAt =
            base::toolkit::Clock::SteadyNow() + ShortOfMemoryWait(request->timesShort++);
        if (logs) {
            common::log2Error(common::kCoreTag, "cannot load %s for now: %s: it is asked for again",
                              request->option->uri.text.c_str(), error.what());
        }
        request->nextFailed = std::exchange(_failed, request);
        return;
    }
    request->timesShort = 0;
    common::log2Error(common::kCoreTag, "cannot load %s: %s", request->option->uri.text.c_str(),
                      error.what());
    _downloader->confirmDiskCache(request->option, false);
    request->bytes = nullptr;
    request->result = nullptr;
    request->nextFailed = std::exchange(_failed, request);
}

bool AsyncContentManager::_answerFailed() {
    // Taken whole, so that what the callbacks fail meanwhile waits for the next frame.
    RequestPtr request = std::exchange(_failed, nullptr);
    bool answered = false;
    const auto now = base::toolkit::Clock::SteadyNow();
    while (request) {
        RequestPtr next = std::exchange(request->nextFailed, nullptr);
        if (request->asksAgain && request->command->isCancelled()) {
            _downloader->confirmDiskCache(request->option, false);
        } else if (request->asksAgain) {
            if (now >= request->askAgainAt) {
                try {
                    _askAgain(request);
                    request = std::move(next);
                    continue;
                } catch (const std::exception&) {
                    request->askAgainAt = now + ShortOfMemoryWait(request->timesShort++);
                }
            }
            // It waits on, with no allocation.
            Request* const waiting = request.get();
            waiting->nextFailed = std::exchange(_failed, std::exchange(request, std::move(next)));
            continue;
        }
        if (!request->command->isCancelled()) {
            try {
                const auto reader = _findReader(request->option->contentType);
                request->result = reader ? reader->getNullData() : makeUnreadResult();
            } catch (const std::bad_alloc&) {
                Request* const waiting = request.get();
                waiting->nextFailed =
                    std::exchange(_failed, std::exchange(request, std::move(next)));
                continue;
            }
            answered = true;
        }
        try {
            _deliver(request);
        } catch (...) {
            // The callback's own exception goes on, as from the delivery queue; the requests
            // after it still wait for their answers.
            _relinkFailed(std::move(next));
            throw;
        }
        request = std::move(next);
    }
    return answered;
}

void AsyncContentManager::_relinkFailed(RequestPtr first) {
    if (!first) {
        return;
    }
    Request* last = first.get();
    while (last->nextFailed) {
        last = last->nextFailed.get();
    }
    last->nextFailed = std::exchange(_failed, std::move(first));
}

void AsyncContentManager::_dropFailed() {
    // One at a time, so that a long list is not let go by recursion.
    for (RequestPtr request = std::exchange(_failed, nullptr); request;) {
        request = std::exchange(request->nextFailed, nullptr);
    }
}

void AsyncContentManager::_abandon(const RequestPtr& request) {
    _downloader->confirmDiskCache(request->option, false);
    _pending.erase(request);
}

bool AsyncContentManager::_runReadingQueue() {
    while (!_readingQueue.empty()) {
        _startReading(popFront(_readingQueue));
        if (_isOverBudget()) {
            return false;
        }
    }
    return true;
}

void AsyncContentManager::_runDeliveryQueue() {
    do {
        _deliver(popFront(_deliveryQueue));
    } while (!_deliveryQueue.empty() && !_isOverBudget());
}

void AsyncContentManager::_releaseEvicted(bool delivered) {
    // At least one a frame, so that the list drains however slowly each object goes; a frame that
    // has handed over loads, which cost it most of its time, lets go of one only.
    using base::toolkit::Clock;
    const auto start = Clock::SteadyNow();
    while (!_evicted.empty()) {
        _evicted.pop_back();
        if (delivered || Clock::SteadyNow() - start >= kReleaseSlice) {
            return;
        }
    }
}

bool AsyncContentManager::_isOverBudget() const {
    return _timer.getElapsedTime() >= _budgetMs;
}

AsyncContentManager::Reading AsyncContentManager::_readSync(
    const std::shared_ptr<LoadingOption>& option, const std::string& key,
    const std::shared_ptr<ByteArray>& bytes) {
    const auto reader = _findReader(option->contentType);
    if (!reader) {
        return {makeUnreadResult(), false};
    }

    const auto answer = std::make_shared<std::optional<Reading>>();
    reader->setOption(option);
    const base::concurrency::MemoryBudget::ForHeld inHeld(option->heldRoom);
    _read(reader, bytes, std::make_shared<Command>(),
          [answer](const Reading& reading) { *answer = reading; });
    _waitUntil([&] { return answer->has_value(); });

    Reading reading = answer->value_or(Reading{});
    if (reading.result == reader::ShortOfMemory()) {
        // A caller that waits has nothing to wait on: it hears the failure.
        reading.result = reader->getNullData();
    }
    if (reading.isUsable && option->memoryCache && !_memoryCache.existItem(key)) {
        _memoryCache.addItem(key, reading.result, _evicted);
    }
    return reading;
}

void AsyncContentManager::_waitUntil(const std::function<bool()>& isDone) {
    // The downloader runs just before the sleep, since the executor may already have used up the
    // command that announced its work.
    while (_isInitialized && !isDone()) {
        _downloader->excute();
        _completionExecutor.waitForCommand(kLongestSleep);
        _completeUnqueued();
        _completionExecutor.excute();
    }
}

std::shared_ptr<IContentManager> factory::CreateAsyncContentManager(
    const ContentManagerOption& option, std::shared_ptr<asset::AssetManager> assetManager) {
    return std::make_shared<AsyncContentManager>(option, std::move(assetManager));
}

}  // namespace orvex::content
