#include "content/net/Http2DownloaderManager.h"

#include <gmock/gmock.h>
#include <malloc.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>

#include "base/compression/Zip.h"
#include "base/invoke/InvokableWorker.h"
#include "content/cache/DiskCache.h"
#include "content/net/BodyMemory.h"
#include "service/Certificate.h"
#include "support/base/FailingAfterLine.h"
#include "support/base/FailingAllocation.h"
#include "support/base/LogCapture.h"
#include "support/base/ManualClock.h"
#include "support/base/WaitUntil.h"
#include "support/content/ChildProcess.h"
#include "support/content/TestServer.h"

namespace orvex::content::net {
namespace {

namespace fs = std::filesystem;
using asio::ip::tcp;
using std::chrono::seconds;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

const std::string kOld = "the old body, long enough to be taken seriously";
const std::string kNew = "the new body, long enough to be taken seriously";
const std::string kMonday = "Mon, 01 Jan 2024 10:00:00 GMT";
const std::string kTuesday = "Tue, 02 Jan 2024 10:00:00 GMT";

std::string success(const std::string& body) {
    return "200 success: " + body;
}
const std::string kFailure = "404 download canceled: ";
/// What the log says where new connections to a host are spaced.
constexpr const char* kSpaced = "its new connections open a second apart";

/// A downloader with its disk cache. It writes outcomes as "code message: body".
class Client {
public:
    Client(const std::string& cacheDirectory, const std::string& trustFile, int maxActive = 4)
        : cache(std::make_shared<cache::DiskCache>(cacheDirectory, "", DiskCacheSpec::Low)),
          downloader(cache, maxActive, 1, trustFile) {
        downloader.setInvoker(&_completions);
        downloader.start();
    }

    /// Confirms the body from within the completion, as a synchronous reader would.
    std::shared_ptr<ICommand> start(LoadingOption option) {
        const auto request = std::make_shared<LoadingOption>(std::move(option));
        return downloader.download(request, [this, request](const auto& bytes, const auto& info) {
            EXPECT_EQ(info->fromDiskCache, info->code == 2 || info->code == 89);
            outcomes.push_back(std::to_string(info->code) + " " + info->message + ": " +
                               std::string(bytes->asText()));
            downloader.confirmDiskCache(request, true);
        });
    }

    template <class Condition>
    bool runUntil(Condition condition) {
        return test::waitUntil([&] {
            downloader.excute();
            _completions.excute();
            return condition();
        });
    }

    bool runUntilOutcomes(std::size_t count) {
        return runUntil([&] { return outcomes.size() >= count; });
    }

    std::string fetch(LoadingOption option) {
        outcomes.clear();
        start(std::move(option));
        EXPECT_TRUE(runUntilOutcomes(1));
        cache->waitForWorker();
        return outcomes.empty() ? "(no outcome)" : outcomes.front();
    }

    std::string fetch(const std::string& url) {
        return fetch(LoadingOption{.uri = url, .diskCacheType = DiskCacheType::ShortTerm});
    }

private:
    base::invoke::InvokableWorker _completions{false};

public:
    std::vector<std::string> outcomes;
    std::shared_ptr<cache::DiskCache> cache;
    Http2DownloaderManager downloader;
};

/// Passes the connections that it takes on a port of its own on to a port of 127.0.0.1, as far as
/// it is pumped.
class Relay {
public:
    struct Options {
        /// Leaves the first connection unanswered, as a handshake that stalls.
        bool leavesFirstUnanswered = false;
        /// Listens there, on `port` if it is not 0.
        asio::ip::address address = asio::ip::address_v4::loopback();
        std::uint16_t port = 0;
    };

    Relay(std::uint16_t target, Options options)
        : _target(asio::ip::address_v4::loopback(), target),
          _acceptor(_context, {options.address, options.port}),
          _skipped(options.leavesFirstUnanswered ? 1 : 0) {
        _acceptor.non_blocking(true);
    }
    explicit Relay(std::uint16_t target) : Relay(target, Options{}) {}

    std::uint16_t port() const { return _acceptor.local_endpoint().port(); }

    /// While set, each connection is closed as soon as it is taken, before its TLS handshake is
    /// done, as by a balancer with no server behind it.
    bool dropsConnections = false;
    /// The connections taken so far.
    std::size_t accepted = 0;

    void pump() {
        std::error_code error;
        for (tcp::socket client = _acceptor.accept(error); !error;
             client = _acceptor.accept(error)) {
            ++accepted;
            if (dropsConnections) {
                continue;  // Closed as it goes.
            }
            _links.emplace_back(std::move(client), tcp::socket(_context));
            _links.back().second.connect(_target);
        }
        for (std::size_t i = _skipped; i < _links.size(); ++i) {
            auto& [client, server] = _links[i];
            if (client.is_open() && (!_copy(client, server) || !_copy(server, client))) {
                // Either side's close reaches the other.
                client.close();
                server.close();
            }
        }
    }

private:
    /// What `from` has received, if anything; false once it has closed.
    static bool _copy(tcp::socket& from, tcp::socket& to) {
        pollfd readable{from.native_handle(), POLLIN, 0};
        if (::poll(&readable, 1, 0) <= 0) {
            return true;
        }
        std::array<char, 65536> bytes{};
        std::error_code error;
        const std::size_t count = from.read_some(asio::buffer(bytes), error);
        if (!error) {
            asio::write(to, asio::buffer(bytes.data(), count), error);
        }
        return !error;
    }

    asio::io_context _context;
    tcp::endpoint _target;
    tcp::acceptor _acceptor;
    const std::size_t _skipped;
    std::vector<std::pair<tcp::socket, tcp::socket>> _links;
};

/// File permissions do not bind the superuser, so that one is somebody else while this lives.
class OrdinaryUser {
public:
    OrdinaryUser() { EXPECT_TRUE(_original != 0 || seteuid(kNobody) == 0); }

    ~OrdinaryUser() {
        EXPECT_EQ(seteuid(_original), 0);
        prctl(PR_SET_DUMPABLE, 1);  // The change cleared it, and the leak checker needs it.
    }

private:
    static constexpr uid_t kNobody = 65534;
    const uid_t _original = geteuid();
};

/// While this lives, writing a file fails beyond that many bytes, as it does on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &_original);
        const rlimit limit{bytes, _original.rlim_max};
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }

    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &_original);
        std::signal(SIGXFSZ, _handler);
    }

private:
    const sighandler_t _handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit _original{};
};

void setWritable(const fs::path& root, bool writable) {
    const auto change = writable ? fs::perm_options::add : fs::perm_options::remove;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        fs::permissions(entry, fs::perms::owner_write, change);
    }
}

/// The bytes that the heap has handed out and not had back.
std::int64_t heapInUse() {
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<std::int64_t>(heap.uordblks + heap.hblkhd);
}

int countFiles(const fs::path& root) {
    return static_cast<int>(
        std::ranges::count_if(fs::recursive_directory_iterator(root),
                              [](const auto& entry) { return entry.is_regular_file(); }));
}

class Downloader : public testing::Test {
protected:
    /// Leaves `kOld` in the cache under "/a", just expired.
    void cacheStaleCopy(const std::string& lastModified = kMonday) {
        server.serve("/a", kOld, {{"last-modified", lastModified}});
        ASSERT_EQ(client.fetch(server.url("/a")), success(kOld));
        clock.advance(seconds(1));
    }

    int countBodies() const {
        return countFiles(server.cacheDirectory() + "vectormap/cache/diskCacheFiles");
    }

    test::ManualClock clock;
    test::LogCapture log;
    test::TestServer server;
    Client client{server.cacheDirectory(), server.trustFile()};
};

TEST_F(Downloader, TrustsOnlyTheGivenCertificateUnderItsOwnNames) {
    server.serve("/", kNew);
    const std::string port = ":" + std::to_string(server.port());
    EXPECT_EQ(client.fetch("https://localhost" + port + "/name"), success(kNew));
    EXPECT_EQ(client.fetch("https://127.0.0.1" + port + "/address"), success(kNew));
    EXPECT_EQ(client.fetch("https://other.localhost" + port + "/wrong-name"), kFailure);
    EXPECT_EQ(Client(server.cacheDirectory(), "").fetch(server.url("/untrusted")), kFailure);
    EXPECT_THAT(server.requestedPaths(), ElementsAre("/name", "/address"));
}

TEST_F(Downloader, ReadsNoLocalFiles) {
    for (const std::string prefix : {"file://", "FILE://", "files://", ""}) {
        EXPECT_EQ(client.fetch(prefix + server.trustFile()), kFailure) << prefix;
    }
}

TEST_F(Downloader, SpeaksToNghttpd) {
    const test::TempDirectory site;
    const auto identity = service::Certificate::MakeForLoopback();
    const std::string certificate = site.write("certificate.pem", identity.certificate);
    site.write("www/tile", kNew);
    server.stop();  // Its port is now a free one.
    const std::string port = std::to_string(server.port());
    test::ChildProcess nghttpd({"/usr/sbin/nghttpd", "--address=127.0.0.1", "-d", site.path("www"),
                                port, site.write("key.pem", identity.key), certificate});

    Client other(server.cacheDirectory(), certificate);
    std::string outcome;
    ASSERT_TRUE(test::waitUntil([&] {
        outcome = other.fetch(server.url("/tile"));
        return outcome != kFailure || !nghttpd.isRunning();
    }));
    EXPECT_EQ(outcome, success(kNew));
}

TEST_F(Downloader, FailedAnswersAreNeverCached) {
    const service::Headers longLived = {{"cache-control", "max-age=600"}};
    server.serve("/29", std::string(29, 'x'), longLived);
    server.serve("/cut", std::string(100000, 'x'), longLived);
    server.setFault("/cut", {.cutAfter = 50000});
    server.setFault("/500", {.status = 500});
    server.route("/throws", [](const auto&) -> service::Response { throw std::logic_error("x"); });
    server.route("/redirect", [](const auto&) {
        return service::Response{302, {{"location", "/30"}}, kOld};
    });
    server.serve("/30", std::string(30, 'x'), longLived);

    EXPECT_EQ(client.fetch(server.url("/29")), "404 small size contents: ");
    for (const char* path : {"/cut", "/500", "/throws", "/redirect", "/unrouted"}) {
        EXPECT_EQ(client.fetch(server.url(path)), kFailure) << path;
    }
    EXPECT_EQ(client.fetch(server.url("/30")), success(std::string(30, 'x')));
    client.cache->flush();
    EXPECT_EQ(client.cache->getCacheEntitiesCount(DiskCacheType::ShortTerm), 1);
}

TEST_F(Downloader, ABodyIsFreshForItsMaxAgeOrOneSecond) {
    server.serve("/long", kOld, {{"cache-control", "public, max-age=600"}});
    server.serve("/plain", kOld);
    server.serve("/never", kOld, {{"cache-control", "max-age=0"}});
    for (const auto& [path, lifetime] : {std::pair{"/long", 600}, {"/plain", 1}, {"/never", 0}}) {
        const std::string url = server.url(path) + "?app_info=";
        EXPECT_EQ(client.fetch(url + "1"), success(kOld));
        if (lifetime > 0) {
            clock.advance(seconds(lifetime - 1));
            EXPECT_EQ(client.fetch(url + "2"), "2 disk cache: " + kOld) << path;
            clock.advance(seconds(1));
        }
        EXPECT_EQ(client.fetch(url + "3"), success(kOld)) << path;
    }
    EXPECT_EQ(server.requests().size(), 6u);
}

TEST_F(Downloader, ARequestWithoutACacheTypeNeitherReadsNorWritesTheCache) {
    server.serve("/a", kOld);
    client.fetch(server.url("/a"));
    server.serve("/a", kNew);
    EXPECT_EQ(client.fetch(LoadingOption{.uri = server.url("/a")}), success(kNew));
    EXPECT_EQ(client.fetch(server.url("/a")), "2 disk cache: " + kOld);
}

TEST(DownloaderAcrossRuns, ASecondProcessIsServedFromTheDisk) {
    if (const auto role = test::ChildProcess::GetRole()) {
        const std::size_t space = role->find(' ');
        EXPECT_EQ(Client(role->substr(space + 1), "").fetch(role->substr(0, space)),
                  "2 disk cache: " + kOld);
        return;
    }

    test::TestServer server;
    server.serve("/a", kOld, {{"cache-control", "max-age=600"}});
    {
        Client client(server.cacheDirectory(), server.trustFile());
        client.fetch(server.url("/a"));
        client.cache->flush();
    }
    EXPECT_TRUE(
        test::ChildProcess::RerunTest(server.url("/a") + " " + server.cacheDirectory()).succeeds());
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(DownloaderAcrossRuns, ACacheThatMayNotBeWrittenNeverHidesTheServersAnswer) {
    const OrdinaryUser user;
    test::ManualClock clock;
    const test::LogCapture quiet;
    test::TestServer server;
    const auto runOnce = [&](const char* path) {
        Client client(server.cacheDirectory(), server.trustFile());
        const std::string outcome = client.fetch(server.url(path));
        client.cache->flush();
        return outcome;
    };
    server.serve("/", kOld);
    EXPECT_EQ(runOnce("/known"), success(kOld));
    clock.advance(seconds(1));
    server.serve("/", kNew, {{"cache-control", "max-age=600"}});

    setWritable(server.cacheDirectory(), false);
    for (const char* path : {"/known", "/known", "/unknown", "/unknown"}) {
        EXPECT_EQ(runOnce(path), success(kNew)) << path;
    }

    setWritable(server.cacheDirectory(), true);
    EXPECT_EQ(runOnce("/known"), success(kNew));
    EXPECT_EQ(runOnce("/known"), "2 disk cache: " + kNew);
}

TEST_F(Downloader, ABodyThatDoesNotFitOnTheDiskIsDeliveredButNotKept) {
    const std::string large(2'000'000, 'x');
    server.serve("/large", large, {{"cache-control", "max-age=600"}});
    {
        const FileSizeLimit limit(large.size() / 2);
        EXPECT_TRUE(client.fetch(server.url("/large")) == success(large));
        client.cache->flush();
    }
    EXPECT_TRUE(log.contains("File write failed"));
    EXPECT_EQ(countBodies(), 0);
    EXPECT_TRUE(client.fetch(server.url("/large")) == success(large));
}

TEST_F(Downloader, ShortOfSpaceADownloadPushesOutTheOldestThreeTenthsOfTheTiles) {
    server.serve("/", kOld, {{"cache-control", "max-age=600"}});
    const auto tile = [&](int index) { return server.url("/" + std::to_string(index)); };
    client.fetch(
        LoadingOption{.uri = server.url("/font"), .diskCacheType = DiskCacheType::LongTerm});
    for (int i = 0; i < 10; ++i) {
        clock.advance(seconds(1));
        client.fetch(tile(i));
    }
    client.cache->flush();

    client.cache->setMinimumFreeSpace(std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(client.fetch(tile(10)), success(kOld));
    client.cache->flush();
    EXPECT_TRUE(log.contains("bytes. Reduce cache size."));
    EXPECT_EQ(client.cache->getCacheEntitiesCount(DiskCacheType::ShortTerm), 8);
    EXPECT_EQ(countBodies(), 9);

    for (const std::string& kept : {server.url("/font"), tile(3), tile(10)}) {
        EXPECT_EQ(client.fetch(kept), "2 disk cache: " + kOld) << kept;
    }
    EXPECT_EQ(client.fetch(tile(2)), success(kOld));
}

TEST_F(Downloader, ABodyChangedOnTheDiskIsFetchedAgain) {
    server.serve("/a", kOld, {{"cache-control", "max-age=600"}});
    EXPECT_EQ(client.fetch(server.url("/a")), success(kOld));
    client.cache->flush();
    for (const auto& entry : fs::recursive_directory_iterator(server.cacheDirectory() +
                                                              "vectormap/cache/diskCacheFiles")) {
        if (entry.is_regular_file()) {
            std::fstream file(entry.path(), std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(10);
            file << std::string(16, '?');
        }
    }

    EXPECT_EQ(client.fetch(server.url("/a")), success(kOld));
    EXPECT_EQ(client.fetch(server.url("/a")), "2 disk cache: " + kOld);
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(Downloader, AnUnchangedLastModifiedRenewsTheCachedCopy) {
    cacheStaleCopy();
    server.serve("/a", kNew, {{"last-modified", kMonday}});
    EXPECT_EQ(client.fetch(server.url("/a")), "89 update disk cache access time: " + kOld);
    EXPECT_EQ(client.fetch(server.url("/a")), "2 disk cache: " + kOld);

    clock.advance(seconds(1));
    server.serve("/a", kNew, {{"last-modified", kTuesday}});
    EXPECT_EQ(client.fetch(server.url("/a")), success(kNew));
}

TEST_F(Downloader, StaleCopiesWaitOnTheDiskWhileTheirDownloadsRun) {
    constexpr int kTiles = 8;
    constexpr std::int64_t kBodyBytes = 4'000'000;
    const std::string stale(kBodyBytes, 'o');
    server.serve("/", stale, {{"last-modified", kMonday}, {"cache-control", "max-age=0"}});
    const auto tile = [&](int index) { return server.url("/" + std::to_string(index)); };
    Client map(server.cacheDirectory(), server.trustFile(), kTiles);
    for (int i = 0; i < kTiles; ++i) {
        ASSERT_TRUE(map.fetch(tile(i)) == success(stale));
    }
    map.cache->flush();
    map.outcomes.clear();

    // A server that never answers, so that every revalidation runs until it is cancelled.
    server.setFault("/", {.hold = true});
    std::vector<std::shared_ptr<ICommand>> commands;
    const std::int64_t heapBefore = heapInUse();
    for (int i = 0; i < kTiles; ++i) {
        commands.push_back(
            map.start({.uri = tile(i), .timeoutMs = 0, .diskCacheType = DiskCacheType::ShortTerm}));
    }
    ASSERT_TRUE(map.runUntil([&] { return server.requests().size() == 2 * kTiles; }));
    EXPECT_LT(heapInUse() - heapBefore, kBodyBytes) << "the copies of running revalidations";

    // Each is read when it stands in.
    for (const auto& command : commands) {
        command->cancel();
    }
    ASSERT_TRUE(map.runUntilOutcomes(kTiles));
    EXPECT_EQ(std::ranges::count(map.outcomes, "89 download canceled: " + stale), kTiles);

    // A copy that has gone meanwhile stands in for nothing.
    const auto last =
        map.start({.uri = tile(0), .timeoutMs = 0, .diskCacheType = DiskCacheType::ShortTerm});
    ASSERT_TRUE(map.runUntil([&] { return server.requests().size() == 2 * kTiles + 1; }));
    map.cache->clear();
    map.cache->waitForWorker();
    last->cancel();
    ASSERT_TRUE(map.runUntilOutcomes(kTiles + 1));
    EXPECT_EQ(map.outcomes.back(), kFailure);
}

TEST_F(Downloader, UnreadableDatesNeverMatch) {
    cacheStaleCopy("some time ago");
    EXPECT_EQ(client.cache->getCache("/a").ctime, -1);
    server.serve("/a", kNew, {{"last-modified", "some time ago"}});
    EXPECT_EQ(client.fetch(server.url("/a")), success(kNew));
}

TEST_F(Downloader, TheStaleCopyStandsInWhenTheServerFails) {
    cacheStaleCopy();
    const std::string stale = "89 download canceled: " + kOld;

    // The headers of an error page must not renew the copy.
    server.route("/a", [](const auto&) {
        return service::Response{503, {{"last-modified", kMonday}}, kNew};
    });
    EXPECT_EQ(client.fetch(server.url("/a")), stale);

    server.setFault("/a", {.hold = true});
    EXPECT_EQ(
        client.fetch(LoadingOption{
            .uri = server.url("/a"), .timeoutMs = 50, .diskCacheType = DiskCacheType::ShortTerm}),
        stale);
    EXPECT_TRUE(log.contains("request time out"));

    server.stop();
    EXPECT_EQ(client.fetch(server.url("/a")), stale);
}

TEST_F(Downloader, CompressedBodiesArriveInflated) {
    std::string text;
    for (int i = 0; i < 300000; ++i) {
        text += std::to_string(i);
    }
    const std::string packed(
        base::compression::Zip::Compress(ByteArray::CopyOf(text).get())->asText());
    server.serve("/stored", packed);
    server.serve("/encoded", packed, {{"content-encoding", "deflate"}});
    server.setFault("/encoded", {.delay = std::chrono::milliseconds(5)});

    for (const char* path : {"/stored", "/encoded"}) {
        EXPECT_TRUE(client.fetch(server.url(path)) == success(text)) << path;
        EXPECT_TRUE(client.fetch(server.url(path)) == "2 disk cache: " + text) << path;
    }
    EXPECT_EQ(server.requests().at(0).header("accept-encoding"), "gzip, deflate");
}

TEST_F(Downloader, ASmallBodyCannotInflateWithoutBound) {
    using base::compression::Zip;
    const std::string bomb(
        Zip::Compress(ByteArray::CopyOf(std::string(Zip::kInflationLimit + 1, ' ')).get())
            ->asText());
    server.serve("/stored", bomb);
    server.serve("/encoded", bomb, {{"content-encoding", "deflate"}});

    // As with any stream that cannot be inflated, the reader gets no bytes.
    EXPECT_TRUE(client.fetch(server.url("/stored")) == success(""));
    EXPECT_TRUE(client.fetch(server.url("/encoded")) == kFailure);
}

TEST_F(Downloader, ABodyThatWouldInflatePastWhatItsReaderReadsIsInflatedNoFurther) {
    using base::compression::Zip;
    const std::string text(1 << 20, ' ');
    server.serve("/stored", std::string(Zip::Compress(ByteArray::CopyOf(text).get())->asText()));

    test::LogCapture log;
    EXPECT_TRUE(client.fetch(LoadingOption{.uri = server.url("/stored"), .longestBody = 1 << 16}) ==
                success(""));
    EXPECT_EQ(log.count("would inflate past the 65536 bytes that its reader reads; it is refused"),
              1u);
    EXPECT_TRUE(client.fetch(LoadingOption{.uri = server.url("/stored"), .longestBody = 1 << 20}) ==
                success(text));

    // libcurl inflates what the server encodes, so its stream is cut where its reader stops
    // reading, and nothing of it is kept.
    server.serve("/encoded", std::string(Zip::Compress(ByteArray::CopyOf(text).get())->asText()),
                 {{"content-encoding", "deflate"}});
    const LoadingOption encoded{.uri = server.url("/encoded"), .longestBody = 1 << 16};
    EXPECT_TRUE(client.fetch(encoded) == kFailure);
    EXPECT_EQ(log.count("would inflate past the 65536 bytes that its reader reads; it is refused"),
              2u);
    EXPECT_TRUE(client.fetch(encoded) == kFailure) << "the disk cache keeps nothing of it";
    EXPECT_TRUE(client.fetch(LoadingOption{.uri = server.url("/encoded"),
                                           .longestBody = 1 << 20}) == success(text));
}

TEST_F(Downloader, TheMostUrgentRequestStartsFirst) {
    server.serve("/", kNew);
    Client single(server.cacheDirectory(), server.trustFile(), 1);
    for (const char* name : {"2", "0a", "1", "0b"}) {
        single.start({.uri = server.url("/") + name,
                      .priority = static_cast<LoadingPriority>(name[0] - '0')});
    }
    ASSERT_TRUE(single.runUntilOutcomes(4));
    EXPECT_THAT(server.requestedPaths(), ElementsAre("/0a", "/0b", "/1", "/2"));
}

TEST_F(Downloader, OfOnePriorityTheNearestStartsFirstThenTheFirstAsked) {
    server.serve("/", kNew);
    Client single(server.cacheDirectory(), server.trustFile(), 1);
    constexpr double kHorizon = std::numeric_limits<double>::infinity();
    const std::pair<const char*, double> requests[] = {
        {"/far-a", 10},   {"/horizon", kHorizon},    {"/far-b", 10}, {"/near", 1}, {"/far-c", 10},
        {"/unplaced", 0}, {"/unknown", std::nan("")}};
    for (const auto& [path, distance] : requests) {
        single.start({.uri = server.url(path), .distance = distance});
    }
    single.start(
        {.uri = server.url("/urgent"), .priority = LoadingPriority::High, .distance = 100});
    ASSERT_TRUE(single.runUntilOutcomes(8));
    EXPECT_THAT(server.requestedPaths(), ElementsAre("/urgent", "/unplaced", "/near", "/far-a",
                                                     "/far-b", "/far-c", "/horizon", "/unknown"));
}

TEST_F(Downloader, ACancelledTransferFreesItsSlotForTheQueue) {
    server.serve("/", kNew);
    server.setFault("/running", {.hold = true});
    Client single(server.cacheDirectory(), server.trustFile(), 1);
    const auto running = single.start({.uri = server.url("/running"), .timeoutMs = 0});
    single.start({.uri = server.url("/queued")})->cancel();
    single.start({.uri = server.url("/next")});
    ASSERT_TRUE(single.runUntil([&] { return !server.requests().empty(); }));
    EXPECT_THAT(single.outcomes, IsEmpty());

    running->cancel();
    ASSERT_TRUE(single.runUntilOutcomes(3));
    EXPECT_THAT(single.outcomes, testing::UnorderedElementsAre(
                                     kFailure, "0 canceled _doExcuteCommand: ", success(kNew)));
    EXPECT_THAT(server.requestedPaths(), ElementsAre("/running", "/next"));
}

TEST_F(Downloader, AbortedStreamsDoNotDisturbOthersOnTheirConnection) {
    const std::string large(200000, 'x');
    server.serve("/", large);
    server.serve("/a", large, {{"last-modified", kMonday}, {"cache-control", "max-age=0"}});
    client.fetch(server.url("/a"));
    server.setFault("/cut", {.cutAfter = 100});
    server.setFault("/cancelled", {.hold = true});
    client.outcomes.clear();

    // Beside each good transfer, one stops at its headers, one is reset and one is cancelled.
    constexpr int kRounds = 40;
    for (int round = 1; round <= kRounds; ++round) {
        const std::size_t seen = server.requests().size();
        const auto cancelled = client.start({.uri = server.url("/cancelled")});
        ASSERT_TRUE(client.runUntil([&] { return server.requests().size() > seen; }));
        client.start({.uri = server.url("/a"), .diskCacheType = DiskCacheType::ShortTerm});
        client.start({.uri = server.url("/good")});
        client.start({.uri = server.url("/cut")});
        client.downloader.excute();
        cancelled->cancel();
        ASSERT_TRUE(client.runUntilOutcomes(4 * round));
    }
    EXPECT_EQ(std::ranges::count(client.outcomes, success(large)), kRounds);
    EXPECT_EQ(std::ranges::count(client.outcomes, "89 update disk cache access time: " + large),
              kRounds);
}

TEST_F(Downloader, ATransferThatEndsEarlyIsResetOnTheWireAtOnce) {
    server.serve("/", kNew);
    server.setFault("/endless", {.endless = true});
    server.setFault("/dripping", {.drip = std::chrono::milliseconds(100)});
    server.setFault("/held", {.hold = true});
    server.setFault("/beside", {.hold = true});

    // The server would otherwise go on sending, or hold the stream open, for nobody.
    const struct {
        const char* path;
        std::uint32_t timeoutMs;
        bool isCancelled;
    } cases[] = {
        {"/held/timed-out", 300, false},
        {"/dripping", 300, false},
        {"/held/cancelled", 0, true},
        {"/endless", 0, false},  // Past the bound of a body.
    };
    for (const bool isAlone : {true, false}) {
        for (const auto& ending : cases) {
            SCOPED_TRACE(std::string(ending.path) + (isAlone ? " alone" : " beside another"));
            const std::string path = std::string(ending.path) + (isAlone ? "/alone" : "/beside");
            const auto beside =
                isAlone ? nullptr : client.start({.uri = server.url("/beside"), .timeoutMs = 0});
            const std::size_t outcomes = client.outcomes.size();
            const auto command =
                client.start({.uri = server.url(path), .timeoutMs = ending.timeoutMs});
            ASSERT_TRUE(client.runUntil(
                [&] { return std::ranges::count(server.requestedPaths(), path) == 1; }));
            if (ending.isCancelled) {
                command->cancel();
            }
            ASSERT_TRUE(client.runUntilOutcomes(outcomes + 1));
            EXPECT_EQ(client.outcomes.back(), kFailure);
            // Each time that it went: one that timed out unsent goes once more.
            EXPECT_TRUE(client.runUntil([&] {
                const auto abandoned = std::ranges::count(server.abandonedPaths(), path);
                return abandoned > 0 &&
                       abandoned == std::ranges::count(server.requestedPaths(), path);
            }));
            if (beside) {
                beside->cancel();
                ASSERT_TRUE(client.runUntilOutcomes(outcomes + 2));
            }
        }
    }
}

TEST_F(Downloader, TransfersEndedEarlyLeaveTheirConnectionOpen) {
    server.serve("/", kNew);
    server.setFault("/held", {.hold = true});
    constexpr int kTiles = 4;
    constexpr int kPans = 20;

    // As a view that pans away from tiles still loading, and asks for those that come into view.
    std::vector<std::shared_ptr<ICommand>> loading;
    for (int pan = 0; pan < kPans; ++pan) {
        for (const auto& command : std::exchange(loading, {})) {
            command->cancel();
        }
        for (int i = 0; i < kTiles; ++i) {
            loading.push_back(client.start(
                {.uri = server.url("/held/" + std::to_string(pan) + "/" + std::to_string(i)),
                 .timeoutMs = 0}));
        }
        ASSERT_TRUE(client.runUntil([&] {
            return server.requests().size() == static_cast<std::size_t>((pan + 1) * kTiles);
        }));
    }
    EXPECT_TRUE(client.runUntil(
        [&] { return server.abandonedPaths().size() == std::size_t{(kPans - 1) * kTiles}; }));
    EXPECT_EQ(server.connectionCount(), 1u);
    for (const auto& command : loading) {
        command->cancel();
    }
    ASSERT_TRUE(client.runUntilOutcomes(kPans * kTiles));
}

TEST_F(Downloader, StreamsEndedWithNoTransferLeftAreResetAndKeepTheirConnection) {
    server.serve("/", kNew);
    ASSERT_EQ(client.fetch(server.url("/first")), success(kNew));
    server.setFault("/dripping", {.drip = std::chrono::milliseconds(100)});
    constexpr int kTiles = 6;

    // All six time out together, and nothing follows them.
    client.outcomes.clear();
    for (int i = 0; i < kTiles; ++i) {
        client.start({.uri = server.url("/dripping/" + std::to_string(i)), .timeoutMs = 300});
    }
    ASSERT_TRUE(client.runUntilOutcomes(kTiles));
    EXPECT_TRUE(
        client.runUntil([&] { return server.abandonedPaths().size() == std::size_t{kTiles}; }));
    // On the connection that they came by, which the next request takes, and nothing else asked.
    EXPECT_EQ(client.fetch(server.url("/next")), success(kNew));
    EXPECT_EQ(server.connectionCount(), 1u);
    EXPECT_EQ(server.requests().size(), std::size_t{kTiles + 2});
}

TEST_F(Downloader, ARevalidationThatFindsItsCopyCurrentKeepsItsConnection) {
    server.serve("/", kNew);
    cacheStaleCopy();
    // A server that would go on sending the new body for nobody, were it not told to stop.
    server.setFault("/a", {.endless = true});
    server.serve("/a", kNew, {{"last-modified", kMonday}});
    const std::size_t connections = server.connectionCount();

    EXPECT_EQ(client.fetch(server.url("/a")), "89 update disk cache access time: " + kOld);
    EXPECT_TRUE(client.runUntil([&] { return std::ranges::count(server.abandonedPaths(), "/a"); }));
    EXPECT_EQ(client.fetch(server.url("/next")), success(kNew));
    EXPECT_EQ(server.connectionCount(), connections);
}

TEST_F(Downloader, ARequestThatTheServerDidNotProcessIsSentAgain) {
    server.serve("/", kNew);
    server.setFault("/held", {.hold = true});
    constexpr int kRequests = 8;
    // A server that retires every connection gets a new one a second, and so answers about one
    // request a second.
    const struct {
        const char* name;
        service::Retirement retirement;
        bool isAnswerUnderWay;
        int rounds;
    } cases[] = {
        // Which keeps the retiring connection open, for libcurl to try it again.
        {"one graceful GOAWAY while an answer is under way", {.afterAnswer = 1}, true, 10},
        {"a graceful GOAWAY after every answer", {.afterAnswer = 1, .everyAnswer = true}, false, 1},
        {"a GOAWAY and a closed socket after every answer",
         {.afterAnswer = 1, .everyAnswer = true, .closesSocket = true},
         false,
         1},
    };
    for (const auto& retiring : cases) {
        SCOPED_TRACE(retiring.name);
        Client map(server.cacheDirectory(), server.trustFile(), kRequests + 1);
        if (retiring.isAnswerUnderWay) {
            map.start({.uri = server.url("/held"), .timeoutMs = 0});
            ASSERT_TRUE(map.runUntil([&] { return server.requests().size() == 1; }));
        }
        server.setRetirement(retiring.retirement);
        // As a map asks for its view, and then at once for its styles and tiles.
        map.start({.uri = server.url("/view"), .timeoutMs = 0});
        ASSERT_TRUE(map.runUntilOutcomes(1));
        for (int round = 0; round < retiring.rounds; ++round) {
            for (int i = 0; i < kRequests; ++i) {
                map.start({.uri = server.url("/" + std::to_string(round * kRequests + i)),
                           .timeoutMs = 0});
            }
            ASSERT_TRUE(map.runUntilOutcomes(1 + (round + 1) * kRequests));
        }
        server.clearFaults();
        server.setFault("/held", {.hold = true});
        ASSERT_TRUE(
            map.runUntilOutcomes(1 + retiring.rounds * kRequests + retiring.isAnswerUnderWay));
        EXPECT_THAT(map.outcomes, testing::Each(success(kNew)));
        server.setRetirement({});
        server.clearRequests();
    }

    // libcurl tries a refused stream again itself, but only five times.
    server.setFault("/refused", {.refuse = true, .times = 6});
    EXPECT_EQ(client.fetch(LoadingOption{.uri = server.url("/refused")}), success(kNew));
    EXPECT_EQ(server.requestedPaths(), std::vector<std::string>(7, "/refused"));
    server.setFault("/refused-for-good", {.refuse = true});
    EXPECT_EQ(client.fetch(LoadingOption{.uri = server.url("/refused-for-good")}), kFailure);
}

TEST_F(Downloader, AServerThatRetiresEveryConnectionGetsANewOneASecondAtMostAndLosesNothing) {
    // Each connection answers one request or so before it goes, and the others that it held wait
    // for the next, with those asked for meanwhile.
    server.serve("/", kNew);
    // To libcurl, "localhost" is 127.0.0.1 and then ::1, which it tries where the first is
    // refused: the server gets no more connections over both than over one. Asked for one at a
    // time, each request needs a connection of its own.
    const std::string overBoth = "https://localhost:" + std::to_string(server.port());
    Relay overIpv6(server.port(),
                   {.address = asio::ip::address_v6::loopback(), .port = server.port()});
    const struct {
        bool closesSocket;
        std::string address;
        int requests;
        bool isOneAtATime;
    } cases[] = {
        {false, server.baseAddress(), 12, false},
        {true, server.baseAddress(), 12, false},
        {true, overBoth, 10, true},
    };
    for (const auto& retiring : cases) {
        SCOPED_TRACE(retiring.address);
        SCOPED_TRACE(retiring.closesSocket);
        Client map(server.cacheDirectory(), server.trustFile(), retiring.requests + 1);
        const auto runUntilOutcomes = [&](std::size_t count) {
            return map.runUntil([&] {
                overIpv6.pump();
                return map.outcomes.size() >= count;
            });
        };
        map.start({.uri = retiring.address + "/view", .timeoutMs = 0});
        ASSERT_TRUE(runUntilOutcomes(1));
        server.setRetirement(
            {.afterAnswer = 1, .everyAnswer = true, .closesSocket = retiring.closesSocket});
        const std::size_t connections = server.connectionCount();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < retiring.requests; ++i) {
            map.start({.uri = retiring.address + "/" + std::to_string(i), .timeoutMs = 0});
            if (retiring.isOneAtATime || i == retiring.requests / 2) {
                ASSERT_TRUE(runUntilOutcomes(retiring.isOneAtATime ? i + 2 : 2));
            }
        }
        ASSERT_TRUE(runUntilOutcomes(1 + retiring.requests));
        // Begun seconds, so that a run that a loaded machine slows is not held to fewer than
        // it has begun.
        const double seconds = std::ceil(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        EXPECT_THAT(map.outcomes, testing::Each(success(kNew)));
        // The first retirement comes unannounced, and the transfers under way as it comes share
        // the one connection that the first of them opens. After it, one a second.
        EXPECT_LE(server.connectionCount() - connections, static_cast<std::size_t>(seconds) + 2);
        server.setRetirement({});
    }
}

TEST_F(Downloader,
       AStreamThatTheServerResetsAsItsConnectionBeginsCostsTheHostsNextConnectionNoWait) {
    // HTTP/2 lets a server refuse or reset any stream, one on a connection that has just opened
    // too. The connection goes on, and says nothing of the next, which a second port of the host
    // needs: it opens at once, where a spaced one would wait out the second since the first opened.
    server.serve("/", kNew);
    const struct {
        const char* path;
        service::Fault fault;
    } cases[] = {
        // libcurl tries it again on a connection of its own: a server that refused a second
        // within the second would space them.
        {"/refused", {.refuse = true, .times = 1}},
        {"/reset", {.cutAfter = 10, .times = 1}},
    };
    for (const auto& resetting : cases) {
        SCOPED_TRACE(resetting.path);
        server.setFault(resetting.path, resetting.fault);
        Relay otherPort(server.port());
        Client map(server.cacheDirectory(), server.trustFile());
        map.start({.uri = server.url(resetting.path)});
        ASSERT_TRUE(map.runUntilOutcomes(1));
        EXPECT_EQ(map.outcomes[0], success(kNew));
        map.start({.uri = "https://127.0.0.1:" + std::to_string(otherPort.port()) + "/other"});
        ASSERT_TRUE(map.runUntil([&] {
            otherPort.pump();
            return map.outcomes.size() == 2;
        }));
        EXPECT_EQ(map.outcomes[1], success(kNew));
        EXPECT_EQ(otherPort.accepted, 1u);
        EXPECT_FALSE(log.contains(kSpaced));
    }
    EXPECT_GT(std::ranges::count(server.requestedPaths(), "/reset"), 1);
}

TEST_F(Downloader, AnAddressThatRefusesCostsTheHostsNextConnectionNoWait) {
    // A socket that never connected, to a port of the host where nothing listens, is no
    // connection that the server retired: the next connection to the host opens at once, where a
    // spaced one would wait out the second since the refused one opened.
    server.serve("/", kNew);
    std::uint16_t closedPort = 0;
    {
        const service::Http2Server probe;
        closedPort = probe.port();
    }
    Client map(server.cacheDirectory(), server.trustFile());
    map.start({.uri = "https://127.0.0.1:" + std::to_string(closedPort) + "/refused"});
    ASSERT_TRUE(map.runUntilOutcomes(1));
    EXPECT_NE(map.outcomes[0], success(kNew));
    const std::size_t connections = server.connectionCount();
    map.start({.uri = server.url("/first")});
    ASSERT_TRUE(map.runUntilOutcomes(2));
    EXPECT_EQ(map.outcomes[1], success(kNew));
    EXPECT_EQ(server.connectionCount(), connections + 1);
    EXPECT_FALSE(log.contains(kSpaced));
}

TEST_F(Downloader, AnAnswerThatTheServerResetsIsAskedForAgainAFewTimes) {
    const std::string large(100000, 'x');
    server.serve("/", large);
    server.setFault("/reset-twice", {.cutAfter = 1000, .times = 2});
    server.setFault("/reset-always", {.cutAfter = 1000});
    EXPECT_TRUE(client.fetch(LoadingOption{.uri = server.url("/reset-twice")}) == success(large));
    EXPECT_EQ(client.fetch(LoadingOption{.uri = server.url("/reset-always")}), kFailure);
    EXPECT_THAT(server.requestedPaths(),
                ElementsAre("/reset-twice", "/reset-twice", "/reset-twice", "/reset-always",
                            "/reset-always", "/reset-always", "/reset-always"));

    // Others answered meanwhile do not make its resets any less fruitless.
    server.setFault("/reset-early", {.cutAfter = 10});
    client.outcomes.clear();
    client.start({.uri = server.url("/reset-early"), .timeoutMs = 4000});
    constexpr int kOthers = 60;
    for (int i = 0; i < kOthers; ++i) {
        client.start({.uri = server.url("/other/" + std::to_string(i))});
    }
    ASSERT_TRUE(client.runUntilOutcomes(kOthers + 1));
    EXPECT_EQ(std::ranges::count(server.requestedPaths(), "/reset-early"), 4);
}

TEST_F(Downloader, ACancellationDuringTheLookUpHolds) {
    const auto command =
        client.start({.uri = server.url("/a"), .diskCacheType = DiskCacheType::ShortTerm});
    command->cancel();
    ASSERT_TRUE(client.runUntilOutcomes(1));
    EXPECT_THAT(client.outcomes, ElementsAre(StartsWith("0 canceled")));
    EXPECT_TRUE(command->isCancelled());
    EXPECT_THAT(server.requests(), IsEmpty());
}

/// While this lives, the first thread that logs a line with `text` in it is held there until
/// `open`. It counts those lines, which go nowhere else meanwhile.
class HeldAtLine {
public:
    explicit HeldAtLine(std::string text) : _text(std::move(text)) {
        _previous = common::setLogSink([this](common::LogType, std::string_view line) {
            if (line.find(_text) == std::string_view::npos) {
                return;
            }
            ++_count;
            std::unique_lock lock(_mutex);
            _isHeld = true;
            _opened.wait(lock, [this] { return _isOpen; });
        });
    }
    ~HeldAtLine() {
        open();
        common::setLogSink(std::move(_previous));
    }

    bool isHeld() const {
        const std::lock_guard lock(_mutex);
        return _isHeld;
    }
    void open() {
        const std::lock_guard lock(_mutex);
        _isOpen = true;
        _opened.notify_all();
    }
    int count() const { return _count; }

private:
    const std::string _text;
    mutable std::mutex _mutex;
    std::condition_variable _opened;
    bool _isHeld = false;
    bool _isOpen = false;
    std::atomic<int> _count = 0;
    common::LogSink _previous;
};

TEST_F(Downloader, ARequestCancelledBeforeItsLookUpTakesNoTurnOnTheDiskCache) {
    // With the disk cache closed, each look-up says so on the worker; the first is held there
    // while the second is asked for and cancelled behind it.
    server.serve("/", kNew);
    client.cache->release();
    HeldAtLine held("DiskCache not initiallized");
    client.start({.uri = server.url("/first"), .diskCacheType = DiskCacheType::ShortTerm});
    ASSERT_TRUE(test::waitUntil([&] { return held.isHeld(); }));
    client.start({.uri = server.url("/second"), .diskCacheType = DiskCacheType::ShortTerm})
        ->cancel();
    held.open();
    ASSERT_TRUE(client.runUntilOutcomes(2));
    EXPECT_THAT(client.outcomes,
                testing::UnorderedElementsAre(StartsWith("0 canceled"), success(kNew)));
    EXPECT_EQ(held.count(), 1) << "the first's look-up alone";
    EXPECT_THAT(server.requestedPaths(), ElementsAre("/first"));
}

TEST_F(Downloader, AHandshakeThatStallsIsTriedAgainForAllWhoWaitOnIt) {
    server.serve("/", kNew);
    Relay relay(server.port(), {.leavesFirstUnanswered = true});
    for (const char* path : {"/a", "/b", "/c"}) {
        client.start({.uri = "https://127.0.0.1:" + std::to_string(relay.port()) + path});
    }
    ASSERT_TRUE(client.runUntil([&] {
        relay.pump();
        return client.outcomes.size() == 3;
    }));
    EXPECT_THAT(client.outcomes, testing::Each(success(kNew)));
    EXPECT_TRUE(log.contains("connection time out: 500"));
}

TEST_F(Downloader, AnAllocationThatFailsOnANetworkThreadEndsThatDownloadAlone) {
    // From the stalled handshake on, each allocation of the network thread fails in turn, as the
    // transfer is sent again, answered, stored and passed on. The download may fail, with one
    // error line, but it is completed once, nothing leaves the thread, and the next one through
    // the same connector is answered.
    server.serve("/", kNew);
    int failures = 0;
    bool failed = true;
    for (long allowed = 0; failed; ++allowed) {
        const std::string path = "/short-" + std::to_string(allowed);
        {
            const test::FailingAfterLine failing("connection time out", allowed);
            Relay relay(server.port(), {.leavesFirstUnanswered = true});
            Client sweep(server.cacheDirectory(), server.trustFile());
            const auto fetch = [&](const std::string& path) {
                sweep.outcomes.clear();
                sweep.start({.uri = "https://127.0.0.1:" + std::to_string(relay.port()) + path,
                             .diskCacheType = DiskCacheType::ShortTerm});
                EXPECT_TRUE(sweep.runUntil([&] {
                    relay.pump();
                    return !sweep.outcomes.empty();
                })) << path;
                return sweep.outcomes;
            };
            const auto countErrors = [&] {
                return std::ranges::count_if(
                    log.lines(), [](const std::string& line) { return line.starts_with("[E]"); });
            };
            log.clear();
            const bool isAnswered = fetch(path) == std::vector{success(kNew)};
            const auto errors = countErrors();
            if (isAnswered) {
                EXPECT_EQ(errors, 0) << path;
            } else {
                EXPECT_THAT(sweep.outcomes, ElementsAre(kFailure)) << path;
                EXPECT_EQ(errors, 1) << path;
                ++failures;
            }
            // Where the first had none, the allocation that fails may be the second's.
            const bool isAfterAnswered = fetch(path + "-after") == std::vector{success(kNew)};
            EXPECT_TRUE(isAfterAnswered || (isAnswered && countErrors() == 1)) << path;
            ASSERT_TRUE(log.contains("connection time out")) << path;
            sweep.downloader.stop();
            failed = failing.hasFailed();
        }
    }
    EXPECT_GT(failures, 0);
}

TEST_F(Downloader, AnAllocationThatFailsOnTheDiskCachesWorkerEndsThatDownloadAlone) {
    // With the disk cache closed, each look-up says so on the worker, and from there on each
    // allocation of the worker fails in turn, as the look-up posts what follows. The download may
    // fail, with one error line, but it is completed, and the next one is answered.
    const std::string closed = "DiskCache not initiallized";
    server.serve("/", kNew);
    int failures = 0;
    bool failed = true;
    for (long allowed = 0; failed; ++allowed) {
        const std::string path = "/worker-" + std::to_string(allowed);
        const test::FailingAfterLine failing(closed, allowed);
        Client sweep(server.cacheDirectory(), server.trustFile());
        sweep.cache->release();
        const auto countErrors = [&] {
            return std::ranges::count_if(log.lines(), [&](const std::string& line) {
                return line.starts_with("[E]") && !line.ends_with(closed);
            });
        };
        log.clear();
        const std::string outcome = sweep.fetch(server.url(path));
        const bool isAnswered = outcome == success(kNew);
        const auto errors = countErrors();
        if (isAnswered) {
            EXPECT_EQ(errors, 0) << path;
        } else {
            EXPECT_EQ(outcome, kFailure) << path;
            EXPECT_EQ(errors, 1) << path;
            ++failures;
        }
        // Where the first had none, the allocation that fails may be the second's.
        const bool isAfterAnswered = sweep.fetch(server.url(path + "-after")) == success(kNew);
        EXPECT_TRUE(isAfterAnswered || (isAnswered && countErrors() == 1)) << path;
        ASSERT_TRUE(log.contains(closed)) << path;
        sweep.downloader.stop();
        failed = failing.hasFailed();
    }
    EXPECT_GT(failures, 0);
}

TEST_F(Downloader, ACancellationThatMemoryRunsOutForStopsItsTransferAllTheSame) {
    // Each allocation of the frame thread fails in turn as a running transfer is told that its
    // download was cancelled: nothing leaves the downloader, and the transfer ends, is reset on
    // the wire and completes once, rather than run on for nobody with its slot.
    server.serve("/", kNew);
    server.setFault("/held", {.hold = true});
    bool failed = true;
    for (long allowed = 0; failed; ++allowed) {
        const std::string path = "/held/" + std::to_string(allowed);
        client.outcomes.clear();
        const auto command = client.start({.uri = server.url(path), .timeoutMs = 0});
        ASSERT_TRUE(client.runUntil(
            [&] { return std::ranges::count(server.requestedPaths(), path) == 1; }));
        command->cancel();
        {
            const test::FailingAllocation failing(allowed);
            EXPECT_NO_THROW(client.downloader.excute()) << path;
            failed = failing.hasFailed();
        }
        ASSERT_TRUE(client.runUntilOutcomes(1)) << path;
        EXPECT_THAT(client.outcomes, ElementsAre(kFailure)) << path;
        EXPECT_TRUE(client.runUntil([&] {
            return std::ranges::count(server.abandonedPaths(), path) == 1;
        })) << path;
    }
}

/// A request as a tile layer makes it: asked for again while it is wanted.
LoadingOption tile(const std::string& url) {
    return {.uri = url, .diskCacheType = DiskCacheType::ShortTerm, .retriesPassingFailures = true};
}

constexpr const char* kAskedAgain = "it is asked for again in";
/// What the log says where a body that found no room waits for it.
constexpr const char* kWaitsForRoom = "bytes of room among the bodies to be asked for again";
const std::string kMarker = "a marker's body, long enough to be taken seriously";

/// Failures that pass, on a clock that moves only when told to.
class PassingFailures : public Downloader {
protected:
    PassingFailures() {
        server.serve("/", kNew);
        server.serve("/marker", kMarker);
    }

    long countOf(const std::string& path) const {
        return std::ranges::count(server.requestedPaths(), path);
    }

    /// Whether the transfers that have ended so far have all been heard of, by now `count`.
    bool runUntilAskedAgain(Client& map, std::size_t count) {
        return map.runUntil([&] { return log.count(kAskedAgain) >= count; });
    }

    /// Has `map`, whose one slot is free, send what it would send by now, and then a marker, which
    /// therefore reaches the server after all of that.
    void flush(Client& map) {
        map.downloader.excute();
        const std::string marker = "/marker/" + std::to_string(++_markers);
        map.start({.uri = server.url(marker)});
        ASSERT_TRUE(
            map.runUntil([&] { return std::ranges::count(map.outcomes, success(kMarker)); }));
        std::erase(map.outcomes, success(kMarker));
    }

    /// Three tiles below `prefix`, which fail until the faults are cleared, in one slot.
    void askAgainAndAgain(const std::string& prefix);

    /// As a server that lets a connection carry no stream once it has answered one: libcurl has
    /// given it some requests by then, which wait there, unsent, until they time out. After a first
    /// request, `count` more are made, the i-th by `request(i)`, and all of them must arrive, the
    /// clock moving on by `step` at each turn if one is given.
    void expectUnsentRequestsToArrive(int count, std::optional<std::chrono::milliseconds> step,
                                      const std::function<LoadingOption(int)>& request) {
        server.setStreamLimitAfterFirstAnswer(0);
        Client map(server.cacheDirectory(), server.trustFile(), 8);
        map.start({.uri = server.url("/view")});
        ASSERT_TRUE(map.runUntilOutcomes(1));
        for (int i = 0; i < count; ++i) {
            map.start(request(i));
        }
        ASSERT_TRUE(map.runUntil([&] {
            if (step) {
                clock.advance(*step);
            }
            return map.outcomes.size() == static_cast<std::size_t>(count) + 1;
        }));
        EXPECT_THAT(map.outcomes, testing::Each(success(kNew)));
        EXPECT_TRUE(log.contains("request time out")) << "no request waited on a connection";
        server.setStreamLimitAfterFirstAnswer(std::nullopt);
    }

private:
    int _markers = 0;
};

TEST_F(PassingFailures, ATileThatMemoryRanShortForOnTheDiskCachesWorkerIsAskedForAgain) {
    // As a download that ends alone where the worker's allocation fails, but a tile, which is asked
    // for again after the failures that pass: memory says nothing of the server's answer, and the
    // tile is asked for again at once.
    const std::string closed = "DiskCache not initiallized";
    int askedAgain = 0;
    bool failed = true;
    for (long allowed = 0; failed; ++allowed) {
        const std::string path = "/worker-" + std::to_string(allowed);
        const test::FailingAfterLine failing(closed, allowed);
        Client sweep(server.cacheDirectory(), server.trustFile());
        sweep.cache->release();
        log.clear();
        sweep.start(tile(server.url(path)));
        ASSERT_TRUE(sweep.runUntil([&] {
            clock.advance(std::chrono::milliseconds(100));
            return !sweep.outcomes.empty();
        })) << path;
        EXPECT_THAT(sweep.outcomes, ElementsAre(success(kNew))) << path;
        askedAgain += log.contains("ran short of memory: it is asked for again in 0 ms");
        sweep.downloader.stop();
        failed = failing.hasFailed();
    }
    EXPECT_GT(askedAgain, 0);
}

TEST_F(PassingFailures, AreAskedForAgainAfterWaitsThatDoubleToAMinuteOneTileAtATime) {
    // A Retry-After shorter than the wait does not make it shorter; nor does a portal that sends
    // every request to its page.
    const struct {
        const char* prefix;
        int status;
        service::Headers headers;
    } cases[] = {
        {"/busy/", 503, {}},
        {"/asking/", 503, {{"retry-after", "1"}}},
        {"/portal/", 302, {{"location", "https://portal.example/login"}}},
    };
    for (const auto& failing : cases) {
        SCOPED_TRACE(failing.prefix);
        log.clear();
        server.setFault(failing.prefix, {.status = failing.status, .headers = failing.headers});
        askAgainAndAgain(failing.prefix);
    }
}

void PassingFailures::askAgainAndAgain(const std::string& prefix) {
    Client map(server.cacheDirectory(), server.trustFile(), 1);
    const std::vector<std::string> tiles = {prefix + "1", prefix + "2", prefix + "3"};
    for (const std::string& path : tiles) {
        map.start(tile(server.url(path)));
    }
    ASSERT_TRUE(runUntilAskedAgain(map, tiles.size()));

    long asked = 1;
    for (const int wait : {1, 2, 4, 8, 16, 32, 60, 60, 60}) {
        SCOPED_TRACE(wait);
        clock.advance(seconds(wait) - std::chrono::milliseconds(1));
        flush(map);
        for (const std::string& path : tiles) {
            EXPECT_EQ(countOf(path), asked) << path << " before its wait is over";
        }
        clock.advance(std::chrono::milliseconds(1));
        ++asked;
        ASSERT_TRUE(runUntilAskedAgain(map, asked * tiles.size()));
        for (const std::string& path : tiles) {
            EXPECT_EQ(countOf(path), asked) << path;
        }
    }
    EXPECT_THAT(map.outcomes, IsEmpty());

    server.clearFaults();
    clock.advance(seconds(60));
    ASSERT_TRUE(map.runUntilOutcomes(tiles.size()));
    EXPECT_THAT(map.outcomes, testing::Each(success(kNew)));
}

TEST_F(PassingFailures, TakeTheServersRetryAfterWithinBoundsAndLastingAnswersEndAtOnce) {
    const struct {
        const char* path;
        int status;
        service::Headers headers;
        int wait;  // 0 for an answer that lasts.
    } cases[] = {
        {"/plain", 500, {}, 1},
        {"/soon", 503, {{"retry-after", "5"}}, 5},
        {"/busy", 429, {{"retry-after", "0"}}, 1},
        {"/later", 503, {{"retry-after", "3600"}}, 60},
        {"/dated", 503, {{"retry-after", "(ten seconds from now)"}}, 10},
        {"/garbled", 502, {{"retry-after", "soon"}}, 1},
        {"/timed-out", 408, {}, 1},
        // A captive portal's answers, which are not followed.
        {"/found", 302, {{"location", "/login"}}, 1},
        {"/see-other", 303, {{"location", "/login"}, {"retry-after", "5"}}, 5},
        {"/temporary", 307, {{"location", "/login"}}, 1},
        {"/gone", 404, {{"retry-after", "1"}}, 0},
        {"/forbidden", 403, {}, 0},
        {"/moved", 301, {{"location", "/elsewhere"}}, 0},
        {"/permanent", 308, {{"location", "/elsewhere"}}, 0},
    };
    Client map(server.cacheDirectory(), server.trustFile(), 1);
    for (const auto& failing : cases) {
        SCOPED_TRACE(failing.path);
        map.outcomes.clear();
        log.clear();
        service::Headers headers = failing.headers;
        if (failing.path == std::string("/dated")) {
            const std::time_t then = std::chrono::system_clock::to_time_t(clock.wallNow()) + 10;
            std::tm fields{};
            gmtime_r(&then, &fields);
            char date[64];
            std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", &fields);
            headers = {{"retry-after", date}};
        }
        server.setFault(failing.path, {.status = failing.status, .headers = headers, .times = 1});
        map.start(tile(server.url(failing.path)));
        if (failing.wait == 0) {
            ASSERT_TRUE(map.runUntilOutcomes(1));
            EXPECT_THAT(map.outcomes, ElementsAre(kFailure));
            clock.advance(seconds(120));
            flush(map);
            EXPECT_EQ(countOf(failing.path), 1);
            continue;
        }
        ASSERT_TRUE(runUntilAskedAgain(map, 1));
        clock.advance(seconds(failing.wait) - std::chrono::milliseconds(1));
        flush(map);
        EXPECT_EQ(countOf(failing.path), 1);
        clock.advance(std::chrono::milliseconds(1));
        ASSERT_TRUE(map.runUntilOutcomes(1));
        EXPECT_THAT(map.outcomes, ElementsAre(success(kNew)));
        EXPECT_EQ(countOf(failing.path), 2);
    }
}

TEST_F(PassingFailures, AreNotAskedForAgainOnceCancelledOrWhereTheRequestDoesNotWantIt) {
    server.setFault("/busy", {.status = 503});
    Client map(server.cacheDirectory(), server.trustFile(), 1);
    const auto command = map.start(tile(server.url("/busy/tile")));
    ASSERT_TRUE(runUntilAskedAgain(map, 1));
    command->cancel();
    ASSERT_TRUE(map.runUntilOutcomes(1));
    EXPECT_THAT(map.outcomes, ElementsAre("0 canceled _doExcuteCommand: "));

    // As a style or a view document is asked for: once.
    map.outcomes.clear();
    map.start({.uri = server.url("/busy/style"), .diskCacheType = DiskCacheType::LongTerm});
    ASSERT_TRUE(map.runUntilOutcomes(1));
    EXPECT_THAT(map.outcomes, ElementsAre(kFailure));

    clock.advance(seconds(600));
    flush(map);
    EXPECT_EQ(countOf("/busy/tile"), 1);
    EXPECT_EQ(countOf("/busy/style"), 1);
}

TEST_F(PassingFailures, AServerThatCannotBeReachedIsTriedAgain) {
    server.stop();  // Its port is now one where nothing listens.
    Client map(server.cacheDirectory(), server.trustFile(), 1);
    const auto command = map.start(tile(server.url("/away")));
    ASSERT_TRUE(runUntilAskedAgain(map, 1));
    clock.advance(seconds(1));
    ASSERT_TRUE(runUntilAskedAgain(map, 2));
    EXPECT_THAT(map.outcomes, IsEmpty());
    command->cancel();
    ASSERT_TRUE(map.runUntilOutcomes(1));
    EXPECT_THAT(map.outcomes, ElementsAre("0 canceled _doExcuteCommand: "));
}

TEST_F(PassingFailures, AHandshakeThatTheListenerDropsIsAskedForAgainAndSpacedUnlikeOneThatFails) {
    // As a balancer with no server behind it, for a while: each connection is taken and closed
    // before its TLS handshake is done. The downloader's waits are let pass at once, so that only
    // the connector spaces the connections.
    Relay relay(server.port());
    relay.dropsConnections = true;
    constexpr std::size_t kTiles = 3;
    Client map(server.cacheDirectory(), server.trustFile(), kTiles);
    const auto runUntil = [&](auto condition) {
        return map.runUntil([&] {
            relay.pump();
            clock.advance(seconds(60));
            return condition();
        });
    };
    const std::string address = "https://127.0.0.1:" + std::to_string(relay.port());
    for (std::size_t i = 0; i < kTiles; ++i) {
        map.start(tile(address + "/tile/" + std::to_string(i)));
    }
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(runUntil([&] { return log.count(kAskedAgain) >= 3 * kTiles; }));
    const double begun =
        std::ceil(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    EXPECT_THAT(map.outcomes, IsEmpty());
    // The first drop comes unannounced, and the tiles that wait on its connection may open two
    // more at once; after it, one a second.
    EXPECT_LE(relay.accepted, static_cast<std::size_t>(begun) + 2);
    relay.dropsConnections = false;
    ASSERT_TRUE(runUntil([&] { return map.outcomes.size() == kTiles; }));
    EXPECT_THAT(map.outcomes, testing::Each(success(kNew)));

    // A certificate that does not verify, for its name or for its signer, is no failure that
    // passes.
    log.clear();
    map.outcomes.clear();
    map.start(tile("https://other.localhost:" + std::to_string(server.port()) + "/wrong-name"));
    Client stranger(server.cacheDirectory(), "");
    stranger.start(tile(server.url("/unknown-signer")));
    ASSERT_TRUE(map.runUntilOutcomes(1));
    ASSERT_TRUE(stranger.runUntilOutcomes(1));
    EXPECT_THAT(map.outcomes, ElementsAre(kFailure));
    EXPECT_THAT(stranger.outcomes, ElementsAre(kFailure));
    EXPECT_FALSE(log.contains(kAskedAgain));
}

TEST_F(PassingFailures, ATimeOutWithNoAnswerIsAskedForAgainOnAnotherConnection) {
    server.setFault("/slow", {.hold = true, .times = 1});
    Client map(server.cacheDirectory(), server.trustFile(), 1);
    LoadingOption slow = tile(server.url("/slow"));
    slow.timeoutMs = 200;
    map.start(slow);
    ASSERT_TRUE(runUntilAskedAgain(map, 1));
    EXPECT_TRUE(log.contains("request time out"));
    const std::size_t connections = server.connectionCount();
    clock.advance(seconds(1));
    ASSERT_TRUE(map.runUntilOutcomes(1));
    EXPECT_THAT(map.outcomes, ElementsAre(success(kNew)));
    EXPECT_EQ(server.connectionCount(), connections + 1);
    server.clearFaults();
}

TEST_F(PassingFailures, TilesThatAStalledConnectionHeldShareOneNewConnectionEachRound) {
    // A server that takes requests and answers none, as one that hangs or a connection that died
    // under a change of network: each round of the tiles in view opens one connection, not one
    // for each tile.
    server.setFault("/stalled", {.hold = true});
    constexpr std::size_t kTiles = 8;
    constexpr std::size_t kRounds = 3;
    Client map(server.cacheDirectory(), server.trustFile(), kTiles);
    map.start({.uri = server.url("/view")});
    ASSERT_TRUE(map.runUntilOutcomes(1));
    const std::size_t connections = server.connectionCount();
    for (std::size_t i = 0; i < kTiles; ++i) {
        LoadingOption stalled = tile(server.url("/stalled/" + std::to_string(i)));
        stalled.timeoutMs = 2000;
        map.start(stalled);
    }
    for (std::size_t round = 1; round <= kRounds; ++round) {
        ASSERT_TRUE(runUntilAskedAgain(map, round * kTiles)) << round;
        clock.advance(seconds(60));
    }
    EXPECT_LE(server.connectionCount() - connections, kRounds);
    server.clearFaults();
    ASSERT_TRUE(map.runUntil([&] {
        clock.advance(seconds(60));
        return map.outcomes.size() == 1 + kTiles;
    }));
    EXPECT_THAT(map.outcomes, testing::Each(success(kNew)));
}

TEST_F(PassingFailures, AServerThatRefusesEveryStreamGetsANewConnectionASecondAtMost) {
    // libcurl tries a refused stream again at once, on a connection of its own, and the tiles
    // refused together would each open one. The downloader's waits are let pass at once, so that
    // only the connector spaces the connections.
    server.setFault("/refused/", {.refuse = true});
    constexpr std::size_t kTiles = 4;
    constexpr long kRequests = 16;
    Client map(server.cacheDirectory(), server.trustFile(), kTiles);
    map.start({.uri = server.url("/view")});
    ASSERT_TRUE(map.runUntilOutcomes(1));
    const std::size_t connections = server.connectionCount();
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < kTiles; ++i) {
        map.start(tile(server.url("/refused/" + std::to_string(i))));
    }
    ASSERT_TRUE(map.runUntil([&] {
        clock.advance(seconds(60));
        return std::ranges::count_if(server.requestedPaths(), [](const std::string& path) {
                   return path.starts_with("/refused/");
               }) >= kRequests;
    }));
    const double begun =
        std::ceil(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // The first refusal may be an honest server's, whose stream alone goes; the second in a second
    // spaces them.
    EXPECT_LE(server.connectionCount() - connections, static_cast<std::size_t>(begun) + 2);
    EXPECT_TRUE(log.contains(kSpaced));
    server.clearFaults();
    ASSERT_TRUE(map.runUntil([&] {
        clock.advance(seconds(60));
        return map.outcomes.size() == 1 + kTiles;
    }));
    EXPECT_THAT(map.outcomes, testing::Each(success(kNew)));
}

TEST_F(PassingFailures, RequestsThatAConnectionWithNoRoomNeverSentGoOnAnother) {
    expectUnsentRequestsToArrive(23, std::chrono::milliseconds(100), [&](int i) {
        LoadingOption request = tile(server.url("/tile/" + std::to_string(i)));
        request.timeoutMs = 300;
        return request;
    });
}

TEST_F(PassingFailures, AnyRequestThatTimedOutUnsentGoesOnceMoreOnAnotherConnection) {
    // Styles, fonts and documents as much as tiles, though they keep no waits of their own here.
    expectUnsentRequestsToArrive(12, std::nullopt, [&](int i) {
        return LoadingOption{.uri = server.url("/style/" + std::to_string(i)),
                             .timeoutMs = 300,
                             .diskCacheType = DiskCacheType::LongTerm};
    });
}

TEST_F(PassingFailures, ARequestThatDoesNotRetryIsSentOnceMoreAfterAnUnsentTimeOutAndNoMore) {
    // A server that holds every answer may have had it sent, or not: once more, then it fails.
    server.setFault("/held", {.hold = true});
    Client map(server.cacheDirectory(), server.trustFile(), 1);
    map.start({.uri = server.url("/held/font"), .timeoutMs = 200});
    ASSERT_TRUE(map.runUntilOutcomes(1));
    EXPECT_THAT(map.outcomes, ElementsAre(kFailure));
    clock.advance(seconds(600));
    flush(map);
    EXPECT_EQ(countOf("/held/font"), 2);
    server.clearFaults();
}

TEST_F(Downloader, StoppingDropsRequestsAndTheManagerCanStartAgain) {
    server.serve("/", kNew);
    server.setFault("/held", {.hold = true});
    client.start({.uri = server.url("/held")});
    ASSERT_TRUE(client.runUntil([&] { return !server.requests().empty(); }));

    client.downloader.stop();
    client.downloader.stop();
    EXPECT_TRUE(client.start({.uri = server.url("/stopped")})->isCancelled());
    server.clearFaults();
    client.downloader.start();
    EXPECT_EQ(client.fetch(server.url("/again")), success(kNew));
    EXPECT_EQ(client.outcomes.size(), 1u);
}

TEST_F(Downloader, AStopThatMemoryRunsOutForStopsAllTheSameAndTheManagerStartsAgain) {
    // Each allocation of the frame thread fails in turn as a manager with one transfer held and
    // another stops: nothing leaves the stop, which the manager's destructor also makes.
    server.serve("/", kNew);
    server.setFault("/held", {.hold = true});
    bool failed = true;
    for (long allowed = 0; failed; ++allowed) {
        const std::string path = "/held/" + std::to_string(allowed);
        client.downloader.start();
        client.start({.uri = server.url(path)});
        client.start({.uri = server.url(path + "/waiting")});
        ASSERT_TRUE(client.runUntil(
            [&] { return std::ranges::count(server.requestedPaths(), path) == 1; }));
        {
            const test::FailingAllocation failing(allowed);
            EXPECT_NO_THROW(client.downloader.stop()) << path;
            failed = failing.hasFailed();
        }
        EXPECT_TRUE(client.start({.uri = server.url("/stopped")})->isCancelled()) << path;
    }
    server.clearFaults();
    client.downloader.start();
    EXPECT_EQ(client.fetch(server.url("/again")), success(kNew));
}

/// The budget of the bodies of the process made `budget` for as long as it lives.
class BodyBudget {
public:
    explicit BodyBudget(std::uint64_t budget) : _was(BodyMemory::process().budget()) {
        BodyMemory::process().setBudget(budget);
    }
    ~BodyBudget() { BodyMemory::process().setBudget(_was); }
    BodyBudget(const BodyBudget&) = delete;
    BodyBudget& operator=(const BodyBudget&) = delete;

private:
    const std::uint64_t _was;
};

/// What the storage of `bodies` takes together.
std::uint64_t storageOf(const std::vector<std::shared_ptr<ByteArray>>& bodies) {
    std::uint64_t bytes = 0;
    for (const auto& body : bodies) {
        bytes += body->getStorageSize();
    }
    return bytes;
}

/// Twelve large bodies at once on a budget of four.
constexpr std::uint32_t kBody = 1 << 20;
constexpr int kCount = 12;
constexpr std::uint64_t kBudget = 4 * std::uint64_t{kBody};

/// Readers of bodies that should come as `expected`, which keep those that come whole while
/// `keeps`; any other answer is a failure that passes.
struct KeepingReaders {
    std::string expected;
    bool keeps = true;
    std::vector<std::shared_ptr<ByteArray>> kept;
    int whole = 0;
    int answers = 0;
    /// The passing failures that their requests were told of.
    int toldPassing = 0;

    /// Has `map` download each of `urls` for them.
    void askFor(Client& map, const std::vector<std::string>& urls) {
        for (const std::string& url : urls) {
            const auto request = std::make_shared<LoadingOption>(tile(url));
            request->onPassingFailure = [this](bool) { ++toldPassing; };
            map.downloader.download(request, [&, request](const auto& bytes, const auto& info) {
                ASSERT_TRUE(bytes && info);
                ++answers;
                if (info->code == DownloaderInfo::Success ||
                    info->code == DownloaderInfo::DiskCache) {
                    EXPECT_EQ(bytes->asText(), expected);
                    ++whole;
                    if (keeps) {
                        kept.push_back(bytes);
                    }
                } else {
                    EXPECT_TRUE(info->isPassing) << info->message;
                }
                map.downloader.confirmDiskCache(request, true);
            });
        }
    }
};

TEST_F(PassingFailures, BodiesPastTheRoomOfAllTheBodiesAreAskedForAgainAndComeOnceReadersLetGo) {
    // Twelve large bodies at once on a budget of four, read by readers that keep them: the bodies
    // that wait count as those in flight, one body at a time goes on past the budget, and the
    // others end, each with its line, to wait for the room that they lacked: no failure of the
    // server's, so neither a wait of the server's nor a word to whoever asked.
    const BodyMemory& memory = BodyMemory::process();
    ASSERT_EQ(memory.held(), 0U);
    const BodyBudget budget(kBudget);
    const std::string large(kBody, 'x');
    server.serve("/large", large);
    Client map(server.cacheDirectory(), server.trustFile(), kCount);

    KeepingReaders readers{.expected = large};
    auto& [expected, keeps, kept, whole, answers, toldPassing] = readers;
    std::vector<std::string> urls;
    for (int i = 0; i < kCount; ++i) {
        urls.push_back(server.url("/large/" + std::to_string(i)));
    }
    readers.askFor(map, urls);
    std::uint64_t mostHeld = 0;
    // Each is whole or waits for room, and none is in flight: a body may find no room more than
    // once, where room that came free was taken before it grew into it.
    const auto waiting = [&] { return static_cast<int>(map.downloader.getRetryingCount()); };
    ASSERT_TRUE(map.runUntil([&] {
        mostHeld = std::max(mostHeld, memory.held());
        return whole + waiting() == kCount;
    }));
    EXPECT_GE(log.count("finds no room"), std::size_t(waiting()));
    EXPECT_EQ(log.count("finds no room"), log.count(kWaitsForRoom));
    EXPECT_EQ(log.count(kAskedAgain), 0U);
    EXPECT_GE(whole, 1);
    EXPECT_LE(whole, 5);
    // Each counts what its storage takes, which grew by doubling as it came: the body itself where
    // the pieces that came met a power of two on the way, more where they did not.
    EXPECT_EQ(memory.held(), storageOf(kept));
    EXPECT_GE(memory.held(), kBody * std::uint64_t(kept.size()));
    EXPECT_LE(mostHeld, kBudget + 2 * kBody);
    EXPECT_TRUE(memory.isBeyond()) << "the bodies that wait hold every request up";

    // Once the readers let theirs go and read as the bodies come, every one comes whole, with no
    // time passing: what waited for room is asked for again as the room comes back.
    keeps = false;
    kept.clear();
    EXPECT_EQ(memory.held(), 0U);
    EXPECT_FALSE(memory.isBeyond());
    ASSERT_TRUE(map.runUntil([&] {
        mostHeld = std::max(mostHeld, memory.held());
        return whole == kCount;
    }));
    EXPECT_LE(mostHeld, kBudget + 2 * kBody);
    EXPECT_EQ(log.count("finds no room"), log.count(kWaitsForRoom));
    EXPECT_EQ(log.count(kAskedAgain), 0U);
    EXPECT_EQ(toldPassing, 0);
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(countOf("/large/" + std::to_string(i)),
                  1 + std::ranges::count_if(log.lines(),
                                            [&](const std::string& line) {
                                                return line.find("/large/" + std::to_string(i) +
                                                                 " finds no room") !=
                                                       std::string::npos;
                                            }))
            << i;
    }
    EXPECT_EQ(memory.held(), 0U);
}

TEST_F(PassingFailures, OfTheBodiesThatWaitForRoomTheNearestIsAskedForAgainFirst) {
    // Room for a body of 512 kB, and the one body that may go on past the budget held already: a
    // far body and then a near one of 1 MB grow past the room, and wait for what their storage
    // grows to, about 1 MiB each.
    BodyMemory& memory = BodyMemory::process();
    ASSERT_EQ(memory.held(), 0U);
    const BodyBudget budget(kBudget);
    constexpr std::uint64_t kRoom = 600 << 10;
    auto filled = std::optional<BodyMemory::Share>(std::in_place);
    ASSERT_TRUE(memory.take(*filled, kBudget - kRoom));
    BodyMemory::Share room;
    ASSERT_TRUE(memory.take(room, kRoom));
    BodyMemory::Share beyond;
    ASSERT_TRUE(memory.take(beyond, 1));
    room = {};
    const std::string large(1000000, 'x');
    server.serve("/large", large);
    Client map(server.cacheDirectory(), server.trustFile(), kCount);
    KeepingReaders readers{.expected = large, .keeps = false};
    for (const auto& [name, distance] : {std::pair("/large/far", 10.0), {"/large/near", 1.0}}) {
        auto request = std::make_shared<LoadingOption>(tile(server.url(name)));
        request->distance = distance;
        map.downloader.download(request, [&, request](const auto& bytes, const auto& info) {
            ASSERT_TRUE(bytes && info);
            ++readers.answers;
            readers.whole += info->code == DownloaderInfo::Success ? 1 : 0;
            map.downloader.confirmDiskCache(request, true);
        });
        ASSERT_TRUE(map.runUntil([&, name = name] {
            return log.contains("download of " + server.url(name) + " waits for");
        })) << name;
    }
    ASSERT_EQ(map.downloader.getRetryingCount(), 2U);
    ASSERT_EQ(countOf("/large/far"), 1);
    ASSERT_EQ(countOf("/large/near"), 1);

    // Room for one of them comes back, not for two: the near one is asked for again, though it
    // began to wait last, and the far one only once the near one has let its room go.
    filled.emplace();
    ASSERT_TRUE(memory.take(*filled, kBudget - kRoom - kBody));
    ASSERT_TRUE(map.runUntil([&] { return readers.whole == 2; }));
    const std::vector<std::string> paths = server.requestedPaths();
    EXPECT_THAT(std::vector(paths.begin() + 2, paths.end()),
                ElementsAre("/large/near", "/large/far"));
}

TEST_F(PassingFailures, BodiesInflatedFromWhatCameAndCopiesFromTheDiskTakeTheirRoomAmongTheBodies) {
    // Twelve bodies of a few kilobytes that inflate to 1 MiB each, on a budget of four, read by
    // readers that keep them: first as they come, then as copies from the disk cache.
    const BodyMemory& memory = BodyMemory::process();
    ASSERT_EQ(memory.held(), 0U);
    const BodyBudget budget(kBudget);
    const std::string large(kBody, 'x');
    const std::string packed(
        base::compression::Zip::Compress(ByteArray::CopyOf(large).get())->asText());
    ASSERT_LT(packed.size(), kBody / 64);
    server.serve("/packed", packed, {{"cache-control", "max-age=600"}});
    Client map(server.cacheDirectory(), server.trustFile(), kCount);

    KeepingReaders readers{.expected = large};
    auto& [expected, keeps, kept, whole, answers, toldPassing] = readers;
    std::vector<std::string> urls;
    for (int i = 0; i < kCount; ++i) {
        urls.push_back(server.url("/packed/" + std::to_string(i)));
    }
    const auto askForAll = [&] { readers.askFor(map, urls); };
    std::uint64_t mostHeld = 0;
    const auto expectWithinTheBudget = [&](const char* when) {
        EXPECT_GE(whole, 1) << when;
        EXPECT_LE(whole, 6) << when;
        EXPECT_GE(memory.held(), kBody * std::uint64_t(kept.size())) << when;
        EXPECT_LE(mostHeld, kBudget + 2 * kBody) << when;
    };
    // Those refused wait for the room that they lacked.
    const auto refused = [&] { return static_cast<int>(log.count("the body of")); };
    const auto hasAnswered = [&](int before) {
        return map.runUntil([&] {
            mostHeld = std::max(mostHeld, memory.held());
            return whole + refused() - before == kCount &&
                   log.count(kWaitsForRoom) == std::size_t(refused());
        });
    };
    askForAll();
    ASSERT_TRUE(hasAnswered(0));
    expectWithinTheBudget("as they came");
    EXPECT_GE(refused(), 1);

    // Once the readers let theirs go and read as the bodies come, every one comes whole.
    keeps = false;
    kept.clear();
    ASSERT_TRUE(map.runUntil([&] { return whole == kCount; }));
    EXPECT_EQ(toldPassing, 0);
    EXPECT_EQ(memory.held(), 0U);

    // The copies on the disk wait for their readers as the downloads did.
    // The copies on the disk wait for their readers as the downloads did. Where one finds no room,
    // the service is asked; where its body finds none either, the copy would stand in for it, and
    // what it stood in for passes.
    keeps = true;
    whole = 0;
    answers = 0;
    mostHeld = 0;
    askForAll();
    ASSERT_TRUE(map.runUntil([&] {
        mostHeld = std::max(mostHeld, memory.held());
        return answers == kCount;
    }));
    expectWithinTheBudget("from the disk");
    EXPECT_GE(log.count("in the disk cache finds no room"), 1u);
    kept.clear();
    EXPECT_EQ(memory.held(), 0U);
}

/// Two views that show `places` places each among the bodies of the process, for as long as it
/// lives.
class TwoViewsShown {
public:
    explicit TwoViewsShown(std::size_t places) {
        BodyMemory::process().showPlaces(&one, places);
        BodyMemory::process().showPlaces(&other, places);
    }
    ~TwoViewsShown() {
        BodyMemory::process().showPlaces(&one, 0);
        BodyMemory::process().showPlaces(&other, 0);
    }
    TwoViewsShown(const TwoViewsShown&) = delete;
    TwoViewsShown& operator=(const TwoViewsShown&) = delete;

    const char one = 0;
    const char other = 0;
};

TEST_F(PassingFailures, TheBodiesOfOneViewLeaveAnotherViewItsShare) {
    // Two views of 8 places each have 2 MiB of their own among the bodies, on a budget of 6 MiB.
    // The first one's service sends twelve large bodies that its readers keep: they fill its share
    // and the pool, and those that find no room wait. The second view's bodies come whole all the
    // same, in its share, and the first one's come once its readers let theirs go.
    BodyMemory& memory = BodyMemory::process();
    ASSERT_EQ(memory.held(), 0U);
    const TwoViewsShown views(8);
    const std::uint64_t share = 8 * BodyMemory::kBytesPerPlace / 2;
    ASSERT_EQ(memory.shareOf(&views.other), share);
    const BodyBudget budget(2 * share + 2 * kBody);
    const std::string large(kBody, 'x');
    const std::string small(kBody / 4, 'y');
    server.serve("/large", large);
    server.serve("/small", small);
    Client first(server.cacheDirectory(), server.trustFile(), kCount);
    Client second(server.cacheDirectory(), server.trustFile(), kCount);

    KeepingReaders firstReaders{.expected = large};
    std::vector<std::string> urls;
    for (int i = 0; i < kCount; ++i) {
        urls.push_back(server.url("/large/" + std::to_string(i)));
    }
    {
        const BodyMemory::ForRoom inRoom(&views.one);
        firstReaders.askFor(first, urls);
    }
    const auto firstWaiting = [&] { return static_cast<int>(first.downloader.getRetryingCount()); };
    ASSERT_TRUE(first.runUntil([&] { return firstReaders.whole + firstWaiting() == kCount; }));
    EXPECT_GE(firstWaiting(), 1);
    EXPECT_EQ(memory.heldIn(&views.other), 0U);

    KeepingReaders secondReaders{.expected = small};
    constexpr int kSmall = 3;
    std::vector<std::string> smallUrls;
    for (int i = 0; i < kSmall; ++i) {
        smallUrls.push_back(server.url("/small/" + std::to_string(i)));
    }
    {
        const BodyMemory::ForRoom inRoom(&views.other);
        secondReaders.askFor(second, smallUrls);
    }
    ASSERT_TRUE(second.runUntil([&] {
        first.downloader.excute();
        return secondReaders.whole == kSmall;
    })) << secondReaders.answers
        << " answers, " << second.downloader.getRetryingCount() << " waiting for room";
    EXPECT_EQ(std::ranges::count_if(log.lines(),
                                    [](const std::string& line) {
                                        return line.find("/small/") != std::string::npos &&
                                               line.find("room") != std::string::npos;
                                    }),
              0)
        << "a body of the second view found no room";
    EXPECT_EQ(memory.heldIn(&views.other), storageOf(secondReaders.kept));
    EXPECT_LE(memory.heldIn(&views.other), share);

    // Once the first view's readers let theirs go, its bodies that waited come whole.
    firstReaders.keeps = false;
    firstReaders.kept.clear();
    ASSERT_TRUE(first.runUntil([&] { return firstReaders.whole == kCount; }));
    EXPECT_EQ(firstReaders.toldPassing, 0);
    secondReaders.kept.clear();
    EXPECT_EQ(memory.held(), 0U);
}

TEST_F(Downloader, ManyAnswersInFlightOnOneConnectionAllArriveWhole) {
    // Bodies of a few frames each, 32 at a time on one connection: now and then the last frame of
    // one arrives while another transfer reads, and only its time-out would have ended it.
    Client wide(server.cacheDirectory() + "wide/", server.trustFile(), 32);
    const std::string body(54317, 'y');
    server.serve("/t", body);
    ASSERT_EQ(wide.fetch(server.url("/t/first")), success(body));
    constexpr int kRounds = 300;
    constexpr int kWidth = 32;
    for (int round = 0; round < kRounds; ++round) {
        wide.outcomes.clear();
        for (int i = 0; i < kWidth; ++i) {
            wide.start(
                {.uri = server.url("/t/" + std::to_string(round) + "/" + std::to_string(i))});
        }
        ASSERT_TRUE(wide.runUntilOutcomes(kWidth)) << "round " << round;
        ASSERT_EQ(std::ranges::count(wide.outcomes, success(body)), kWidth) << "round " << round;
    }
}

}  // namespace
}  // namespace orvex::content::net
