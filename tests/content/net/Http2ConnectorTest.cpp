#include "content/net/Http2Connector.h"

#include <gmock/gmock.h>

#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "content/cache/DiskCache.h"
#include "support/base/FailingAllocation.h"
#include "support/base/LogCapture.h"
#include "support/base/WaitUntil.h"
#include "support/content/TestServer.h"

namespace orvex::content::net {
namespace {

const std::string kBody = "a body that is long enough to be taken seriously";

/// A connector on a context of its own, whose one network thread may have an allocation fail.
class Connection {
public:
    Connection(const test::TestServer& server, const std::shared_ptr<cache::DiskCache>& cache,
               long allowed)
        : _server(server), _connector(_context, cache, server.trustFile()) {
        _connector.initialize();
        _network = std::thread([this, allowed] {
            _failing.emplace(allowed);
            _context.run();
        });
    }

    ~Connection() {
        _context.stop();
        _connector.wake();
        _network.join();
    }

    using Outcome = std::pair<std::shared_ptr<ByteArray>, std::shared_ptr<DownloaderInfo>>;

    /// Starts a request for `path`, and notes the handle that it took. The outcome is taken apart
    /// by `describe`: the completion runs on the network thread, and must not allocate.
    std::future<Outcome> start(const std::string& path, DiskCacheType cacheType) {
        auto outcome = std::make_shared<std::promise<Outcome>>();
        std::future<Outcome> future = outcome->get_future();
        auto completion = [outcome](const auto& bytes, const auto& info) {
            outcome->set_value({bytes, info});
        };
        const base::io::Uri uri(_server.url(path));
        const std::shared_ptr<IStream> stream =
            _connector.connect({uri, std::move(completion), cacheType, {}, kTimeoutMs});
        lastHandle = std::static_pointer_cast<Http2Stream>(stream)->getHandle();
        return future;
    }

    /// "code body", or "failed" for two nulls.
    static std::string describe(std::future<Outcome> future) {
        if (future.wait_for(test::kGenerousDeadline) != std::future_status::ready) {
            return "(no outcome)";
        }
        const auto [bytes, info] = future.get();
        return bytes && info ? std::to_string(info->code) + " " + std::string(bytes->asText())
                             : "failed";
    }

    /// The outcome of one request for `path`.
    std::string fetch(const std::string& path, DiskCacheType cacheType) {
        return describe(start(path, cacheType));
    }

    /// Once what the network thread was doing has been done, such as giving a handle back after
    /// its transfer completed.
    void settle() {
        std::promise<void> done;
        asio::post(_context, [&done] { done.set_value(); });
        done.get_future().wait();
    }

    CURL* lastHandle = nullptr;

    /// Whether the network thread's allocation has failed; none of its allocations fails after.
    bool disarm() {
        std::promise<bool> failed;
        asio::post(_context, [this, &failed] {
            const bool hasFailed = test::FailingAllocation::hasFailed();
            _failing.reset();
            failed.set_value(hasFailed);
        });
        return failed.get_future().get();
    }

private:
    static constexpr std::uint32_t kTimeoutMs = 20000;

    const test::TestServer& _server;
    asio::io_context _context;
    asio::executor_work_guard<asio::io_context::executor_type> _work{_context.get_executor()};
    Http2Connector _connector;
    /// The network thread's own.
    std::optional<test::FailingAllocation> _failing;
    std::thread _network;
};

TEST(Http2Connector, AnAllocationThatFailsOnANetworkThreadEndsItsTransferAlone) {
    // Each allocation of the network thread fails in turn, while a transfer is made, answered,
    // handed to the disk cache and completed. The transfer may fail, with one error line, but it
    // is completed once, nothing leaves the thread, and the connector serves the next.
    test::LogCapture log;
    test::TestServer server;
    server.serve("/", kBody);
    const auto cache =
        std::make_shared<cache::DiskCache>(server.cacheDirectory(), "", DiskCacheSpec::Low);
    int failures = 0;
    for (const DiskCacheType cacheType : {DiskCacheType::None, DiskCacheType::ShortTerm}) {
        bool failed = true;
        for (long allowed = 0; failed; ++allowed) {
            const std::string path = "/short-" + std::to_string(static_cast<int>(cacheType)) + "-" +
                                     std::to_string(allowed);
            Connection connection(server, cache, allowed);
            log.clear();
            const std::string outcome = connection.fetch(path, cacheType);
            failed = connection.disarm();
            const auto errors = std::ranges::count_if(
                log.lines(), [](const std::string& line) { return line.starts_with("[E]"); });
            EXPECT_LE(errors, 1) << path;
            if (outcome != "200 " + kBody) {
                EXPECT_EQ(errors, 1) << path << ": " << outcome;
                ++failures;
            }
            EXPECT_EQ(connection.fetch(path + "-after", cacheType), "200 " + kBody) << path;
        }
    }
    EXPECT_GT(failures, 0);
}

TEST(Http2Connector, ATransferThatMemoryRunsOutForAsItStartsLeavesItsHandleToTheNext) {
    // Each allocation of the caller's thread fails in turn as a transfer starts. One that cannot
    // start throws and never completes, and every transfer after it goes on the one handle.
    test::TestServer server;
    server.serve("/", kBody);
    Connection connection(server, nullptr, -1);
    ASSERT_EQ(connection.fetch("/first", DiskCacheType::None), "200 " + kBody);
    connection.settle();
    CURL* const handle = connection.lastHandle;
    bool failed = true;
    for (long allowed = 0; failed; ++allowed) {
        const std::string path = "/started-" + std::to_string(allowed);
        std::optional<std::future<Connection::Outcome>> started;
        {
            const test::FailingAllocation failing(allowed);
            try {
                started = connection.start(path, DiskCacheType::None);
            } catch (const std::bad_alloc&) {
            }
            failed = failing.hasFailed();
        }
        if (started) {
            EXPECT_EQ(Connection::describe(std::move(*started)), "200 " + kBody) << path;
            connection.settle();
        }
        EXPECT_EQ(connection.fetch(path + "-after", DiskCacheType::None), "200 " + kBody) << path;
        connection.settle();
        EXPECT_EQ(connection.lastHandle, handle) << path;
    }
}

TEST(Http2Connector, AnAnswerThatTheServerRanShortOfMemoryForIsAskedForAgain) {
    // The server's worker runs short from the N-th allocation after the handler has answered, the
    // first time that each path is asked for: the answer is refused, the connector sends the
    // request again, and the second answer comes. The server goes on answering.
    test::TestServer server;
    std::mutex mutex;
    std::set<std::string> shortOnce;
    server.route("/short-", [&](const service::Request& request) {
        service::Response response{.body = kBody};
        thread_local std::optional<test::FailingAllocation> failing;
        failing.reset();
        const std::lock_guard lock(mutex);
        if (shortOnce.insert(request.path).second) {
            const long allowed = std::stol(request.path.substr(std::string("/short-").size()));
            failing.emplace(allowed, 16);
        }
        return response;
    });
    server.serve("/", kBody);
    Connection connection(server, nullptr, -1);
    for (long allowed = 0; allowed < 24; ++allowed) {
        const std::string path = "/short-" + std::to_string(allowed);
        EXPECT_EQ(connection.fetch(path, DiskCacheType::None), "200 " + kBody) << path;
    }
    EXPECT_EQ(connection.fetch("/after", DiskCacheType::None), "200 " + kBody);
}

}  // namespace
}  // namespace orvex::content::net
