#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

/// What each fuzz target defines: it reads one input, and returns 0. libFuzzer calls it in a loop;
/// without libFuzzer, `Replay.cpp` calls it once for each file of a corpus.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

/// Called once before the first input, by libFuzzer and by the replay alike.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace orvex::fuzz {

inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace orvex::fuzz
