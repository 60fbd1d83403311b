#include "app/api/PendingBuilds.h"

#include <ranges>
#include <utility>

#include "app/IAppEngine.h"

namespace orvex::app::api {

std::uint32_t PendingBuilds::start(IAppEngine& engine, base::command::Task build,
                                   base::command::Task completion, std::string_view name) {
    const std::uint32_t sequence = ++_sequence;
    // The completion comes last, since it may destroy the owner.
    auto finish = [this, &engine, sequence, completion = std::move(completion)] {
        _requests.erase(sequence);
        engine.needDrawing();
        if (completion) {
            completion();
        }
    };
    // Its place is made before the build is asked for: a build that could not be recorded would
    // outlive the owner's cancel, and its completion would run on the owner gone.
    auto& request = _requests[sequence];
    try {
        request = engine.requestProcessing(std::move(build), std::move(finish), name);
    } catch (...) {
        _requests.erase(sequence);
        throw;
    }
    return sequence;
}

void PendingBuilds::cancelAll() {
    // Newest first: the worker takes the oldest, and must not start another while this waits.
    const auto requests = std::exchange(_requests, {});
    for (const auto& [sequence, request] : std::views::reverse(requests)) {
        request->cancel();
    }
}

}  // namespace orvex::app::api
