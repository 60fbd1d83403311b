/*
 * Gives a tile its place and answers how points and other tiles lie relative to it. The queries
 * need initialize to have run, as it sets both the bound that points are tested against and the
 * flat _tileBound that isFamily compares. The searches for children go through the virtual
 * getChildren, so each kind of tile can keep its own.
 */
#include "scene/terrain/TileNodeBase.h"

#include "physics/bound/IBoundingVolume.h"

namespace orvex::scene::terrain {

std::string TileNodeBase::toString() const {
    return "l" + std::to_string(getLevel()) + "r" + std::to_string(getRow()) + "c" +
           std::to_string(getColumn());
}

void TileNodeBase::initialize(const math::Vector3d& center, const math::Vector3d& size, int level,
                              int row, int column, int childIndex) {
    _position = center;
    _scale = size;
    _address = {level, row, column};
    _key = _address;
    _childIndex = childIndex;

    const math::Vector3d min = center - size * 0.5;
    const math::Vector3d max = center + size * 0.5;
    _bound->fromExtremes(min, max);
    _tileBound = {.maxX = max.x, .minX = min.x, .minY = min.y, .maxY = max.y};
    // A node that is initialized again starts as a leaf out of view, so an update that finds it in
    // view announces it as entering.
    _leaf = true;
    _inFrustum = false;
}

bool TileNodeBase::isInNode(const math::Vector3d& point) const {
    return _bound->containPoint(point);
}

// Looks one level down only. If several children contain the point, the lowest index wins.
std::shared_ptr<ITileNode> TileNodeBase::findChild(const math::Vector3d& point) const {
    for (int i = 0; i < getChildrenCount(); ++i) {
        if (auto child = getChildren(i); child && child->isInNode(point)) {
            return child;
        }
    }
    return nullptr;
}

void TileNodeBase::findChildren(std::vector<std::shared_ptr<ITileNode>>& children,
                                const math::Vector3d& point) const {
    for (int i = 0; i < getChildrenCount(); ++i) {
        if (auto child = getChildren(i); child && child->isInNode(point)) {
            children.push_back(std::move(child));
        }
    }
}

bool TileNodeBase::isFamily(const TileBound& other) const {
    // The edge that two neighbours share is computed from different centres, and so may differ
    // in its last bits. No real overlap is anywhere near this thin.
    constexpr double kSliver = 1e-5;
    // Scaled by the narrower tile: widths of 1000 and 250 give a slack of 0.0025, which the
    // overlap has to exceed on both axes.
    const double slack =
        kSliver * std::min(_tileBound.maxX - _tileBound.minX, other.maxX - other.minX);
    return _tileBound.maxX - other.minX > slack && other.maxX - _tileBound.minX > slack &&
           _tileBound.maxY - other.minY > slack && other.maxY - _tileBound.minY > slack;
}

}  // namespace orvex::scene::terrain
