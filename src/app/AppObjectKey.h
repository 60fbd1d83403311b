#pragma once

#include <atomic>
#include <cstdint>

#include "scene/TileKey.h"

namespace orvex::app {

/// Layers keep their shapes by tile key. This gives keys to the host's objects, which belong to no
/// tile. Any thread.
class AppObjectKey {
public:
    /// A key on level 0, row 0 that no other object of the process has.
    static scene::TileKey Next() { return {0, 0, static_cast<std::int32_t>(++_Key)}; }

private:
    static inline std::atomic<std::uint32_t> _Key{0};
};

}  // namespace orvex::app
