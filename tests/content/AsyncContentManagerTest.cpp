#include <gmock/gmock.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <thread>

#include "base/compression/Zip.h"
#include "base/concurrency/MemoryBudget.h"
#include "content/IContentManager.h"
#include "content/cache/DiskCache.h"
#include "content/cache/DiskCacheFiles.h"
#include "content/net/BodyMemory.h"
#include "content/reader/ReaderFactory.h"
#include "content/reader/TypeReaderBase.h"
#define ORVEX_REPLACES_OPERATOR_NEW
#include "support/base/FailingAllocation.h"
#include "support/base/LogCapture.h"
#include "support/base/ManualClock.h"
#include "support/content/Assets.h"
#include "support/content/Loading.h"

namespace orvex::content {
namespace {

using test::loadAndWait;
using test::pumpUntil;
using test::textOf;
using testing::ElementsAre;
using testing::IsEmpty;

const std::string kBody = "a body that is long enough to be taken seriously";

/// Hands the bytes on by way of a reader worker, with a hook at every step.
class ScriptedReader : public reader::TypeReaderBase {
public:
    ScriptedReader() : TypeReaderBase("scripted") {}

    void read(const std::shared_ptr<ByteArray>& bytes, const std::shared_ptr<ICommand>& command,
              ContentCallback callback) override {
        codes.push_back(_getOption() ? _getOption()->downloaderInfo->code : -1);
        if (onRead(callback)) {
            _readOnWorker(command, std::move(callback), onDecode, [this, bytes] {
                onFinish();
                return isOfKind(*bytes) ? bytes : nullptr;
            });
        }
    }

    std::shared_ptr<IObject> getNullData() const override { return _nullData; }
    std::uint32_t getLongestBody() const override { return longestBody; }

    void setOption(const std::shared_ptr<LoadingOption>& option) override {
        onSetOption(*option);
        TypeReaderBase::setOption(option);
    }

    /// Before the option is taken; what it throws gives the request up.
    std::function<void(const LoadingOption&)> onSetOption = [](const auto&) {};
    /// Returns false if it takes over the answering.
    std::function<bool(const ContentCallback&)> onRead = [](const auto&) { return true; };
    std::function<void()> onDecode = [] {};
    std::function<void()> onFinish = [] {};
    /// Where it is false, the reader answers its null data.
    std::function<bool(const ByteArray&)> isOfKind = [](const auto&) { return true; };
    std::vector<int> codes;
    std::uint32_t longestBody = base::compression::Zip::kInflationLimit;

private:
    std::shared_ptr<ByteArray> _nullData = ByteArray::CopyOf("null");
};

class ContentManager : public testing::Test {
protected:
    ContentManager() {
        server.serve("/", kBody, {{"cache-control", "max-age=600"}});
        restart();
    }
    // The manager's disk cache is closed after it, on a thread of its own, whose worker may still
    // read the clock: the clock goes only once it has closed.
    ~ContentManager() override {
        manager.reset();
        cache::DiskCache::WaitForClosings();
    }

    void restart() {
        manager.reset();
        manager = test::makeContentManager(server, {.readerWorkerCount = 2});
        reader = std::make_shared<ScriptedReader>();
        manager->addTypeReader(reader);
        manager->addTypeReader(factory::ReaderFactory::CreateReaderToByteArray());
    }

    /// A request for both caches.
    LoadingOption request(const std::string& path, const char* type = "scripted") const {
        return {.uri = server.url(path),
                .contentType = type,
                .diskCacheType = DiskCacheType::ShortTerm,
                .memoryCache = true};
    }

    std::shared_ptr<ICommand> load(const LoadingOption& option) {
        return manager->load(option, [this, token = callbackToken](const auto& result) {
            delivered.push_back(textOf(result));
        });
    }

    /// Runs frames until the manager holds no callback of `load`.
    bool drain() {
        return pumpUntil(*manager, [&] { return callbackToken.use_count() == 1; });
    }

    /// The bodies that outlive this manager.
    int rowsAfterRestart() {
        restart();
        return manager->getDiskCacheCount();
    }

    test::ManualClock clock;
    test::LogCapture log;
    test::TestServer server;
    std::vector<std::string> delivered;
    const std::shared_ptr<int> callbackToken = std::make_shared<int>();
    std::shared_ptr<ScriptedReader> reader;
    std::shared_ptr<IContentManager> manager;
};

TEST_F(ContentManager, ServesFromTheNetworkThenMemoryThenDisk) {
    const auto first = loadAndWait(*manager, request("/a"));
    EXPECT_EQ(textOf(first), kBody);
    EXPECT_THAT(reader->codes, ElementsAre(200));

    LoadingOption uncached = request("/a");
    uncached.memoryCache = false;
    EXPECT_EQ(loadAndWait(*manager, uncached), first);
    EXPECT_EQ(manager->loadSync(uncached), first);

    EXPECT_EQ(rowsAfterRestart(), 1);
    EXPECT_EQ(textOf(manager->loadSync(uncached)), kBody);
    EXPECT_EQ(textOf(loadAndWait(*manager, request("/a"))), kBody);
    manager->clearMemoryCache();
    loadAndWait(*manager, request("/a"));
    EXPECT_THAT(reader->codes, ElementsAre(2, 2, 2));
    EXPECT_EQ(server.requests().size(), 1u);

    manager->clearDiskCache();
    EXPECT_EQ(rowsAfterRestart(), 0);
}

TEST_F(ContentManager, ALoadThatMemoryIsTooShortToStartIsNeitherAskedForNorAnswered) {
    // From the memory cache, then from the network: a load that throws has started nothing.
    for (const bool cached : {true, false}) {
        bool failed = true;
        for (long allowed = 0; failed; ++allowed) {
            const std::string path = cached ? "/kept" : "/fresh-" + std::to_string(allowed);
            if (cached) {
                ASSERT_EQ(textOf(loadAndWait(*manager, request(path))), kBody);
            }
            const std::size_t asked = server.requests().size();
            int answers = 0;
            bool threw = false;
            {
                const test::FailingAllocation failing(allowed);
                try {
                    manager->load(request(path),
                                  [&answers, token = callbackToken](const auto&) { ++answers; });
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
                failed = failing.hasFailed();
            }
            ASSERT_TRUE(drain()) << path;
            EXPECT_EQ(answers, threw ? 0 : 1) << path << " " << allowed;
            if (threw) {
                EXPECT_EQ(server.requests().size(), asked) << path << " " << allowed;
            }
        }
    }
}

TEST_F(ContentManager, ABodyIsInflatedOnlyAsFarAsItsReaderReads) {
    using base::compression::Zip;
    const std::string text(100000, ' ');
    const std::string packed(Zip::Compress(ByteArray::CopyOf(text).get())->asText());
    server.serve("/short", packed);
    server.serve("/long", packed);
    reader->longestBody = 50000;
    EXPECT_EQ(textOf(loadAndWait(*manager, request("/short"))), "");
    EXPECT_EQ(log.count("would inflate past the 50000 bytes that its reader reads"), 1u);
    reader->longestBody = 100000;
    EXPECT_EQ(textOf(loadAndWait(*manager, request("/long"))), text);
}

TEST_F(ContentManager, AnAllocationThatFailsInAFrameSettlesItsRequestAndNothingElse) {
    // Each allocation of the frames that serve a request fails in turn: from the network, then
    // from the disk. The request may fail, with one error line, but its callback runs once, with
    // the body or as a failed download's, and no exception leaves a frame or is caught only where
    // a queue runs its steps. A step that memory was too short for says nothing of the content:
    // the request is asked for again once its wait has passed, and answered with the body. The
    // first request makes the host's connector, whose making may fail too.
    for (const bool fromDisk : {false, true}) {
        bool failed = true;
        for (long allowed = 0; failed; ++allowed) {
            const std::string path =
                "/short-" + std::to_string(fromDisk) + "-" + std::to_string(allowed);
            if (fromDisk) {
                ASSERT_EQ(textOf(loadAndWait(*manager, request(path))), kBody);
                manager->clearMemoryCache();
            }
            log.clear();
            // Kept as it comes, since the callback's own allocations would fail too.
            int answers = 0;
            std::shared_ptr<IObject> answer;
            manager->load(request(path),
                          [&answers, &answer, token = callbackToken](const auto& result) {
                              ++answers;
                              answer = result;
                          });
            bool settled = false;
            const auto waits = [&] { return log.contains("for now"); };
            {
                const test::FailingAllocation failing(allowed);
                EXPECT_NO_THROW(settled =
                                    pumpUntil(*manager, [&] { return answers == 1 || waits(); }))
                    << path;
                failed = failing.hasFailed();
            }
            ASSERT_TRUE(settled) << path;
            const auto errors = std::ranges::count_if(
                log.lines(), [](const std::string& line) { return line.starts_with("[E]"); });
            EXPECT_LE(errors, 1) << path;
            const bool waited = waits();
            if (waited) {
                EXPECT_EQ(answers, 0) << path;
                clock.advance(std::chrono::milliseconds(250));
                ASSERT_TRUE(drain()) << path;
                EXPECT_EQ(textOf(answer), kBody) << path;
            }
            ASSERT_EQ(answers, 1) << path;
            // What the reader makes of a failed download's empty body, or its null data.
            const std::string text = textOf(answer);
            const bool failedSoundly = text.empty() || answer == reader->getNullData();
            EXPECT_TRUE(text == kBody || (failedSoundly && errors == 1)) << path << ": " << text;
            EXPECT_FALSE(log.contains("A command failed")) << path;
        }
        EXPECT_EQ(textOf(loadAndWait(*manager, request("/after-" + std::to_string(fromDisk)))),
                  kBody);
    }
}

TEST_F(ContentManager, AReadThatMemoryRunsShortForIsAskedForAgainAndAnsweredWithTheBody) {
    // Memory short as the bytes are decoded, as the result is made and as the reader starts, from
    // the network and then from the disk: what is known of the bytes is nothing, so neither the
    // null data nor anything else is answered until the request, asked for again once its wait
    // has passed, is read whole. The first ask again is made at once, and the waits then double.
    const struct {
        const char* step;
        std::function<void()>* hook;
    } steps[] = {{"decode", &reader->onDecode}, {"finish", &reader->onFinish}};
    for (const bool fromDisk : {false, true}) {
        for (const auto& step : steps) {
            const std::string path =
                std::string("/short-read-") + step.step + "-" + std::to_string(fromDisk);
            if (fromDisk) {
                ASSERT_EQ(textOf(loadAndWait(*manager, request(path))), kBody);
                manager->clearMemoryCache();
            }
            std::atomic<int> shortReads = 3;
            *step.hook = [&shortReads] {
                if (shortReads > 0) {
                    --shortReads;
                    throw std::bad_alloc();
                }
            };
            log.clear();
            load(request(path));
            // The first ask again comes at once; the second after 250 ms; the third after 500.
            ASSERT_TRUE(pumpUntil(*manager, [&] { return shortReads == 1; })) << path;
            const auto frames = [&] {
                for (int frame = 0; frame < 5; ++frame) {
                    manager->excute();
                }
            };
            frames();
            EXPECT_TRUE(delivered.empty()) << path;
            EXPECT_EQ(shortReads, 1) << path;
            clock.advance(std::chrono::milliseconds(250));
            ASSERT_TRUE(pumpUntil(*manager, [&] { return shortReads == 0; })) << path;
            frames();
            clock.advance(std::chrono::milliseconds(250));
            frames();
            EXPECT_TRUE(delivered.empty()) << path;
            clock.advance(std::chrono::milliseconds(250));
            ASSERT_TRUE(drain()) << path;
            EXPECT_THAT(delivered, ElementsAre(kBody)) << path;
            EXPECT_EQ(log.count("for now"), 3u) << path;
            delivered.clear();
            *step.hook = [] {};
        }
    }
    // Neither body was given up: both are served from the disk.
    EXPECT_EQ(rowsAfterRestart(), 4);
}

TEST_F(ContentManager, AnAnswerThatCannotBeReadIsAskedForAgainAndNeverCached) {
    // A 2xx answer of a page that is not of the content's kind (as a portal gives), or of no body
    // at all: one error line each, the request asked for again after 1, 2 and 4 s, and only then
    // answered as a failure; nothing of it outlives the manager. An answer that becomes good is
    // delivered, and the request that waits for it is whole.
    const std::string page = "<html><body>Sign in to use this network</body></html>";
    for (const std::string& bad : {page, std::string()}) {
        for (const bool becomesGood : {true, false}) {
            restart();
            manager->clearDiskCache();
            reader->isOfKind = [](const ByteArray& bytes) { return bytes.asText() == kBody; };
            const std::string path =
                "/unread-" + std::to_string(bad.size()) + "-" + std::to_string(becomesGood);
            server.serve(path, bad);
            LoadingOption option = request(path);
            option.retriesUnreadAnswers = true;
            log.clear();
            const auto asked = [&] { return server.requestedPaths().size(); };
            const std::size_t before = asked();
            load(option);
            ASSERT_TRUE(pumpUntil(*manager, [&] { return log.count("cannot be read") == 1u; }))
                << path;
            for (int frame = 0; frame < 5; ++frame) {
                manager->excute();
            }
            EXPECT_TRUE(delivered.empty()) << path;
            EXPECT_EQ(asked(), before + 1) << path;
            if (becomesGood) {
                server.serve(path, kBody, {{"cache-control", "max-age=600"}});
                clock.advance(std::chrono::seconds(1));
                ASSERT_TRUE(drain()) << path;
                EXPECT_THAT(delivered, ElementsAre(kBody)) << path;
                EXPECT_EQ(log.count("cannot be read"), 1u) << path;
                EXPECT_EQ(rowsAfterRestart(), 1) << path;
            } else {
                std::size_t lines = 1;
                for (const int seconds : {1, 2, 4}) {
                    clock.advance(std::chrono::seconds(seconds) - std::chrono::milliseconds(1));
                    for (int frame = 0; frame < 5; ++frame) {
                        manager->excute();
                    }
                    EXPECT_TRUE(delivered.empty()) << path << seconds;
                    EXPECT_EQ(asked(), before + lines) << path << seconds;
                    clock.advance(std::chrono::milliseconds(1));
                    ++lines;
                    ASSERT_TRUE(pumpUntil(
                        *manager,
                        [&] { return !delivered.empty() || log.count("cannot be read") == lines; }))
                        << path << seconds;
                }
                ASSERT_TRUE(drain()) << path;
                EXPECT_THAT(delivered, ElementsAre("null")) << path;
                EXPECT_EQ(log.count("cannot be read"), 3u) << path;
                EXPECT_EQ(rowsAfterRestart(), 0) << path;
            }
            delivered.clear();
        }
    }
}

TEST_F(ContentManager, ACachedCopyThatItsReaderRefusesIsDroppedAndTheServiceIsAsked) {
    // A body in the disk cache that the reader no longer takes, kept fresh or vouched for by the
    // service (the same Last-Modified again), maybe after a first read that memory ran short for,
    // and the service's answer in its place: one that the reader takes is delivered and kept in
    // place of the copy; one that it refuses too is answered as a failure, and nothing of either
    // is kept.
    const std::string next = kBody + ", and newer";
    const service::Headers vouched = {{"cache-control", "max-age=0"},
                                      {"last-modified", "Thu, 01 Jan 2026 00:00:00 GMT"}};
    for (const bool isVouchedFor : {false, true}) {
        for (const bool shortFirst : {false, true}) {
            for (const bool serviceIsGood : {true, false}) {
                restart();
                manager->clearDiskCache();
                const std::string path = "/refused-copy-" + std::to_string(isVouchedFor) + "-" +
                                         std::to_string(shortFirst) + "-" +
                                         std::to_string(serviceIsGood);
                if (isVouchedFor) {
                    server.serve(path, kBody, vouched);
                }
                ASSERT_EQ(textOf(loadAndWait(*manager, request(path))), kBody);
                ASSERT_EQ(rowsAfterRestart(), 1);
                server.serve(
                    path, next,
                    isVouchedFor ? vouched : service::Headers{{"cache-control", "max-age=600"}});
                reader->isOfKind = [&](const ByteArray& bytes) {
                    return serviceIsGood && bytes.asText() == next;
                };
                bool shortNow = shortFirst;
                reader->onDecode = [&shortNow] {
                    if (std::exchange(shortNow, false)) {
                        throw std::bad_alloc();
                    }
                };
                const std::size_t before = server.requestedPaths().size();
                log.clear();
                load(request(path));
                ASSERT_TRUE(drain()) << path;
                EXPECT_THAT(delivered, ElementsAre(serviceIsGood ? next : "null")) << path;
                // The service that vouches for the copy is asked whenever it is to be read (after
                // a read that ran short too), and once more in its place.
                const std::size_t asked = isVouchedFor ? 2 + shortFirst : 1;
                EXPECT_EQ(server.requestedPaths().size(), before + asked) << path;
                EXPECT_EQ(log.count("in the disk cache cannot be read"), 1u) << path;
                EXPECT_EQ(rowsAfterRestart(), serviceIsGood ? 1 : 0) << path;
                delivered.clear();
            }
        }
    }
}

TEST_F(ContentManager, AnAnswerThatMemoryRanShortForAndThatCannotBeReadIsAskedOfTheService) {
    // A page in place of the content, whose first read ran short of memory: the body waits
    // unconfirmed in the disk cache, which answers no request with it; asked for again, it comes
    // from the service and is asked for again as an answer that cannot be read.
    const std::string page = "<html><body>Sign in to use this network</body></html>";
    const std::string path = "/short-then-unread";
    server.serve(path, page, {{"cache-control", "max-age=600"}});
    reader->isOfKind = [](const ByteArray& bytes) { return bytes.asText() == kBody; };
    bool shortOnce = true;
    reader->onDecode = [&shortOnce] {
        if (std::exchange(shortOnce, false)) {
            throw std::bad_alloc();
        }
    };
    LoadingOption option = request(path);
    option.retriesUnreadAnswers = true;
    const std::size_t before = server.requestedPaths().size();
    load(option);
    ASSERT_TRUE(pumpUntil(*manager, [&] { return log.count("cannot be read") >= 1u; }));
    server.serve(path, kBody, {{"cache-control", "max-age=600"}});
    for (int second = 0; second < 8 && delivered.empty(); ++second) {
        clock.advance(std::chrono::seconds(1));
        for (int frame = 0; frame < 20; ++frame) {
            manager->excute();
        }
    }
    ASSERT_TRUE(drain());
    EXPECT_THAT(delivered, ElementsAre(kBody));
    EXPECT_EQ(server.requestedPaths().size(), before + 3);
    EXPECT_EQ(rowsAfterRestart(), 1);
}

TEST_F(ContentManager, ASynchronousLoadWaitsNoLongerThanItsTimeOut) {
    // The server holds the answer: once the request's time-out has passed on the engine's clock,
    // the load answers the null data, and its caller hears of a time-out, which passes. It waits
    // for no transfer's own time-out, nor for the download asked for again after one.
    server.setFault("/held", {.hold = true});
    LoadingOption option = request("/held");
    option.timeoutMs = 8000;
    std::optional<base::io::net::DownloaderInfo> ended;
    option.onDownloadEnded = [&ended](const auto& info) { ended = info; };
    std::atomic<bool> loading = true;
    std::thread clockHand([&] {
        while (loading) {
            clock.advance(std::chrono::milliseconds(500));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const auto start = std::chrono::steady_clock::now();
    const auto answer = manager->loadSync(option);
    const auto took = std::chrono::steady_clock::now() - start;
    loading = false;
    clockHand.join();
    server.clearFaults();
    EXPECT_EQ(answer, reader->getNullData());
    // Far less than the transfer's own 8 s, on any machine.
    EXPECT_LT(took, std::chrono::seconds(6));
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->isPassing);
    EXPECT_EQ(log.count("did not come within its 8000 ms"), 1u);
}

TEST_F(ContentManager, ARequestGivenUpIsAnsweredOnceWhateverItsNeighboursCallbacksDo) {
    // Three requests are given up as their reading starts. The first one answered cancels one of
    // the others and loads again; what the cancelled one and a release let go is never answered.
    for (const bool releases : {false, true}) {
        restart();
        log.clear();
        reader->onSetOption = [](const LoadingOption& option) {
            if (option.uri.text.find("given-up") != std::string::npos) {
                throw std::runtime_error("no room");
            }
        };
        std::map<std::string, std::vector<std::string>> answers;
        std::map<std::string, std::shared_ptr<ICommand>> commands;
        std::function<void(const std::string&)> loadOne = [&](const std::string& path) {
            commands[path] =
                manager->load(request(path), [&, path, token = callbackToken](const auto& result) {
                    answers[path].push_back(textOf(result));
                    if (answers.size() == 1) {
                        for (auto& [other, command] : commands) {
                            if (other != path) {
                                command->cancel();
                                break;
                            }
                        }
                        if (releases) {
                            manager->release();
                        } else {
                            loadOne("/again");
                        }
                    }
                });
        };
        for (const char* path : {"/given-up-0", "/given-up-1", "/given-up-2"}) {
            loadOne(path);
        }
        ASSERT_TRUE(drain()) << releases;
        std::size_t cancelled = 0;
        for (const auto& [path, command] : commands) {
            if (path == "/again") {
                EXPECT_THAT(answers[path], ElementsAre(kBody));
            } else if (command->isCancelled()) {
                // Given up or not by then, as its download came.
                ++cancelled;
                EXPECT_THAT(answers[path], IsEmpty()) << path;
            } else {
                EXPECT_THAT(answers[path], ElementsAre("null")) << path << releases;
            }
        }
        EXPECT_EQ(cancelled, releases ? 2u : 1u);
        // One line for each request given up; those cancelled before their reading were not.
        EXPECT_GE(log.count("cannot load"), 3 - cancelled) << releases;
        EXPECT_LE(log.count("cannot load"), 3u) << releases;
        EXPECT_EQ(commands.count("/again"), releases ? 0u : 1u);
    }
}

TEST_F(ContentManager, ARequestGivenUpIsLetGoUnansweredByARelease) {
    reader->onSetOption = [](const auto&) { throw std::runtime_error("no room"); };
    manager->load(request("/given-up"), [token = callbackToken](const auto&) {
        ADD_FAILURE() << "answered after the release";
    });
    ASSERT_TRUE(pumpUntil(*manager, [&] { return log.count("cannot load") == 1u; }));
    manager->release();
    manager->excute();
    EXPECT_EQ(callbackToken.use_count(), 1);
}

TEST_F(ContentManager, AProcessingWhoseCompletionMemoryIsTooShortToQueueIsCompletedAllTheSame) {
    // Each task has the next allocation of its worker fail: the one that queues its completion,
    // whenever the queue needs a block of room for it, which it does every few dozen.
    constexpr int kJobs = 100;
    int completed = 0;
    for (int job = 0; job < kJobs; ++job) {
        manager->requestProcessing(
            [] {
                thread_local std::optional<test::FailingAllocation> failing;
                failing.reset();
                failing.emplace(0);
            },
            [&completed] { ++completed; }, Priority::Normal);
        ASSERT_TRUE(pumpUntil(*manager, [&] { return completed == job + 1; })) << job;
    }
    EXPECT_FALSE(log.contains("A command failed"));
}

TEST_F(ContentManager, ASynchronousReadersBodyIsKept) {
    EXPECT_EQ(textOf(manager->loadSync(request("/sync", "byteArray"))), kBody);
    EXPECT_EQ(textOf(loadAndWait(*manager, request("/async", "byteArray"))), kBody);
    EXPECT_EQ(rowsAfterRestart(), 2);
}

TEST_F(ContentManager, EqualRequestsEachCallBackOnceInALaterFrame) {
    int events = 0;
    const auto subscription = manager->subscribe(ContentEventType::Delivered,
                                                 [&](const base::event::Event&) { ++events; });
    LoadingOption option = request("/a");
    option.diskCacheType = DiskCacheType::None;
    load(option);
    load(option);
    ASSERT_TRUE(drain());
    EXPECT_EQ(server.requests().size(), 2u);

    events = 0;
    load(option);
    EXPECT_EQ(delivered.size(), 2u);
    manager->excute();
    manager->excute();
    EXPECT_THAT(delivered, ElementsAre(kBody, kBody, kBody));
    EXPECT_EQ(events, 1);
}

TEST_F(ContentManager, WhatTheMemoryCacheEvictsIsLetGoInAFrame) {
    manager = test::makeContentManager(server, {.readerWorkerCount = 2, .memoryCacheCapacity = 3});
    manager->addTypeReader(reader);
    std::vector<std::weak_ptr<IObject>> results;
    for (const char* path : {"/a", "/b", "/c", "/d"}) {
        LoadingOption option = request(path);
        option.diskCacheType = DiskCacheType::None;
        results.push_back(loadAndWait(*manager, option));
    }
    // Each of the last two additions fills the cache, which drops its oldest entry.
    const auto alive = [&] {
        std::vector<bool> flags;
        for (const auto& result : results) {
            flags.push_back(!result.expired());
        }
        return flags;
    };
    EXPECT_THAT(alive(), ElementsAre(false, false, true, true));

    manager->release();
    EXPECT_THAT(alive(), ElementsAre(false, false, false, false));
}

TEST_F(ContentManager, UnusableBodiesAreKeptInNeitherCache) {
    const auto fail = [] { throw std::out_of_range("buffer overflow"); };
    const struct {
        const char* type;
        std::function<void()> arrange;
        std::vector<std::string> delivered;
        std::string synchronous;
    } cases[] = {
        {"scripted", [&] { reader->onDecode = fail; }, {"null"}, "null"},
        {"scripted", [&] { reader->onFinish = fail; }, {"null"}, "null"},
        {"scripted",
         [&] {
             reader->onRead = [&](const auto&) {
                 fail();
                 return true;
             };
         },
         {"null"},
         "null"},
        {"scripted",
         [&] {
             reader->onRead = [](const auto& answer) {
                 answer(nullptr);
                 return false;
             };
         },
         {},
         "(no bytes)"},
        {"nobody reads this", [] {}, {""}, ""},
    };
    for (const auto& c : cases) {
        restart();
        c.arrange();
        delivered.clear();
        server.clearRequests();

        load(request("/a", c.type));
        ASSERT_TRUE(drain());
        EXPECT_EQ(delivered, c.delivered);
        EXPECT_EQ(textOf(manager->loadSync(request("/b", c.type))), c.synchronous);

        // The cache's worker takes its tasks in order, so after a body that is kept, the two before
        // it have been dealt with.
        const std::string temp = server.cacheDirectory() + "vectormap/cache/diskCacheFiles/temp/";
        const std::string marker = "marker" + std::to_string(&c - cases);
        manager->loadSyncFromMemory(request("/", "byteArray"), marker, ByteArray::CopyOf(kBody));
        ASSERT_TRUE(test::waitUntil([&] { return std::filesystem::exists(temp + marker); }));
        EXPECT_FALSE(std::filesystem::exists(temp + "_a"));
        EXPECT_FALSE(std::filesystem::exists(temp + "_b"));

        manager->loadSync(request("/a", c.type));
        EXPECT_THAT(server.requestedPaths(), ElementsAre("/a", "/b", "/a"));
    }
}

TEST_F(ContentManager, ARequestCancelledAtAnyStageNeverCallsBack) {
    load(request("/look-up"))->cancel();
    ASSERT_TRUE(drain());

    server.setFault("/transfer", {.hold = true});
    load(request("/transfer"));
    ASSERT_TRUE(pumpUntil(*manager, [&] { return !server.requests().empty(); }));
    manager->reset();
    ASSERT_TRUE(drain());

    std::shared_ptr<ICommand> command;
    reader->onDecode = [&] { command->cancel(); };
    command = load(request("/decoding"));
    ASSERT_TRUE(drain());

    reader->onDecode = [] {};
    reader->onFinish = [&] { command->cancel(); };
    command = load(request("/finishing"));
    ASSERT_TRUE(drain());

    // That result was complete, so it is in the memory cache.
    load(request("/finishing"))->cancel();
    ASSERT_TRUE(drain());

    EXPECT_THAT(delivered, IsEmpty());
    EXPECT_THAT(server.requestedPaths(), ElementsAre("/transfer", "/decoding", "/finishing"));
    EXPECT_EQ(rowsAfterRestart(), 1);
}

TEST_F(ContentManager, ReadingComesBeforeDeliveryAndBothKeepToTheBudget) {
    using std::chrono::milliseconds;
    reader->onRead = [&](const auto& answer) {
        clock.advance(milliseconds(1));
        answer(ByteArray::CopyOf(kBody));
        return false;
    };
    LoadingOption option = request("/a");
    option.diskCacheType = DiskCacheType::None;
    manager = test::makeContentManager(server, {.maxActiveDownloads = 1});
    manager->addTypeReader(reader);
    manager->setExcutionTime(2);

    int deliveries = 0;
    std::vector<std::shared_ptr<ICommand>> commands;
    for (int i = 0; i < 4; ++i) {
        commands.push_back(manager->load(option, [&](const auto&) {
            clock.advance(milliseconds(1));
            ++deliveries;
        }));
    }
    option.uri = server.url("/last");
    manager->loadSync(option);  // The four now wait to be read.
    reader->codes.clear();
    commands[0]->cancel();

    const std::pair<std::size_t, int> frames[] = {{2, 0}, {3, 1}, {3, 3}};
    for (const auto& expected : frames) {
        manager->excute();
        EXPECT_EQ(std::pair(reader->codes.size(), deliveries), expected);
    }
}

TEST_F(ContentManager, ReleaseDuringManyLoadsReachesNobody) {
    for (const std::size_t readsBeforeRelease : {0, 1, 30}) {
        restart();
        for (int i = 0; i < 100; ++i) {
            load(request("/" + std::to_string(readsBeforeRelease) + "/" + std::to_string(i)));
        }
        ASSERT_TRUE(
            pumpUntil(*manager, [&] { return reader->codes.size() >= readsBeforeRelease; }));

        delivered.clear();
        reader->onFinish = [] { ADD_FAILURE() << "a reader worked on a released manager"; };
        manager->release();
        manager->excute();
        EXPECT_TRUE(load(request("/late"))->isCancelled());
        EXPECT_THAT(delivered, IsEmpty());
        EXPECT_EQ(callbackToken.use_count(), 1);
    }
}

// A release waits for no disk: the bodies that the cache has still to write, which a busy disk can
// keep for seconds, are written and committed after it, and a manager made again finds them.
TEST_F(ContentManager, AReleaseWaitsForNoDiskAndWhatTheCacheHadConfirmedIsFoundAfterIt) {
    // Every access to the cache's files waits while this thread holds their lock.
    std::promise<void> locked;
    std::promise<void> released;
    std::thread holder([&] {
        const std::lock_guard lock(cache::DiskCacheFiles::FileAccessLock);
        locked.set_value();
        released.get_future().wait();
    });
    locked.get_future().wait();

    const LoadingOption option = request("/kept", "byteArray");
    EXPECT_EQ(textOf(manager->loadSyncFromMemory(option, "/kept", ByteArray::CopyOf(kBody))),
              kBody);
    manager->release();
    released.set_value();
    holder.join();

    EXPECT_EQ(rowsAfterRestart(), 1);
    EXPECT_EQ(textOf(manager->loadSyncFromDiskCache(option)), kBody);
    EXPECT_THAT(server.requests(), IsEmpty());
}

TEST_F(ContentManager, ACallbackMayLoadOrDestroyTheManager) {
    std::string nested;
    manager->load(request("/a"), [&](const auto&) {
        nested = textOf(manager->loadSync(request("/b")));
        load(request("/b"));
        manager->release();
        manager.reset();
    });
    ASSERT_TRUE(test::waitUntil([&] {
        manager->excute();
        return !manager;
    }));
    EXPECT_EQ(nested, kBody);
    EXPECT_THAT(delivered, IsEmpty());
}

TEST_F(ContentManager, BytesFromMemoryAreCachedOnlyWhenAskedAndUsable) {
    LoadingOption option = request("/kept", "byteArray");
    manager->loadSyncFromMemory(option, "/kept", ByteArray::CopyOf(kBody));
    manager->loadSyncFromMemory(request("/", "no reader"), "/unread", ByteArray::CopyOf(kBody));
    option.diskCacheType = DiskCacheType::None;
    manager->loadSyncFromMemory(option, "/bypassed", ByteArray::CopyOf(kBody));

    EXPECT_EQ(rowsAfterRestart(), 1);
    EXPECT_EQ(textOf(manager->loadSyncFromDiskCache(option)), kBody);
    EXPECT_EQ(manager->loadSyncFromDiskCache(request("/bypassed")), reader->getNullData());

    // This reader answers too late for the call.
    bool hasFinished = false;
    reader->onFinish = [&] { hasFinished = true; };
    EXPECT_EQ(manager->loadSyncFromDiskCache(request("/kept")), reader->getNullData());
    EXPECT_TRUE(pumpUntil(*manager, [&] { return hasFinished; }));
    EXPECT_THAT(server.requests(), IsEmpty());
}

// A copy read from the disk cache at once waits for its reader, which may keep it, as a download's
// body does: it takes its room among the bodies of the process, and where there is none it is not
// read.
TEST_F(ContentManager, ACopyReadFromTheDiskCacheAtOnceTakesItsRoomAmongTheBodies) {
    LoadingOption option = request("/kept", "byteArray");
    manager->loadSyncFromMemory(option, "/kept", ByteArray::CopyOf(kBody));
    ASSERT_EQ(rowsAfterRestart(), 1);

    net::BodyMemory& memory = net::BodyMemory::process();
    const std::uint64_t before = memory.held();
    auto kept = manager->loadSyncFromDiskCache(option);
    EXPECT_EQ(textOf(kept), kBody);
    EXPECT_GE(memory.held() - before, kBody.size()) << "held while its reader keeps it";
    kept.reset();
    EXPECT_EQ(memory.held(), before);

    // Where the bodies are full, and the one that may go on past them does.
    const std::uint64_t budget = memory.budget();
    memory.setBudget(memory.held());
    net::BodyMemory::Share beyond;
    ASSERT_TRUE(memory.take(beyond, 1));
    restart();
    EXPECT_NE(textOf(manager->loadSyncFromDiskCache(option)), kBody);
    EXPECT_EQ(log.count("in the disk cache finds no room"), 1u);
    memory.setBudget(budget);
}

TEST_F(ContentManager, ABrokenCacheOnlyMeansLoadingFromTheNetwork) {
    manager->loadSync(request("/a"));
    manager.reset();
    // Its cache is closed after it, on a thread of its own: the copy is of the cache closed.
    cache::DiskCache::WaitForClosings();

    const test::TempDirectory damaged;
    std::filesystem::copy(server.cacheDirectory(), damaged.path(),
                          std::filesystem::copy_options::recursive);
    damaged.write("vectormap/cache/db/cache.db", std::string(8192, 'x'));
    const std::string belowAFile = damaged.write("file", "x") + "/cache";

    // A damaged index is made anew; a cache that has no folder stays off.
    const std::pair<std::string, int> cases[] = {{damaged.path(), 0}, {belowAFile, -1}, {"", -1}};
    for (const auto& [directory, count] : cases) {
        const auto assets = test::makeMemoryAssets();
        server.configure(*assets);
        assets->setCacheDirectoryPath(directory);
        manager = factory::CreateAsyncContentManager({}, assets);
        manager->initialize();
        manager->addTypeReader(reader);
        manager->clearDiskCache();

        EXPECT_EQ(textOf(manager->loadSync(request("/a"))), kBody) << directory;
        EXPECT_EQ(reader->codes.back(), 200);
        EXPECT_EQ(manager->getDiskCacheCount(), count) << directory;
    }
}

TEST_F(ContentManager, ProcessingUsesTheWorkersInTurnAndCompletesOnThisThread) {
    std::promise<void> gate;
    const std::future<void> opened = gate.get_future();
    std::thread::id threads[2];
    std::vector<int> completed;
    const auto process = [&](int id, std::function<void()> task) {
        return manager->requestProcessing(
            std::move(task), [&, id] { completed.push_back(id); }, Priority::Normal);
    };

    process(0, [&] {
        threads[0] = std::this_thread::get_id();
        opened.wait();
    });
    process(1, [&] { threads[1] = std::this_thread::get_id(); });
    process(2, [] { ADD_FAILURE() << "a cancelled task ran"; })->cancel();
    process(3, [] { throw std::runtime_error("bad bytes"); });
    EXPECT_TRUE(pumpUntil(*manager, [&] { return completed.size() == 2; }));
    gate.set_value();
    process(4, [] {});
    ASSERT_TRUE(pumpUntil(*manager, [&] { return completed.size() == 4; }));

    EXPECT_THAT(completed, ElementsAre(1, 3, 0, 4));
    EXPECT_NE(threads[0], threads[1]);
    EXPECT_TRUE(log.contains("bad bytes"));
}

TEST_F(ContentManager, TheFirstReaderOfATypeStays) {
    const auto second = std::make_shared<ScriptedReader>();
    manager->addTypeReader(second);
    EXPECT_EQ(manager->getTypeReader("scripted"), reader);
    const LoadingOption option{.downloaderInfo = std::make_shared<base::io::net::DownloaderInfo>()};
    EXPECT_EQ(textOf(test::readAndWait(*manager, *second, kBody, option)), kBody);

    manager->removeTypeReader("scripted");
    EXPECT_THAT([&] { manager->getTypeReader("scripted"); },
                testing::ThrowsMessage<std::runtime_error>("can't find a type"));
}

TEST_F(ContentManager, AReaderReservesOutOfTheRoomHeldForItsRequestOnEveryThreadAndNoOtherDoes) {
    using base::concurrency::MemoryBudget;
    MemoryBudget memory(1000);
    auto held = std::make_shared<MemoryBudget::Held>();
    ASSERT_TRUE(held->keep(*memory.reserve(300)));
    const MemoryBudget::Share full = memory.hold(700);
    std::optional<MemoryBudget::Share> decoded;
    std::optional<MemoryBudget::Share> finished;
    std::optional<MemoryBudget::Share> answered;
    reader->onDecode = [&] { decoded = memory.reserve(100); };
    reader->onFinish = [&] { finished = memory.reserve(100); };
    LoadingOption option = request("/a");
    option.heldRoom = held;
    EXPECT_FALSE(memory.reserve(100)) << "asked for without it, meanwhile";

    manager->load(option, [&](const auto& result) {
        delivered.push_back(textOf(result));
        answered = memory.reserve(50);  // What the answer leads to.
    });
    ASSERT_TRUE(pumpUntil(*manager, [&] { return !delivered.empty(); }));
    EXPECT_THAT(delivered, ElementsAre(kBody));
    EXPECT_TRUE(decoded) << "on the reader's worker";
    EXPECT_TRUE(finished) << "as it finishes";
    EXPECT_FALSE(answered) << "the answer's callback took of the room held for the reading";
    EXPECT_EQ(held->bytesIn(memory), 100u);
    EXPECT_EQ(memory.held(), 1000u);
}

}  // namespace
}  // namespace orvex::content
