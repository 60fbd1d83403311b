#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include "app/AppFwd.h"
#include "base/command/ICommand.h"

namespace orvex::app::api {

/// The builds that one owner has on the processing thread. Destruction cancels them, so their
/// completions may refer to the owner. Frame thread only.
class PendingBuilds {
public:
    PendingBuilds() = default;
    PendingBuilds(const PendingBuilds&) = delete;
    PendingBuilds& operator=(const PendingBuilds&) = delete;
    ~PendingBuilds() { cancelAll(); }

    /// Runs `build` off the frame thread, then `completion` on it, in a frame that is then drawn.
    /// Returns the request's sequence number.
    std::uint32_t start(IAppEngine& engine, base::command::Task build,
                        base::command::Task completion, std::string_view name);

    /// Waits for a build that is running. No completion of an earlier `start` runs after this.
    void cancelAll();

    bool empty() const { return _requests.empty(); }

private:
    std::uint32_t _sequence = 0;
    std::map<std::uint32_t, std::shared_ptr<base::command::ICommand>> _requests;
};

}  // namespace orvex::app::api
