#pragma once

#include <string>

struct sqlite3;

namespace orvex::content::cache {

/// Locates, opens and closes one SQLite database.
///
/// The connection does no locking of its own, so a derived class serialises every use of it.
/// SQLite's process-wide configuration belongs to the host and is left alone.
class BaseSqliteDao {
public:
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

    /// Passes a result code through, and remembers it when it says that the file is damaged.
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
    sqlite3* _connection = nullptr;
    int _damageCode = 0;
};

}  // namespace orvex::content::cache
