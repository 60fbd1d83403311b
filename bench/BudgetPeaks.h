#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/concurrency/MemoryBudget.h"
#include "content/net/BodyMemory.h"
#include "graphics/buffer/MeshMemory.h"
#include "graphics/texture/MadeTextureMemory.h"
#include "image/LabelMemory.h"
#include "image/PictureMemory.h"

namespace orvex::bench {

/// The most that each memory budget of the process has held at the end of a frame since the run
/// began: what of a run's peak each kind of thing that the map builds or waits on took.
class BudgetPeaks {
public:
    /// Looks at what each budget holds now.
    void note() {
        for (std::size_t kind = 0; kind < kBudgets.size(); ++kind) {
            _peaks[kind] = std::max(_peaks[kind], kBudgets[kind].memory().held());
        }
    }

    /// Shows each peak, in megabytes, as a counter of the run.
    void show(benchmark::State& state) const {
        for (std::size_t kind = 0; kind < kBudgets.size(); ++kind) {
            state.counters[kBudgets[kind].name] = static_cast<double>(_peaks[kind]) / (1 << 20);
        }
    }

private:
    struct Budget {
        const char* name;
        base::concurrency::MemoryBudget& (*memory)();
    };
    static constexpr std::array<Budget, 5> kBudgets = {{
        {"meshes held peak MB",
         []() -> base::concurrency::MemoryBudget& {
             return graphics::buffer::MeshMemory::process();
         }},
        {"pictures held peak MB",
         []() -> base::concurrency::MemoryBudget& { return image::PictureMemory::process(); }},
        {"labels held peak MB",
         []() -> base::concurrency::MemoryBudget& { return image::LabelMemory::process(); }},
        {"made textures held peak MB",
         []() -> base::concurrency::MemoryBudget& {
             return graphics::texture::MadeTextureMemory::process();
         }},
        {"bodies held peak MB",
         []() -> base::concurrency::MemoryBudget& { return content::net::BodyMemory::process(); }},
    }};

    std::array<std::uint64_t, kBudgets.size()> _peaks{};
};

}  // namespace orvex::bench
