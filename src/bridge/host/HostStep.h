#pragma once

#include <orvex/maps/Exceptions.h>

#include <exception>

#include "common/Log.h"

namespace orvex::bridge {

/// Runs a step of the host's lifecycle call. What runs short (memory, a thread) is one error line
/// and ends that step: the host hears it through the state that the call leaves. What the host's
/// own calls are documented to throw still comes out.
template <class Step>
bool hostStep(const char* prefix, const char* what, Step step) {
    try {
        step();
        return true;
    } catch (const maps::OXException&) {
        throw;
    } catch (const std::exception& error) {
        common::log2Error(common::kApiTag, "%s %s: %s", prefix, what, error.what());
    } catch (...) {
        common::log2Error(common::kApiTag, "%s %s", prefix, what);
    }
    return false;
}

}  // namespace orvex::bridge
