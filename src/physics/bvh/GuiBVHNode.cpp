/*
 * Picks GUI components by nesting their boxes in a tree and following a touch down to the
 * innermost ones. `build` turns the mesh's flat list of chunks into one group of trees for each
 * entry of `_rootStartIndices`, so these must be set before it runs. A pick takes the touch in
 * pixels from `_getRayPosition`, undoes the placement of the renderable that draws the component,
 * and compares the result with the chunk boxes. The two node classes differ in whether the touch
 * is measured from the projected item or from the screen's own origin.
 */
#include "physics/bvh/GuiBVHNode.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "graphics/renderable/IRenderable.h"
#include "math/algebra/Matrix4.h"
#include "math/algebra/Quaternion.h"
#include "math/intersection/Ray.h"
#include "physics/IPickView.h"
#include "physics/bound/AxisAlignedBoundingBox.h"
#include "physics/chunk/IChunk.h"
#include "physics/pick/Collision.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"

namespace orvex::physics::bvh {

namespace {

using graphics::effect::EffectParameterType;
using graphics::renderable::IRenderable;
using math::Vector3d;

/// How far from an item's origin its components may lie, in pixels.
constexpr Vector3d kItemExtent(10000.0, 10000.0, 0.5);

// Whether the chunk's indices lie wholly within the range that the renderable draws. A renderable
// with offset 6 and length 12 draws a chunk with offset 12 and length 6, as both end at 18.
bool draws(const IRenderable& renderable, const IChunk& chunk) {
    return renderable.getIndexOffset() <= chunk.getIndexOffset() &&
           chunk.getIndexOffset() + chunk.getIndexLength() <=
               renderable.getIndexOffset() + renderable.getIndexLength();
}

}  // namespace

// Depth is left out, and shared edges count as inside, so a box of equal size nests in the one
// before it.
bool BilboardGuiBvhNode::_isContainChunk(const IBoundingVolume& bound, const IChunk& chunk) {
    const IBoundingVolume& inner = *chunk.getBound();
    return bound.getMin().x <= inner.getMin().x && bound.getMin().y <= inner.getMin().y &&
           bound.getMax().x >= inner.getMax().x && bound.getMax().y >= inner.getMax().y;
}

/// Undoes the placement in pixels that the shader gives a top-level component.
math::Matrix4d BilboardGuiBvhNode::_getRenderableTransform(const IRenderable& renderable) {
    const math::Vector4f placement =
        renderable.getParameter(EffectParameterType::PixelTranslationScale);
    const math::Vector4f turn = renderable.getParameter(EffectParameterType::PixelRotation);
    const math::Vector4f anchor = renderable.getParameter(EffectParameterType::PixelAnchor);

    const math::Quaterniond rotation(turn.x, turn.y, turn.z, turn.w);
    const Vector3d scale(1.0 / placement.z, 1.0 / placement.w, 1.0);
    // Without rotation this amounts to (touch - placement) / scale - anchor. With placement (10,
    // 20), scale 2 and anchor (1, 1), a touch at (30, 40) lands on (9, 9). The scale parts must
    // not be zero, as they are divided by.
    const Vector3d translation = (rotation * Vector3d(-placement.x, -placement.y, 0.0)) * scale -
                                 rotation * Vector3d(anchor.x, anchor.y, 0.0);

    math::Matrix4d transform;
    math::Matrix4d::BuildTransform(transform, translation, rotation, scale);
    return transform;
}

BilboardGuiBvhNode::BilboardGuiBvhNode(const IPickView& view,
                                       std::shared_ptr<IBoundingVolume> bound)
    : BoundingVolumeHierachyBase(std::move(bound)), _view(view) {}

void BilboardGuiBvhNode::build() {
    if (!_mesh) {
        _components.clear();
        _leaf = true;
        return;
    }
    _bound->setMin(-kItemExtent);
    _bound->setMax(kItemExtent);
    std::vector<Component> built;

    for (std::size_t root = 0; root < _rootStartIndices.size(); ++root) {
        const bool isLast = root + 1 == _rootStartIndices.size();
        std::size_t index = _rootStartIndices[root];
        // Each root owns the chunks up to the next root, so the start indices must ascend. Starts
        // 0, 4 and 9 among 12 chunks give the ranges 0 to 3, 4 to 8 and 9 to 11.
        const std::size_t end = isLast ? _mesh->getChunkCount() : _rootStartIndices[root + 1];

        const auto& chunk = _mesh->getChunks().at(index++);
        // Leaves the former tree in place on a throw, although `_bound` has been set by then.
        if (!_isContainChunk(*_bound, *chunk)) {
            throw std::logic_error("chunk is not exist.");
        }
        // Each top-level component has a placement of its own, by its renderable: its chunks
        // must not nest under those of another, however their boxes lie. Where there are fewer
        // renderables than roots, the last one draws the rest.
        const std::size_t renderables = static_cast<std::size_t>(_mesh->getRenderableCount());
        // Three roots over two renderables get the indices 0, 1 and 1.
        const std::size_t renderable = renderables != 0 ? std::min(root, renderables - 1) : root;
        std::vector<Component> components{{chunk, renderable, {}}};
        // Chunks outside the root's box but within the item's extent become its siblings and share
        // its renderable. A chunk beyond that extent ends the walk for this root, and the rest of
        // its range gets no component.
        _doBuild(*_bound, components, renderable, index, end);
        std::ranges::move(components, std::back_inserter(built));
    }
    // Kept only once whole: where memory is too short for the new tree, the old one still picks.
    _components = std::move(built);
    _leaf = _components.empty();
}

/// Takes chunks from `index` on for as long as they lie inside `bound`.
void BilboardGuiBvhNode::_doBuild(const IBoundingVolume& bound, std::vector<Component>& children,
                                  std::size_t rootIndex, std::size_t& index,
                                  std::size_t end) const {
    // `index` is shared by all levels of the recursion, so each chunk is placed once. With x
    // ranges A 0 to 100, B 10 to 50, C 20 to 30 and D 60 to 90, C goes under B, then D does not
    // fit B, returns to A's level and becomes B's sibling. A container must therefore come before
    // its contents in the list.
    while (index < end) {
        const auto& chunk = _mesh->getChunks().at(index);
        if (!_isContainChunk(bound, *chunk)) {
            return;
        }
        bool placed = false;
        for (Component& child : children) {
            const IBoundingVolume& childBound = *child.chunk->getBound();
            if (_isContainChunk(childBound, *chunk)) {
                // Moves `index` on by at least one. A later sibling that also holds `chunk` is
                // then offered the next chunk instead, and takes it only if it fits.
                _doBuild(childBound, child.children, rootIndex, index, end);
                placed = true;
            }
        }
        if (!placed) {
            // Appended after the loop over `children`, because growing the vector would invalidate
            // the references used there.
            children.push_back({chunk, rootIndex, {}});
            ++index;
        }
    }
}

bool BilboardGuiBvhNode::intersectRay(Collision* collision, const math::Rayd& ray) {
    // The shape is needed for the position reported with a hit, and for the projected origin.
    if (!_mesh || !_mesh->getShape()) {
        return false;
    }
    const Vector3d rayPosition = _getRayPosition(ray);
    // Overlapping components can all be touched, so hits from every tree are collected first. The
    // one whose centre is nearest to the touch wins, and the earlier one on a tie.
    std::vector<Collision> hits;
    for (const Component& component : _components) {
        _doIntersectAll(component, hits, rayPosition);
    }
    if (hits.empty()) {
        return false;
    }
    *collision = *std::ranges::min_element(hits, {}, &Collision::distance);
    return true;
}

/// Appends the innermost components under the touch, from `component` down.
bool BilboardGuiBvhNode::_doIntersectAll(const Component& component, std::vector<Collision>& hits,
                                         const Vector3d& rayPosition) const {
    const IRenderable& renderable = *_mesh->getRenderables().at(component.rootIndex);
    // Rejects the whole subtree, so children are reached only through a parent that is drawn.
    if (!draws(renderable, *component.chunk)) {
        return false;
    }
    // The depth is replaced by 0, so that only the position on the screen decides against the box.
    const Vector3d touch((_getRenderableTransform(renderable) * rayPosition).xy(), 0.0);
    const IBoundingVolume& bound = *component.chunk->getBound();
    if (!bound.containPoint(touch)) {
        return false;
    }

    bool childHit = false;
    for (const Component& child : component.children) {
        // `|=` does not short-circuit, so the remaining children are still searched after a hit.
        childHit |= _doIntersectAll(child, hits, rayPosition);
    }
    if (!childHit) {
        const Vector3d offset = touch - bound.getCenter();
        Collision& hit = hits.emplace_back();
        hit.point = _mesh->getShape()->getAbsolutePosition();
        hit.chunk = component.chunk;
        hit.id = component.chunk->getId();
        // Squared whole pixels from the centre, not a length along the ray: an offset of (3.7,
        // -4.2) is cut to (3, -4) and gives 25. It serves to rank these hits and must not be
        // compared with world distances.
        hit.distance = math::Vector2d(std::trunc(offset.x), std::trunc(offset.y)).lengthSquared();
    }
    return true;
}

bool BilboardGuiBvhNode::_doIntersectRay(const Component& component, Collision* collision,
                                         const Vector3d& rayPosition, const math::Rayd& ray) const {
    const IRenderable& renderable = *_mesh->getRenderables().at(component.rootIndex);
    if (!draws(renderable, *component.chunk)) {
        return false;
    }
    const Vector3d touch((_getRenderableTransform(renderable) * rayPosition).xy(), 0.0);
    if (!component.chunk->getBound()->containPoint(touch)) {
        return false;
    }
    for (const Component& child : component.children) {
        if (_doIntersectRay(child, collision, rayPosition, ray)) {
            return true;
        }
    }
    collision->point = _mesh->getShape()->getAbsolutePosition();
    collision->distance = (collision->point - ray.origin).length();
    collision->chunk = component.chunk;
    return true;
}

Vector3d BilboardGuiBvhNode::_getRayPosition(const math::Rayd& ray) const {
    const Vector3d origin = _view.project(_mesh->getShape()->getAbsolutePosition());
    // Components are laid out around the item's origin: with the item projected to (200, 100), a
    // touch at (230, 90) becomes (30, -10).
    return {ray.screenPoint - origin.xy(), origin.z};
}

Vector3d GuiBVHNode::_getRayPosition(const math::Rayd& ray) const {
    // Here the layout starts from the screen's origin, so neither the shape's position nor the
    // view has a part in it.
    return {ray.screenPoint, 0.0};
}

}  // namespace orvex::physics::bvh
