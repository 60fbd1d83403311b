#pragma once

#include <orvex/maps/PoiBase.h>

#include <memory>
#include <string>

namespace orvex::maps {

class ViewBase;

/// One POI of a layer of levels of detail. It is shown only at the levels and in the tiles where
/// the layer keeps it, and it stays where it was put: it has no moves. Otherwise it is a `Poi`,
/// but that its badge calls never warn. UI thread only.
class LodPoi final : public PoiBase, public std::enable_shared_from_this<LodPoi> {
public:
    /// For the framework's own use: layers of levels of detail make them.
    LodPoi(std::string layerID, std::string itemID, const std::shared_ptr<ViewBase>& view);
    ~LodPoi() override;

private:
    std::weak_ptr<PoiBase> _weakBase() override { return weak_from_this(); }
};

}  // namespace orvex::maps
