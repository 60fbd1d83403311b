/*
 * Holds the shapes of a panorama's tiles, preview and masks, and makes each loaded shape ready to
 * be drawn and picked on the sphere. An arriving shape goes through `addShape` to `_add`, which
 * gives it the sphere's buffers, a chunk and a pick model, stands it at the panorama's place and
 * north, and only then enters it into two tables: the base layer's content tiles and the layer's
 * own. The two tables have to change together, so removals touch both. The tile layer also keeps
 * the shapes of the panorama being left, in a second pair of tables.
 */
#include "panorama/scene/layer/PanoramaSphereLayers.h"

#include <optional>
#include <stdexcept>
#include <vector>

#include "geometry/serialization/MeshParts.h"
#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/effect/EffectParameterType.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/IRenderable.h"
#include "math/algebra/Quaternion.h"
#include "math/algebra/Vector4.h"
#include "panorama/scene/panorama/PanoramaInfo.h"
#include "panorama/scene/panorama/PanoramaSphere.h"
#include "panorama/scene/terrain/PanoramaSphereTerrain.h"
#include "panorama/scene/terrain/PanoramaSphereTileNode.h"
#include "physics/IPhysicsModel.h"
#include "physics/bound/IBoundingVolume.h"
#include "physics/chunk/IChunk.h"
#include "physics/factory/PhysicsFactory.h"
#include "scene/layer/policy/ILayerPolicy.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/ITileSystem.h"
#include "view/IRenderView.h"

namespace orvex::scene::layer {

namespace {

using panorama::PanoramaSphere;
using physics::bound::BoundType;
using terrain::PanoramaSphereTerrain;
using terrain::PanoramaSphereTileNode;

// Alpha 1 with the other components zero, set as the diffuse colour of previews and masks. Image
// tiles keep the colour that their material came with.
const math::Vector4f kOpaque(0, 0, 0, 1);
/// The preview's chunk stands for the whole sphere, whose model bound holds everything anyway.
const math::Vector3d kPreviewChunkMax(0.5, 0.5, 0.05);

/// Keeps a tile among the layer's shapes and, through `keepAlso`, in the layer's own table: in
/// both, or where memory runs out, in neither.
void keepInBoth(auto& contentTiles, const auto& key, const auto& shape, auto keepAlso) {
    // `emplace` leaves an entry that is already under `key` as it is, so callers remove the key
    // first. Otherwise the layer's own table would get the new shape while this one kept the old.
    const auto added = contentTiles.emplace(key, shape).first;
    try {
        keepAlso();
    } catch (...) {
        // Undone through the iterator, which needs no second lookup and no memory.
        contentTiles.erase(added);
        throw;
    }
}

// Null for a layer without a terrain as well as for one whose terrain is of another kind, because
// a `dynamic_cast` of a null pointer gives null.
PanoramaSphereTerrain* sphereTerrainOf(const ILayer& layer) {
    return dynamic_cast<PanoramaSphereTerrain*>(layer.getTerrain().get());
}

IMesh& firstMesh(const IShape& shape) {
    if (shape.getMeshes().empty()) {
        throw std::out_of_range("a panorama tile has no mesh");
    }
    return *shape.getMeshes().front();
}

graphics::renderable::IRenderable& firstRenderable(const IShape& shape) {
    const auto& renderables = firstMesh(shape).getRenderables();
    if (renderables.empty()) {
        throw std::out_of_range("a panorama tile has no renderable");
    }
    return *renderables.front();
}

/// The tile node of the current panorama under `key`, or null.
std::shared_ptr<PanoramaSphereTileNode> currentNode(const ILayer& layer, const TileKey& key) {
    const PanoramaSphereTerrain* terrain = sphereTerrainOf(layer);
    if (!terrain || !terrain->getTileSystem()) {
        return nullptr;
    }
    auto node =
        std::dynamic_pointer_cast<PanoramaSphereTileNode>(terrain->getTileSystem()->findNode(key));
    // A node that bears no panorama id, or another than the terrain's, counts as not found.
    if (!node || node->getPanoramaId().empty() ||
        node->getPanoramaId() != terrain->getPanoramaId()) {
        return nullptr;
    }
    return node;
}

/// Gives `shape` the sphere's geometry of a tile and a pick model over it. A chunk turned by
/// `north` bounds it; the preview's model holds everything instead. A shape that has its geometry
/// already, as one from a memory cache does, keeps it.
void makePhysicsModel(const view::IRenderView& view, const PanoramaSphere& sphere, IShape& shape,
                      const TileKey& tile, std::optional<double> north) {
    // Both lookups come before the first change, so a shape without a mesh or a renderable throws
    // while it is still untouched.
    IMesh& mesh = firstMesh(shape);
    graphics::renderable::IRenderable& renderable = firstRenderable(shape);
    if (mesh.getChunkCount() > 0) {
        return;
    }
    const auto& vertices = sphere.getVertexBuffer(tile.level, tile.row, tile.column);
    const auto& indices = sphere.getIndexBuffer(tile.level, tile.row, tile.column);
    if (!vertices || !indices) {
        return;
    }
    mesh.setVertices(vertices);
    mesh.setIndices(indices);
    const std::uint32_t count = indices->getCount();
    // Without a north the box runs from (-0.5, -0.5, -0.05) to (0.5, 0.5, 0.05).
    math::Vector3d min = -kPreviewChunkMax;
    math::Vector3d max = kPreviewChunkMax;
    if (north) {
        // The extremes are read after the box has been turned, since the extents of a box aligned
        // to the axes change with its rotation.
        const auto bound = sphere.getBound(tile.level, tile.row, tile.column);
        panorama::placeBox(*bound, {}, *north);
        min = bound->getMin();
        max = bound->getMax();
    }
    geometry::serialization::addBoxChunk(mesh, 0, count, min, max);
    // The renderable draws the whole index buffer, the same range that the chunk covers.
    renderable.setIndexOffset(0);
    renderable.setIndexLength(count);
    // The model and its tree are made with the same kind of bound: a box for tiles and masks, the
    // largest bound for the preview, whose chunk does not follow its geometry.
    const BoundType kind = north ? BoundType::AxisAlignedBox : BoundType::Largest;
    const auto model = physics::factory::PhysicsFactory::CreatePhysicsModel(
        physics::PhysicsModelType::Triangles, kind);
    model->setRoot(
        physics::factory::PhysicsFactory::CreateBVH(view, physics::bvh::BVHType::Default, kind));
    mesh.setPhysicsModel(model);
}

/// Stands the shape at the panorama's place, turned to its north.
void place(IShape& shape, const math::Vector3d& position, double north) {
    shape.setPosition(position);
    shape.setOrientation(panorama::northRotation(north));
    // The transform is brought up to date once, after both the position and the orientation are
    // set.
    shape.updateTransform();
}

}  // namespace

PanoramaSphereTileLayer::PanoramaSphereTileLayer(view::IRenderView& view) : _view(view) {
    setZOrder(kZOrder);
}

// A failure becomes a report here instead of travelling on, so the policy's loading callback that
// called this still gets to erase its pending entry.
void PanoramaSphereTileLayer::addShape(const TileKey& key, const std::shared_ptr<IShape>& shape) {
    try {
        _add(key, shape);
    } catch (const std::exception& error) {
        _reportShapeLeftOut(key, error);
    }
}

void PanoramaSphereTileLayer::_add(const TileKey& key, const std::shared_ptr<IShape>& shape) {
    const auto node = currentNode(*this, key);
    // Level 0 is the preview's, and `_currentShapes` has three slots, so 2 is the highest level
    // that can serve as an index below.
    if (!shape || !node || node->getLevel() <= 0 || node->getLevel() > 2) {
        return;
    }
    // The shape is made ready first; then it goes into both tables, or into neither.
    const PanoramaSphere& sphere = *sphereTerrainOf(*this)->getPanoramaSphere();
    const double north = sphere.getNorthAngle(node->getPanoramaId());
    makePhysicsModel(_view, sphere, *shape, node->getKey(), north);
    shape->setName(node->getPanoramaId());
    place(*shape, node->getAbsolutePosition(), north);
    // Finer tiles come after coarser ones: level 1, row 1, column 3 gives 113, while level 2, row
    // 0, column 0 gives 200. The digits stay apart as long as rows and columns are below 10.
    shape->setZOrder(node->getLevel() * 100 + node->getRow() * 10 + node->getColumn());
    // Whatever lies under the key leaves both tables before the new shape is noted and entered, so
    // the newest tile of a key replaces the older one.
    removeShape(key);
    _noteHeld(key, *shape);
    keepInBoth(_contentTiles, key, shape, [&] {
        _currentShapes[static_cast<std::size_t>(node->getLevel())].insert_or_assign(key, shape);
    });
}

void PanoramaSphereTileLayer::removeShape(const TileKey& key) {
    PanoramaLayer::removeShape(key);
    // A key whose level has no slot, such as -1 or 3, goes through the base class's removal alone.
    if (key.level >= 0 && key.level < static_cast<int>(_currentShapes.size())) {
        _currentShapes[static_cast<std::size_t>(key.level)].erase(key);
    }
}

// Hands the current tiles over to the previous tables without touching the shapes themselves,
// which keep the place, name and z order of their own panorama. What was previous before goes
// first, so the layer holds the tiles of two panoramas at the most.
void PanoramaSphereTileLayer::moveSpot() {
    // Moved, not copied: it allocates nothing, so it cannot fail halfway.
    removePrevShapes();
    _prevContentTiles = std::move(_contentTiles);
    for (std::size_t level = 0; level < _currentShapes.size(); ++level) {
        _prevShapes[level] = std::move(_currentShapes[level]);
        // A map that has been moved from is valid but in an unspecified state, so it is emptied
        // explicitly before new tiles go in.
        _currentShapes[level].clear();
    }
    _contentTiles.clear();
}

void PanoramaSphereTileLayer::removePrevShapes() {
    _prevContentTiles.clear();
    for (ContentTiles& shapes : _prevShapes) {
        shapes.clear();
    }
}

void PanoramaSphereTileLayer::_doEnable() {
    if (getPolicy()) {
        getPolicy()->enable();
    }
}

void PanoramaSphereTileLayer::_doDisable() {
    // The policy goes first, so that its pending requests are cancelled before the tables they
    // would fill are emptied.
    if (getPolicy()) {
        getPolicy()->disable();
    }
    removePrevShapes();
    for (ContentTiles& shapes : _currentShapes) {
        shapes.clear();
    }
    _contentTiles.clear();
}

PanoramaSpherePreviewLayer::PanoramaSpherePreviewLayer(view::IRenderView& view) : _view(view) {
    setZOrder(kZOrder);
}

void PanoramaSpherePreviewLayer::addShape(const TileKey& key,
                                          const std::shared_ptr<IShape>& shape) {
    try {
        _add(key, shape);
    } catch (const std::exception& error) {
        _reportShapeLeftOut(key, error);
    }
}

void PanoramaSpherePreviewLayer::_add(const TileKey& key, const std::shared_ptr<IShape>& shape) {
    const auto node = currentNode(*this, key);
    if (!shape || !node) {
        return;
    }
    // All that allocates comes before the first change, and the preview then goes into both
    // tables, or into neither.
    const PanoramaSphereTerrain& terrain = *sphereTerrainOf(*this);
    const PanoramaSphere& sphere = *terrain.getPanoramaSphere();
    // No north is passed, which selects the fixed chunk and the largest bound. The preview is
    // still turned to its north by `place` below.
    makePhysicsModel(_view, sphere, *shape, node->getKey(), std::nullopt);
    shape->setName(node->getPanoramaId());
    place(*shape, node->getAbsolutePosition(), sphere.getNorthAngle(node->getPanoramaId()));
    firstRenderable(*shape).getMaterial()->setParameter(
        graphics::material::MaterialType::DiffuseColor, kOpaque);
    // A panorama that was left before its preview came leaves older previews behind; only the one
    // arriving and the one it replaces are kept.
    std::vector<std::string> stale;
    // The ids are gathered before anything is removed, because `removeShapes` erases from the map
    // being walked here. With B the previous panorama, C the arriving one and A left earlier, only
    // A is stale.
    for (const auto& [panoId, shapes] : _shapesByPanorama) {
        if (panoId != node->getPanoramaId() && panoId != terrain.getPrevPanoramaId()) {
            stale.push_back(panoId);
        }
    }
    // The reference stays valid through the removals below: erasing from an unordered map leaves
    // references to other entries alone, and this panorama's own entry is not erased. That is why
    // the branch for a panorama shown again empties the entry rather than calling `removeShapes`.
    NodeShapes& shapes = _shapesByPanorama[node->getPanoramaId()];
    if (terrain.getPrevPanoramaId() == node->getPanoramaId()) {
        // The panorama shown again: its previews go, and its place stays for the one arriving.
        _removeShapesOf(shapes, node->getPanoramaId());
    } else {
        removeShapes(terrain.getPrevPanoramaId());
    }
    for (const std::string& panoId : stale) {
        removeShapes(panoId);
    }
    removeShape(key);
    _noteHeld(key, *shape);
    keepInBoth(_contentTiles, key, shape, [&] { shapes.insert_or_assign(node, shape); });
}

void PanoramaSpherePreviewLayer::removeShape(const TileKey& key) {
    const auto held = _contentTiles.find(key);
    if (held == _contentTiles.end()) {
        return;
    }
    // The inner tables are keyed by node and not by tile key, so the shape itself is what is
    // looked for. The entry in `_contentTiles` goes last, because the comparison reads the shape
    // through it.
    for (auto& [panoId, shapes] : _shapesByPanorama) {
        std::erase_if(shapes, [&](const auto& entry) { return entry.second == held->second; });
    }
    _contentTiles.erase(held);
}

void PanoramaSpherePreviewLayer::removeShapes(const std::string& panoId) {
    const auto found = _shapesByPanorama.find(panoId);
    if (found == _shapesByPanorama.end()) {
        return;
    }
    // The inner table is needed to find the keys in `_contentTiles`, so its entry is erased only
    // after they have been dealt with.
    _removeShapesOf(found->second, panoId);
    _shapesByPanorama.erase(found);
}

void PanoramaSpherePreviewLayer::_removeShapesOf(NodeShapes& shapes, const std::string& panoId) {
    for (const auto& [node, shape] : shapes) {
        removeShapeForPanoId(node->getKey(), panoId);
    }
    shapes.clear();
}

// The key does not tell whose preview lies there, as previews of different panoramas can share
// one, but the name given in `_add` does. A call for a panorama whose preview has been replaced
// therefore leaves the newer one in place.
void PanoramaSpherePreviewLayer::removeShapeForPanoId(const TileKey& key,
                                                      const std::string& panoId) {
    const auto found = _contentTiles.find(key);
    if (found != _contentTiles.end() && found->second && found->second->getName() == panoId) {
        _contentTiles.erase(found);
    }
}

// The reference holds until the panorama's entry is erased, as by `removeShapes`, by a newer
// preview that finds it stale, or by disabling the layer.
PanoramaSpherePreviewLayer::NodeShapes& PanoramaSpherePreviewLayer::getShapes(
    const std::string& panoId) {
    return _shapesByPanorama[panoId];
}

void PanoramaSpherePreviewLayer::_doEnable() {
    if (getPolicy()) {
        getPolicy()->enable();
    }
}

void PanoramaSpherePreviewLayer::_doDisable() {
    if (getPolicy()) {
        getPolicy()->disable();
    }
    // Every preview is in both tables, or in neither.
    _contentTiles.clear();
    _shapesByPanorama.clear();
}

PanoramaSphereMaskingLayer::PanoramaSphereMaskingLayer(view::IRenderView& view) : _view(view) {
    setZOrder(kZOrder);
}

void PanoramaSphereMaskingLayer::addShape(const TileKey& key,
                                          const std::shared_ptr<IShape>& shape) {
    try {
        _add(key, shape);
    } catch (const std::exception& error) {
        _reportShapeLeftOut(key, error);
    }
}

void PanoramaSphereMaskingLayer::_add(const TileKey& key, const std::shared_ptr<IShape>& shape) {
    const PanoramaSphereTerrain* terrain = sphereTerrainOf(*this);
    // A mask is kept once it has come, but for a stand-in of one that found no room, which the
    // mask takes the place of when it is asked for again.
    const auto held = _contentTiles.find(key);
    // An entry without a shape counts as held whole too, so only a shape with a shortfall gives
    // way.
    const bool isHeldWhole =
        held != _contentTiles.end() && (!held->second || held->second->getShortfall().isWhole());
    if (!shape || !terrain || isHeldWhole) {
        return;
    }
    // The panorama id is not compared, as a mask serves whichever panorama is shown. North and
    // position are those of the terrain now, not those of the moment when the mask was asked for.
    const PanoramaSphere& sphere = *terrain->getPanoramaSphere();
    const double north = sphere.getNorthAngle(terrain->getPanoramaId());
    makePhysicsModel(_view, sphere, *shape, key, north);
    const auto& info = terrain->getCurrentPanoramaInfo();
    // Without information on the panorama the mask gets a default position, from which
    // `placeMasks` can move it later.
    place(*shape, info ? info->getPanoCoord() : math::Vector3d(), north);
    firstRenderable(*shape).getMaterial()->setParameter(
        graphics::material::MaterialType::DiffuseColor, kOpaque);
    removeShape(key);
    _noteHeld(key, *shape);
    keepInBoth(_contentTiles, key, shape, [&] { _masks.insert_or_assign(key, shape); });
}

// Carries the masks already held over to another panorama, so that they need not be loaded again.
// It gives each the new name, bound, position and north, and leaves the tables as they are.
void PanoramaSphereMaskingLayer::placeMasks(const std::string& panoId,
                                            const math::Vector3d& position, double north) {
    const PanoramaSphereTerrain* terrain = sphereTerrainOf(*this);
    if (!terrain) {
        return;
    }
    const PanoramaSphere& sphere = *terrain->getPanoramaSphere();
    for (const auto& [key, shape] : _masks) {
        shape->setName(panoId);
        IMesh& mesh = firstMesh(*shape);
        // The chunk was bounded for the north of the panorama that the mask first came to.
        if (!mesh.getChunks().empty() && mesh.getPhysicsModel()) {
            const auto bound = sphere.getBound(key.level, key.row, key.column);
            panorama::placeBox(*bound, {}, north);
            mesh.getChunks().front()->getBound()->fromExtremes(bound->getMin(), bound->getMax());
            // The mesh is handed to its pick model again only after the chunk's bound has its new
            // extremes, so the model is given the mesh as it now stands.
            mesh.getPhysicsModel()->setMesh(&mesh);
        }
        place(*shape, position, north);
    }
}

void PanoramaSphereMaskingLayer::removeShape(const TileKey& key) {
    PanoramaLayer::removeShape(key);
    _masks.erase(key);
}

// Both tables are emptied outright, which needs no walk over the keys because each mask is in
// both.
void PanoramaSphereMaskingLayer::removeShapes() {
    _masks.clear();
    _contentTiles.clear();
}

void PanoramaSphereMaskingLayer::_doEnable() {
    if (getPolicy()) {
        getPolicy()->enable();
    }
}

void PanoramaSphereMaskingLayer::_doDisable() {
    if (getPolicy()) {
        getPolicy()->disable();
    }
    removeShapes();
}

}  // namespace orvex::scene::layer

namespace orvex::scene::factory {

namespace {

// The layers keep a reference to `view`, not a share in it, so the view has to outlive every layer
// made here.
template <class Layer>
std::shared_ptr<Layer> makeLayer(view::IRenderView& view, const std::string& id) {
    auto layer = std::make_shared<Layer>(view);
    layer->setId(id);
    return layer;
}

}  // namespace

std::shared_ptr<layer::PanoramaSpherePreviewLayer>
PanoramaLayerFactory::CreatePanoramaSpherePreviewLayer(view::IRenderView& view,
                                                       const std::string& id) {
    return makeLayer<layer::PanoramaSpherePreviewLayer>(view, id);
}

std::shared_ptr<layer::PanoramaSphereTileLayer> PanoramaLayerFactory::CreatePanoramaSphereTileLayer(
    view::IRenderView& view, const std::string& id) {
    return makeLayer<layer::PanoramaSphereTileLayer>(view, id);
}

std::shared_ptr<layer::PanoramaSphereMaskingLayer>
PanoramaLayerFactory::CreatePanoramaSphereMaskingLayer(view::IRenderView& view,
                                                       const std::string& id) {
    return makeLayer<layer::PanoramaSphereMaskingLayer>(view, id);
}

}  // namespace orvex::scene::factory
