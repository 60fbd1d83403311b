#pragma once

#include <dlfcn.h>
#include <execinfo.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "support/base/FailingAllocation.h"

namespace orvex::test {

/// Whether the GL driver, which is not written to take a failed allocation, is making this one.
inline bool IsTheDrivers() {
    std::array<void*, 48> frames{};
    const int count = backtrace(frames.data(), static_cast<int>(frames.size()));
    for (int i = 1; i < count; ++i) {
        Dl_info info{};
        if (dladdr(frames[static_cast<std::size_t>(i)], &info) != 0 && info.dli_fname) {
            const std::string_view file = info.dli_fname;
            for (const std::string_view driver : {"LLVM", "dri", "EGL", "GLES", "glapi", "libGL"}) {
                if (file.find(driver) != std::string_view::npos) {
                    return true;
                }
            }
        }
    }
    return false;
}

/// Spares the driver's allocations for as long as it lives, so that what fails is ours alone.
class SparedDriver {
public:
    SparedDriver() {
        // `backtrace` loads what it needs at its first call, which is made here.
        IsTheDrivers();
        FailingAllocation::spares = IsTheDrivers;
    }
    ~SparedDriver() { FailingAllocation::spares = nullptr; }
    SparedDriver(const SparedDriver&) = delete;
    SparedDriver& operator=(const SparedDriver&) = delete;
};

}  // namespace orvex::test
