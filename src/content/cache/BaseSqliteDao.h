#pragma once

#include <cstdint>
#include <string>

struct sqlite3;

namespace orvex::content::cache {

class SqliteStatement;

/// Locates, opens and closes one SQLite database.
///
/// The file is the program's own, but a damaged disk or another program may have changed it, so it
/// is trusted for its rows and nothing else: the connection runs none of the functions with side
/// effects that the file's schema may name, keeps its page cache to a size of its own, reads no
/// value longer than `kMaxValueBytes`, lets no statement run longer than
/// `kMaxStatementInstructions`, and opens no file through a link. A statement that meets a bound
/// fails as one that meets damage does.
///
/// The connection does no locking of its own, so a derived class serialises every use of it.
/// SQLite's process-wide configuration belongs to the host and is left alone.
class BaseSqliteDao {
public:
    /// Of a text or a blob, and of a row as a whole. The rows of the program's databases hold
    /// names, which are file names and so at most 255 bytes.
    static constexpr int kMaxValueBytes = 4096;
    /// Of SQLite's instructions, what one run of a statement may take. The costliest statement of
    /// a full disk cache, the check of its 60,000 rows, takes 1.2 million; a simple loop runs
    /// about 60 million in a second.
    static constexpr std::int64_t kMaxStatementInstructions = 50'000'000;
    /// The page cache of the connection, in KiB. The file's header may suggest another.
    static constexpr int kPageCacheKiB = 2048;

    BaseSqliteDao() = default;
    BaseSqliteDao(const BaseSqliteDao&) = delete;
    BaseSqliteDao& operator=(const BaseSqliteDao&) = delete;
    virtual ~BaseSqliteDao();

    /// Whether a missing database starts as a copy of the one in the resource directory.
    void setUseBundle(bool useBundle) { _useBundle = useBundle; }
    void setResourceDirectory(std::string directory) { _resourceDirectory = std::move(directory); }

    void setDbDirectory(std::string directory) { _dbDirectory = std::move(directory); }
    void setDbFileName(std::string fileName) { _dbFileName = std::move(fileName); }
    const std::string& getDbDirectory() const { return _dbDirectory; }

    /// Empty until both the directory and the file name are set.
    std::string getDbPath() const;

    /// Opens the database, unless it is open, and brings its tables up to date.
    virtual bool initializeDb();
    virtual bool close();

protected:
    virtual bool _open();
    virtual bool _close();
    virtual bool _createTable() = 0;

    bool _createCopyOfDatabase(bool overwrite);

    bool _isOpen() const { return _connection != nullptr; }
    sqlite3* _getConnection() const { return _connection; }

    /// Runs statements that take no parameters, and returns SQLite's result code.
    int _execute(const char* sql);
    /// Prepares a statement whose every run gets `kMaxStatementInstructions` afresh.
    int _prepare(SqliteStatement& statement, const char* sql);

    /// Passes a result code through, and remembers it when it says that the file is damaged, or
    /// that it made a statement meet one of the bounds.
    int _observe(int code);
    bool _isDamaged() const { return _damageCode != 0; }
    int _getDamageCode() const { return _damageCode; }
    void _forgetDamage() { _damageCode = 0; }

    /// What SQLite says of the last failure. Failures that say the file is damaged are not logged
    /// here: whoever mends the file says so once.
    const char* _getMessage() const;
    void _logError(const char* message, int code) const;
    void _logErrorOnPrepareStatement(int code) const;

private:
    bool _useBundle = false;
    std::string _dbDirectory;
    std::string _dbFileName;
    std::string _resourceDirectory;
    /// Sets the bounds and the page cache of a connection just opened.
    int _configure();

    sqlite3* _connection = nullptr;
    int _damageCode = 0;
    /// Of `kMaxStatementInstructions`, in steps of the progress handler, what the statement that
    /// runs has left.
    std::int64_t _stepsLeft = 0;
};

}  // namespace orvex::content::cache
