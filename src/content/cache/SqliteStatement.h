#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace orvex::content::cache {

/// Owns one prepared statement. It is used, and destroyed, under the lock of its connection.
class SqliteStatement {
public:
    /// Returns SQLite's result code.
    int prepare(sqlite3* connection, const char* sql);

    /// Starts the statement anew with these parameters, and returns the code of its first step.
    template <class... Values>
    int run(const Values&... values) {
        _reset();
        [[maybe_unused]] int index = 0;
        (_bind(++index, values), ...);
        return step();
    }

    /// Moves to the next row, and returns SQLite's result code.
    int step();

    /// Columns of the current row, counted from 0.
    std::int64_t getInteger(int column) const;
    std::string getText(int column) const;

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const;
    };

    void _reset();
    void _bind(int index, std::int64_t value);
    void _bind(int index, const std::string& value);

    std::unique_ptr<sqlite3_stmt, Finalizer> _statement;
};

}  // namespace orvex::content::cache
