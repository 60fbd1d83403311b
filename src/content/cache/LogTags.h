#pragma once

namespace orvex::content::cache {

inline constexpr const char* kCacheTag = "DiskCache";
/// Database errors.
inline constexpr const char* kSqliteTag = "SqliteDao";
/// Opening a database and creating its tables.
inline constexpr const char* kSchemaTag = "BASE";

}  // namespace orvex::content::cache
