#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "scene/SceneFwd.h"
#include "scene/node/INode.h"

namespace orvex::scene::node::shape {

/// The room among the meshes, the pictures and the labels of the process, in bytes of each, that a
/// tile which left some of its content out for want of it would take to be read whole. All are 0
/// for a tile that is whole.
struct RoomShortfall {
    std::uint64_t meshBytes = 0;
    std::uint64_t pictureBytes = 0;
    std::uint64_t labelBytes = 0;

    bool isWhole() const { return meshBytes == 0 && pictureBytes == 0 && labelBytes == 0; }

    /// What the tile lacks to be read whole, where it reserves `all` of each kind as it is read:
    /// asked for again, it reserves every kind anew while its shape still holds what it kept, so
    /// that where any kind lacked room it lacks of each the larger of what lacked and all that it
    /// reserves. Whole where none lacked.
    RoomShortfall toReadWhole(const RoomShortfall& all) const {
        if (isWhole()) {
            return {};
        }
        return {.meshBytes = std::max(meshBytes, all.meshBytes),
                .pictureBytes = std::max(pictureBytes, all.pictureBytes),
                .labelBytes = std::max(labelBytes, all.labelBytes)};
    }
};

/// What a tile draws over its place in every frame: how many times over its lines and fills
/// cover it together, seen from above, how many of those times its lines alone, and the indices of
/// its meshes. The covers are those of all its lines and fills, where some of its meshes were left
/// out for want of room too, as it is read again to draw them; the indices are those of the meshes
/// that it holds. All are 0 for a shape that is not a tile's.
struct PlaceCover {
    double times = 0;
    double lines = 0;
    std::uint64_t indices = 0;
    /// The indices of all its meshes, those left out for want of room too: what it would draw read
    /// whole. None said (0): as many as it draws.
    std::uint64_t wholeIndices = 0;
};

/// What a layer holds under a key: a node that places meshes. A worker may build one; once a
/// layer has it, it belongs to the frame thread.
class IShape : public INode {
public:
    /// Gives `collector` the renderables of each mesh that it accepts, and returns whether there
    /// was one. The caller then adds the shape itself.
    virtual bool extractScene(IShapeCollector* collector) = 0;

    virtual void setZOrder(int zOrder) = 0;
    virtual int getZOrder() const = 0;
    virtual const std::vector<std::shared_ptr<IMesh>>& getMeshes() const = 0;
    virtual void addMesh(const std::shared_ptr<IMesh>& mesh) = 0;
    virtual bool getCollisionable() const = 0;
    virtual void setCollisionable(bool collisionable) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool getVisible() const = 0;

    /// What reading it whole takes of the room that its content lacked (`toReadWhole`), which its
    /// layer asks for again once that much room has come back.
    virtual const RoomShortfall& getShortfall() const = 0;
    virtual void setShortfall(const RoomShortfall& shortfall) = 0;

    /// What it holds of the room of the meshes, the pictures and the labels of the process, in
    /// bytes of each, which comes back once it goes: a nearer tile of its view that lacks room may
    /// have it let go for that. Of the meshes, its meshes' buffers of their own, a page of the
    /// shared buffers that one of them fills alone, and the copies that they keep for picking; not
    /// their part of a page that other meshes share, which comes back only once the page empties.
    virtual const RoomShortfall& getHeld() const = 0;
    virtual void setHeld(const RoomShortfall& held) = 0;

    /// What it draws over its tile's place.
    virtual const PlaceCover& getCover() const = 0;
    virtual void setCover(const PlaceCover& cover) = 0;
};

}  // namespace orvex::scene::node::shape
