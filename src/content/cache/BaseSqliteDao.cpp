#include "content/cache/BaseSqliteDao.h"

#include <sqlite3.h>

#include <filesystem>
#include <utility>

#include "base/io/file/File.h"
#include "common/Log.h"
#include "common/StringUtils.h"
#include "content/cache/LogTags.h"
#include "content/cache/SqliteStatement.h"

namespace orvex::content::cache {
namespace {

using base::io::file::File;
using common::StringUtils;

constexpr int kOpenFlags =
    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;

/// SQLite's instructions between two calls of the progress handler.
constexpr int kProgressInterval = 1000;
constexpr std::int64_t kProgressSteps =
    BaseSqliteDao::kMaxStatementInstructions / kProgressInterval;

/// Stops the statement that runs once it has used up what it was given.
int onProgress(void* stepsLeft) {
    return --*static_cast<std::int64_t*>(stepsLeft) < 0 ? 1 : 0;
}

/// These take effect only while the file is empty, and switching to WAL writes its first page.
constexpr const char* kNewFileSettings =
    "PRAGMA auto_vacuum = incremental;"
    "PRAGMA encoding = \"UTF-8\";";
constexpr const char* kJournalSetting = "PRAGMA journal_mode=WAL;";

bool isDamage(int code) {
    const int primary = code & 0xff;  // The extended codes keep the primary one in their low byte.
    // A value past `kMaxValueBytes`, or a statement stopped at `kMaxStatementInstructions`, is none
    // that the program wrote.
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_TOOBIG ||
           primary == SQLITE_INTERRUPT;
}

/// The file in its folder as the system names it. A link may lead to the folder, but not from it to
/// the file: the connection opens nothing through a link.
std::string resolvedPath(const std::string& directory, const std::string& fileName) {
    std::error_code error;
    const auto folder = std::filesystem::canonical(directory, error);
    return error ? StringUtils::StringByAppendingPathComponent(directory, fileName)
                 : (folder / fileName).string();
}

bool isEmptyFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::file_size(path, error) == 0;
}

}  // namespace

BaseSqliteDao::~BaseSqliteDao() {
    BaseSqliteDao::_close();
}

std::string BaseSqliteDao::getDbPath() const {
    if (_dbDirectory.empty() || _dbFileName.empty()) {
        return {};
    }
    return StringUtils::StringByAppendingPathComponent(_dbDirectory, _dbFileName);
}

bool BaseSqliteDao::initializeDb() {
    // SQLite would take an empty path for a private, temporary database.
    return !getDbPath().empty() && File::CreateDirectory(_dbDirectory, true) &&
           (!_useBundle || _createCopyOfDatabase(false)) && _open() && _createTable();
}

bool BaseSqliteDao::close() {
    return _close();
}

bool BaseSqliteDao::_open() {
    if (_isOpen()) {
        return true;
    }

    const std::string path = resolvedPath(_dbDirectory, _dbFileName);
    int code = _observe(sqlite3_open_v2(path.c_str(), &_connection, kOpenFlags, nullptr));
    if (code == SQLITE_OK) {
        code = _configure();
    }
    if (code == SQLITE_OK && isEmptyFile(path)) {
        code = _execute(kNewFileSettings);
    }
    if (code == SQLITE_OK) {
        code = _execute(kJournalSetting);
    }
    if (code != SQLITE_OK) {
        _logError("Failed to open disk cache db", code);
        sqlite3_close(std::exchange(_connection, nullptr));
        return false;
    }
    common::log2Info(kSchemaTag, "DiskCache db(%s) opened.", getDbPath().c_str());
    return true;
}

int BaseSqliteDao::_configure() {
    const int defensive = sqlite3_db_config(_connection, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    const int untrusted =
        sqlite3_db_config(_connection, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    if (defensive != SQLITE_OK || untrusted != SQLITE_OK) {
        return defensive != SQLITE_OK ? defensive : untrusted;
    }
    sqlite3_limit(_connection, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    sqlite3_limit(_connection, SQLITE_LIMIT_SQL_LENGTH, kMaxValueBytes);
    sqlite3_limit(_connection, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_progress_handler(_connection, kProgressInterval, onProgress, &_stepsLeft);
    // Reads the schema first, with the page cache that the header asks for; it lives on page 1.
    const std::string cacheSize = "PRAGMA cache_size = -" + std::to_string(kPageCacheKiB) + ";";
    return _execute(cacheSize.c_str());
}

bool BaseSqliteDao::_close() {
    if (!_isOpen()) {
        return true;
    }

    const int code = sqlite3_close(_connection);
    if (code == SQLITE_OK) {
        common::log2Debug(kSqliteTag, "Db closed");
    } else {
        _logError(code == SQLITE_BUSY ? "DB is currently busy. It will be closed later"
                                      : "failed to close db",
                  code);
        sqlite3_close_v2(_connection);  // Goes with its last statement.
    }
    _connection = nullptr;
    return code == SQLITE_OK;
}

bool BaseSqliteDao::_createCopyOfDatabase(bool overwrite) {
    const std::string path = getDbPath();
    if (File::IsExist(path)) {
        if (!overwrite) {
            return true;
        }
        if (!File::DeleteFile(path)) {
            return false;
        }
    }
    if (_resourceDirectory.empty()) {
        common::log2Error(kSqliteTag, "resourceDirectory is empty");
        return false;
    }
    return File::CopyFile(
        StringUtils::StringByAppendingPathComponent(_resourceDirectory, _dbFileName), path);
}

int BaseSqliteDao::_execute(const char* sql) {
    _stepsLeft = kProgressSteps;
    return _observe(sqlite3_exec(_connection, sql, nullptr, nullptr, nullptr));
}

int BaseSqliteDao::_prepare(SqliteStatement& statement, const char* sql) {
    // Preparing the first statement reads the schema, which runs statements of its own.
    _stepsLeft = kProgressSteps;
    return _observe(statement.prepare(_connection, sql, {&_stepsLeft, kProgressSteps}));
}

int BaseSqliteDao::_observe(int code) {
    if (isDamage(code) && _damageCode == 0) {
        _damageCode = code;
    }
    return code;
}

const char* BaseSqliteDao::_getMessage() const {
    return sqlite3_errmsg(_connection);
}

void BaseSqliteDao::_logError(const char* message, int code) const {
    if (isDamage(code)) {
        return;
    }
    common::log2Error(kSqliteTag, "%s[%d]: message='%s'.", message, code, _getMessage());
}

void BaseSqliteDao::_logErrorOnPrepareStatement(int code) const {
    if (isDamage(code)) {
        return;
    }
    common::log2Error(kSqliteTag, "failed to prepare statement(%d). [%s]", code, _getMessage());
}

}  // namespace orvex::content::cache
