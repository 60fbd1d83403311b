#pragma once

/// The statements of the disk cache's index.
namespace orvex::content::cache::query {

inline constexpr const char* CREATE_VERSION_TABLE =
    "CREATE TABLE cache_schema_version(schema_version INTEGER);";
/// 4 added the checksum, and with it names of their own for the bodies; an index of 3 knows
/// neither, so it is rebuilt.
inline constexpr int kSchemaVersion = 4;
inline constexpr const char* INSERT_VERSION = "INSERT INTO cache_schema_version values (4);";
inline constexpr const char* CREATE_RESPONSE_TABLE =
    "CREATE TABLE cache_response ( key TEXT PRIMARY KEY NOT NULL UNIQUE, "
    "dir TEXT NOT NULL DEFAULT '', size INTEGER NOT NULL DEFAULT 0, "
    "atime INTEGER NOT NULL DEFAULT 0, ctime INTEGER NOT NULL DEFAULT 0, "
    "type INTEGER NOT NULL DEFAULT 0,maxage INTEGER NOT NULL DEFAULT 0, "
    "crc INTEGER NOT NULL DEFAULT 0);";
inline constexpr const char* DROP_VERSION_TABLE = "DROP TABLE IF EXISTS cache_schema_version;";
inline constexpr const char* DROP_RESPONSE_TABLE = "DROP TABLE IF EXISTS cache_response;";
/// Every object that bears one of the names of the cache's tables or stands on one of them, and
/// every table of SQLite's own, such as the statistics that steer its plans. SQLite's names ignore
/// the case of ASCII letters, as `lower` and `LIKE` do.
inline constexpr const char* CHECK_TABLE =
    "SELECT type, name, tbl_name, sql FROM sqlite_master "
    "WHERE lower(name) IN ('cache_schema_version', 'cache_response') "
    "OR lower(tbl_name) IN ('cache_schema_version', 'cache_response') "
    "OR (type = 'table' AND name LIKE 'sqlite\\_%' ESCAPE '\\');";
inline constexpr const char* CHECK_TABLE_SCHEME_VERSION =
    "SELECT schema_version FROM cache_schema_version;";

inline constexpr const char* BEGIN_TRANSACTION = "BEGIN;";
inline constexpr const char* COMMIT_TRANSACTION = "COMMIT;";
inline constexpr const char* ROLLBACK_TRANSACTION = "ROLLBACK;";

inline constexpr const char* CHECK_BY_KEY_QUERY = "SELECT size FROM cache_response WHERE key=?;";
inline constexpr const char* IS_EXIST_QUERY = "SELECT count(*) FROM cache_response WHERE key=?;";
inline constexpr const char* SELECT_BY_KEY_QUERY =
    "SELECT atime, ctime, maxage, type, dir, size, crc FROM cache_response WHERE key=?;";
inline constexpr const char* ENTITYCOUNT_QUERY =
    "SELECT count(*) FROM cache_response where type=?;";
inline constexpr const char* CLEANINGLIST_QUERY =
    "SELECT key, dir, size, atime, ctime, type, crc FROM cache_response where type=? "
    "ORDER BY atime LIMIT ?, ?;";
inline constexpr const char* FILL_BUFFER_QUERY =
    "SELECT key, ctime, atime, maxage, dir, size, crc from cache_response where type=? "
    "ORDER BY atime DESC LIMIT ?, ?;";

inline constexpr const char* INSERT_QUERY =
    "INSERT INTO cache_response (key, dir, size, atime, ctime, type, maxage) "
    "VALUES(?, ?, ?, ?, ?, ?, ?);";
inline constexpr const char* INSERT_OR_REPLACE_QUERY =
    "INSERT OR REPLACE INTO cache_response (key, dir, size, atime, ctime, type, maxage, crc) "
    "VALUES(?, ?, ?, ?, ?, ?, ?, ?);";
inline constexpr const char* UPDATE_QUERY =
    "UPDATE cache_response SET dir=?, size=?, atime=?, ctime=?, maxage=? WHERE key=?;";
inline constexpr const char* UPDATE_SIZE_QUERY = "UPDATE cache_response SET size=? WHERE key=?;";
inline constexpr const char* UPDATE_ACCESS_TIME_QUERY =
    "UPDATE cache_response SET atime=? WHERE key=?;";
inline constexpr const char* DELETE_BY_KEY_QUERY = "DELETE FROM cache_response WHERE key=?;";
inline constexpr const char* INVALIDATE_QUERY = "DELETE FROM cache_response;";
inline constexpr const char* INCREMENTAL_VACUUME = "PRAGMA incremental_vacuum;";
inline constexpr const char* QUICK_CHECK = "PRAGMA quick_check;";

}  // namespace orvex::content::cache::query
