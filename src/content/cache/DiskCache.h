#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/invoke/AsyncInvokableWorker.h"
#include "base/object/ObjectBase.h"
#include "content/cache/DiskCacheBuffer.h"
#include "content/cache/DiskCacheDao.h"
#include "content/cache/DiskCacheFiles.h"
#include "content/cache/DiskCacheItem.h"

namespace orvex::content::cache {

class SqliteStatement;

/// Keeps downloaded bodies between runs: a file for each, and a row in an SQLite index.
///
/// A body is first a temporary file. Once a reader has made sense of it, it is confirmed and joins
/// the pending changes, which are committed together in one transaction when there are enough of
/// them, or sooner when the bodies that they keep in memory fill their room. So an unusable body is
/// never served twice, and the index is written rarely.
///
/// Whenever the process stops, what was committed stays: a row is written only once its file is in
/// place, and a file is removed only once no committed row names it. Files that no row names are
/// swept away at the start. A body is served only if its length and checksum are those of its row,
/// and an index that SQLite finds damaged is made anew, empty, with the bodies.
///
/// Each content manager has its own, all on the same folders and index. Writing happens on the
/// cache's own worker, but for a body that finds no room in memory, which is written on the thread
/// that adds it. Any thread may call it, except while it is being released. A cache that
/// cannot get at its folders or its index stores nothing and finds nothing.
class DiskCache : public base::object::ObjectBase<base::object::IObject> {
public:
    static constexpr int kDefaultSaveFrequency = 40;
    /// Of the bodies that wait to be written, as a whole: temporary ones and confirmed ones. A body
    /// that finds no room waits on the disk alone, and the confirmed bodies are committed to make
    /// room. A tile takes some kB, and 40 changes of the largest fit many times over.
    static constexpr std::uint64_t kMaxWaitingBytes = 32 * 1024 * 1024;
    /// Of the confirmed bodies that wait to be committed on the disk alone: when they reach it,
    /// they are committed, as those in memory are when theirs fill their room.
    static constexpr std::uint64_t kMaxBytesWaitingOnDisk = 32 * 1024 * 1024;
    /// Of the confirmed bodies that wait to be committed, wherever they wait: so a kill loses no
    /// more of what the readers have vouched for, and a stop re-reads no more, than this and the
    /// two bodies that passed their bounds.
    static constexpr std::uint64_t kMaxUncommittedBytes = kMaxWaitingBytes + kMaxBytesWaitingOnDisk;
    static constexpr std::uint64_t kDefaultMinimumFreeBytes = 10'000'000;
    /// The rows of each kind that the index keeps; past its limit, a fifth of it goes.
    static constexpr std::int32_t kShortTermLimit = 40000;
    static constexpr std::int32_t kLongTermLimit = 20000;
    /// Of rows: each kind's limit, and a fifth over it, which a commit may add before the clean-up
    /// that follows it takes that fifth away. A save frequency past a fifth of a limit could add
    /// more; the default is 40.
    static constexpr std::uint64_t kMaxIndexRows = (kShortTermLimit + kLongTermLimit) * 6 / 5;
    /// The most that a file of the index can hold of the cache's writing, 885 MB. A larger one is
    /// damage.
    static constexpr std::uint64_t kMaxIndexFileBytes =
        kMaxIndexRows * DiskCacheDao::kMaxRowFileBytes;

    /// Opens the cache below `cacheDirectory`, which ends with "/".
    DiskCache(const std::string& cacheDirectory, const std::string& rootPath, DiskCacheSpec size);
    ~DiskCache() override;

    /// Reads the entry on the calling thread. The data is the caller's own; there is none when the
    /// key is unknown.
    DiskCacheItem getCache(const std::string& key);

    /// The entry without its body, which is not read: what tells whether the body is fresh and what
    /// revalidates it. An entry without a body has `size` 0. `getCache` reads the body when it is
    /// wanted, and may find it changed or gone by then.
    DiskCacheItem findCache(const std::string& key);

    /// Keeps a copy of the item's data as a temporary entry, until `confirmCache`. Past
    /// `kMaxWaitingBytes` the body is written on the calling thread, and kept on the disk only.
    void addCache(const std::string& key, DiskCacheItem item);

    /// Accepts or discards the key's temporary entry.
    void confirmCache(const std::string& key, bool ok);

    /// Drops the key's entry, whatever became of it: its body is deleted now and its row at the
    /// next commit, in the background. A body of the key that waits for `confirmCache` stays.
    void removeCache(const std::string& key);

    /// Records that the server has vouched for the entry at this time.
    void updateAccessTime(const std::string& key, std::int64_t atime);

    /// The bytes of the bodies that wait in memory to be written: at most `kMaxWaitingBytes`, and
    /// a body more while an access time is recorded.
    std::uint64_t getWaitingBytes() const { return _waitingBytes; }

    /// Blocks until the worker has done everything asked of it so far.
    void waitForWorker();

    /// Commits everything confirmed so far, on the calling thread. Where memory is too short to
    /// wait for the worker, the worker is stopped, dropping what it had queued, and started again.
    void flush();

    /// Removes every body and every row, in the background.
    void clear();

    /// Stops the worker and lets go of the index, for good. What has not been flushed is lost.
    void release();

    /// Flushes and releases the cache on a thread of its own, so that whoever lets go of it, such
    /// as a stop, waits for no disk: a busy one can take seconds to write the bodies that wait.
    /// Where no thread can be had, on the calling thread. Caches made later wait for it before
    /// they open the index, and the process waits for it as it ends; a child forked meanwhile
    /// waits for none of the parent's closings.
    static void CloseAside(std::shared_ptr<DiskCache> cache);

    /// Returns when every cache closed aside before the call has been released, whichever thread
    /// joins its closing.
    static void WaitForClosings();

    /// The committed rows of the type; -1 when the index is closed.
    std::int32_t getCacheEntitiesCount(DiskCacheType type) const;

    /// Deletes every row of the index. The files stay.
    void checkCacheValidity();

    /// The number of pending changes that starts a commit, if their bodies have not filled their
    /// room first; -1 restores the default.
    void setCacheSaveFrequency(int frequency);

    /// While the volume has less room than this, each new body pushes old short-term ones out.
    void setMinimumFreeSpace(std::uint64_t bytes) { _minimumFreeBytes = bytes; }

    /// A compact cache keeps fewer bodies.
    void setCompactCacheStorage(bool compact) { _isCompact = compact; }
    bool usingCompactCacheStorage() const { return _isCompact; }

    std::string getTempFilePath(const std::string& key) const;
    /// Where the body of the key with this checksum lies.
    std::string getFilePath(const std::string& key, int slot, DiskCacheType type,
                            std::uint32_t checksum) const;
    std::string getFilePath(const std::string& key, DiskCacheType type, const std::string& dir,
                            std::uint32_t checksum) const;

private:
    using Items = std::map<std::string, DiskCacheItem>;

    /// What the next commit will write. The items hold their data, which nobody changes.
    struct Changes {
        std::set<std::string> deletions;
        Items additions;
        Items accessTimes;

        std::size_t size() const;
        /// Of the bodies that they keep in memory.
        std::uint64_t bytes() const;
        /// Of the bodies that they name and that wait on the disk alone.
        std::uint64_t diskBytes() const;
    };

    /// What a commit does to the files, which waits until it is known whether the commit holds.
    struct Commit {
        /// The files of rows that it writes: removed if it does not hold.
        std::vector<std::string> newFiles;
        /// The files of rows that it replaces or deletes: removed if it holds.
        std::vector<std::string> oldFiles;
        /// What the buffer learns if it holds.
        std::vector<std::pair<std::string, DiskCacheItem>> stored;
        std::vector<std::string> deleted;
    };

    static std::atomic<int> InstanceCount;

    bool _initialize(const std::string& cacheDirectory, const std::string& rootPath);
    void _initBuffer();
    void _post(std::function<void()> task);

    /// Whether `key` may be looked up: an error where the cache is not initialised, none for an
    /// empty key.
    bool _canLookUp(const std::string& key) const;
    std::optional<DiskCacheItem> _getPending(const std::string& key) const;
    std::optional<DiskCacheItem> _getBuffer(const std::string& key);
    std::optional<DiskCacheItem> _getIndexed(const std::string& key);

    /// Takes room for a body among those waiting; false when there is none.
    bool _reserveWaiting(std::uint64_t bytes);
    void _releaseWaiting(const DiskCacheItem& item);
    void _releaseWaiting(const Items& items);
    /// Writes a body that finds no room, on the calling thread.
    void _addCacheOnDisk(const std::string& key, DiskCacheItem item);

    // On the worker.
    void _addCacheTemp(const std::string& key, const DiskCacheItem& item);
    void _keepTemp(const std::string& key, DiskCacheItem item);
    /// Commits the confirmed bodies that keep bytes in memory, to make room.
    void _commitForRoom();
    void _removeTemp(const std::string& key);
    void _removeStored(const std::string& key);
    void _saveCache(const std::string& key);
    void _recordAccessTime(const std::string& key, std::int64_t atime);
    void _clearAll();
    void _guardFreeSpace();
    void _executeTransactionIfNeed();

    void _executeTransaction();
    void _writeDeletions(const std::set<std::string>& keys, Commit& commit);
    void _writeAdditions(Items& additions, Commit& commit);
    bool _writeAddition(SqliteStatement& insert, const std::string& key, DiskCacheItem& item,
                        Commit& commit);
    void _writeAccessTimes(const Items& accessTimes);
    bool _deleteRow(const std::string& key);
    void _finishCommit(const Commit& commit, bool holds);

    void _clearCacheIfExceedMaxSize(DiskCacheType type);
    void _reduceCacheData(std::int32_t count, DiskCacheType type);

    /// Removes the files of one folder that no row names, and goes on with the next folder in a
    /// later task, so that other work is never held up for long. Where memory is too short, the
    /// sweep ends there, with one line, and the next clean-up starts another.
    void _sweep(int folder);
    void _sweepFolder(int folder);
    bool _isNamedByRow(int folder, const std::string& name);

    /// Makes the index anew, and forgets every stored body, once SQLite has found it damaged.
    void _healIfDamaged();

    const DiskCacheFiles _files;
    DiskCacheBuffer _buffer;
    std::shared_ptr<DiskCacheDao> _dao;
    std::atomic<bool> _isInitialized = false;
    std::atomic<bool> _isCompact = false;
    std::atomic<int> _saveFrequency = kDefaultSaveFrequency;
    std::atomic<std::uint64_t> _minimumFreeBytes = kDefaultMinimumFreeBytes;

    /// Bodies awaiting confirmation. Worker only. Past the room for bodies, one keeps no data: its
    /// size and checksum tell its file.
    Items _temporary;
    /// Of the data of the bodies in `_temporary`, in `_pending`, in a commit or on their way to the
    /// worker.
    std::atomic<std::uint64_t> _waitingBytes = 0;

    /// Against the cache's own worker, which writes out the changes that the downloader worker
    /// and the frame thread leave here. Nothing else is locked while this is held.
    mutable std::mutex _pendingMutex;
    Changes _pending;

    /// Whether a sweep is under way.
    std::atomic<bool> _isSweeping = false;
    /// Seconds since the epoch.
    std::atomic<std::int64_t> _lastSweepEnd = 0;

    base::invoke::AsyncInvokableWorker _worker{/*runPendingOnStop=*/false};
};

}  // namespace orvex::content::cache
