/*
 * Wraps one SQLite statement: `prepare` compiles it, `run` resets it, refills its step budget,
 * binds its parameters and takes the first step, and `step` moves on. The getters read the row
 * that the last step reached, so they are for use only after it returned SQLITE_ROW.
 */
#include "content/cache/SqliteStatement.h"

#include <sqlite3.h>

namespace orvex::content::cache {

void SqliteStatement::Finalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

int SqliteStatement::prepare(sqlite3* connection, const char* sql, StatementBudget budget) {
    _budget = budget;
    sqlite3_stmt* statement = nullptr;
    const int code = sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr);
    // Frees the statement held before. After a failed prepare this one is null, and `step` answers
    // SQLITE_MISUSE.
    _statement.reset(statement);
    return code;
}

int SqliteStatement::step() {
    return _statement ? sqlite3_step(_statement.get()) : SQLITE_MISUSE;
}

std::int64_t SqliteStatement::getInteger(int column) const {
    return sqlite3_column_int64(_statement.get(), column);
}

std::string SqliteStatement::getText(int column) const {
    const unsigned char* text = sqlite3_column_text(_statement.get(), column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(_statement.get(), column) == SQLITE_NULL;
}

void SqliteStatement::_reset() {
    sqlite3_reset(_statement.get());
}

void SqliteStatement::_bind(int index, std::int64_t value) {
    sqlite3_bind_int64(_statement.get(), index, value);
}

void SqliteStatement::_bind(int index, const std::string& value) {
    // SQLite copies the text, as later steps may outlast the caller's string.
    sqlite3_bind_text(_statement.get(), index, value.c_str(), -1, SQLITE_TRANSIENT);
}

}  // namespace orvex::content::cache
