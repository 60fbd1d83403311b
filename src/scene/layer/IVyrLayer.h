#pragma once

#include "scene/layer/ILayer.h"

namespace orvex::scene::layer {

enum class VyrType : std::uint32_t { Vector = 0, Label = 1 };

/// Draws those meshes of its parent's tiles whose name is its id.
class IVyrSubLayer : public ILayer {
public:
    virtual VyrType getVyrType() const = 0;

    /// The parent owns `shape` and `mesh`, and calls `removeMesh` before it lets them go.
    virtual void addMesh(const TileKey& key, IShape* shape, IMesh* mesh) = 0;
    virtual void removeMesh(const TileKey& key, IShape* shape) = 0;
};

/// Loads vector tiles, and shares out their meshes among its sub-layers, which it does not own.
class IVyrLayer : public ILayer {
public:
    using SubLayerTable = std::map<std::string, IVyrSubLayer*>;

    virtual void addSubLayer(IVyrSubLayer* subLayer) = 0;
    virtual void removeSubLayer(const std::string& name) = 0;
    virtual const SubLayerTable& getSubLayerTable() const = 0;
    virtual const std::string& getLastVectorSubLayerId() const = 0;
};

}  // namespace orvex::scene::layer
