#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace orvex::fuzz {

/// A fuzz target of fuzz-replay: the function that reads one input, by the target's name.
struct Target {
    const char* name;
    int (*run)(const std::uint8_t* data, std::size_t size);
};

/// Every target, from a table that the build writes.
extern const std::span<const Target> kTargets;

}  // namespace orvex::fuzz
