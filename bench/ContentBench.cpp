#include <benchmark/benchmark.h>

#include "content/reader/ReaderFactory.h"
#include "support/base/LogCapture.h"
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

    const auto manager = test::makeContentManager(server, {.diskCacheSaveFrequency = 1});
    manager->addTypeReader(factory::ReaderFactory::CreateReaderToByteArray());
    if (stalledHost) {
        const std::string port = std::to_string(server.port());
        manager->load({.uri = stalledHost + (":" + port) + "/stalled", .timeoutMs = 0}, nullptr);
    }

    const LoadingOption tile{
        .uri = server.url("/tile"), .contentType = "byteArray", .diskCacheType = cacheType};
    manager->loadSync(tile);
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager->loadSync(tile));
    }
}

BENCHMARK_CAPTURE(loadSync, disk, DiskCacheType::ShortTerm, nullptr)->UseRealTime();
BENCHMARK_CAPTURE(loadSync, network, DiskCacheType::None, nullptr)->UseRealTime();
BENCHMARK_CAPTURE(loadSync, besideStalledTransfer, DiskCacheType::None, "https://127.0.0.1")
    ->UseRealTime();
BENCHMARK_CAPTURE(loadSync, besideStalledHost, DiskCacheType::None, "https://localhost")
    ->UseRealTime();

}  // namespace
}  // namespace orvex::content
