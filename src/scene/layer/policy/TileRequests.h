#pragma once

#include <functional>
#include <map>
#include <memory>

#include "scene/SceneFwd.h"
#include "scene/TileKey.h"

namespace orvex::base::command {
class ICommand;
}
namespace orvex::content {
class IContentManager;
struct LoadingOption;
}  // namespace orvex::content

namespace orvex::scene::layer::policy {

/// The loads that a policy has in flight, at most one for each tile. No callback runs after its
/// request was cancelled, and the destructor cancels them all. Frame thread only.
class TileRequests {
public:
    struct Answer {
        TileKey key;
        std::shared_ptr<IShape> shape;  ///< Null if the load gave something else.
        bool isFromMemoryCache = false;
    };
    using Callback = std::function<void(const Answer&)>;

    TileRequests() = default;
    TileRequests(const TileRequests&) = delete;
    TileRequests& operator=(const TileRequests&) = delete;
    ~TileRequests() { cancelAll(); }

    /// Loads the tile of `option`, which must not be in flight. It no longer is when `callback`
    /// runs, in some later delivery of `manager`.
    void start(content::IContentManager& manager, const content::LoadingOption& option,
               Callback callback);

    /// Returns whether `key` was in flight.
    bool cancel(const TileKey& key);
    void cancelIf(const std::function<bool(const TileKey&)>& isObsolete);
    void cancelAll();

    bool empty() const { return _commands.empty(); }
    bool contains(const TileKey& key) const { return _commands.contains(key); }

    /// Whether a tile in flight shares ground with `key`; whether one lies below it.
    bool containsFamilyOf(const TileKey& key) const;
    bool containsDescendantOf(const TileKey& key) const;

private:
    std::map<TileKey, std::shared_ptr<base::command::ICommand>> _commands;
};

}  // namespace orvex::scene::layer::policy
