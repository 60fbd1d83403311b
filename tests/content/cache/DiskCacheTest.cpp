#include "content/cache/DiskCache.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <poll.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "content/cache/DiskCacheDao.h"
#include "support/base/FailingAfterLine.h"
#include "support/base/FailingAllocation.h"
#include "support/base/LogCapture.h"
#include "support/base/ManualClock.h"
#include "support/base/TempDirectory.h"
#include "support/base/WaitUntil.h"
#include "support/content/ChildProcess.h"

namespace orvex::content::cache {
namespace {

namespace fs = std::filesystem;
using base::container::ByteArray;
using testing::AnyOf;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::MatchesRegex;

constexpr const char* kDbPath = "vectormap/cache/db/cache.db";
constexpr const char* kBodiesPath = "vectormap/cache/diskCacheFiles";

/// The index as another program sees it.
class Database {
public:
    explicit Database(const std::string& path) { sqlite3_open(path.c_str(), &_connection); }
    ~Database() { sqlite3_close(_connection); }

    /// The rows, a line each, with "|" between columns.
    std::string run(const std::string& sql) {
        std::string rows;
        const auto append = [](void* out, int count, char** columns, char**) {
            auto& text = *static_cast<std::string*>(out);
            for (int i = 0; i < count; ++i) {
                text += (i > 0 ? "|" : text.empty() ? "" : "\n") + std::string(columns[i]);
            }
            return 0;
        };
        EXPECT_EQ(sqlite3_exec(_connection, sql.c_str(), append, &rows, nullptr), SQLITE_OK)
            << sqlite3_errmsg(_connection);
        return rows;
    }

private:
    sqlite3* _connection = nullptr;
};

std::unique_ptr<DiskCache> openCache(const std::string& directory) {
    return std::make_unique<DiskCache>(directory + "/", "", DiskCacheSpec::Low);
}

DiskCacheItem makeItem(std::string_view body, DiskCacheType type = DiskCacheType::ShortTerm) {
    return {/*ctime=*/11, /*atime=*/22, /*maxAge=*/33, type, "", ByteArray::CopyOf(body)};
}

void put(DiskCache& cache, const std::string& key, std::string_view body,
         DiskCacheType type = DiskCacheType::ShortTerm) {
    cache.addCache(key, makeItem(body, type));
    cache.confirmCache(key, true);
}

std::string get(DiskCache& cache, const std::string& key) {
    const DiskCacheItem item = cache.getCache(key);
    return item.data ? std::string(item.data->asText()) : "";
}

/// Lets go of its cache as the process ends. Made before `main`, before the library's statics as
/// the program is linked, so destroyed after them.
struct LetGoAtExit {
    LetGoAtExit() = default;
    LetGoAtExit(const LetGoAtExit&) = delete;
    LetGoAtExit& operator=(const LetGoAtExit&) = delete;
    ~LetGoAtExit() { DiskCache::CloseAside(std::move(cache)); }

    std::shared_ptr<DiskCache> cache;
};

LetGoAtExit letGoAtExit;

class DiskCacheTest : public testing::Test {
protected:
    void restart() {
        cache.reset();
        cache = openCache(directory.path());
    }

    std::string sql(const std::string& text) { return Database(directory.path(kDbPath)).run(text); }
    std::string keys() { return sql("SELECT key FROM cache_response ORDER BY key"); }

    /// Every file below the bodies folder.
    std::vector<std::string> files() const {
        const fs::path bodies = directory.path(kBodiesPath);
        std::vector<std::string> found;
        // The cache's worker may be sweeping while we look, so an entry can vanish under us.
        std::error_code error;
        for (fs::recursive_directory_iterator it(bodies, error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_regular_file(error)) {
                found.push_back(it->path().lexically_relative(bodies));
            }
        }
        std::ranges::sort(found);
        return found;
    }

    test::ManualClock clock;  // Before the cache, whose worker reads it.
    test::LogCapture log;
    test::TempDirectory directory;
    std::unique_ptr<DiskCache> cache = openCache(directory.path());
};

TEST_F(DiskCacheTest, StoresBodiesAndRowsInTheAgreedLayout) {
    put(*cache, "/v/1/2?x", "tile");
    put(*cache, "/font.otf", "font", DiskCacheType::LongTerm);
    cache->flush();
    restart();

    // The CRC-32C of "tile" is 1aa6570f, and of "font" 58644726.
    EXPECT_THAT(files(), ElementsAre(MatchesRegex("1?[0-9]/_v_1_2\\?x\\.1aa6570f"),
                                     "longterm/_font.otf.58644726"));
    EXPECT_EQ(sql("SELECT * FROM cache_response WHERE type = 1"),
              "/font.otf||4|22|11|1|33|1482966822");
    EXPECT_EQ(sql("SELECT * FROM cache_schema_version; PRAGMA auto_vacuum; PRAGMA journal_mode"),
              "4\n2\nwal");

    for (const auto& [key, body] : {std::pair{"/v/1/2?x", "tile"}, {"/font.otf", "font"}}) {
        const DiskCacheItem item = cache->getCache(key);
        ASSERT_TRUE(item.data);
        EXPECT_EQ(item.data->asText(), body);
        EXPECT_EQ(std::tuple(item.ctime, item.atime, item.maxAge), std::tuple(11, 22, 33));
    }
}

TEST_F(DiskCacheTest, CommitsAtTheFortiethChange) {
    for (int i = 1; i < 40; ++i) {
        put(*cache, "/" + std::to_string(i), "body");
    }
    cache->waitForWorker();
    EXPECT_EQ(keys(), "");
    EXPECT_EQ(get(*cache, "/39"), "body");

    put(*cache, "/40", "body");
    cache->waitForWorker();
    EXPECT_EQ(sql("SELECT count(*), count(DISTINCT dir) FROM cache_response"), "40|20");
}

TEST_F(DiskCacheTest, BodiesWaitingToBeWrittenKeepNoMoreThanTheirBoundInMemory) {
    // Two fit within the bound, three do not.
    constexpr std::uint64_t third = DiskCache::kMaxWaitingBytes / 3 + 1;
    const auto body = [](char fill) { return std::string(third, fill); };
    put(*cache, "/a", body('a'));
    put(*cache, "/b", body('b'));
    cache->waitForWorker();
    EXPECT_EQ(keys(), "");
    EXPECT_EQ(cache->getWaitingBytes(), 2 * third);

    // The third waits on the disk alone, and the confirmed ones are written to make room.
    cache->addCache("/c", makeItem(body('c')));
    EXPECT_EQ(cache->getWaitingBytes(), 2 * third);
    cache->waitForWorker();
    EXPECT_EQ(keys(), "/a\n/b");
    EXPECT_EQ(cache->getWaitingBytes(), 0u);
    cache->confirmCache("/c", true);
    cache->waitForWorker();
    EXPECT_EQ(get(*cache, "/c"), body('c'));

    // A renewed body is read into memory to wait, and past the bound it is written at once.
    put(*cache, "/d", body('d'));
    put(*cache, "/e", body('e'));
    cache->updateAccessTime("/a", 99);
    cache->waitForWorker();
    EXPECT_EQ(keys(), "/a\n/b\n/c\n/d\n/e");
    EXPECT_EQ(sql("SELECT atime FROM cache_response WHERE key = '/a'"), "99");
    EXPECT_EQ(cache->getWaitingBytes(), 0u);

    restart();
    for (const char fill : {'a', 'b', 'c', 'd', 'e'}) {
        EXPECT_EQ(get(*cache, std::string("/") + fill), body(fill)) << fill;
    }
}

TEST_F(DiskCacheTest, ABodyAnAccessTimeOrASweepThatMemoryRunsOutForHoldsNothingForGood) {
    // From the moment the worker says that a body could not be written, each of its allocations
    // fails in turn, as a body and an access time are kept to wait in memory and the sweep of the
    // start goes on. Either may be lost, with one line, but once all is confirmed and committed no
    // room is held for them, and a later clean-up sweeps the folders again.
    const fs::path temp = fs::path(directory.path(kBodiesPath)) / "temp";
    const auto countErrors = [&] {
        return std::ranges::count_if(
            log.lines(), [](const std::string& line) { return line.starts_with("[E]"); });
    };
    bool failed = true;
    for (long allowed = 0; failed; ++allowed) {
        restart();
        put(*cache, "/a", "the body whose access time is renewed");
        cache->flush();
        const test::FailingAfterLine failing("File write failed", allowed);
        fs::remove_all(temp);
        cache->addCache("/unwritten", makeItem("a body that finds no folder"));
        cache->waitForWorker();
        ASSERT_TRUE(log.contains("File write failed")) << allowed;
        fs::create_directory(temp);
        log.clear();
        cache->addCache("/b", makeItem("a body that waits in memory"));
        cache->updateAccessTime("/a", 99);
        cache->waitForWorker();
        cache->confirmCache("/b", true);
        cache->flush();
        EXPECT_EQ(cache->getWaitingBytes(), 0u) << allowed;
        EXPECT_LE(countErrors(), 1) << allowed;
        // The sweep of the start may have been what ran short: a clean-up sweeps all the same,
        // once the last sweep is some minutes past.
        const std::string stray =
            directory.write(std::string(kBodiesPath) + "/2/_stray.263fc950", "body");
        cache->setMinimumFreeSpace(std::numeric_limits<std::uint64_t>::max());
        EXPECT_TRUE(test::waitUntil([&] {
            // A clean-up needs rows to let go.
            clock.advance(std::chrono::seconds(601));
            for (const char* key : {"/c", "/d", "/e", "/f"}) {
                put(*cache, key, "body");
            }
            cache->flush();
            put(*cache, "/g", "body");
            cache->waitForWorker();
            return !fs::exists(stray);
        })) << allowed;
        cache->setMinimumFreeSpace(0);
        restart();  // Which ends the worker, and tells whether its allocation failed.
        failed = failing.hasFailed();
    }
}

TEST_F(DiskCacheTest, ACommitThatMemoryRunsOutForLeavesTheIndexToTheCommitsAfterIt) {
    // Each allocation of a commit fails in turn, on the thread that flushes: what it held may be
    // lost, with one line, but the index is left outside any transaction, so that the commits
    // after it hold.
    bool failed = true;
    for (long allowed = 0; failed; ++allowed) {
        restart();
        put(*cache, "/a", "the body of the commit that runs short");
        cache->waitForWorker();
        log.clear();
        {
            const test::FailingAllocation failing(allowed);
            try {
                cache->flush();
            } catch (const std::bad_alloc&) {
                // Only before the commit has begun, while it waits for the worker.
            }
            failed = test::FailingAllocation::hasFailed();
        }
        EXPECT_LE(log.count("[E]"), 1u) << allowed;
        put(*cache, "/b", "the body of the commit after it");
        cache->flush();
        EXPECT_EQ(cache->getWaitingBytes(), 0u) << allowed;
        restart();
        EXPECT_EQ(get(*cache, "/b"), "the body of the commit after it") << allowed;
        EXPECT_EQ(sql("SELECT count(*) FROM cache_response WHERE key = '/b'"), "1") << allowed;
    }
}

TEST_F(DiskCacheTest, AFlushThatMemoryRunsOutForAsItWaitsForTheWorkerCommitsAllTheSame) {
    put(*cache, "/a", "a body that waits to be committed");
    cache->waitForWorker();
    ASSERT_EQ(keys(), "");
    {
        const test::FailingAllocation failing(0);
        EXPECT_NO_THROW(cache->flush());
        EXPECT_TRUE(test::FailingAllocation::hasFailed());
    }
    EXPECT_EQ(keys(), "/a");
    EXPECT_TRUE(log.contains("the disk cache's worker could not be waited for"));
    cache->release();
    restart();
    EXPECT_EQ(get(*cache, "/a"), "a body that waits to be committed");
}

TEST_F(DiskCacheTest, BodiesThatWaitOnTheDiskAreCommittedAsSoonAsThoseInMemory) {
    static_assert(DiskCache::kMaxBytesWaitingOnDisk == DiskCache::kMaxWaitingBytes);
    constexpr std::uint64_t third = DiskCache::kMaxBytesWaitingOnDisk / 3 + 1;
    const auto body = [](char fill) { return std::string(third, fill); };
    // Two unconfirmed bodies fill the room in memory, so the next ones wait on the disk alone.
    cache->addCache("/a", makeItem(body('a')));
    cache->addCache("/b", makeItem(body('b')));
    for (const char* key : {"/c", "/d"}) {
        put(*cache, key, body(key[1]));
    }
    cache->waitForWorker();
    EXPECT_EQ(keys(), "");

    put(*cache, "/e", body('e'));
    cache->waitForWorker();
    EXPECT_EQ(keys(), "/c\n/d\n/e");
    restart();
    for (const char fill : {'c', 'd', 'e'}) {
        EXPECT_EQ(get(*cache, std::string("/") + fill), body(fill)) << fill;
    }
}

TEST_F(DiskCacheTest, KeepsOnlyWhatIsConfirmed) {
    cache->addCache("/rejected", makeItem("body"));
    cache->confirmCache("/rejected", false);
    cache->addCache("/undecided", makeItem("body"));
    cache->confirmCache("/unknown", true);
    cache->flush();
    EXPECT_THAT(files(), ElementsAre("temp/_undecided"));
    EXPECT_EQ(get(*cache, "/undecided"), "");

    cache.reset();
    EXPECT_THAT(files(), IsEmpty());
    directory.write(std::string(kBodiesPath) + "/temp/_left_by_a_crash", "body");
    restart();
    EXPECT_THAT(files(), IsEmpty());
}

TEST_F(DiskCacheTest, AnUnconfirmedBodyCannotRideOnAnEarlierConfirmation) {
    put(*cache, "/a", "good");
    cache->addCache("/a", makeItem("evil"));
    cache->flush();
    EXPECT_THAT(get(*cache, "/a"), AnyOf("", "good"));
}

TEST_F(DiskCacheTest, RevalidationIsVisibleAtOnceAndDurableAfterACommit) {
    put(*cache, "/a", "body");
    cache->flush();
    cache->updateAccessTime("/a", 99);
    cache->updateAccessTime("/unknown", 99);
    cache->waitForWorker();
    EXPECT_EQ(cache->getCache("/a").atime, 99);
    EXPECT_EQ(sql("SELECT atime FROM cache_response"), "22");

    cache->flush();
    EXPECT_EQ(cache->getCache("/a").atime, 99);
    EXPECT_EQ(sql("SELECT atime FROM cache_response"), "99");
}

TEST_F(DiskCacheTest, AFailedEntryDoesNotAffectItsBatch) {
    for (const char* key : {"/1-no-temp", "/2-good", "/3-refused", "/4-good"}) {
        put(*cache, key, "body");
    }
    put(*cache, "/5-no-folder", "body", DiskCacheType::LongTerm);
    cache->waitForWorker();
    fs::remove(cache->getTempFilePath("/1-no-temp"));
    fs::remove(directory.path(kBodiesPath) + "/longterm");
    sql("CREATE TRIGGER refuse BEFORE INSERT ON cache_response WHEN NEW.key = '/3-refused' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    cache->flush();

    EXPECT_EQ(keys(), "/2-good\n/4-good");
    EXPECT_EQ(files().size(), 2u);
    EXPECT_EQ(get(*cache, "/3-refused") + get(*cache, "/5-no-folder"), "");
}

TEST_F(DiskCacheTest, ABusyIndexOrAFailedCommitLeavesNothingBehind) {
    {
        Database other(directory.path(kDbPath));
        other.run("BEGIN IMMEDIATE");
        put(*cache, "/busy", "body");
        cache->flush();
    }

    // A deferred constraint lets the insertion pass and fails the commit.
    const auto dao = DiskCacheDao::GetInstance();
    sql("CREATE TABLE parent(id PRIMARY KEY);"
        "CREATE TABLE child(id REFERENCES parent DEFERRABLE INITIALLY DEFERRED);"
        "CREATE TRIGGER orphan AFTER INSERT ON cache_response WHEN NEW.key = '/doomed' "
        "BEGIN INSERT INTO child VALUES (1); END");
    {
        SqliteStatement enable;
        ASSERT_TRUE(dao->prepareStatement(enable, "PRAGMA foreign_keys = ON"));
        enable.run();
    }
    put(*cache, "/doomed", "body");
    cache->flush();
    EXPECT_TRUE(log.contains("Failed to commit transaction!"));
    EXPECT_THAT(files(), IsEmpty());

    put(*cache, "/later", "body");
    cache->flush();
    EXPECT_EQ(keys(), "/later");
}

TEST_F(DiskCacheTest, ARowGoesOnlyWhenItsOwnFileIsMissing) {
    put(*cache, "/lost", "body");
    put(*cache, "/moved", "old");
    cache->flush();

    const auto other = openCache(directory.path());
    put(*other, "/moved", "new");
    other->flush();
    const DiskCacheItem lost = cache->getCache("/lost");
    fs::remove(cache->getFilePath("/lost", lost.type, lost.dir, lost.checksum));

    EXPECT_EQ(get(*cache, "/moved"), "new");
    EXPECT_EQ(get(*cache, "/lost"), "");
    cache->flush();
    EXPECT_EQ(keys(), "/moved");
    EXPECT_EQ(files().size(), 1u);
}

/// A cache closed aside whose commit waits, while the lock of the cache's files is held, until
/// `letGo` is called.
class HeldClosing {
public:
    HeldClosing(const std::string& directory, const std::string& key, std::string_view body) {
        auto cache = std::make_shared<DiskCache>(directory + "/", "", DiskCacheSpec::Low);
        put(*cache, key, body);
        // Taken once the cache is open: a cache takes its index's lock before the files' lock.
        _fileLock.lock();
        DiskCache::CloseAside(std::move(cache));
    }

    void letGo() {
        _letGo = true;
        _fileLock.unlock();
    }
    bool isLetGo() const { return _letGo; }

private:
    std::unique_lock<std::recursive_mutex> _fileLock{DiskCacheFiles::FileAccessLock,
                                                     std::defer_lock};
    std::atomic<bool> _letGo{false};
};

// A host's engine that goes among the statics as the process ends, after the process has waited
// for the closings: its cache is closed right there, and what it confirmed is found after it.
TEST_F(DiskCacheTest, ACacheLetGoOfAsTheProcessEndsIsClosedThere) {
    cache.reset();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(120);
        letGoAtExit.cache =
            std::make_shared<DiskCache>(directory.path() + "/", "", DiskCacheSpec::Low);
        put(*letGoAtExit.cache, "/kept", "body");
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    cache = openCache(directory.path());
    EXPECT_EQ(get(*cache, "/kept"), "body");
}

// Memory that runs out as a cache is handed to its closing: it is closed on the thread that lets
// go of it, once, with one line, and what it confirmed is found after it.
TEST_F(DiskCacheTest, ACacheThatCannotBeClosedAsideIsClosedWhereItIsLetGoOf) {
    cache.reset();
    bool failed = true;
    for (long allowed = 0; failed; ++allowed) {
        const std::string key = "/kept" + std::to_string(allowed);
        auto closing = std::make_shared<DiskCache>(directory.path() + "/", "", DiskCacheSpec::Low);
        put(*closing, key, "body");
        log.clear();
        {
            const test::FailingAllocation failing(allowed);
            DiskCache::CloseAside(std::move(closing));
            failed = test::FailingAllocation::hasFailed();
        }
        if (failed) {
            EXPECT_TRUE(log.contains("closed on the thread that lets go of it")) << allowed;
        }
        DiskCache::WaitForClosings();
        EXPECT_EQ(std::ranges::count_if(
                      log.lines(), [](const std::string& line) { return line.starts_with("[E]"); }),
                  failed ? 1 : 0)
            << allowed;
        cache = openCache(directory.path());
        EXPECT_EQ(get(*cache, key), "body") << allowed;
        cache.reset();
    }
}

// Two starts at once after a stop: each waits for the closing, not only the one that joins its
// thread, so that neither opens the index before what the closing confirmed is committed.
TEST_F(DiskCacheTest, EveryWaitForTheClosingsReturnsOnlyOnceTheyHaveEnded) {
    cache.reset();
    HeldClosing closing(directory.path(), "/kept", "body");

    std::atomic<bool> firstSawItEnded{false};
    std::atomic<bool> secondSawItEnded{false};
    std::thread first([&] {
        DiskCache::WaitForClosings();
        firstSawItEnded = closing.isLetGo();
    });
    // A moment for the first wait to take the closing; neither wait may return before it ends,
    // whichever comes first.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::thread second([&] {
        DiskCache::WaitForClosings();
        secondSawItEnded = closing.isLetGo();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    closing.letGo();
    first.join();
    second.join();

    EXPECT_TRUE(firstSawItEnded);
    EXPECT_TRUE(secondSawItEnded);
    cache = openCache(directory.path());
    EXPECT_EQ(get(*cache, "/kept"), "body");
}

// A child forked while a cache is being closed aside has none of the parent's threads: it waits
// for none of them, as it ends or as it opens a cache, and the parent's closing goes on.
TEST_F(DiskCacheTest, AForkedChildWaitsForNoneOfTheParentsClosings) {
    cache.reset();
    HeldClosing closing(directory.path(), "/kept", "body");

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only where the child would wait for good.
        ::alarm(120);
        DiskCache::WaitForClosings();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    closing.letGo();
    DiskCache::WaitForClosings();

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    cache = openCache(directory.path());
    EXPECT_EQ(get(*cache, "/kept"), "body");
}

TEST_F(DiskCacheTest, ClearForgetsEverythingAndCachingGoesOn) {
    put(*cache, "/committed", "body");
    cache->flush();
    put(*cache, "/pending", "body");
    cache->clear();
    cache->waitForWorker();
    EXPECT_EQ(get(*cache, "/committed") + get(*cache, "/pending"), "");
    EXPECT_THAT(files(), IsEmpty());

    put(*cache, "/font", "body", DiskCacheType::LongTerm);
    put(*cache, "/tile", "body");
    cache->flush();
    EXPECT_EQ(keys(), "/font\n/tile");
}

TEST_F(DiskCacheTest, ExceedingTheLimitRemovesTheLeastRecentlyAccessed) {
    const struct {
        bool compact;
        int limit;
        const char* left;
    } cases[] = {{false, 40000, "32001|8099"}, {true, 10000, "8001|2099"}};
    for (const auto& c : cases) {
        cache->checkCacheValidity();
        cache->setCompactCacheStorage(c.compact);
        put(*cache, "/oldest", "body");
        cache->flush();
        sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT " +
            std::to_string(c.limit - 1) +
            ") INSERT INTO cache_response (key, atime) SELECT i, 99 + i FROM n");
        cache->flush();
        EXPECT_EQ(cache->getCacheEntitiesCount(DiskCacheType::ShortTerm), c.limit);

        sql("INSERT INTO cache_response (key, atime) VALUES ('one more', 999999)");
        cache->flush();
        EXPECT_EQ(sql("SELECT count(*), min(atime) FROM cache_response"), c.left);
        EXPECT_THAT(files(), IsEmpty());
    }
}

TEST_F(DiskCacheTest, TheSchemaVersionDecidesWhatSurvivesAStart) {
    const std::pair<const char*, int> cases[] = {
        {"UPDATE cache_schema_version SET schema_version = 4", 1},
        {"UPDATE cache_schema_version SET schema_version = 3", 0},
        {"DELETE FROM cache_schema_version", 1},
        {"DROP TABLE cache_schema_version", -1},
    };
    for (const auto& [change, rows] : cases) {
        put(*cache, "/a", "body");
        cache->flush();
        EXPECT_THAT(sql("SELECT * FROM cache_schema_version"), AnyOf("4", ""));
        sql(change);
        restart();
        EXPECT_EQ(cache->getCacheEntitiesCount(DiskCacheType::ShortTerm), rows) << change;
    }
}

TEST_F(DiskCacheTest, ADamagedRowCannotNameAFileOutsideTheCache) {
    directory.write("secret", "not for the map");
    sql("INSERT INTO cache_response (key, dir) VALUES ('secret', '../../..')");
    EXPECT_EQ(get(*cache, "secret"), "");
}

TEST_F(DiskCacheTest, TheIndexEditsSingleRows) {
    const auto dao = DiskCacheDao::GetInstance();
    EXPECT_GT(dao->insertEntity("a", 5, makeItem("")), 0);
    EXPECT_EQ(dao->insertEntity("a", 6, makeItem("")), 0);
    EXPECT_EQ(dao->checkByKey("a"), 5);
    EXPECT_TRUE(dao->updateEntity("a", 7, {1, 2, 3, DiskCacheType::LongTerm, "4", nullptr}));
    EXPECT_TRUE(dao->updateEntitySize("a", 8));
    EXPECT_EQ(sql("SELECT * FROM cache_response"), "a|4|8|2|1|0|3|0");
    EXPECT_TRUE(dao->isExist("a"));
    EXPECT_FALSE(dao->isExist("b"));

    dao->close();
    EXPECT_EQ(dao->checkByKey("a"), -1);
    EXPECT_FALSE(dao->updateEntity("a", 9, makeItem("")));
}

TEST_F(DiskCacheTest, AnIndexCanStartAsACopyOfAPackagedOne) {
    put(*cache, "/packaged", "body");
    cache->flush();
    cache.reset();

    const test::TempDirectory home;
    DiskCacheDao dao;
    dao.setUseBundle(true);
    dao.setDbDirectory(home.path("db"));
    dao.setDbFileName("cache.db");
    EXPECT_FALSE(dao.initializeDb());
    EXPECT_TRUE(log.contains("resourceDirectory is empty"));

    dao.setResourceDirectory(fs::path(directory.path(kDbPath)).parent_path());
    ASSERT_TRUE(dao.initializeDb());
    EXPECT_TRUE(dao.isExist("/packaged"));

    // Only a missing index is replaced.
    dao.invalidateAllEntries();
    dao.close();
    ASSERT_TRUE(dao.initializeDb());
    EXPECT_FALSE(dao.isExist("/packaged"));
}

TEST_F(DiskCacheTest, AReplacedBodyStaysUntilItsReplacementIsCommitted) {
    put(*cache, "/tile", "old");
    put(*cache, "/font", "old", DiskCacheType::LongTerm);
    cache->flush();

    // A deferred constraint lets the insertions pass and fails the commit.
    sql("CREATE TABLE parent(id PRIMARY KEY);"
        "CREATE TABLE child(id REFERENCES parent DEFERRABLE INITIALLY DEFERRED);"
        "CREATE TRIGGER orphan AFTER INSERT ON cache_response BEGIN INSERT INTO child VALUES (1); "
        "END");
    {
        SqliteStatement enable;
        ASSERT_TRUE(
            DiskCacheDao::GetInstance()->prepareStatement(enable, "PRAGMA foreign_keys = ON"));
        enable.run();
    }
    put(*cache, "/tile", "new");
    put(*cache, "/font", "new", DiskCacheType::LongTerm);
    cache->flush();
    EXPECT_EQ(get(*cache, "/tile") + get(*cache, "/font"), "oldold");
    EXPECT_EQ(files().size(), 2u);

    // A long-term body that comes again, byte for byte, has the name that it had.
    put(*cache, "/font", "old", DiskCacheType::LongTerm);
    cache->flush();
    EXPECT_EQ(get(*cache, "/font"), "old");
    EXPECT_EQ(files().size(), 2u);

    sql("DROP TRIGGER orphan");
    put(*cache, "/tile", "new");
    put(*cache, "/font", "new", DiskCacheType::LongTerm);
    cache->flush();
    restart();
    EXPECT_EQ(get(*cache, "/tile") + get(*cache, "/font"), "newnew");
    EXPECT_EQ(files().size(), 2u);
}

TEST_F(DiskCacheTest, ABodyThatIsNotTheOneStoredIsDroppedWithItsRow) {
    const std::string body(1000, 'b');
    const struct {
        const char* key;
        std::function<void(const std::string& path)> damage;
    } cases[] = {
        {"/cut", [](const auto& path) { fs::resize_file(path, fs::file_size(path) / 2); }},
        {"/changed",
         [](const auto& path) {
             std::string bytes = test::readFile(path);
             bytes.replace(400, 16, 16, 'x');
             std::ofstream(path, std::ios::binary) << bytes;
         }},
        {"/longer", [](const auto& path) { std::ofstream(path, std::ios::app) << "more"; }},
    };
    for (const auto& c : cases) {
        put(*cache, c.key, body);
    }
    cache->flush();
    for (const auto& c : cases) {
        const DiskCacheItem item = cache->getCache(c.key);
        c.damage(cache->getFilePath(c.key, item.type, item.dir, item.checksum));
    }

    for (const auto& c : cases) {
        EXPECT_EQ(get(*cache, c.key), "") << c.key;
    }
    cache->flush();
    EXPECT_EQ(keys(), "");
    EXPECT_THAT(files(), IsEmpty());
}

TEST_F(DiskCacheTest, KeysThatOnlyDifferBySlashAndUnderscoreKeepTheirOwnBodies) {
    const std::pair<const char*, const char*> bodies[] = {{"/c/15/1/b?s=0", "slashes"},
                                                          {"/c/15_1/b?s=0", "underscore"},
                                                          {"/c/15%5F1/b?s=0", "percent"}};
    for (const auto& [key, body] : bodies) {
        put(*cache, key, body);
        put(*cache, key, body, DiskCacheType::LongTerm);
    }
    cache->flush();
    restart();
    for (const auto& [key, body] : bodies) {
        EXPECT_EQ(get(*cache, key), body) << key;
    }
    EXPECT_EQ(files().size(), 3u);
}

TEST_F(DiskCacheTest, FilesThatNoRowNamesAreSweptAwayAtTheStart) {
    put(*cache, "/kept", "body");
    put(*cache, "/font", "body", DiskCacheType::LongTerm);
    cache->flush();
    const std::vector<std::string> kept = files();
    cache.reset();

    // The CRC-32C of "body" is 263fc950.
    const std::string bodies = std::string(kBodiesPath) + "/";
    for (const char* stray : {"3/_kept.00000000", "4/_kept.263fc950", "longterm/_kept.263fc950",
                              "5/_gone.263fc950", "6/not a body", "longterm/_font.00000001"}) {
        directory.write(bodies + stray, "body");
    }
    for (const auto& name : kept) {
        const std::string other = name.starts_with("1/") ? "2" : "1";  // Some slot not its own.
        fs::copy_file(directory.path(bodies + name),
                      directory.path(bodies + other + name.substr(name.find('/'))));
    }
    restart();
    EXPECT_TRUE(test::waitUntil([&] {
        cache->waitForWorker();
        return files() == kept;
    }));
    EXPECT_EQ(get(*cache, "/kept") + get(*cache, "/font"), "bodybody");

    // So does a clean-up, once the last sweep is some minutes past.
    clock.advance(std::chrono::seconds(601));
    for (const char* key : {"/a", "/b", "/c"}) {
        put(*cache, key, "body");
    }
    cache->flush();
    const std::string stray = directory.write(bodies + "2/_stray.263fc950", "body");
    cache->setMinimumFreeSpace(std::numeric_limits<std::uint64_t>::max());
    put(*cache, "/d", "body");
    EXPECT_TRUE(test::waitUntil([&] {
        cache->waitForWorker();
        return !fs::exists(stray);
    }));
    cache->flush();
    EXPECT_EQ(files().size(),
              static_cast<std::size_t>(cache->getCacheEntitiesCount(DiskCacheType::ShortTerm) +
                                       cache->getCacheEntitiesCount(DiskCacheType::LongTerm)));
}

TEST_F(DiskCacheTest, ADamagedIndexIsMadeAnewAtTheNextStart) {
    const struct {
        const char* damage;
        std::function<void(const std::string& path)> apply;
    } cases[] = {
        {"cut to half", [](const auto& path) { fs::resize_file(path, fs::file_size(path) / 2); }},
        {"cut inside a used page",
         [](const auto& path) { fs::resize_file(path, fs::file_size(path) - 4096 - 1000); }},
        {"a page of rows overwritten",
         [](const auto& path) {
             std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(4096 * 3);
             file << std::string(4096, '\x5a');
         }},
        {"garbage",
         [](const auto& path) {
             std::ofstream(path, std::ios::binary) << std::string(30000, 'x');
         }},
    };
    for (const auto& c : cases) {
        cache->clear();
        for (int i = 0; i < 100; ++i) {
            put(*cache, "/old/" + std::to_string(i), std::string(100, 'o') + std::to_string(i));
        }
        cache->flush();
        cache.reset();  // The last connection to go writes everything into the file itself.
        ASSERT_FALSE(fs::exists(directory.path(kDbPath) + "-wal"));
        c.apply(directory.path(kDbPath));

        log.clear();
        restart();
        const auto errors = std::ranges::count_if(
            log.lines(), [](const std::string& line) { return line.starts_with("[E]"); });
        EXPECT_EQ(errors, 1) << c.damage << testing::PrintToString(log.lines());
        EXPECT_EQ(get(*cache, "/old/1"), "") << c.damage;
        EXPECT_THAT(files(), IsEmpty()) << c.damage;

        put(*cache, "/new", "body");
        cache->flush();
        restart();
        EXPECT_EQ(get(*cache, "/new"), "body") << c.damage;
    }
}

TEST_F(DiskCacheTest, AnIndexFileLargerThanTheCacheCanWriteIsMadeAnewUnread) {
    // A full cache whose keys are all at the value bound, as measured, fits.
    ASSERT_GT(DiskCache::kMaxIndexFileBytes, DiskCache::kMaxIndexRows * 8800u);
    const struct {
        const char* suffix;
        std::uint64_t bytes;
        bool isKept;
    } cases[] = {
        {"", DiskCache::kMaxIndexFileBytes, true},
        {"", DiskCache::kMaxIndexFileBytes + 1, false},
        {"-wal", DiskCache::kMaxIndexFileBytes, true},  // Of zeros, which SQLite passes over.
        {"-wal", DiskCache::kMaxIndexFileBytes + 1, false},
    };
    for (const auto& c : cases) {
        const std::string name =
            std::string("cache.db") + c.suffix + " of " + std::to_string(c.bytes) + " bytes";
        cache->clear();
        put(*cache, "/old", "the body stored before");
        cache->flush();
        cache.reset();
        // Sparse, so that it takes no room and only reading it would cost.
        const std::string path = directory.path(kDbPath) + c.suffix;
        std::ofstream(path, std::ios::app | std::ios::binary).close();
        fs::resize_file(path, c.bytes);

        log.clear();
        restart();
        EXPECT_EQ(get(*cache, "/old"), c.isKept ? "the body stored before" : "") << name;
        const auto errors = std::ranges::count_if(
            log.lines(), [](const std::string& line) { return line.starts_with("[E]"); });
        EXPECT_EQ(errors, c.isKept ? 0 : 1) << name << testing::PrintToString(log.lines());
        EXPECT_LT(fs::file_size(directory.path(kDbPath)), c.isKept ? c.bytes + 1 : 1'000'000u)
            << name;
        cache.reset();
        fs::remove(directory.path(kDbPath) + "-wal");
        restart();
    }
}

TEST_F(DiskCacheTest, AnIndexFoundDamagedWhileInUseIsMadeAnewOnce) {
    for (int i = 0; i < 200; ++i) {
        put(*cache, "/old/" + std::to_string(i), "body");
    }
    cache->flush();
    sql("PRAGMA wal_checkpoint(TRUNCATE)");
    const int root = std::stoi(sql("SELECT rootpage FROM sqlite_master WHERE type = 'index'"));
    {
        std::fstream file(directory.path(kDbPath), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(4096 * (root - 1));
        file << std::string(4096, '\x5a');
    }
    // A change by another connection makes this one read the file again.
    sql("UPDATE cache_schema_version SET schema_version = 5;"
        "UPDATE cache_schema_version SET schema_version = 4");

    log.clear();
    for (const char* key : {"/unknown", "/other"}) {
        EXPECT_EQ(get(*cache, key), "");
    }
    EXPECT_EQ(log.count("[E]"), 1u) << testing::PrintToString(log.lines());
    EXPECT_EQ(get(*cache, "/old/1"), "");
    EXPECT_THAT(files(), IsEmpty());

    put(*cache, "/new", "body");
    cache->flush();
    EXPECT_EQ(get(*cache, "/new"), "body");
    EXPECT_EQ(keys(), "/new");
}

TEST_F(DiskCacheTest, AnIndexThatHoldsMoreThanTheCachesOwnTablesIsMadeAnew) {
    const std::string longValue(BaseSqliteDao::kMaxValueBytes + 1, '1');
    const struct {
        const char* what;
        std::string change;
    } cases[] = {
        {"a view for the version table",
         "DROP TABLE cache_schema_version;"
         "CREATE VIEW cache_schema_version AS SELECT 4 AS schema_version"},
        {"a view for the response table",
         "ALTER TABLE cache_response RENAME TO kept;"
         "CREATE VIEW cache_response AS SELECT * FROM kept"},
        {"a trigger on the response table",
         "CREATE TRIGGER quiet BEFORE INSERT ON cache_response BEGIN SELECT RAISE(IGNORE); END"},
        {"a trigger on the version table",
         "CREATE TRIGGER t AFTER UPDATE ON cache_schema_version BEGIN SELECT 1; END"},
        {"an index of the response table", "CREATE INDEX byLength ON cache_response(length(key))"},
        {"statistics that steer the plans", "ANALYZE"},
        {"a column more", "ALTER TABLE cache_response ADD COLUMN extra"},
        {"a value longer than the cache writes",
         "UPDATE cache_response SET dir = '" + longValue + "'"},
    };
    for (const auto& c : cases) {
        cache.reset();
        for (const char* suffix : {"", "-wal", "-shm"}) {
            fs::remove(directory.path(kDbPath) + suffix);
        }
        restart();
        put(*cache, "/old", "body");
        cache->flush();
        cache.reset();
        sql(c.change);

        log.clear();
        restart();
        EXPECT_EQ(log.count("[E]"), 1u) << c.what << testing::PrintToString(log.lines());
        EXPECT_EQ(get(*cache, "/old"), "") << c.what;
        EXPECT_THAT(files(), IsEmpty()) << c.what;
        EXPECT_EQ(sql("SELECT type, name, tbl_name FROM sqlite_master ORDER BY name"),
                  "table|cache_response|cache_response\n"
                  "table|cache_schema_version|cache_schema_version\n"
                  "index|sqlite_autoindex_cache_response_1|cache_response")
            << c.what;
        put(*cache, "/new", "body");
        cache->flush();
        EXPECT_EQ(get(*cache, "/new"), "body") << c.what;
    }
}

TEST_F(DiskCacheTest, AnOlderResponseTableThatCannotBeDroppedIsDamageAndNotACacheOffForGood) {
    // Of an older version, the response table would be rebuilt; a virtual one that this SQLite
    // cannot run cannot even be dropped, start after start.
    for (const char* version : {"3", "5"}) {
        cache.reset();
        for (const char* suffix : {"", "-wal", "-shm"}) {
            fs::remove(directory.path(kDbPath) + suffix);
        }
        restart();
        put(*cache, "/old", "body");
        cache->flush();
        cache.reset();
        sql(std::string(
                "DROP TABLE cache_response; PRAGMA writable_schema = ON;"
                "INSERT INTO sqlite_master VALUES ('table', 'cache_response', "
                "'cache_response', 0, 'CREATE VIRTUAL TABLE cache_response USING gone(key)');"
                "UPDATE cache_schema_version SET schema_version = ") +
            version);

        for (int start = 0; start < 2; ++start) {
            log.clear();
            restart();
            EXPECT_EQ(log.count("[E]"), start == 0 ? 1u : 0u)
                << version << testing::PrintToString(log.lines());
            EXPECT_EQ(cache->getCacheEntitiesCount(DiskCacheType::ShortTerm), start) << version;
            EXPECT_EQ(get(*cache, "/old"), "") << version;
            put(*cache, "/new", "body");
            cache->flush();
            EXPECT_EQ(get(*cache, "/new"), "body") << version;
        }
        EXPECT_EQ(sql("SELECT type, name, tbl_name FROM sqlite_master ORDER BY name"),
                  "table|cache_response|cache_response\n"
                  "table|cache_schema_version|cache_schema_version\n"
                  "index|sqlite_autoindex_cache_response_1|cache_response")
            << version;
    }
}

TEST_F(DiskCacheTest, TheIndexTakesItsBoundsFromTheCacheAndNotFromTheFile) {
    cache.reset();
    {
        // The page cache that the header suggests, 2,000,000,000 pages, big-endian at byte 48.
        std::fstream file(directory.path(kDbPath), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(48);
        file.write("\x77\x35\x94\x00", 4);
    }
    restart();
    const auto dao = DiskCacheDao::GetInstance();
    const auto run = [&](const std::string& text) {
        SqliteStatement statement;
        EXPECT_TRUE(dao->prepareStatement(statement, text.c_str())) << text;
        const int code = statement.run();
        return code == SQLITE_ROW ? statement.getInteger(0) : -1000 - code;
    };
    EXPECT_EQ(run("PRAGMA cache_size"), -BaseSqliteDao::kPageCacheKiB);
    EXPECT_EQ(
        run("SELECT length(randomblob(" + std::to_string(BaseSqliteDao::kMaxValueBytes + 1) + "))"),
        -1000 - SQLITE_TOOBIG);
    // Some seconds without the bound, and far more than any statement of the cache takes.
    EXPECT_EQ(run("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                  "WHERE x < 300000000) SELECT count(*) FROM c"),
              -1000 - SQLITE_INTERRUPT);
}

TEST_F(DiskCacheTest, AnIndexThatIsALinkOrAPipeIsReplacedAndWhatItLinksToIsLeftAlone) {
    const std::string other = directory.path("other.db");
    Database(other).run("CREATE TABLE notes(text); INSERT INTO notes VALUES ('mine')");
    const std::string otherBytes = test::readFile(other);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        put(*cache, "/old", "body");
        cache->flush();
        cache.reset();
        const std::string path = directory.path(kDbPath) + suffix;
        fs::remove(path);
        fs::create_symlink(other, path);

        log.clear();
        restart();
        EXPECT_EQ(log.count("[E]"), 1u) << suffix << testing::PrintToString(log.lines());
        EXPECT_FALSE(fs::is_symlink(path)) << suffix;
        EXPECT_EQ(get(*cache, "/old"), "") << suffix;
        put(*cache, "/new", "body");
        cache->flush();
        EXPECT_EQ(get(*cache, "/new"), "body") << suffix;
        EXPECT_TRUE(test::readFile(other) == otherBytes) << suffix;
    }

    // A pipe in its place would be read for ever: the connection itself is a writer of it.
    ASSERT_FALSE(HasFailure());
    cache.reset();
    fs::remove(directory.path(kDbPath));
    ASSERT_EQ(mkfifo(directory.path(kDbPath).c_str(), 0600), 0);
    restart();
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(directory.path(kDbPath))));
    put(*cache, "/new", "body");
    cache->flush();
    EXPECT_EQ(get(*cache, "/new"), "body");
}

/// Opens every pipe given for writing each time that `kPatience` passes, until it goes, so that a
/// reader that waits for a writer is let go and the test fails instead of hanging.
class PipeWatch {
public:
    static constexpr auto kPatience = std::chrono::seconds(10);

    explicit PipeWatch(std::vector<std::string> pipes)
        : _pipes(std::move(pipes)), _thread([this] { _watch(); }) {}
    ~PipeWatch() {
        {
            const std::lock_guard lock(_mutex);
            _isStopped = true;
        }
        _stopped.notify_all();
        _thread.join();
    }

    /// Whether a reader had to be let go.
    bool hasFired() const { return _hasFired; }

private:
    void _watch() {
        std::unique_lock lock(_mutex);
        while (!_stopped.wait_for(lock, kPatience, [this] { return _isStopped; })) {
            _hasFired = true;
            for (const std::string& pipe : _pipes) {
                const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0) {
                    ::close(writer);
                }
            }
        }
    }

    std::vector<std::string> _pipes;
    std::mutex _mutex;
    std::condition_variable _stopped;
    bool _isStopped = false;
    std::atomic<bool> _hasFired = false;
    std::thread _thread;
};

TEST_F(DiskCacheTest, ABodyIsReadOnlyFromAPlainFileOfItsRowsSizeAndNeverThroughALink) {
    const std::string body = "the body";
    const std::string outside = directory.write("outside/file", body);
    const std::string outsidePipe = directory.path("outside/pipe");
    ASSERT_EQ(mkfifo(outsidePipe.c_str(), 0600), 0);
    const struct {
        const char* key;
        std::function<void(const std::string& path)> damage;
    } cases[] = {
        {"/pipe", [](const auto& path) { fs::remove(path), mkfifo(path.c_str(), 0600); }},
        {"/link", [&](const auto& path) { fs::remove(path), fs::create_symlink(outside, path); }},
        {"/link-to-pipe",
         [&](const auto& path) { fs::remove(path), fs::create_symlink(outsidePipe, path); }},
        // Longer than any download, though its row agrees.
        {"/sparse",
         [&](const auto& path) {
             const auto size = static_cast<std::uint32_t>(DiskCacheFiles::kMaxBodyBytes + 1);
             fs::resize_file(path, size);
             ByteArray whole(size);
             whole.setLength(size);
             std::ifstream(path, std::ios::binary)
                 .read(reinterpret_cast<char*>(whole.getBuffer()), size);
             const std::uint32_t checksum = DiskCacheFiles::Checksum(whole);
             sql("UPDATE cache_response SET size = " + std::to_string(size) +
                 ", crc = " + std::to_string(checksum) + " WHERE key = '/sparse'");
             // A body's name ends with its checksum.
             char digits[9];
             std::snprintf(digits, sizeof digits, "%08x", checksum);
             fs::rename(path, path.substr(0, path.size() - 8) + digits);
         }},
    };
    for (const auto& c : cases) {
        put(*cache, c.key, body);
    }
    cache->flush();
    std::vector<std::string> pipes = {outsidePipe};
    for (const auto& c : cases) {
        const DiskCacheItem item = cache->getCache(c.key);
        const std::string path = cache->getFilePath(c.key, item.type, item.dir, item.checksum);
        c.damage(path);
        pipes.push_back(path);
    }
    restart();  // Not from the buffer, which holds the sizes that were stored.

    {
        const PipeWatch watch(pipes);
        for (const auto& c : cases) {
            EXPECT_TRUE(get(*cache, c.key).empty()) << c.key;
        }
        cache->flush();
        EXPECT_FALSE(watch.hasFired());
    }
    EXPECT_EQ(keys(), "");
    // Nothing is left in their places, of any kind.
    for (const auto& entry : fs::recursive_directory_iterator(directory.path(kBodiesPath))) {
        EXPECT_TRUE(entry.is_directory() && !entry.is_symlink()) << entry.path();
    }
    EXPECT_EQ(test::readFile(outside), body);
    EXPECT_TRUE(fs::is_fifo(outsidePipe));
}

TEST_F(DiskCacheTest, AFolderOfTheCacheThatIsALinkIsMadeAnewAndWhatItLinksToIsLeftAlone) {
    const std::string bodies = std::string(kBodiesPath) + "/";
    const char* folders[] = {"7", "temp", "longterm", "vectormap/cache/db"};
    for (const bool isIndexSound : {true, false}) {
        for (const std::string folder : folders) {
            const std::string place = folder.starts_with("vectormap") ? folder : bodies + folder;
            cache.reset();
            const std::string precious = directory.write("outside/precious", "mine");
            // A name that the cache would take for a body of the key "/x", which no row names.
            const std::string stray = directory.write("outside/_x.263fc950", "body");
            fs::remove_all(directory.path(place));
            fs::create_directory_symlink(directory.path("outside"), directory.path(place));
            if (!isIndexSound) {
                std::ofstream(directory.path(kDbPath), std::ios::binary) << std::string(30000, 'x');
            }

            restart();
            put(*cache, "/new", "body");
            cache->flush();
            EXPECT_EQ(get(*cache, "/new"), "body") << folder;
            // The sweep at the start does a folder in each task.
            for (int i = 0; i <= DiskCacheFiles::kBodyFolderCount; ++i) {
                cache->waitForWorker();
            }
            cache->clear();
            cache->waitForWorker();
            EXPECT_FALSE(fs::is_symlink(directory.path(place))) << folder;
            EXPECT_EQ(test::readFile(precious), "mine") << folder << isIndexSound;
            EXPECT_EQ(test::readFile(stray), "body") << folder << isIndexSound;
        }
    }
}

TEST_F(DiskCacheTest, AScratchFileIsMadeAfreshAndNeverWrittenThroughWhatStandsAtItsName) {
    if (const auto role = test::ChildProcess::GetRole()) {
        // A process of its own, whose scratch names, if they were counted, start at its first.
        cache.reset();
        cache = openCache(*role);
        const std::string outside = *role + "/outside";
        const std::string temp = *role + "/" + kBodiesPath + "/temp/";
        for (int i = 0; i < 64; ++i) {
            const std::string name =
                "writing-" + std::to_string(getpid()) + "-" + std::to_string(i);
            fs::create_symlink(outside, temp + name);
        }
        put(*cache, "/new", "body");
        cache->flush();
        EXPECT_EQ(get(*cache, "/new"), "body");
        EXPECT_EQ(test::readFile(outside), "mine");
        return;
    }
    directory.write("outside", "mine");
    EXPECT_TRUE(test::ChildProcess::RerunTest(directory.path()).succeeds());
    EXPECT_EQ(test::readFile(directory.path("outside")), "mine");
}

/// What the writer of the crash test stores: in each round, about a third of the keys get a new
/// body, whose first bytes tell the key and the round.
struct CrashPlan {
    static constexpr int kKeys = 40;

    static std::uint32_t mix(std::uint32_t a, std::uint32_t b) {
        std::uint32_t h = a * 0x9e3779b1u ^ (b + 0x7f4a7c15u) * 0x85ebca77u;
        h ^= h >> 15;
        h *= 0xc2b2ae3du;
        return h ^ (h >> 13);
    }

    /// Two keys differ only by "/" against "_"; some keys are long-term.
    static std::string key(int i) {
        return i == kKeys - 1 ? "/c/15_1/b?s=0" : "/c/15/" + std::to_string(i) + "/b?s=0";
    }
    static DiskCacheType type(int i) {
        return i % 7 == 3 ? DiskCacheType::LongTerm : DiskCacheType::ShortTerm;
    }
    static bool writes(int round, int i) { return mix(round, i) % 3 == 0; }
    static bool revalidates(int round, int i) { return mix(round, i) % 5 == 1; }

    /// From 5 bytes to 400 kB, mostly small.
    static std::string body(int round, int i) {
        const std::uint32_t h = mix(i, round);
        const std::size_t size = 5 + (h % 100 < 85 ? h % 5000 : h % 400000);
        std::string bytes(size, '\0');
        for (std::size_t j = 0; j < size; ++j) {
            bytes[j] = static_cast<char>(j * 31 + h);
        }
        bytes[0] = static_cast<char>(i);
        std::memcpy(bytes.data() + 1, &round, sizeof(round));
        return bytes;
    }
};

/// The last round that the writer in `directory` finished, by its journal.
int lastRound(const std::string& directory) {
    std::ifstream journal(directory + "/journal");
    int round = 0;
    for (std::string line; std::getline(journal, line);) {
        round = std::stoi(line);
    }
    return round;
}

/// Writes as two content managers would, one round after another, and says over a pipe when it
/// begins a commit ('b') and when it has ended it and noted the round in the journal ('e'). When
/// `isShortOfSpace`, the last body of each round pushes out the oldest short-term ones.
void runCrashWriter(const std::string& directory, int pipe, bool isShortOfSpace) {
    const auto open = [&] {
        auto cache = openCache(directory);
        cache->setMinimumFreeSpace(0);
        return cache;
    };
    std::unique_ptr<DiskCache> caches[] = {open(), open()};
    const int journal =
        ::open((directory + "/journal").c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    for (int round = lastRound(directory) + 1; round < 1'000'000; ++round) {
        for (int i = 0; i < CrashPlan::kKeys; ++i) {
            DiskCache& cache = *caches[i % 2];
            if (isShortOfSpace && i + 2 >= CrashPlan::kKeys) {
                cache.setMinimumFreeSpace(std::numeric_limits<std::uint64_t>::max());
            }
            if (CrashPlan::writes(round, i)) {
                put(cache, CrashPlan::key(i), CrashPlan::body(round, i), CrashPlan::type(i));
            } else if (CrashPlan::revalidates(round, i)) {
                cache.updateAccessTime(CrashPlan::key(i), round);
            }
        }
        for (auto& cache : caches) {
            cache->waitForWorker();
            cache->setMinimumFreeSpace(0);
        }
        ASSERT_EQ(write(pipe, "b", 1), 1);
        for (auto& cache : caches) {
            cache->flush();
        }
        const std::string line = std::to_string(round) + "\n";
        ASSERT_EQ(write(journal, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        ASSERT_EQ(write(pipe, "e", 1), 1);
        if (round % 9 == 0) {
            caches[1].reset();  // A content manager goes, and another comes.
            caches[1] = open();
        }
    }
}

TEST(DiskCacheCrash, EveryCommittedBodySurvivesAKillAtAnyMoment) {
    const test::LogCapture quiet;
    if (const auto role = test::ChildProcess::GetRole()) {
        std::istringstream words(*role);
        std::string directory;
        int pipe = 0;
        bool isShortOfSpace = false;
        words >> directory >> pipe >> isShortOfSpace;
        runCrashWriter(directory, pipe, isShortOfSpace);
        return;
    }

    constexpr int kKills = 200;
    using Clock = std::chrono::steady_clock;
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    fcntl(ends[1], F_SETFD, 0);  // The writer inherits this end.
    const test::TempDirectory directory;
    const std::string role = directory.path() + " " + std::to_string(ends[1]) + " ";
    // What the last check found, and the round that the journal named then.
    std::vector<std::string> found(CrashPlan::kKeys);
    int checkedRound = 0;

    // Moments are drawn from what this machine has shown: how long a start and a commit take.
    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    double startSeconds = 0.05;
    double commitSeconds = 0.002;
    int killsInCommits = 0;

    for (int kill = 0; kill < kKills; ++kill) {
        const auto started = Clock::now();
        // Every third writer is short of space, and its clean-ups may push out any short-term body.
        const bool isShortOfSpace = kill % 3 == 2;
        auto writer = test::ChildProcess::RerunTest(role + (isShortOfSpace ? "1" : "0"));
        char last = 0;  // What the writer last said.
        if (kill % 8 == 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(
                std::uniform_real_distribution(0.0, 1.5 * startSeconds)(random)));
        } else {
            // After the first, second or third commit begins, at a moment within it or just after.
            int commits = std::uniform_int_distribution(1, 3)(random);
            std::optional<Clock::time_point> began;
            while (commits > 0) {
                pollfd readable{ends[0], POLLIN, 0};
                ASSERT_EQ(poll(&readable, 1, 60'000), 1) << "the writer stopped";
                char signal = 0;
                ASSERT_EQ(read(ends[0], &signal, 1), 1);
                last = signal;
                if (signal == 'b') {
                    if (!began && startSeconds == 0.05) {
                        startSeconds =
                            std::chrono::duration<double>(Clock::now() - started).count();
                    }
                    began = Clock::now();
                    --commits;
                } else if (began) {
                    const double took =
                        std::chrono::duration<double>(Clock::now() - *began).count();
                    commitSeconds = 0.8 * commitSeconds + 0.2 * took;
                }
            }
            std::this_thread::sleep_for(std::chrono::duration<double>(
                std::uniform_real_distribution(0.0, 1.2 * commitSeconds)(random)));
        }
        writer.kill();
        while (poll(std::array{pollfd{ends[0], POLLIN, 0}}.data(), 1, 0) == 1) {
            ASSERT_EQ(read(ends[0], &last, 1), 1);
        }
        killsInCommits += last == 'b';

        // What the journal names was committed; the round after it may have been, in part. A key
        // that no round wrote since the last check still has what that check found.
        const int round = lastRound(directory.path());
        auto cache = openCache(directory.path());
        std::size_t served = 0;
        for (int i = 0; i < CrashPlan::kKeys; ++i) {
            const std::string body = get(*cache, CrashPlan::key(i));
            int last = round;
            while (last > checkedRound && !CrashPlan::writes(last, i)) {
                --last;
            }
            const std::string committed = last > checkedRound ? CrashPlan::body(last, i) : found[i];
            const bool isNext =
                CrashPlan::writes(round + 1, i) && body == CrashPlan::body(round + 1, i);
            const bool isPushedOut =
                isShortOfSpace && body.empty() && CrashPlan::type(i) == DiskCacheType::ShortTerm;
            ASSERT_TRUE(body == committed || isNext || isPushedOut)
                << "kill " << kill << ", round " << round << ", key " << CrashPlan::key(i) << ": "
                << body.size() << " bytes served, " << committed.size() << " committed";
            served += !body.empty();
            found[i] = body;
        }
        checkedRound = round;
        // No row is left without its body.
        ASSERT_EQ(served,
                  static_cast<std::size_t>(cache->getCacheEntitiesCount(DiskCacheType::ShortTerm) +
                                           cache->getCacheEntitiesCount(DiskCacheType::LongTerm)))
            << "kill " << kill;
        // Each body that is served has its one file, and nothing else is left once swept.
        const auto bodyFiles = [&] {
            std::size_t count = 0;
            for (const auto& entry :
                 fs::recursive_directory_iterator(directory.path(kBodiesPath))) {
                count += entry.is_regular_file() && entry.path().parent_path().filename() != "temp";
            }
            return count;
        };
        ASSERT_TRUE(test::waitUntil([&] {
            cache->waitForWorker();
            return bodyFiles() == served;
        })) << "kill "
            << kill << ": " << bodyFiles() << " files for " << served << " bodies";
    }
    close(ends[0]);
    close(ends[1]);
    std::cout << kKills << " kills, " << killsInCommits << " of them inside a commit\n";
}

/// Fills the volume of `directory` to the last byte, and frees it again when it goes.
class Filler {
public:
    explicit Filler(const std::string& directory) : _path(directory + "/filler") {
        std::FILE* file = std::fopen(_path.c_str(), "wb");
        const std::string chunk(65536, 'f');
        for (std::size_t size = chunk.size(); size > 0; size /= 2) {
            while (std::fwrite(chunk.data(), 1, size, file) == size && std::fflush(file) == 0) {
            }
            std::clearerr(file);
        }
        std::fclose(file);
    }
    ~Filler() { fs::remove(_path); }

private:
    std::string _path;
};

/// Gives this process a mount namespace of its own. Root has one at once; anybody else first
/// becomes root of a user namespace of their own, where mounting is allowed too.
bool unshareMounts() {
    if (unshare(CLONE_NEWNS) == 0) {
        return true;
    }
    const auto uid = getuid();
    const auto gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        return false;
    }
    const auto write = [](const char* path, const std::string& text) {
        std::ofstream file(path);
        return static_cast<bool>(file << text << std::flush);
    };
    return write("/proc/self/setgroups", "deny") &&
           write("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           write("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

/// Runs in a process of its own, which mounts a small volume over the cache.
void runOnAFullDisk(const std::string& directory) {
    ASSERT_TRUE(unshareMounts() && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                mount("tmpfs", directory.c_str(), "tmpfs", 0, "size=4m") == 0)
        << "Filling a disk needs a small volume of its own: run as root, or where user "
           "namespaces are allowed. "
        << std::strerror(errno);
    const test::LogCapture log;
    constexpr int kKeys = 30;
    const auto key = [](int i) { return "/" + std::to_string(i); };
    const auto type = [](int i) {
        return i % 5 ? DiskCacheType::ShortTerm : DiskCacheType::LongTerm;
    };
    const auto body = [](int i, char version) { return std::string(20000 + i, version); };
    auto cache = openCache(directory);
    cache->setMinimumFreeSpace(0);
    cache->setCacheSaveFrequency(1000);  // Only `flush` commits.
    const auto putAll = [&](char version) {
        for (int i = 0; i < kKeys; ++i) {
            put(*cache, key(i), body(i, version), type(i));
        }
    };
    /// How many keys are served. Each is served its body of that version, or has no row.
    const auto expectBodies = [&](char version) {
        int served = get(*cache, "/new") == "body";
        for (int i = 0; i < kKeys; ++i) {
            const std::string got = get(*cache, key(i));
            EXPECT_TRUE(got.empty() || got == body(i, version))
                << i << ": " << got.size() << " bytes of " << got.substr(0, 1);
            served += !got.empty();
        }
        EXPECT_EQ(served, cache->getCacheEntitiesCount(DiskCacheType::ShortTerm) +
                              cache->getCacheEntitiesCount(DiskCacheType::LongTerm));
        return served;
    };
    putAll('a');
    cache->flush();

    {
        // Replacements wait in temporary files when the disk fills, and their commit fails.
        putAll('b');
        for (int i = 0; i < kKeys; ++i) {
            cache->updateAccessTime(key(i), 99);
        }
        cache->waitForWorker();
        const Filler filler(directory);
        cache->flush();
        EXPECT_TRUE(log.contains("Rollback transaction."));
        put(*cache, "/new", "body");
        cache->flush();
        EXPECT_GE(expectBodies('a'), kKeys);

        // Short of space, new bodies push out old ones, by their rows first.
        cache->setMinimumFreeSpace(DiskCache::kDefaultMinimumFreeBytes);
        put(*cache, "/new", "body");
        cache->flush();
        expectBodies('a');
        cache->setMinimumFreeSpace(0);
    }
    cache.reset();
    cache = openCache(directory);
    const int served = expectBodies('a');
    EXPECT_GT(served, 0);
    const auto storedFiles = [&] {
        return std::ranges::count_if(
            fs::recursive_directory_iterator(directory + "/" + kBodiesPath), [](const auto& entry) {
                return entry.is_regular_file() && entry.path().parent_path().filename() != "temp";
            });
    };
    EXPECT_TRUE(test::waitUntil([&] {
        cache->waitForWorker();
        return storedFiles() == served;
    })) << storedFiles()
        << " files for " << served << " bodies";

    putAll('c');
    cache->flush();
    cache.reset();
    cache = openCache(directory);
    EXPECT_GE(expectBodies('c'), kKeys);
}

TEST(DiskCacheFull, ADiskFullToTheLastByteLosesNothingCommitted) {
    if (const auto role = test::ChildProcess::GetRole()) {
        runOnAFullDisk(*role);
        return;
    }
    const test::TempDirectory directory;
    EXPECT_TRUE(test::ChildProcess::RerunTest(directory.path()).succeeds());
}

TEST(DiskCacheFiles, TheChecksumIsCrc32cOverThreeInterleavedRuns) {
    std::string bytes(1001, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7);
    }
    // The published check value of CRC-32C, and the runs worked out by a separate script.
    EXPECT_EQ(DiskCacheFiles::Checksum(*ByteArray::CopyOf("123456789")), 0xe3069283u);
    EXPECT_EQ(DiskCacheFiles::Checksum(*ByteArray::CopyOf(bytes)), 0xb16a80a7u);
}

TEST(DiskCacheBuffer, DropsTheEntryAddedLongestAgo) {
    DiskCacheBuffer buffer(2);
    for (const char* key : {"a", "b", "a", "c"}) {
        buffer.add(key, makeItem("body"));
    }
    EXPECT_FALSE(buffer.find("b"));
    EXPECT_TRUE(buffer.find("c"));
    EXPECT_FALSE(buffer.find("a").value().data);
}

TEST(DiskCacheEntity, ParsesAndPrintsResponseHeaders) {
    DiskCacheEntity entity;
    entity.setResponseHeaders("HTTP/2 200\r\nb:1\r\na:\tx:y\r\nb: 2\r\nempty:\r\nunended:3");
    EXPECT_EQ(*entity.getResponseHeaderString(), "a: x:y\r\nb:  2\r\n");
}

}  // namespace
}  // namespace orvex::content::cache
