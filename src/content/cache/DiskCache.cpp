#include "content/cache/DiskCache.h"

#include <sqlite3.h>

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <future>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "base/command/Command.h"
#include "base/io/file/File.h"
#include "base/toolkit/Timer.h"
#include "common/Log.h"
#include "content/cache/DiskCacheDao.h"
#include "content/cache/DiskCacheQueries.h"
#include "content/cache/LogTags.h"

namespace orvex::content::cache {
namespace {

using base::container::ByteArray;
using base::io::file::File;
using common::kCoreTag;
using common::log2Debug;
using common::log2Error;
using common::log2Info;

constexpr const char* kDbFolder = "vectormap/cache/db/";
constexpr const char* kDbFileName = "cache.db";
constexpr const char* kBodiesFolder = "vectormap/cache/diskCacheFiles/";

constexpr std::int32_t kCompactLimit = 10000;
/// Of the limit, removed when it is exceeded.
constexpr double kOverLimitShare = 0.2;

/// Of the short-term rows, removed when space is short.
constexpr double kLowSpaceShare = 0.3;

/// A clean-up sweeps the folders for files that no row names, unless a sweep ended this many
/// seconds ago. Such files come only from a process that stopped half-way, which the sweep at the
/// start deals with, so this is a backstop that need not run often.
constexpr std::int64_t kSweepInterval = 600;

/// Of the buffer, filled at the start; the rest is room for what this run will use.
constexpr double kBufferFillShare = 0.8;

std::size_t bufferCapacity(DiskCacheSpec size) {
    constexpr std::size_t kLow = 2500;
    constexpr std::size_t kMedium = 5000;
    constexpr std::size_t kHigh = 8000;
    return size == DiskCacheSpec::Low ? kLow : size == DiskCacheSpec::High ? kHigh : kMedium;
}

std::int32_t shareOf(double whole, double share) {
    return static_cast<std::int32_t>(whole * share);
}

/// An array has one cursor, so the cache shares none with its callers.
DiskCacheItem withOwnData(DiskCacheItem item) {
    if (item.data) {
        item.data = ByteArray::CopyOf(item.data->asBytes());
    }
    return item;
}

}  // namespace

std::atomic<int> DiskCache::InstanceCount = 0;

std::size_t DiskCache::Changes::size() const {
    return deletions.size() + additions.size() + accessTimes.size();
}

namespace {

std::uint64_t bytesOf(const DiskCacheItem& item) {
    return item.data ? item.data->getLength() : 0;
}

std::uint64_t bytesOf(const std::map<std::string, DiskCacheItem>& items) {
    std::uint64_t bytes = 0;
    for (const auto& [key, item] : items) {
        bytes += bytesOf(item);
    }
    return bytes;
}

}  // namespace

std::uint64_t DiskCache::Changes::bytes() const {
    return bytesOf(additions) + bytesOf(accessTimes);
}

std::uint64_t DiskCache::Changes::diskBytes() const {
    std::uint64_t bytes = 0;
    for (const Items* items : {&additions, &accessTimes}) {
        for (const auto& [key, item] : *items) {
            bytes += item.data ? 0 : item.size;
        }
    }
    return bytes;
}

namespace {

/// The caches that are being closed aside, each on its thread.
///
/// A wait returns once every closing begun before it has ended, whoever joins its thread: a cache
/// made while another wait is under way opens the index after those closings too. Never destroyed,
/// so that a thread still waiting as the process ends waits on something sound; the process's end
/// waits for the closings (`JoinAtExit`). A forked child has none of the parent's threads, so it
/// forgets their closings and waits for none of them.
class Closings {
public:
    static Closings& process() {
        alignas(Closings) static std::byte storage[sizeof(Closings)];
        static Closings& instance = *new (storage) Closings;
        return instance;
    }

    Closings(const Closings&) = delete;
    Closings& operator=(const Closings&) = delete;

    /// False, with nothing done, once the process has waited for its closings as it ends: no one
    /// would wait for a thread started then.
    bool close(std::shared_ptr<DiskCache> cache) {
        const std::lock_guard lock(_mutex);
        if (_isEnding) {
            return false;
        }
        _reapEnded();
        // The room first, so that a thread once started is always kept to be joined.
        _closings.reserve(_closings.size() + 1);
        auto ended = std::make_shared<bool>(false);
        std::thread thread([this, cache = std::move(cache), ended]() mutable {
            closeNow(*cache);
            cache.reset();
            const std::lock_guard endLock(_mutex);
            *ended = true;
            _ended.notify_all();
        });
        _closings.push_back({std::move(thread), std::move(ended), _begun++});
        return true;
    }

    /// With `asTheProcessEnds`, every cache closed aside after it is closed where it is let go of.
    void waitForAll(bool asTheProcessEnds = false) {
        std::unique_lock lock(_mutex);
        _isEnding = _isEnding || asTheProcessEnds;
        const std::uint64_t begun = _begun;
        _ended.wait(lock, [&] {
            return std::ranges::none_of(_closings, [&](const Closing& closing) {
                return closing.order < begun && !*closing.ended;
            });
        });
        _reapEnded();
    }

    static void closeNow(DiskCache& cache) noexcept {
        try {
            cache.flush();
        } catch (const std::exception& error) {
            log2Error(kCacheTag, "the disk cache could not be flushed as it closed: %s",
                      error.what());
        }
        cache.release();
    }

private:
    struct Closing {
        std::thread thread;
        std::shared_ptr<bool> ended;  // Guarded by `_mutex`.
        std::uint64_t order = 0;
    };

    Closings() { ::pthread_atfork(&_beforeFork, &_afterForkInParent, &_afterForkInChild); }

    static void _beforeFork() { process()._mutex.lock(); }
    static void _afterForkInParent() { process()._mutex.unlock(); }

    /// Only the forking thread goes on in the child: the closings' threads are not there to be
    /// joined. It took the lock before the fork, so it lets go of it; the condition is taken
    /// afresh, as it may count waiters that are not there.
    static void _afterForkInChild() {
        Closings& closings = process();
        for (Closing& closing : closings._closings) {
            // Forgotten, neither joined nor detached: its thread is the parent's.
            new (&closing.thread) std::thread();
        }
        closings._closings.clear();
        new (&closings._ended) std::condition_variable();
        closings._mutex.unlock();
    }

    /// Under the mutex. The threads joined here have ended their closing; each only returns.
    void _reapEnded() {
        const auto ended = std::ranges::partition(
            _closings, [](const Closing& closing) { return !*closing.ended; });
        for (auto closing = ended.begin(); closing != ended.end(); ++closing) {
            closing->thread.join();
        }
        _closings.erase(ended.begin(), ended.end());
    }

    std::mutex _mutex;
    std::condition_variable _ended;
    std::vector<Closing> _closings;
    std::uint64_t _begun = 0;
    bool _isEnding = false;
};

/// The process waits, as it ends, for the caches closed aside: what they confirmed is committed.
/// Made before `main`, so that it is destroyed after every static made on the way, which a closing
/// may still use. A cache let go of after it, by a static destroyed later, is closed right there.
struct JoinAtExit {
    JoinAtExit() { Closings::process(); }
    JoinAtExit(const JoinAtExit&) = delete;
    JoinAtExit& operator=(const JoinAtExit&) = delete;
    ~JoinAtExit() { Closings::process().waitForAll(/*asTheProcessEnds=*/true); }
};

const JoinAtExit joinAtExit;

/// The index, once the caches closed aside have let go of it: what they commit is then found, and
/// the sweep at the start takes none of their bodies.
std::shared_ptr<DiskCacheDao> indexAfterClosings() {
    Closings::process().waitForAll();
    return DiskCacheDao::GetInstance();
}

}  // namespace

void DiskCache::CloseAside(std::shared_ptr<DiskCache> cache) {
    if (!cache) {
        return;
    }
    try {
        if (!Closings::process().close(cache)) {
            // The process has ended its wait for the closings: a statics' destructor lets go.
            Closings::closeNow(*cache);
        }
    } catch (const std::exception& error) {
        // No thread or no memory for one: closed here, as a release always was.
        log2Error(kCacheTag, "the disk cache is closed on the thread that lets go of it: %s",
                  error.what());
        Closings::closeNow(*cache);
    }
}

void DiskCache::WaitForClosings() {
    Closings::process().waitForAll();
}

DiskCache::DiskCache(const std::string& cacheDirectory, const std::string& rootPath,
                     DiskCacheSpec size)
    : _files(cacheDirectory, kBodiesFolder),
      _buffer(bufferCapacity(size)),
      _dao(indexAfterClosings()) {
    ++InstanceCount;
    _isInitialized = _initialize(cacheDirectory, rootPath);
    _worker.start();
    if (_isInitialized && InstanceCount == 1) {
        // A process that was killed may have left bodies that no row names.
        _isSweeping = true;
        _post([this] { _sweep(0); });
    }
}

DiskCache::~DiskCache() {
    release();
    log2Info(kCoreTag, "DiskCache destroyed.");
}

bool DiskCache::_canLookUp(const std::string& key) const {
    if (!_isInitialized) {
        log2Error(kCoreTag, "DiskCache not initiallized");
        return false;
    }
    return !key.empty();
}

DiskCacheItem DiskCache::getCache(const std::string& key) {
    if (!_canLookUp(key)) {
        return {};
    }
    if (auto item = _getPending(key)) {
        if (item->data) {
            return withOwnData(std::move(*item));
        }
        // Its body waits on the disk alone, until the commit that is perhaps moving it now.
        if (item->data = _files.readTemp(key, *item); item->data) {
            return std::move(*item);
        }
    }
    if (auto item = _getBuffer(key)) {
        return std::move(*item);
    }
    return _getIndexed(key).value_or(DiskCacheItem{});
}

DiskCacheItem DiskCache::findCache(const std::string& key) {
    if (!_canLookUp(key)) {
        return {};
    }
    if (auto item = _getPending(key)) {
        if (item->data) {
            item->size = item->data->getLength();
            item->data.reset();
        }
        return std::move(*item);
    }
    if (auto item = _buffer.find(key)) {
        if (_files.has(key, *item)) {
            return std::move(*item);
        }
        _buffer.remove(key);
    }
    auto item = _dao->selectByKey(key);
    if (!item) {
        _healIfDamaged();
        return {};
    }
    if (!_files.has(key, *item)) {
        const std::lock_guard lock(_pendingMutex);
        _pending.deletions.insert(key);
        return {};
    }
    _buffer.add(key, *item);
    return std::move(*item);
}

void DiskCache::addCache(const std::string& key, DiskCacheItem item) {
    if (!_isInitialized) {
        log2Debug(kCoreTag, "Add cache failed. Not initialized or closed");
        return;
    }
    if (!item.hasData() || !_reserveWaiting(item.data->getLength())) {
        _addCacheOnDisk(key, std::move(item));
        return;
    }
    const std::uint64_t reserved = item.data->getLength();
    try {
        _post([this, key, item = withOwnData(std::move(item))] { _addCacheTemp(key, item); });
    } catch (...) {
        _waitingBytes -= reserved;  // Else the room would be lost for good.
        throw;
    }
}

bool DiskCache::_reserveWaiting(std::uint64_t bytes) {
    std::uint64_t waiting = _waitingBytes;
    do {
        if (waiting + bytes > kMaxWaitingBytes) {
            return false;
        }
    } while (!_waitingBytes.compare_exchange_weak(waiting, waiting + bytes));
    return true;
}

void DiskCache::_releaseWaiting(const DiskCacheItem& item) {
    _waitingBytes -= bytesOf(item);
}

void DiskCache::_releaseWaiting(const Items& items) {
    _waitingBytes -= bytesOf(items);
}

void DiskCache::_addCacheOnDisk(const std::string& key, DiskCacheItem item) {
    if (key.empty() || !item.hasData()) {
        _post([this, key] { _addCacheTemp(key, {}); });  // Which says that it is not valid.
        return;
    }
    if (!_files.writeTemp(key, *item.data)) {
        log2Info(kCoreTag, "File write failed");
        return;
    }
    item.size = item.data->getLength();
    item.checksum = DiskCacheFiles::Checksum(*item.data);
    item.data.reset();
    _post([this, key, item = std::move(item)]() mutable {
        _keepTemp(key, std::move(item));
        _commitForRoom();
        _guardFreeSpace();
    });
}

void DiskCache::confirmCache(const std::string& key, bool ok) {
    try {
        _post([this, key, ok] { ok ? _saveCache(key) : _removeTemp(key); });
    } catch (const std::exception& error) {
        // The body stays a temporary one, holding its room, until the next start removes it.
        log2Error(kCacheTag, "the body of %s could not be confirmed: %s", key.c_str(),
                  error.what());
    }
}

void DiskCache::removeCache(const std::string& key) {
    if (!_isInitialized || key.empty()) {
        return;
    }
    try {
        _post([this, key] { _removeStored(key); });
    } catch (const std::exception& error) {
        log2Error(kCacheTag, "the body of %s could not be dropped: %s", key.c_str(), error.what());
    }
}

void DiskCache::updateAccessTime(const std::string& key, std::int64_t atime) {
    if (!_isInitialized) {
        log2Error(kCacheTag, "Update access time failed. DB not initialized");
        return;
    }
    {
        const std::lock_guard lock(_pendingMutex);
        if (const auto found = _pending.additions.find(key); found != _pending.additions.end()) {
            found->second.atime = atime;
            return;
        }
    }
    _post([this, key, atime] { _recordAccessTime(key, atime); });
}

void DiskCache::waitForWorker() {
    if (_isInitialized) {
        const auto reached = std::make_shared<std::promise<void>>();
        const auto future = reached->get_future();
        _post([reached] { reached->set_value(); });
        future.wait();
    }
}

void DiskCache::flush() {
    if (!_isInitialized) {
        return;
    }
    try {
        waitForWorker();
    } catch (const std::exception& error) {
        // Stopped instead, which takes no memory, so that the commit below runs alone: what the
        // worker still had queued is dropped, and what waits to be committed is committed. It
        // starts again at once, for a cache that goes on.
        log2Error(kCacheTag, "the disk cache's worker could not be waited for: %s", error.what());
        _worker.stop();
        _worker.start();
    }
    _executeTransaction();
}

void DiskCache::clear() {
    _post([this] { _clearAll(); });
}

void DiskCache::release() {
    if (!_dao) {
        return;
    }
    _worker.release();
    _isInitialized = false;
    --InstanceCount;
    _dao.reset();
    log2Info(kCoreTag, "DiskCache released.");
}

std::int32_t DiskCache::getCacheEntitiesCount(DiskCacheType type) const {
    return _isInitialized ? _dao->getCacheEntitiesCount(type) : -1;
}

void DiskCache::checkCacheValidity() {
    if (_isInitialized) {
        _dao->invalidateAllEntries();
    }
}

void DiskCache::setCacheSaveFrequency(int frequency) {
    _saveFrequency = frequency == -1 ? kDefaultSaveFrequency : frequency;
}

std::string DiskCache::getTempFilePath(const std::string& key) const {
    return _files.getTempFilePath(key);
}

std::string DiskCache::getFilePath(const std::string& key, int slot, DiskCacheType type,
                                   std::uint32_t checksum) const {
    return getFilePath(key, type, DiskCacheFiles::GetDir(slot, type), checksum);
}

std::string DiskCache::getFilePath(const std::string& key, DiskCacheType type,
                                   const std::string& dir, std::uint32_t checksum) const {
    DiskCacheItem item;
    item.type = type;
    item.dir = dir;
    item.checksum = checksum;
    return _files.getFilePath(key, item);
}

bool DiskCache::_initialize(const std::string& cacheDirectory, const std::string& rootPath) {
    if (cacheDirectory.empty()) {
        log2Error(kCoreTag, "cacheDirectory is NULL");
        return false;
    }

    const auto indexLock = _dao->acquireLock();
    _dao->setResourceDirectory(rootPath);
    _dao->setUseBundle(false);
    _dao->setDbDirectory(cacheDirectory + kDbFolder);
    _dao->setDbFileName(kDbFileName);
    log2Debug(kCoreTag, "cache db dir : %s", _dao->getDbDirectory().c_str());
    log2Debug(kCoreTag, "cacheFileDir : %s", _files.getDirectory().c_str());
    log2Debug(kCacheTag, "Slot size : %d", DiskCacheFiles::kSlotCount);

    if (!_files.createFolders() || !File::CreateDirectoryBelow(cacheDirectory, kDbFolder)) {
        return false;
    }
    if (InstanceCount == 1) {
        _files.removeAllTemp();  // What lies there is left over from an earlier run.
    }
    _dao->setTempDirectory(_files.getTempDirectory());
    _dao->setMaxFileBytes(kMaxIndexFileBytes);

    if (!_dao->initializeDb()) {
        log2Error(kCoreTag, "Diskcache db initialize failed");
        return false;
    }
    if (_dao->takeMadeAnew()) {
        _files.removeStored();  // No row names them any more.
    }
    _initBuffer();
    _healIfDamaged();  // Rows that the buffer could not read.
    log2Info(kCoreTag, "DiskCache initialized");
    return true;
}

void DiskCache::_initBuffer() {
    base::toolkit::MillisecondTimer timer;
    timer.start();
    auto rows = _dao->selectFillBufferList(
        shareOf(static_cast<double>(_buffer.getCapacity()), kBufferFillShare));
    for (auto& [key, item] : rows) {
        _buffer.add(key, std::move(item));
    }
    log2Info(kCacheTag, "Buffer initialize elapsed time : %d, buffer size : %d",
             static_cast<int>(timer.getElapsedTime()), static_cast<int>(rows.size()));
}

void DiskCache::_post(std::function<void()> task) {
    if (_isInitialized) {
        _worker.invoke(base::command::MakeCommand(std::move(task)), base::invoke::Priority::Normal);
    }
}

std::optional<DiskCacheItem> DiskCache::_getPending(const std::string& key) const {
    const std::lock_guard lock(_pendingMutex);
    for (const Items* items : {&_pending.additions, &_pending.accessTimes}) {
        if (const auto found = items->find(key); found != items->end()) {
            return found->second;
        }
    }
    return std::nullopt;
}

std::optional<DiskCacheItem> DiskCache::_getBuffer(const std::string& key) {
    auto item = _buffer.find(key);
    if (!item) {
        return std::nullopt;
    }
    item->data = _files.read(key, *item);
    if (!item->data) {
        // Another instance may just have moved the body, so the row gets its own chance.
        _buffer.remove(key);
        return std::nullopt;
    }
    return item;
}

std::optional<DiskCacheItem> DiskCache::_getIndexed(const std::string& key) {
    auto item = _dao->selectByKey(key);
    if (!item) {
        _healIfDamaged();
        return std::nullopt;
    }
    item->data = _files.read(key, *item);
    if (!item->data) {
        // Missing, cut or changed: the row goes, and the key is fetched again.
        const std::lock_guard lock(_pendingMutex);
        _pending.deletions.insert(key);
        return std::nullopt;
    }
    _buffer.add(key, *item);
    return item;
}

void DiskCache::_addCacheTemp(const std::string& key, const DiskCacheItem& item) {
    if (key.empty() || !item.hasData()) {
        log2Debug(kCoreTag, "entity is not valid");
        _releaseWaiting(item);
        return;
    }
    bool isKept = false;
    try {
        if (_files.writeTemp(key, *item.data)) {
            _keepTemp(key, item);
            isKept = true;
        } else {
            log2Info(kCoreTag, "File write failed");
        }
    } catch (const std::bad_alloc& error) {
        // Its temporary file, if written, goes at the next start, as an unconfirmed one does.
        log2Error(kCacheTag, "the body of %s could not be kept: %s", key.c_str(), error.what());
    }
    if (!isKept) {
        _releaseWaiting(item);  // Else its room would be lost for good.
    }
    _guardFreeSpace();
}

void DiskCache::_keepTemp(const std::string& key, DiskCacheItem item) {
    if (const auto found = _temporary.find(key); found != _temporary.end()) {
        _releaseWaiting(found->second);
        found->second = std::move(item);
    } else {
        _temporary.emplace(key, std::move(item));
    }
}

void DiskCache::_commitForRoom() {
    std::unique_lock lock(_pendingMutex);
    const bool isHolding = _pending.bytes() > 0;
    lock.unlock();
    if (isHolding) {
        _executeTransaction();
    }
}

void DiskCache::_removeTemp(const std::string& key) {
    if (auto entry = _temporary.extract(key)) {
        _releaseWaiting(entry.mapped());
        _files.removeTemp(key);
    }
}

void DiskCache::_removeStored(const std::string& key) {
    {
        const std::lock_guard lock(_pendingMutex);
        for (Items* items : {&_pending.additions, &_pending.accessTimes}) {
            if (const auto found = items->find(key); found != items->end()) {
                _releaseWaiting(found->second);
                items->erase(found);
            }
        }
    }
    _buffer.remove(key);
    try {
        // Its row, which no longer names a body, goes with the next commit's deletions.
        if (const auto row = _dao->selectByKey(key)) {
            _files.remove(key, *row);
            const std::lock_guard lock(_pendingMutex);
            _pending.deletions.insert(key);
        }
    } catch (const std::exception& error) {
        log2Error(kCacheTag, "the body of %s could not be dropped: %s", key.c_str(), error.what());
        return;
    }
    _executeTransactionIfNeed();
}

void DiskCache::_saveCache(const std::string& key) {
    if (auto entry = _temporary.extract(key)) {
        const std::lock_guard lock(_pendingMutex);
        // That was the time of the body being replaced.
        if (const auto found = _pending.accessTimes.find(key);
            found != _pending.accessTimes.end()) {
            _releaseWaiting(found->second);
            _pending.accessTimes.erase(found);
        }
        if (const auto found = _pending.additions.find(key); found != _pending.additions.end()) {
            _releaseWaiting(found->second);
            found->second = std::move(entry.mapped());
        } else {
            // The node itself moves, so that nothing is allocated: a body that memory was too
            // short for here was lost with its room.
            _pending.additions.insert(std::move(entry));
        }
    }
    _executeTransactionIfNeed();
}

void DiskCache::_recordAccessTime(const std::string& key, std::int64_t atime) {
    DiskCacheItem item = getCache(key);
    if (!item.hasData()) {
        return;
    }
    item.atime = atime;
    // Beyond the room for bodies, this one goes into the index at once. Counted once it is kept,
    // so that an entry that memory is too short for takes no room.
    const std::uint64_t bytes = bytesOf(item);
    {
        const std::lock_guard lock(_pendingMutex);
        if (const auto found = _pending.accessTimes.find(key);
            found != _pending.accessTimes.end()) {
            _releaseWaiting(found->second);
            found->second = std::move(item);
        } else {
            _pending.accessTimes.emplace(key, std::move(item));
        }
        _waitingBytes += bytes;
    }
    _executeTransactionIfNeed();
}

void DiskCache::_clearAll() {
    const auto indexLock = _dao->acquireLock();
    {
        const std::lock_guard lock(_pendingMutex);
        _releaseWaiting(_pending.additions);
        _releaseWaiting(_pending.accessTimes);
        _pending = {};
    }
    _releaseWaiting(_temporary);
    _temporary.clear();
    _buffer.clear();
    _files.removeAll();
    _dao->invalidateAllEntries();
}

void DiskCache::_guardFreeSpace() {
    const auto freeBytes = _files.getFreeSpace();
    if (freeBytes && *freeBytes < _minimumFreeBytes) {
        log2Info(kCacheTag, "Free space : %lu bytes. Reduce cache size.",
                 static_cast<unsigned long>(*freeBytes));
        const std::int32_t rows = _dao->getCacheEntitiesCount(DiskCacheType::ShortTerm);
        _reduceCacheData(shareOf(rows, kLowSpaceShare), DiskCacheType::ShortTerm);
        _healIfDamaged();
    }
}

void DiskCache::_executeTransactionIfNeed() {
    std::unique_lock lock(_pendingMutex);
    const bool isDue = std::cmp_greater_equal(_pending.size(), _saveFrequency.load()) ||
                       (_waitingBytes >= kMaxWaitingBytes && _pending.bytes() > 0) ||
                       _pending.diskBytes() >= kMaxBytesWaitingOnDisk;
    lock.unlock();
    if (isDue) {
        _executeTransaction();
    }
}

void DiskCache::_executeTransaction() {
    const auto indexLock = _dao->acquireLock();
    if (!_dao->beginTransaction()) {
        _healIfDamaged();
        return;
    }

    Changes changes;
    {
        const std::lock_guard lock(_pendingMutex);
        std::swap(changes, _pending);
    }
    // Whatever becomes of them, the bodies no longer wait once the commit has run.
    const std::uint64_t waiting = changes.bytes();
    Commit commit;
    bool holds = false;
    try {
        // So that recording what has been written cannot throw once it has been written.
        const std::size_t entries = changes.deletions.size() + changes.additions.size();
        commit.newFiles.reserve(entries);
        commit.oldFiles.reserve(entries);
        commit.stored.reserve(entries);
        commit.deleted.reserve(entries);

        _writeDeletions(changes.deletions, commit);
        _writeAdditions(changes.additions, commit);
        _writeAccessTimes(changes.accessTimes);
        holds = _dao->commitTransaction();
    } catch (const std::exception& error) {
        // Memory that ran out part of the way: what this commit held is given up, as a cache may,
        // and the index goes back to where it was. Left inside the transaction, it would refuse
        // every commit after it.
        log2Error(kCoreTag, "the disk cache's changes could not be written: %s", error.what());
        _dao->rollbackTransaction();
    }
    _waitingBytes -= waiting;
    try {
        _finishCommit(commit, holds);
    } catch (const std::exception& error) {
        // Files that it could not remove are swept away by a later clean-up.
        log2Error(kCoreTag, "the disk cache could not finish a commit: %s", error.what());
    }
    changes = {};
    if (holds) {
        _clearCacheIfExceedMaxSize(DiskCacheType::ShortTerm);
        _clearCacheIfExceedMaxSize(DiskCacheType::LongTerm);
    }
    _healIfDamaged();
}

void DiskCache::_writeDeletions(const std::set<std::string>& keys, Commit& commit) {
    for (const std::string& key : keys) {
        try {
            // Another instance may have stored the key again since its file was missed.
            const auto row = _dao->selectByKey(key);
            if (row && !_files.read(key, *row) && _deleteRow(key)) {
                commit.oldFiles.push_back(_files.getFilePath(key, *row));
                commit.deleted.push_back(key);
            }
        } catch (const std::exception&) {
            log2Info(kCoreTag, "No Data entry cleanup failed");
        }
    }
}

/// Leaves in `additions` those that were stored.
void DiskCache::_writeAdditions(Items& additions, Commit& commit) {
    SqliteStatement insert;
    _dao->prepareStatement(insert, query::INSERT_OR_REPLACE_QUERY);  // If not, each entry fails.
    for (auto entry = additions.begin(); entry != additions.end();) {
        bool isStored = false;
        try {
            isStored = _writeAddition(insert, entry->first, entry->second, commit);
        } catch (const std::exception&) {
            // Nothing throws once the row is written, so no row names what this left. A body that
            // it may have moved into place is swept away later.
            log2Info(kCacheTag, "Cache confirm failed");
            _files.removeTemp(entry->first);
        }
        entry = isStored ? std::next(entry) : additions.erase(entry);
    }
}

bool DiskCache::_writeAddition(SqliteStatement& insert, const std::string& key, DiskCacheItem& item,
                               Commit& commit) {
    // A later download of the key, which nobody has confirmed, may have replaced the file.
    const std::lock_guard fileLock(DiskCacheFiles::FileAccessLock);
    if (!_files.isTemp(key, item)) {
        log2Debug(kCacheTag, "Cache temp file not exist.");
        return false;
    }

    if (item.data) {  // Otherwise its size and checksum are those of its file already.
        item.size = item.data->getLength();
        item.checksum = DiskCacheFiles::Checksum(*item.data);
    }
    item.dir = DiskCacheFiles::GetDir(DiskCacheFiles::NextSlot(), item.type);
    const std::string path = _files.getFilePath(key, item);
    // The body that the key's row names until the commit. The same name holds the same bytes.
    const auto old = _dao->selectByKey(key);
    const std::string oldPath = old ? _files.getFilePath(key, *old) : std::string();
    // Then the commit neither adds nor removes a file, whether it holds or not.
    const bool isSameFile = path == oldPath;

    if (isSameFile && _files.holds(path, item)) {
        // Renaming over it would gain nothing, and some file systems write a replaced file out at
        // once.
        _files.removeTemp(key);
    } else if (!_files.store(key, item)) {
        log2Debug(kCacheTag, "File move failed");
        _files.removeTemp(key);
        return false;
    }
    if (!_dao->insertOrUpdate(insert, key, static_cast<std::int64_t>(item.size), item)) {
        log2Info(kCacheTag, "Insert or update cache failed.");
        if (!isSameFile) {
            _files.removeFile(path);
        }
        return false;
    }
    if (!isSameFile) {
        commit.newFiles.push_back(path);
        if (!oldPath.empty()) {
            commit.oldFiles.push_back(oldPath);
        }
    }
    commit.stored.emplace_back(key, item);
    return true;
}

void DiskCache::_writeAccessTimes(const Items& accessTimes) {
    SqliteStatement update;
    _dao->prepareStatement(update, query::UPDATE_ACCESS_TIME_QUERY);  // If not, each entry fails.
    for (const auto& [key, item] : accessTimes) {
        if (!_dao->updateAccessTime(update, key, item.atime)) {
            log2Info(kCacheTag, "Update access time failed.");
        }
        if (!_buffer.updateAccessTime(key, item.atime)) {
            _buffer.add(key, item);
        }
    }
}

bool DiskCache::_deleteRow(const std::string& key) {
    SqliteStatement statement;
    if (!_dao->prepareStatement(statement, query::DELETE_BY_KEY_QUERY) ||
        !_dao->deleteEntity(statement, key)) {
        log2Debug(kCoreTag, "Delete no data entry failed.");
        return false;
    }
    return true;
}

void DiskCache::_finishCommit(const Commit& commit, bool holds) {
    // A file may be both new and old: a body written again under the name that it had.
    const auto isIn = [](const std::vector<std::string>& paths, const std::string& path) {
        return std::ranges::find(paths, path) != paths.end();
    };
    const std::lock_guard fileLock(DiskCacheFiles::FileAccessLock);
    if (!holds) {
        log2Info(kCacheTag, "Rollback transaction.");
        for (const std::string& path : commit.newFiles) {
            if (!isIn(commit.oldFiles, path)) {
                _files.removeFile(path);
            }
        }
        return;
    }
    for (const std::string& path : commit.oldFiles) {
        if (!isIn(commit.newFiles, path)) {
            _files.removeFile(path);
        }
    }
    for (const std::string& key : commit.deleted) {
        _buffer.remove(key);
    }
    for (const auto& [key, item] : commit.stored) {
        _buffer.add(key, item);
    }
}

void DiskCache::_clearCacheIfExceedMaxSize(DiskCacheType type) {
    const std::int32_t fullLimit =
        type == DiskCacheType::ShortTerm ? kShortTermLimit : kLongTermLimit;
    const std::int32_t limit = _isCompact ? kCompactLimit : fullLimit;
    if (_dao->getCacheEntitiesCount(type) > limit) {
        _reduceCacheData(shareOf(limit, kOverLimitShare), type);
    }
}

void DiskCache::_reduceCacheData(std::int32_t count, DiskCacheType type) {
    // Under the index lock no other clean-up runs, and no commit renews one of the chosen rows.
    const auto indexLock = _dao->acquireLock();
    const DiskCacheEntityList oldest = _dao->selectCleaningList(0, count, type);
    if (oldest.getEntities().empty()) {
        return;
    }
    log2Info(kCoreTag, "Reduce disk cache");
    if (_dao->deleteEntities(oldest)) {
        const std::lock_guard fileLock(DiskCacheFiles::FileAccessLock);
        for (const auto& entity : oldest.getEntities()) {
            DiskCacheItem item;
            item.type = entity->getType();
            item.dir = entity->getDir();
            item.checksum = entity->getChecksum();
            _files.remove(entity->getKey(), item);
        }
    }
    const std::int64_t now = base::toolkit::WallTime::GetCurrentTimeT();
    if (now - _lastSweepEnd >= kSweepInterval && !_isSweeping.exchange(true)) {
        try {
            _post([this] { _sweep(0); });
        } catch (const std::bad_alloc&) {
            _isSweeping = false;  // Else no sweep would start again; the next clean-up starts it.
            throw;
        }
    }
}

void DiskCache::_sweep(int folder) {
    try {
        _sweepFolder(folder);
        if (folder + 1 < DiskCacheFiles::kBodyFolderCount) {
            _post([this, folder] { _sweep(folder + 1); });
            return;
        }
    } catch (const std::bad_alloc& error) {
        // A sweep that never ended would keep every later one from starting: this one ends here,
        // and the next clean-up sweeps again.
        log2Error(kCacheTag, "the sweep of the bodies' folders stopped: %s", error.what());
    }
    _lastSweepEnd = base::toolkit::WallTime::GetCurrentTimeT();
    _isSweeping = false;
}

void DiskCache::_sweepFolder(int folder) {
    // Each lock is held for this many files at most.
    constexpr std::size_t kBatch = 256;

    const std::vector<std::string> names = _files.listFolder(folder);
    for (std::size_t first = 0; first < names.size(); first += kBatch) {
        // Under the index lock no commit is half done, so a file is either named by a row or by
        // none for good.
        const auto indexLock = _dao->acquireLock();
        const std::lock_guard fileLock(DiskCacheFiles::FileAccessLock);
        for (std::size_t i = first; i < std::min(names.size(), first + kBatch); ++i) {
            if (!_isNamedByRow(folder, names[i])) {
                _files.removeFile(_files.getFolderPath(folder) + names[i]);
            }
        }
    }
}

bool DiskCache::_isNamedByRow(int folder, const std::string& name) {
    const auto key = DiskCacheFiles::GetKey(name);
    if (!key) {
        return false;
    }
    int code = 0;
    const auto row = _dao->selectByKey(*key, &code);
    if (!row) {
        return code != SQLITE_DONE;  // When the index cannot say, the file stays.
    }
    return _files.getFilePath(*key, *row) == _files.getFolderPath(folder) + name;
}

void DiskCache::_healIfDamaged() {
    const auto indexLock = _dao->acquireLock();
    if (!_dao->remakeIfDamaged()) {
        return;
    }
    _dao->takeMadeAnew();
    _files.removeStored();
    _buffer.clear();
    const std::lock_guard lock(_pendingMutex);
    _pending.deletions.clear();
}

}  // namespace orvex::content::cache
