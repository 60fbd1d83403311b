#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/cache/BaseSqliteDao.h"
#include "content/cache/DiskCacheEntity.h"
#include "content/cache/DiskCacheItem.h"
#include "content/cache/SqliteStatement.h"

namespace orvex::content::cache {

/// The index of the disk cache: one row for each stored body. All disk caches of the process share
/// one, which goes with the last of them.
///
/// Any thread. Operations take the index lock themselves, except the transaction and
/// prepared-statement operations, whose caller holds it. While the database is closed, every
/// operation fails.
class DiskCacheDao : public BaseSqliteDao {
public:
    using KeyedItems = std::vector<std::pair<std::string, DiskCacheItem>>;

    /// Of the file, what one row of the cache's writing can take at most: with its key at the value
    /// bound, its record and its key in the key's index each need an overflow page and about 500
    /// bytes in a leaf, and SQLite keeps leaves at least a third full; the interior pages above
    /// them add less than a page. Rows of 4,000-byte keys take 8.8 KiB.
    static constexpr std::uint64_t kMaxRowFileBytes = 12 * 1024;

    static std::shared_ptr<DiskCacheDao> GetInstance();

    /// Also empties the temporary directory: nobody is left to confirm what lies there.
    ~DiskCacheDao() override;

    /// An index of another schema version is rebuilt empty. One that is damaged is made anew.
    bool initializeDb() override;

    /// Whether SQLite has said that the file is damaged since it was last made.
    bool isDamaged();
    /// Replaces a damaged file by an empty index; true when it did.
    bool remakeIfDamaged();
    /// Whether the index has been made empty since the last call, so that no row names any of the
    /// bodies stored before.
    bool takeMadeAnew();
    bool close() override;

    /// Takes the index lock, which is recursive, for as long as the result lives.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> acquireLock();

    void setTempDirectory(std::string directory);

    /// A file of the index larger than this is none that the cache wrote: it is made anew at the
    /// next start, without being read.
    void setMaxFileBytes(std::uint64_t bytes) { _maxFileBytes = bytes; }

    bool beginTransaction();
    /// A commit that fails rolls back.
    bool commitTransaction();
    bool rollbackTransaction();

    bool prepareStatement(SqliteStatement& statement, const char* sql);

    /// These three take the prepared statement of their name, so that a batch can reuse it, and
    /// run only inside a transaction. The insertion also writes the item's checksum.
    bool insertOrUpdate(SqliteStatement& statement, const std::string& key, std::int64_t size,
                        const DiskCacheItem& item);
    bool updateAccessTime(SqliteStatement& statement, const std::string& key, std::int64_t atime);
    bool deleteEntity(SqliteStatement& statement, const std::string& key);

    /// The row's size; 0 without a row, -1 on an error.
    std::int64_t checkByKey(const std::string& key);
    bool isExist(const std::string& key);

    /// The row as an item without data. `code`, if given, tells no row (`SQLITE_DONE`) from a
    /// failure.
    std::optional<DiskCacheItem> selectByKey(const std::string& key, int* code = nullptr);

    /// -1 on an error.
    std::int32_t getCacheEntitiesCount(DiskCacheType type);

    /// Rows of the type, least recently accessed first.
    DiskCacheEntityList selectCleaningList(std::int32_t offset, std::int32_t count,
                                           DiskCacheType type);

    /// The `count` most recently accessed short-term rows, the oldest of them first.
    KeyedItems selectFillBufferList(std::int32_t count);

    /// Returns the new row's id, or 0 when it could not be inserted.
    std::int64_t insertEntity(const std::string& key, std::int64_t size, const DiskCacheItem& item);

    /// Rewrites all of the row but its type.
    bool updateEntity(const std::string& key, std::int64_t size, const DiskCacheItem& item);
    bool updateEntitySize(const std::string& key, std::int64_t size);

    /// Deletes all of the rows or none, and gives their space back.
    bool deleteEntities(const DiskCacheEntityList& entities);
    void invalidateAllEntries();

private:
    enum class Schema { Current, Outdated, Unreadable };

    bool _createTable() override;
    Schema _checkSchema();
    bool _rebuildTables();
    /// Closes the database when it is damaged.
    bool _passesQuickCheck();
    bool _remake();

    /// Whether a write ended with `SQLITE_DONE`; logs `failure` otherwise.
    bool _isDone(int code, const char* failure) const;
    bool _isInTransaction() const;
    bool _endTransaction(const char* sql, const char* verb);

    /// Prepares `sql` in a transaction of its own and commits if `write` says so.
    template <class Write>
    bool _transact(const char* sql, Write write);

    /// The first column of the first row, `otherwise` without a row, and -1 on an error.
    template <class Parameter>
    std::int64_t _selectInteger(const char* sql, const Parameter& parameter,
                                std::int64_t otherwise);

    static std::weak_ptr<DiskCacheDao> _Instance;

    /// The index lock. Against the workers of every view's disk cache, which share the index.
    std::recursive_mutex _mutex;
    std::string _tempDirectory;
    std::uint64_t _maxFileBytes = std::numeric_limits<std::uint64_t>::max();
    bool _isMadeAnew = false;
};

}  // namespace orvex::content::cache
