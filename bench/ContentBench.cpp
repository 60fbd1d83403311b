/*
 * Times blocking tile loads through the content manager, and reads and commits on the disk cache
 * alone. Each benchmark builds its own server or temporary directory before the timed loop, so
 * that set-up stays out of the figures. The registrations at the end choose the body size, the
 * cache type and the stalled host.
 */
#include <benchmark/benchmark.h>

#include "content/cache/DiskCache.h"
#include "content/reader/ReaderFactory.h"
#include "support/base/LogCapture.h"
#include "support/base/TempDirectory.h"
#include "support/content/Loading.h"

namespace orvex::content {
namespace {

constexpr std::size_t kTileSize = 20000;

/// Times blocking loads of one tile while a transfer to `stalledHost`, if given, hangs.
void loadSync(benchmark::State& state, DiskCacheType cacheType, const char* stalledHost) {
    const test::LogCapture quiet;
    test::TestServer server;
    server.serve("/", std::string(kTileSize, 'x'), {{"cache-control", "max-age=600"}});
    server.setFault("/stalled", {.hold = true});

    // Declared after the server, so it is destroyed while the server still stands, even with a
    // transfer held.
    const auto manager = test::makeContentManager(server, {.diskCacheSaveFrequency = 1});
    manager->addTypeReader(factory::ReaderFactory::CreateReaderToByteArray());
    if (stalledHost) {
        const std::string port = std::to_string(server.port());
        manager->load({.uri = stalledHost + (":" + port) + "/stalled", .timeoutMs = 0}, nullptr);
    }

    const LoadingOption tile{
        .uri = server.url("/tile"), .contentType = "byteArray", .diskCacheType = cacheType};
    // Left untimed, so that what a first load alone costs is not counted.
    manager->loadSync(tile);
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager->loadSync(tile));
    }
}

/// Times reads of one cached body of the given size, which the buffer knows.
void diskCacheRead(benchmark::State& state) {
    const test::LogCapture quiet;
    const test::TempDirectory directory;
    cache::DiskCache cache(directory.path() + "/", "", DiskCacheSpec::Medium);
    const std::string key = "/tile/15/1/2";
    cache.addCache(key, {0, 0, 600, DiskCacheType::ShortTerm, "",
                         base::container::ByteArray::CopyOf(
                             std::string(static_cast<std::size_t>(state.range(0)), 'x'))});
    cache.confirmCache(key, true);
    cache.flush();
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.getCache(key));
    }
}

/// Times the writing and committing of batches of 40 bodies of 20 kB.
void diskCacheCommit(benchmark::State& state) {
    constexpr int kBatch = 40;
    const test::LogCapture quiet;
    const test::TempDirectory directory;
    cache::DiskCache cache(directory.path() + "/", "", DiskCacheSpec::Medium);
    cache.setCacheSaveFrequency(1000);
    // Made once, so that the loop doesn't time building 20,000 bytes for each entry.
    const auto body = base::container::ByteArray::CopyOf(std::string(kTileSize, 'x'));
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < kBatch; ++i) {
            // The same 40 keys return in every round, so later rounds write to known keys.
            const std::string key = "/tile/" + std::to_string(i);
            cache.addCache(key, {0, round, 600, DiskCacheType::ShortTerm, "", body});
            cache.confirmCache(key, true);
        }
        cache.flush();
    }
    // Three iterations count as 120 items: the rate is of bodies, not batches.
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// Wall time includes waits that the calling thread's CPU time would miss.
BENCHMARK(diskCacheRead)->Arg(20000)->Arg(300000)->UseRealTime();
BENCHMARK(diskCacheCommit)->UseRealTime();

BENCHMARK_CAPTURE(loadSync, disk, DiskCacheType::ShortTerm, nullptr)->UseRealTime();
BENCHMARK_CAPTURE(loadSync, network, DiskCacheType::None, nullptr)->UseRealTime();
// This case and the next hold a transfer on the same server and port, and differ in how the host
// is spelt.
BENCHMARK_CAPTURE(loadSync, besideStalledTransfer, DiskCacheType::None, "https://127.0.0.1")
    ->UseRealTime();
BENCHMARK_CAPTURE(loadSync, besideStalledHost, DiskCacheType::None, "https://localhost")
    ->UseRealTime();

}  // namespace
}  // namespace orvex::content
