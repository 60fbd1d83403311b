#pragma once

#include <exception>

#include "common/Log.h"

namespace orvex::app {

/// Runs one step of a release, which a stop makes whatever memory is left. A step that throws has
/// one error line, and the release goes on with its next step: what that step left is released no
/// further, and the rest is released all the same.
template <class Step>
void releaseStep(const char* what, Step step) noexcept {
    try {
        step();
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag, "%s could not be released whole: %s", what,
                          error.what());
    } catch (...) {
        common::log2Error(common::kCoreTag, "%s could not be released whole", what);
    }
}

}  // namespace orvex::app
