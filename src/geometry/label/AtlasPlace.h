#pragma once

#include <cstdint>

namespace orvex::geometry::label {

/// Names some pixels in a label atlas: an object that never changes, and one of the ways to draw
/// it.
struct AtlasKey {
    const void* content = nullptr;
    std::uint32_t variant = 0;

    bool operator==(const AtlasKey&) const = default;
};

/// Where an atlas last put a part's pixels. The part keeps it from frame to frame, and the atlas
/// takes it instead of looking the key up while the place still holds: while the entry has not
/// been emptied or given to other pixels since, which its generation tells.
struct AtlasPlace {
    AtlasKey key;
    std::uint32_t entry = 0;
    std::uint64_t generation = 0;  ///< None is 0.
};

}  // namespace orvex::geometry::label
