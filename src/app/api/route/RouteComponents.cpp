/*
 * Turns a route's points into two meshes, one for the line and one for its patterns. The
 * constructor takes what it needs of the view, initialization builds the simplified levels and
 * empty shapes, enabling creates the graphics buffers, and updates then refill them. An update
 * passes the points through the collector, the tesselator and the two makers, and uploads the
 * makers' arrays. `_built` guards enabling and updating, so a view without a terrain tile system
 * or a failed build leaves the route undrawn. `_fresh` forces an update even when the camera has
 * not moved.
 */
#include "app/api/route/RouteComponents.h"

#include <algorithm>

#include "app/api/route/style/IRouteStyle.h"
#include "geometry/line/LineInfo.h"
#include "geometry/line/collection/VisiblePolylineCollector.h"
#include "geometry/line/lod/LodPolyline.h"
#include "geometry/line/renderable/PatternToP3T2.h"
#include "geometry/line/renderable/PolylineToSDF.h"
#include "geometry/line/tesselation/PolylineQuadRoundTesselator.h"
#include "geometry/style/IStyles.h"
#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/buffer/IVertexBuffer.h"
#include "graphics/buffer/VertexComponent.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/effect/EffectParameterType.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/IRenderable.h"
#include "math/Scalar.h"
#include "physics/IPhysicsModel.h"
#include "physics/bound/IBoundingVolume.h"
#include "physics/chunk/IChunk.h"
#include "physics/factory/PhysicsFactory.h"
#include "scene/ISceneManager.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/camera/ICamera.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "scene/terrain/TerrainOption.h"
#include "view/IRenderView.h"
#include "view/Viewport.h"

namespace orvex::app::api::route {

namespace {

using physics::factory::PhysicsFactory;
using scene::factory::ShapeFactory;

constexpr auto kBox = physics::bound::BoundType::AxisAlignedBox;
constexpr auto kStream = graphics::BufferUsageType::StreamDraw;
constexpr std::uint32_t kFirstCapacity = 4096;
/// A line set keeps the low 8 bits of a style index.
constexpr std::int32_t kStyleIndexMask = 0xFF;

/// The capacity that holds `count`, from `capacity`: powers of two, at most `MAX_COUNT`.
std::uint32_t Grown(std::uint32_t capacity, std::uint32_t count) {
    if (capacity >= count) {
        return capacity;
    }
    // From 4096, a count of 5000 gives 8192, while 40000 would give 65536 and is cut to 65535. The
    // result can be less than `count`, so the caller must limit what it uploads.
    return std::min(math::getPowerNumber(count), RouteComponents::MAX_COUNT);
}

/// Room in vertices. The stream buffers of some devices count only what was uploaded last.
std::uint32_t VertexCapacityOf(const graphics::buffer::IVertexBuffer& buffer) {
    const auto& layout = buffer.getVertexComponent();
    const std::uint32_t size = layout ? layout->getVertexSize() : 0;
    // Without a layout there is no size to divide by, so the buffer's own count serves.
    return size > 0 ? buffer.getByteLength() / size : buffer.getCount();
}

// Relies on the single mesh that `_makeShape` gives a shape, so the shape must have been made.
scene::IMesh& MeshOf(const scene::IShape& shape) {
    return *shape.getMeshes().front();
}

}  // namespace

RouteComponents::RouteComponents(IAppEngine* engine, view::IRenderView* view, const RouteData& data)
    : ApiObjectBase(engine, view, data.id),
      _style(data.style),
      _segments(data.segments),
      _lineInfo(std::make_shared<geometry::line::LineInfo>(data.id)) {
    for (const RoutePointsData& segment : data.segments) {
        // The mask wraps: 258 becomes 2 and -1 becomes 255.
        _lineInfo->addLine(segment.points,
                           static_cast<std::uint8_t>(segment.styleIndex & kStyleIndexMask));
    }
    if (_style) {
        _lineInfo->setStyles(_style->getStyles());
    }
    // The build runs on the processing thread, while the view may change: what it needs of the
    // view is taken now.
    const auto& scene = view ? view->getSceneManager() : nullptr;
    // Without a tile system `_levels` stays null, and initialization then builds nothing.
    if (scene && scene->getTerrain() && scene->getTerrain()->getTileSystem()) {
        _levels = std::make_shared<geometry::line::lod::LodPolyline>(*view);
        // On a terrain that goes to level 22 the route is simplified from 20, on one that ends at
        // 16 from 16.
        _buildLevel = std::min(scene->getTerrain()->getOption().max_level, kFinestLevel);
    }
}

RouteComponents::~RouteComponents() = default;

std::shared_ptr<IRouteComponents> RouteComponents::createComponents(
    std::vector<RoutePointsData> segments, std::shared_ptr<style::IRouteStyle> style) {
    // The constructor reads the view, so this must run on the frame thread. The z-order is 0
    // because components do not use it; `Route` keeps its own.
    return std::make_shared<RouteComponents>(_engine, _renderView,
                                             RouteData{.id = getId(),
                                                       .zOrder = 0,
                                                       .segments = std::move(segments),
                                                       .style = std::move(style)});
}

// Makes no graphics buffers: those wait for `_doEnable`. `_built` is set last, so an exception at
// any step leaves it false and the later calls return early.
void RouteComponents::_doInitialize() {
    if (!_levels) {
        return;
    }
    _collector = std::make_shared<geometry::line::collection::VisiblePolylineCollector>();
    _tesselator = std::make_shared<geometry::line::tesselation::PolylineQuadRoundTesselator>();
    _lineMaker = std::make_shared<geometry::line::renderable::PolylineToSDF>();
    _patternMaker = std::make_shared<geometry::line::renderable::PatternToP3T2>(_renderView);
    _levels->build(*_lineInfo, _buildLevel);
    _makeShape(&_line, true);
    _makeShape(&_pattern, false);
    _built = true;
}

void RouteComponents::_makeShape(Part* part, bool withChunks) {
    part->shape = ShapeFactory::CreateShape();
    const auto mesh = ShapeFactory::CreateMesh();
    part->shape->addMesh(mesh);
    const auto renderable = ShapeFactory::CreateRenderable();
    mesh->addRenderable(renderable);
    renderable->setIndexOffset(0);
    // Zero length draws nothing until `update` has filled the buffers.
    renderable->setIndexLength(0);
    renderable->getMaterial()->setParameter(graphics::material::MaterialType::DiffuseColor,
                                            math::Vector4f::UnitScale());
    if (withChunks) {
        // One chunk for each line of the route. `update` writes to the first one only, and the
        // others keep length 0.
        for (std::uint32_t i = 0; i < _lineInfo->getLineCount(); ++i) {
            const auto chunk = ShapeFactory::CreateChunk(kBox);
            chunk->setIndexOffset(0);
            chunk->setIndexLength(0);
            mesh->addChunk(chunk);
        }
    }
    part->physicsModel = PhysicsFactory::CreateTrianglesModel(kBox);
    part->physicsModel->setRoot(PhysicsFactory::CreateDefaultBVH(kBox));
}

void RouteComponents::_doEnable() {
    if (!_built) {
        return;
    }
    _makeBuffers(&_line, _lineMaker->getVertexComponent());
    _makeBuffers(&_pattern, _patternMaker->getVertexComponent());
    graphics::device::IGraphicsDevice* device = _renderView->getGraphicsDevice();
    const auto addTexture = [device](scene::IShape& shape,
                                     const std::shared_ptr<geometry::style::IStyles>& styles) {
        if (styles && styles->getImage()) {
            MeshOf(shape).getRenderables().front()->getMaterial()->addTexture(
                graphics::texture::TextureLayer::Diffuse, styles->getTexture(device));
        }
    };
    if (_style) {
        if (const auto& palette = _style->getStyles()) {
            // The texel's size, by which the shader steps from level to level; a route keeps
            // its width on the screen where the ground tilts away.
            constexpr float kWidthOnScreen = 1.0f;
            const math::Vector2f& texel = palette->getPixelUv();
            MeshOf(*_line.shape)
                .getRenderables()
                .front()
                ->setParameter(graphics::effect::EffectParameterType::PaletteInfo,
                               {texel.x, texel.y, kWidthOnScreen, 1.0f});
        }
        addTexture(*_line.shape, _style->getStyles());
        addTexture(*_pattern.shape, _style->getPatternStyles());
    }
    // The buffers made above are new and hold nothing of the route, so the next `update` must fill
    // them even if the view is the same.
    _fresh = true;
}

void RouteComponents::_makeBuffers(
    Part* part, const std::shared_ptr<graphics::buffer::VertexComponent>& layout) {
    graphics::device::IGraphicsDevice& device = *_renderView->getGraphicsDevice();
    part->indexBuffer =
        device.createIndexBuffer(graphics::DataType::UInt16, kStream, kFirstCapacity);
    part->vertexBuffer = device.createVertexBuffer(layout, kStream, kFirstCapacity);
    scene::IMesh& mesh = MeshOf(*part->shape);
    // The mesh outlives its buffers, so it is given the new ones at each enabling, or it would go
    // on with the earlier ones.
    mesh.setVertices(part->vertexBuffer);
    mesh.setIndices(part->indexBuffer);
    mesh.setPhysicsModel(part->physicsModel);
}

void RouteComponents::_doRelease() {
    // Dropping the parts gives up the shapes and buffers held here. `_built` goes false with them
    // because `update` and `_doEnable` dereference them.
    _line = {};
    _pattern = {};
    _built = false;
}

void RouteComponents::update() {
    // The order matters: `_viewChanged` reads the scene and overwrites the remembered view, so it
    // is asked only when an update can follow. A disabled route thus keeps `_fresh` for later.
    if (!_built || !isEnable() || !_viewChanged()) {
        return;
    }
    // `Route::_doShow` makes both shapes visible again. With an unmoved camera the update after it
    // would be skipped and the old line would appear, so `_fresh` makes that update run and hide
    // them.
    if (!_makePolylineInViewfrustum()) {
        _setVisible(_line, false);
        _setVisible(_pattern, false);
        // Showing the route again must not bring back what it drew before.
        _fresh = true;
        return;
    }
    _setVisible(_line, true);
    const std::uint32_t indexCount = _fill(&_line, *_lineMaker);
    scene::IMesh& mesh = MeshOf(*_line.shape);
    const auto& chunk = mesh.getChunks().front();
    chunk->setIndexOffset(0);
    chunk->setIndexLength(_lineMaker->getIndexCount());
    chunk->getBound()->reset();
    mesh.getRenderables().front()->setIndexLength(indexCount);
    _place(&_line);

    if (_patternMaker->getIndexCount() == 0) {
        _setVisible(_pattern, false);
        return;
    }
    _setVisible(_pattern, true);
    MeshOf(*_pattern.shape)
        .getRenderables()
        .front()
        ->setIndexLength(_fill(&_pattern, *_patternMaker));
    _place(&_pattern);
}

// Each call stores the view it compared, so a second call with the same view gives false. Going
// from level 12 to 13 returns true once, and then false until something else changes.
bool RouteComponents::_viewChanged() {
    const scene::ISceneManager& scene = *_renderView->getSceneManager();
    const math::Matrix4d& viewProjection = scene.getCamera()->getViewProjectionTransform();
    const std::int32_t level = scene.getTerrain()->getTileSystem()->getCurrentLevel();
    const base::toolkit::RectangleI& viewport = _renderView->getViewport().getRectangle();
    // `_fresh` is read first, so it is cleared on every call, whatever the other comparisons give.
    const bool changed = std::exchange(_fresh, false) || level != _lastLevel ||
                         !(viewProjection == _lastViewProjection) ||
                         viewport.x != _lastViewport.x || viewport.y != _lastViewport.y ||
                         viewport.width != _lastViewport.width ||
                         viewport.height != _lastViewport.height;
    _lastViewProjection = viewProjection;
    _lastLevel = level;
    _lastViewport = viewport;
    return changed;
}

bool RouteComponents::_makePolylineInViewfrustum() {
    const std::int32_t level =
        _renderView->getSceneManager()->getTerrain()->getTileSystem()->getCurrentLevel();
    if (_levels->getMaxLevel() < 0) {
        return false;
    }
    const auto& data = _levels->getLodData(level);
    // When the collector or the tesselator gives false, the makers are not run and keep their
    // older vertices. That is why `update` must not upload anything after a false result.
    if (!_collector->collect(data, *_lineInfo, *_renderView)) {
        return false;
    }
    if (!_tesselator->tesselate(*_renderView, _collector->getCollectedData(),
                                _collector->getCollectedDataCount())) {
        return false;
    }
    const auto lineCount = static_cast<std::int32_t>(_tesselator->getLineCount());
    _lineMaker->makeVertices(_tesselator->getLines(), lineCount);
    // Set before the vertices are made, and equal to the position that `_place` gives the shapes.
    _patternMaker->setCameraPosition(_tesselator->getCameraPosition());
    _patternMaker->makeVertices(_tesselator->getLines(), lineCount, 0);
    return true;
}

// Grows the buffers, uploads, then counts. With 70000 vertices the capacity stops at 65535 and
// only that many are uploaded. The returned count is then limited by `getIndexCountWithin`, so
// that no drawn index points past the uploaded vertices.
template <class Maker>
std::uint32_t RouteComponents::_fill(Part* part, const Maker& maker) {
    graphics::device::IGraphicsDevice& device = *_renderView->getGraphicsDevice();
    const auto& layout = maker.getVertexComponent();
    const std::uint32_t vertices = maker.getVertexCount();
    const std::uint32_t indices = maker.getIndexCount();

    const std::uint32_t vertexCapacity = Grown(VertexCapacityOf(*part->vertexBuffer), vertices);
    // A new buffer starts without the old contents, which is fine because the mesh is uploaded
    // from its start below. The mesh must be pointed at it, or it would keep drawing from the old
    // one.
    if (vertexCapacity != VertexCapacityOf(*part->vertexBuffer)) {
        part->vertexBuffer = device.createVertexBuffer(layout, kStream, vertexCapacity);
        MeshOf(*part->shape).setVertices(part->vertexBuffer);
    }

    const std::uint32_t indexCapacity = Grown(part->indexBuffer->getCount(), indices);
    if (indexCapacity != part->indexBuffer->getCount()) {
        part->indexBuffer =
            device.createIndexBuffer(graphics::DataType::UInt16, kStream, indexCapacity);
        MeshOf(*part->shape).setIndices(part->indexBuffer);
    }

    // The maker's vertices are laid out as its layout says.
    const std::uint32_t uploadedVertices = std::min(vertexCapacity, vertices);
    // 100000 indices are cut to 65535, which is 21845 whole triangles.
    const std::uint32_t uploadedIndices = std::min(indexCapacity, indices);
    if (uploadedVertices > 0) {
        part->vertexBuffer->uploadBytes(std::as_bytes(std::span(maker.getVertices())), 0,
                                        uploadedVertices);
    }
    if (uploadedIndices > 0) {
        part->indexBuffer->uploadBytes(std::as_bytes(std::span(maker.getIndices())), 0,
                                       uploadedIndices);
    }
    // Of a route too big for one buffer, only whole triangles of what was uploaded are drawn.
    return std::min(uploadedIndices, maker.getIndexCountWithin(uploadedVertices));
}

// Both meshes are put at the camera position of the last tesselation, so they share one origin. It
// must be that position and not a later one, since the vertices were made for it.
void RouteComponents::_place(Part* part) {
    part->shape->setPosition(_tesselator->getCameraPosition());
    part->shape->updateTransform();
}

void RouteComponents::_setVisible(Part& part, bool visible) {
    if (part.shape) {
        part.shape->setVisible(visible);
    }
}

// 0 before the first enabling and again after a release.
std::uint32_t RouteComponents::getLineVertexCapacity() const {
    return _line.vertexBuffer ? VertexCapacityOf(*_line.vertexBuffer) : 0;
}

std::uint32_t RouteComponents::getLineStagedVertexCount() const {
    return _line.vertexBuffer && _lineMaker ? _lineMaker->getVertexCount() : 0;
}

}  // namespace orvex::app::api::route
