#include "content/cache/DiskCacheDao.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

#include "base/io/file/File.h"
#include "common/Log.h"
#include "content/cache/DiskCacheQueries.h"
#include "content/cache/LogTags.h"

namespace orvex::content::cache {
namespace {

using common::kCoreTag;
using common::log2Debug;
using common::log2Error;
using common::log2Info;

constexpr std::int64_t kError = -1;

/// The index is one for the process. Against the downloader workers of other content managers,
/// which may open or let go of it at the same time.
std::mutex instanceMutex;

std::int64_t toColumn(DiskCacheType type) {
    return static_cast<std::int64_t>(type);
}

int runInsert(SqliteStatement& statement, const std::string& key, std::int64_t size,
              const DiskCacheItem& item) {
    return statement.run(key, item.dir, size, item.atime, item.ctime, toColumn(item.type),
                         item.maxAge);
}

/// The columns that follow `first` in a row: size, then checksum.
void readBodyColumns(const SqliteStatement& row, int first, DiskCacheItem& item) {
    item.size = static_cast<std::uint64_t>(row.getInteger(first));
    item.checksum = static_cast<std::uint32_t>(row.getInteger(first + 1));
}

/// The files that make up a database in WAL mode.
constexpr const char* kFileSuffixes[] = {"", "-wal", "-shm"};

/// One row of `sqlite_master`. SQLite keeps no text for the indexes that a table's constraints
/// make.
struct SchemaObject {
    std::string type;
    std::string name;
    std::string table;
    std::optional<std::string> sql;

    bool isSameObject(const SchemaObject& other) const {
        return type == other.type && name == other.name && table == other.table;
    }
    bool operator==(const SchemaObject&) const = default;
};

SchemaObject readSchemaObject(const SqliteStatement& row) {
    enum Column { Type, Name, Table, Sql };
    return {row.getText(Type), row.getText(Name), row.getText(Table),
            row.isNull(Sql) ? std::nullopt : std::optional(row.getText(Sql))};
}

/// What the cache's statements leave in `sqlite_master`, as this SQLite words it: they are made
/// once in a database of memory.
const std::vector<SchemaObject>& ownSchema() {
    static const std::vector<SchemaObject> objects = [] {
        std::vector<SchemaObject> made;
        sqlite3* connection = nullptr;
        if (sqlite3_open_v2(":memory:", &connection, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_exec(connection, query::CREATE_VERSION_TABLE, nullptr, nullptr, nullptr);
            sqlite3_exec(connection, query::CREATE_RESPONSE_TABLE, nullptr, nullptr, nullptr);
            SqliteStatement row;
            row.prepare(connection, query::CHECK_TABLE);
            for (int code = row.run(); code == SQLITE_ROW; code = row.step()) {
                made.push_back(readSchemaObject(row));
            }
        }
        sqlite3_close_v2(connection);
        return made;
    }();
    return objects;
}

/// Whether any of the files of the database holds more than `bytes`.
bool isAnyLarger(const std::string& path, std::uint64_t bytes) {
    return std::ranges::any_of(kFileSuffixes, [&](const char* suffix) {
        std::error_code error;
        const auto size = std::filesystem::file_size(path + suffix, error);
        return !error && size > bytes;
    });
}

/// Whether each of the files of the database is missing or a plain file. A link in their place
/// leads to somebody else's file.
bool arePlainFiles(const std::string& path) {
    return std::ranges::all_of(kFileSuffixes, [&](const char* suffix) {
        std::error_code error;
        const auto status = std::filesystem::symlink_status(path + suffix, error);
        return status.type() == std::filesystem::file_type::not_found ||
               status.type() == std::filesystem::file_type::regular;
    });
}

}  // namespace

std::weak_ptr<DiskCacheDao> DiskCacheDao::_Instance;

std::shared_ptr<DiskCacheDao> DiskCacheDao::GetInstance() {
    const std::lock_guard lock(instanceMutex);
    auto dao = _Instance.lock();
    if (!dao) {
        dao = std::make_shared<DiskCacheDao>();
        _Instance = dao;
    }
    return dao;
}

DiskCacheDao::~DiskCacheDao() {
    if (_isOpen()) {
        DiskCacheDao::close();
    }
    if (!_tempDirectory.empty()) {
        // The engine's stop comes here whatever memory is left.
        try {
            base::io::file::File::ClearDirectory(_tempDirectory);
        } catch (const std::exception& error) {
            common::log2Error(kCacheTag, "the cache's temporary folder could not be cleared: %s",
                              error.what());
        }
    }
}

bool DiskCacheDao::initializeDb() {
    const auto lock = acquireLock();
    const bool wasOpen = _isOpen();
    if (!wasOpen && !getDbPath().empty() && !arePlainFiles(getDbPath())) {
        _observe(SQLITE_NOTADB);
        return _remake();
    }
    // Opening would read the whole log, and the check every page of the file.
    if (!wasOpen && !getDbPath().empty() && isAnyLarger(getDbPath(), _maxFileBytes)) {
        _observe(SQLITE_TOOBIG);
        return _remake();
    }
    // A damaged file may open without complaint, and fail only when a page that it lost is read.
    const bool opened = BaseSqliteDao::initializeDb() && (wasOpen || _passesQuickCheck());
    return opened || (_isDamaged() && _remake());
}

bool DiskCacheDao::isDamaged() {
    const auto lock = acquireLock();
    return _isDamaged();
}

bool DiskCacheDao::remakeIfDamaged() {
    const auto lock = acquireLock();
    return _isDamaged() && _remake();
}

bool DiskCacheDao::takeMadeAnew() {
    const auto lock = acquireLock();
    return std::exchange(_isMadeAnew, false);
}

bool DiskCacheDao::close() {
    const auto lock = acquireLock();
    const bool closed = _close();
    log2Info(kCacheTag, "DiskCache db closed.");
    return closed;
}

std::unique_lock<std::recursive_mutex> DiskCacheDao::acquireLock() {
    return std::unique_lock(_mutex);
}

void DiskCacheDao::setTempDirectory(std::string directory) {
    const auto lock = acquireLock();
    _tempDirectory = std::move(directory);
}

bool DiskCacheDao::beginTransaction() {
    if (!_isOpen()) {
        log2Debug(kCoreTag, "Failed to begin transaction! [not opened]");
        return false;
    }
    const int code = _execute(query::BEGIN_TRANSACTION);
    if (code != SQLITE_OK) {
        log2Debug(kCoreTag, "Failed to begin transaction! [%s//%d]", _getMessage(), code);
    }
    return code == SQLITE_OK;
}

bool DiskCacheDao::commitTransaction() {
    if (_endTransaction(query::COMMIT_TRANSACTION, "commit")) {
        return true;
    }
    // Some failures roll back by themselves; the others would leave the transaction open for ever.
    if (_isOpen() && !sqlite3_get_autocommit(_getConnection())) {
        rollbackTransaction();
    }
    return false;
}

bool DiskCacheDao::rollbackTransaction() {
    return _endTransaction(query::ROLLBACK_TRANSACTION, "rollback");
}

bool DiskCacheDao::prepareStatement(SqliteStatement& statement, const char* sql) {
    if (!_isOpen()) {
        return false;
    }
    const int code = _prepare(statement, sql);
    if (code != SQLITE_OK) {
        _logErrorOnPrepareStatement(code);
    }
    return code == SQLITE_OK;
}

bool DiskCacheDao::insertOrUpdate(SqliteStatement& statement, const std::string& key,
                                  std::int64_t size, const DiskCacheItem& item) {
    return _isInTransaction() &&
           _isDone(_observe(statement.run(key, item.dir, size, item.atime, item.ctime,
                                          toColumn(item.type), item.maxAge,
                                          std::int64_t{item.checksum})),
                   "Failed to insert");
}

bool DiskCacheDao::updateAccessTime(SqliteStatement& statement, const std::string& key,
                                    std::int64_t atime) {
    return _isInTransaction() && !key.empty() &&
           _isDone(_observe(statement.run(atime, key)), "failed to update access time");
}

bool DiskCacheDao::deleteEntity(SqliteStatement& statement, const std::string& key) {
    return _isInTransaction() && _isDone(_observe(statement.run(key)), "failed to delete");
}

bool DiskCacheDao::_isInTransaction() const {
    // SQLite ends a transaction by itself on some failures, such as a full disk. What followed
    // would then be committed one statement at a time, before the files that it names are in place.
    return _isOpen() && sqlite3_get_autocommit(_getConnection()) == 0;
}

template <class Parameter>
std::int64_t DiskCacheDao::_selectInteger(const char* sql, const Parameter& parameter,
                                          std::int64_t otherwise) {
    const auto lock = acquireLock();
    SqliteStatement statement;
    if (!prepareStatement(statement, sql)) {
        return kError;
    }
    switch (_observe(statement.run(parameter))) {
        case SQLITE_ROW:
            return statement.getInteger(0);
        case SQLITE_DONE:
            return otherwise;
        default:
            return kError;
    }
}

std::int64_t DiskCacheDao::checkByKey(const std::string& key) {
    return _selectInteger(query::CHECK_BY_KEY_QUERY, key, 0);
}

bool DiskCacheDao::isExist(const std::string& key) {
    return _selectInteger(query::IS_EXIST_QUERY, key, 0) > 0;
}

std::int32_t DiskCacheDao::getCacheEntitiesCount(DiskCacheType type) {
    return static_cast<std::int32_t>(
        _selectInteger(query::ENTITYCOUNT_QUERY, toColumn(type), kError));
}

std::optional<DiskCacheItem> DiskCacheDao::selectByKey(const std::string& key, int* code) {
    enum Column { Atime, Ctime, MaxAge, Type, Dir, Size };

    const auto lock = acquireLock();
    SqliteStatement row;
    const int result =
        prepareStatement(row, query::SELECT_BY_KEY_QUERY) ? _observe(row.run(key)) : SQLITE_ERROR;
    if (code) {
        *code = result;
    }
    if (result != SQLITE_ROW) {
        return std::nullopt;
    }
    DiskCacheItem item(row.getInteger(Ctime), row.getInteger(Atime), row.getInteger(MaxAge),
                       static_cast<DiskCacheType>(row.getInteger(Type)), row.getText(Dir), nullptr);
    readBodyColumns(row, Size, item);
    return item;
}

DiskCacheEntityList DiskCacheDao::selectCleaningList(std::int32_t offset, std::int32_t count,
                                                     DiskCacheType type) {
    enum Column { Key, Dir, Size, Atime, Ctime, Type, Checksum };

    const auto lock = acquireLock();
    DiskCacheEntityList list;
    SqliteStatement row;
    if (!prepareStatement(row, query::CLEANINGLIST_QUERY)) {
        return list;
    }
    for (int code = _observe(row.run(toColumn(type), offset, count)); code == SQLITE_ROW;
         code = _observe(row.step())) {
        auto entity = std::make_shared<DiskCacheEntity>();
        entity->setKey(row.getText(Key));
        entity->setDir(row.getText(Dir));
        entity->setSize(static_cast<std::uint64_t>(row.getInteger(Size)));
        entity->setAtime(row.getInteger(Atime));
        entity->setCtime(row.getInteger(Ctime));
        entity->setType(static_cast<DiskCacheType>(row.getInteger(Type)));
        entity->setChecksum(static_cast<std::uint32_t>(row.getInteger(Checksum)));
        list.addEntity(std::move(entity));
    }
    return list;
}

DiskCacheDao::KeyedItems DiskCacheDao::selectFillBufferList(std::int32_t count) {
    enum Column { Key, Ctime, Atime, MaxAge, Dir, Size };
    constexpr DiskCacheType kType = DiskCacheType::ShortTerm;

    const auto lock = acquireLock();
    KeyedItems items;
    SqliteStatement row;
    if (!prepareStatement(row, query::FILL_BUFFER_QUERY)) {
        return items;
    }
    for (int code = _observe(row.run(toColumn(kType), 0, count)); code == SQLITE_ROW;
         code = _observe(row.step())) {
        DiskCacheItem item(row.getInteger(Ctime), row.getInteger(Atime), row.getInteger(MaxAge),
                           kType, row.getText(Dir), nullptr);
        readBodyColumns(row, Size, item);
        items.emplace_back(row.getText(Key), std::move(item));
    }
    std::ranges::reverse(items);
    return items;
}

template <class Write>
bool DiskCacheDao::_transact(const char* sql, Write write) {
    const auto lock = acquireLock();
    if (!beginTransaction()) {
        return false;
    }
    if (SqliteStatement statement; !prepareStatement(statement, sql) || !write(statement)) {
        rollbackTransaction();
        return false;
    }
    return commitTransaction();
}

std::int64_t DiskCacheDao::insertEntity(const std::string& key, std::int64_t size,
                                        const DiskCacheItem& item) {
    const auto lock = acquireLock();
    const bool inserted = _transact(query::INSERT_QUERY, [&](SqliteStatement& statement) {
        return _isDone(_observe(runInsert(statement, key, size, item)), "failed to insert");
    });
    return inserted ? sqlite3_last_insert_rowid(_getConnection()) : 0;
}

bool DiskCacheDao::updateEntity(const std::string& key, std::int64_t size,
                                const DiskCacheItem& item) {
    return _transact(query::UPDATE_QUERY, [&](SqliteStatement& statement) {
        return _isDone(
            _observe(statement.run(item.dir, size, item.atime, item.ctime, item.maxAge, key)),
            "failed to update");
    });
}

bool DiskCacheDao::updateEntitySize(const std::string& key, std::int64_t size) {
    const auto lock = acquireLock();
    SqliteStatement statement;
    return prepareStatement(statement, query::UPDATE_SIZE_QUERY) &&
           _isDone(_observe(statement.run(size, key)), "failed to update");
}

bool DiskCacheDao::deleteEntities(const DiskCacheEntityList& entities) {
    const auto lock = acquireLock();
    const bool deleted = _transact(query::DELETE_BY_KEY_QUERY, [&](SqliteStatement& statement) {
        return std::ranges::all_of(entities.getEntities(), [&](const auto& entity) {
            return deleteEntity(statement, entity->getKey());
        });
    });
    if (deleted) {
        _execute(query::INCREMENTAL_VACUUME);
    }
    return deleted;
}

void DiskCacheDao::invalidateAllEntries() {
    const auto lock = acquireLock();
    if (!_isOpen()) {
        return;
    }
    if (const int code = _execute(query::INVALIDATE_QUERY); code == SQLITE_OK) {
        _execute(query::INCREMENTAL_VACUUME);
    } else {
        _logError("failed to delete", code);
    }
}

bool DiskCacheDao::_createTable() {
    const Schema schema = _checkSchema();
    if (schema == Schema::Current || (schema == Schema::Outdated && _rebuildTables())) {
        return true;
    }
    _close();
    return false;
}

DiskCacheDao::Schema DiskCacheDao::_checkSchema() {
    // The cache's statements run what the file puts under the names of its tables or on them: a
    // view, a trigger, an index over expressions. So the file must hold there exactly what the
    // cache makes, save for the response table of an older version, which is rebuilt.
    SqliteStatement row;
    if (const int code = _prepare(row, query::CHECK_TABLE); code != SQLITE_OK) {
        _logError("DB check failed!", code);
        return Schema::Unreadable;
    }
    bool hasResponseTable = false;
    bool isResponseTableOwn = false;
    int code = _observe(row.run());
    for (; code == SQLITE_ROW; code = _observe(row.step())) {
        const SchemaObject object = readSchemaObject(row);
        const auto own = std::ranges::find_if(
            ownSchema(), [&](const SchemaObject& mine) { return mine.isSameObject(object); });
        const bool isResponseTable = object.type == "table" && object.name == "cache_response";
        if (own == ownSchema().end() || (*own != object && !isResponseTable)) {
            _observe(SQLITE_CORRUPT);  // None of the cache's making.
            return Schema::Unreadable;
        }
        hasResponseTable = hasResponseTable || isResponseTable;
        isResponseTableOwn = isResponseTableOwn || (isResponseTable && *own == object);
    }
    if (code != SQLITE_DONE) {
        return Schema::Unreadable;
    }
    if (!hasResponseTable) {
        return Schema::Outdated;
    }

    // Without its table the version is none that the cache knows, and the file stays as it is.
    SqliteStatement version;
    if (!prepareStatement(version, query::CHECK_TABLE_SCHEME_VERSION)) {
        return Schema::Unreadable;
    }
    code = _observe(version.run());
    if (_isDamaged()) {
        return Schema::Unreadable;
    }
    if (code == SQLITE_ROW && version.getInteger(0) != query::kSchemaVersion) {
        return Schema::Outdated;
    }
    if (!isResponseTableOwn) {
        _observe(SQLITE_CORRUPT);  // Another version's table under this version's number.
        return Schema::Unreadable;
    }
    return Schema::Current;
}

bool DiskCacheDao::_rebuildTables() {
    // The numbers appear in the log. 3 and 4 are the file's settings, which `_open` has made.
    constexpr std::pair<int, const char*> kSteps[] = {
        {0, query::BEGIN_TRANSACTION},   {1, query::DROP_VERSION_TABLE},
        {2, query::DROP_RESPONSE_TABLE}, {5, query::CREATE_VERSION_TABLE},
        {6, query::INSERT_VERSION},      {7, query::CREATE_RESPONSE_TABLE},
    };

    log2Info(kSchemaTag, "Table not exist. Create table.");
    for (const auto& [number, sql] : kSteps) {
        if (const int code = _execute(sql); code != SQLITE_OK) {
            // A plain error here comes from what the file holds under the tables' names, a
            // virtual table of a module that this SQLite lacks or may not run for an untrusted
            // schema: nothing that the cache made, and it would fail again on every start. A busy,
            // full or failing disk has codes of its own, and leaves the file as it is.
            if ((code & 0xff) == SQLITE_ERROR) {
                _observe(SQLITE_CORRUPT);
            } else {
                log2Error(kSchemaTag, "runtime creation of disk cache db failed! %d [%s//%d]",
                          number, _getMessage(), code);
            }
            if (!sqlite3_get_autocommit(_getConnection())) {
                rollbackTransaction();
            }
            return false;
        }
    }
    if (!commitTransaction()) {
        return false;
    }
    log2Info(kSchemaTag, "Table created.");
    _isMadeAnew = true;
    return true;
}

bool DiskCacheDao::_passesQuickCheck() {
    int code = SQLITE_ERROR;
    std::string first;
    if (SqliteStatement statement; prepareStatement(statement, query::QUICK_CHECK)) {
        code = _observe(statement.run());
        first = code == SQLITE_ROW ? statement.getText(0) : "";
    }
    // One row "ok" when all is well, otherwise a row for each fault.
    if (code == SQLITE_ROW && first == "ok") {
        return true;
    }
    if (code == SQLITE_ROW) {
        _observe(SQLITE_CORRUPT);
    }
    _close();
    return false;
}

bool DiskCacheDao::_remake() {
    log2Error(kSqliteTag, "Disk cache index is damaged [%d]; it is made anew.", _getDamageCode());
    _close();
    const std::string path = getDbPath();
    for (const char* suffix : kFileSuffixes) {
        std::error_code ignored;
        if (std::filesystem::is_directory(
                std::filesystem::symlink_status(path + suffix, ignored))) {
            base::io::file::File::RemoveDirectory(path + suffix);
        } else {
            std::filesystem::remove(path + suffix, ignored);
        }
    }
    _forgetDamage();
    // Bodies stored under the old index are now named by no row.
    _isMadeAnew = true;
    return BaseSqliteDao::initializeDb();
}

bool DiskCacheDao::_isDone(int code, const char* failure) const {
    if (code != SQLITE_DONE) {
        _logError(failure, code);
    }
    return code == SQLITE_DONE;
}

bool DiskCacheDao::_endTransaction(const char* sql, const char* verb) {
    if (!_isOpen()) {
        log2Error(kCoreTag, "Failed to %s transaction! [not opened]", verb);
        return false;
    }
    const int code = _execute(sql);
    if (code != SQLITE_OK && !_isDamaged()) {
        log2Error(kCoreTag, "Failed to %s transaction! [%s//%d]", verb, _getMessage(), code);
    }
    return code == SQLITE_OK;
}

}  // namespace orvex::content::cache
