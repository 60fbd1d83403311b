#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

#include "support/base/ErrorLines.h"
#include "support/base/FailingAllocation.h"

namespace orvex::test {

/// A host's calls, each made with every allocation failing from the N-th on, once and for a while,
/// for every N until one runs whole.
struct ShortCall {
    const char* name;
    /// Whether the header lets it throw `std::bad_alloc`, having changed nothing.
    bool mayThrow;
    std::function<void()> call;
    /// What the host can see of what it changes.
    std::function<std::string()> state;
    /// Whether a call that ran short without a throw left one error line.
    bool saysSo = true;
    /// Done before each point, with memory whole.
    std::function<void()> prepare = [] {};
    /// Whether a call that ran short without a throw leaves `state` as it was too.
    bool unchangedWhenShort = false;
};

/// Checks what each point leaves: a throw only where the header names one, and then nothing
/// changed; else one error line where it ran short, and none where it ran whole.
inline void SweepShortCalls(const ShortCall& sweep) {
    for (const long burst : {1L, 1L << 40}) {
        for (long points = 0;; ++points) {
            sweep.prepare();
            const std::string before = sweep.state();
            bool threw = false;
            bool failed = false;
            const test::ErrorLines errors("");
            {
                const test::FailingAllocation failing(points, burst);
                try {
                    sweep.call();
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
                failed = test::FailingAllocation::hasFailed();
            }
            const std::string at = std::string(sweep.name) + " at " + std::to_string(points) +
                                   (burst > 1 ? " for a while" : " once");
            if (threw) {
                EXPECT_TRUE(sweep.mayThrow) << at;
                EXPECT_EQ(sweep.state(), before) << at;
            } else if (failed) {
                if (sweep.saysSo) {
                    EXPECT_EQ(errors.count(), 1) << at;
                }
                if (sweep.unchangedWhenShort) {
                    EXPECT_EQ(sweep.state(), before) << at;
                }
            }
            if (!failed) {
                EXPECT_EQ(errors.count(), 0) << at;
                break;
            }
        }
    }
}

}  // namespace orvex::test
