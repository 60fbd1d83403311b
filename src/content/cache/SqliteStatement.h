#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace orvex::content::cache {

/// What each run of a statement may take: its connection's progress handler counts `*left` down,
/// from `steps` at the start of the run.
struct StatementBudget {
    std::int64_t* left = nullptr;
    std::int64_t steps = 0;
};

/// Owns one prepared statement. It is used, and destroyed, under the lock of its connection.
class SqliteStatement {
public:
    /// Returns SQLite's result code.
    int prepare(sqlite3* connection, const char* sql, StatementBudget budget = {});

    /// Starts the statement anew with these parameters, and returns the code of its first step.
    template <class... Values>
    int run(const Values&... values) {
        _reset();
        if (_budget.left) {
            *_budget.left = _budget.steps;
        }
        [[maybe_unused]] int index = 0;
        (_bind(++index, values), ...);
        return step();
    }

    /// Moves to the next row, and returns SQLite's result code.
    int step();

    /// Columns of the current row, counted from 0.
    std::int64_t getInteger(int column) const;
    std::string getText(int column) const;
    bool isNull(int column) const;

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const;
    };

    void _reset();
    void _bind(int index, std::int64_t value);
    void _bind(int index, const std::string& value);

    std::unique_ptr<sqlite3_stmt, Finalizer> _statement;
    StatementBudget _budget;
};

}  // namespace orvex::content::cache
