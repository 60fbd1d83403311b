#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "base/event/IEventDispatcher.h"
#include "content/LoadingOption.h"
#include "physics/PhysicsFwd.h"
#include "scene/SceneFwd.h"
#include "scene/TileKey.h"
#include "scene/terrain/TileUriFuncData.h"

namespace orvex::content {
class IContentManager;
}

namespace orvex::scene::layer {

/// A layer also carries the picks that hit it, as `physics::pick::PickEventType::Pick` (0).
enum class LayerEventType : std::uint32_t {
    ContentUriChanged = 1,
    Enabled = 2,
    Disabled = 3,
    ContentAdded = 4,    ///< A `LayerEvent`.
    ContentRemoved = 5,  ///< A `LayerEvent`.
};

/// How a layer requests its tiles.
struct ContentOption {
    content::ContentType contentType{"unknown"};  ///< The name of the reader.
    content::LoadingPriority priority = content::LoadingPriority::Normal;
    std::string cacheGroup = "default";
    content::DiskCacheType diskCache = content::DiskCacheType::None;
    bool memoryCache = false;
};

/// A layer's shapes, coarse levels first.
using ContentTiles = std::map<TileKey, std::shared_ptr<IShape>>;

/// A named set of shapes by tile key. The layer only keeps them: its policy decides which tiles
/// are loaded, dropped and drawn. Owned by the scene manager. Frame thread only.
class ILayer : public base::event::IEventDispatcher {
public:
    virtual void registTerrain(const std::shared_ptr<ITerrain>& terrain) = 0;
    virtual void unregistTerrain(const std::shared_ptr<ITerrain>& terrain) = 0;

    virtual void addShape(const TileKey& key, const std::shared_ptr<IShape>& shape) = 0;
    virtual void removeShape(const TileKey& key) = 0;

    /// Fills the layer's own collector for this frame, and enters it in `table` under the id.
    virtual void extractVisibleShape(ShapeCollectorTable* table) = 0;

    /// Adds what the layer would draw to `collector`, whether or not it is enabled.
    virtual void extractVisibleShape(IShapeCollector* collector) = 0;

    /// `extractVisibleShape(table)` in two halves, for a layer that only gathers what a layer
    /// before it chose in this frame and changes nothing that others read: this enters the
    /// collector in `table`, in the drawing order, and returns whether `fillVisibleShape` must
    /// still fill it, which may then run beside the label thread. Other layers extract whole and
    /// return false.
    virtual bool claimVisibleShape(ShapeCollectorTable* table) {
        extractVisibleShape(table);
        return false;
    }
    virtual void fillVisibleShape() {}

    /// Whether the tile of `key`, which its policy is about to ask for, is likely only to wait to
    /// be drawn for want of room at its place or in the view's frame (`terrain::CoverTable`), so
    /// that the layer has its policy ask for it once there is room (`ILayerPolicy::askNow`) rather
    /// than now. A layer that says so keeps the tile's turn.
    virtual bool asksLater(const TileKey&) { return false; }

    /// Whether a shape that is collected is drawn even if the layer does not hold it. Layers that
    /// hand their shapes' parts to others, to sub-layers or to the label manager, cannot do that.
    virtual bool canDrawUnheldShapes() const = 0;

    /// The request for the content of `key`.
    virtual content::LoadingOption makeLoadingOption(const TileKey& key) const = 0;
    virtual IShapeCollector* getShapeCollector() const = 0;

    virtual void setContentManager(const std::shared_ptr<content::IContentManager>& manager) = 0;
    virtual const std::shared_ptr<content::IContentManager>& getContentManager() const = 0;
    virtual const ContentOption& getContentOption() const = 0;
    virtual void setContentOption(const ContentOption& option) = 0;
    virtual const std::shared_ptr<terrain::TileUriFunc>& getContentUriFunc() const = 0;
    virtual void setContentUriFunc(const std::shared_ptr<terrain::TileUriFunc>& function) = 0;
    virtual const terrain::TileUriFuncData& getTileUriFuncData() const = 0;
    virtual void setTileUriFuncData(const terrain::TileUriFuncData& data) = 0;

    /// Has the layer load its tiles afresh whenever the time of day passes a multiple of
    /// `milliseconds`. 0 turns that off.
    virtual void setResetTime(std::uint32_t milliseconds) = 0;

    /// Drops the content of an enabled layer and requests it again.
    virtual void reset() = 0;

    virtual const std::shared_ptr<ITerrain>& getTerrain() const = 0;
    virtual const ContentTiles& getContentTiles() const = 0;

    /// The tiles of the panorama that is being left. For a map layer, the content tiles.
    virtual const ContentTiles& getPrevContentTiles() const = 0;
    virtual void setLayerPolicy(const std::shared_ptr<ILayerPolicy>& policy) = 0;
    virtual void release() = 0;

    virtual const std::string& getId() const = 0;
    virtual void setId(const std::string& id) = 0;
    virtual void setZOrder(int zOrder) = 0;
    virtual int getZOrder() const = 0;
    virtual int getMaxLevel() const = 0;
    virtual void setMaxLevel(int level) = 0;
    virtual int getMinLevel() const = 0;
    virtual void setMinLevel(int level) = 0;
    virtual const std::shared_ptr<physics::IBoundingVolume>& getArea() const = 0;

    /// Copies the corners of `area`.
    virtual void setArea(const std::shared_ptr<physics::IBoundingVolume>& area) = 0;

    /// Whether picks look at this layer.
    virtual bool getCollisionable() const = 0;
    virtual void setCollisionable(bool collisionable) = 0;

    /// A hidden layer goes on loading; a disabled one lets its content go.
    virtual bool getVisible() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool getEnable() const = 0;
    virtual void setEnable(bool enable) = 0;

    virtual void setCheckFrustum(bool check) = 0;
    virtual const std::shared_ptr<ILayerPolicy>& getPolicy() const = 0;

    /// The time bucket that is appended to tile addresses; empty without a reset time.
    virtual const std::string& getCacheKey() const = 0;
    virtual void setCamera(const std::shared_ptr<const ICamera>& camera) = 0;
};

}  // namespace orvex::scene::layer
