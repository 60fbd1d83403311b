/*
 * Times a byte array's writes and reads, zip inflation, event dispatch, a pixel format conversion
 * and rectangle packing, each on data made in memory. The three byte benchmarks share one payload
 * and report their rate against its size. Setup stands before the timed loop, except where
 * growing, subscribing or filling from empty is part of the cost.
 */
#include <benchmark/benchmark.h>

#include "base/compression/Zip.h"
#include "base/container/ByteArray.h"
#include "base/event/EventDispatcherBase.h"
#include "image/ImageData.h"
#include "image/PixelFormatConverter.h"
#include "image/packer/FixedPacker.h"

namespace orvex {
namespace {

using base::container::ByteArray;

constexpr std::uint32_t kPayloadSize = 1 << 20;

// Writes 262,144 words of four bytes that count from 0 to 999 over and over, so the data repeats
// and can compress. It ends at position 0, ready to be read from the start.
void writePayload(ByteArray& bytes) {
    for (std::uint32_t i = 0; i < kPayloadSize / sizeof i; ++i) {
        bytes.invalidateBufferSize(sizeof i);
        bytes.writeUint32(i % 1000);
    }
    bytes.setPosition(0);
}

void ByteArrayGrowsByWords(benchmark::State& state) {
    for (auto _ : state) {
        ByteArray bytes;
        writePayload(bytes);
        benchmark::DoNotOptimize(bytes.getBegin());
    }
    state.SetBytesProcessed(state.iterations() * kPayloadSize);
}
BENCHMARK(ByteArrayGrowsByWords);

void ByteArrayReadsShorts(benchmark::State& state) {
    ByteArray bytes;
    writePayload(bytes);
    for (auto _ : state) {
        // The inner loop runs until nothing is left, so without this rewind every iteration after
        // the first would read nothing.
        bytes.setPosition(0);
        while (bytes.getAvailLength() > 0) {
            benchmark::DoNotOptimize(bytes.readInt16());
        }
    }
    state.SetBytesProcessed(state.iterations() * kPayloadSize);
}
BENCHMARK(ByteArrayReadsShorts);

void ZipInflates(benchmark::State& state) {
    ByteArray bytes;
    writePayload(bytes);
    const auto body = base::compression::Zip::Compress(&bytes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(base::compression::Zip::CheckAndUncompress(body));
    }
    // Counts the inflated bytes, not the compressed ones that go in.
    state.SetBytesProcessed(state.iterations() * kPayloadSize);
}
BENCHMARK(ZipInflates);

void DispatchToListeners(benchmark::State& state) {
    base::event::EventDispatcherBase<base::event::IEventDispatcher> dispatcher;
    const base::event::Event event;
    std::vector<base::event::Subscription> subscriptions;
    for (int i = 0; i < state.range(0); ++i) {
        // The handles are kept in the vector through the timed loop; with an argument of 0 it
        // times a dispatch that has no listeners.
        subscriptions.push_back(dispatcher.subscribe(event.type, benchmark::ClobberMemory));
    }
    for (auto _ : state) {
        dispatcher.dispatch(event);
    }
}
BENCHMARK(DispatchToListeners)->Arg(0)->Arg(8);

/// Animations that all end in one frame, each leaving from inside its own call, as an animator
/// does at its last cycle. The cost should grow with the number of listeners, not its square.
void EndListenersInTheirOwnCall(benchmark::State& state) {
    const base::event::Event event;
    const auto count = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        base::event::EventDispatcherBase<base::event::IEventDispatcher> dispatcher;
        // Sized up front, because each listener resets its own slot by index through a reference
        // to this vector.
        std::vector<base::event::Subscription> subscriptions(count);
        for (std::size_t i = 0; i < count; ++i) {
            subscriptions[i] =
                dispatcher.subscribe(event.type, [&subscriptions, i] { subscriptions[i].reset(); });
        }
        dispatcher.dispatch(event);
        dispatcher.dispatch(event);
    }
    state.SetComplexityN(state.range(0));
}
// Runs 64, 512, 4,096 and 32,768 listeners and fits a growth curve to the times.
BENCHMARK(EndListenersInTheirOwnCall)->RangeMultiplier(8)->Range(64, 32768)->Complexity();

void ConvertTileTo565(benchmark::State& state) {
    image::ImageData tile(512, 512, image::PixelFormat::RGB);
    image::ImageData texture(tile.getSize(), image::PixelFormat::RGB565);
    tile.fillColor(image::Color(0x336699FF));
    for (auto _ : state) {
        image::PixelFormatConverter::RGBtoRGB565(&texture, tile);
    }
}
BENCHMARK(ConvertTileTo565);

void PackGlyphs(benchmark::State& state) {
    for (auto _ : state) {
        // A new packer each time, so every iteration starts empty.
        image::packer::FixedPacker packer(2048, 2048);
        for (int i = 0; i < 5000; ++i) {
            // Sizes run from 16 by 20 to 26 by 24 in 55 combinations; i = 12 gives 17 by 22.
            benchmark::DoNotOptimize(packer.pack({16 + i % 11, 20 + i % 5}));
        }
    }
}
BENCHMARK(PackGlyphs);

}  // namespace
}  // namespace orvex
