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
    _requests[sequence] = engine.requestProcessing(std::move(build), std::move(finish), name);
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
