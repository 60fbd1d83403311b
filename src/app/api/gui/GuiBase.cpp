/*
 * Turns a tree of GUI components into one drawable and pickable shape: a single mesh whose quads
 * share one vertex buffer and one atlas of images. The path of an update is fixed:
 * _updateComponent packs images and writes quads, _updateScreenSize measures them,
 * updateViewTransform places the panel and updateSpriteTransform gives the renderables their
 * matrix. initialize runs it first, invalidate repeats it after a change, and a resize needs just
 * the last two steps. show and hide put the shape on the layer and take it off. The sprite and
 * billboard classes differ in their picking tree and matrix.
 */
#include "app/api/gui/GuiBase.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

#include "app/AppObjectKey.h"
#include "app/IAppEngine.h"
#include "app/api/gui/component/GuiComponentBase.h"
#include "common/Log.h"
#include "geometry/primitive/PrimitiveData.h"
#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/buffer/IVertexBuffer.h"
#include "graphics/buffer/VertexComponentPreset.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/IRenderable.h"
#include "graphics/texture/ITexture.h"
#include "graphics/texture/MadeTextureMemory.h"
#include "image/ImageData.h"
#include "math/algebra/Matrix4.h"
#include "physics/IPhysicsModel.h"
#include "physics/bound/AxisAlignedBoundingBox.h"
#include "physics/bvh/GuiBVHNode.h"
#include "physics/factory/PhysicsFactory.h"
#include "scene/ISceneManager.h"
#include "scene/factory/ShapeFactory.h"
#include "scene/layer/ILayer.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/camera/ICamera.h"
#include "scene/node/camera/lense/ILense.h"
#include "scene/node/shape/IShape.h"
#include "view/IRenderView.h"
#include "view/RenderViewEvent.h"

namespace orvex::app::api::gui {

using graphics::effect::EffectParameterType;
using graphics::material::MaterialType;
using graphics::renderable::IRenderable;
using graphics::texture::TextureLayer;
using math::Vector2f;
using math::Vector4f;
using scene::factory::ShapeFactory;

namespace {

constexpr std::uint32_t kQuadVertexCount = 4;
constexpr std::uint32_t kQuadIndexCount = 6;
// Keeps packed pictures a pixel apart, so that filtering at one's edge does not pick up its
// neighbour.
constexpr unsigned int kAtlasPadding = 1;
/// Transparent white, so that filtering at a picture's edge does not darken it.
constexpr image::Color kAtlasClear(0xFFFFFF00u);
/// The longest side of a GUI's atlas: 64 MiB at most, where an honest GUI's images, at a screen's
/// largest scale, pack into a few hundred pixels a side.
constexpr std::uint32_t kMaxAtlasSide = 4096;
// Changes nothing in either role: as translation and scale it is a move of 0 and a factor of 1, as
// anchor an offset of 0 and again a factor of 1.
constexpr Vector4f kNoPlacement(0.0f, 0.0f, 1.0f, 1.0f);
constexpr Vector4f kNoTurn(0.0f, 0.0f, 0.0f, 1.0f);

std::atomic<unsigned int> gAutoId{0};

math::Vector3f cross(const math::Vector3f& a, const math::Vector3f& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vector4f toVector(const math::Quaternionf& q) {
    return {q.x, q.y, q.z, q.w};
}

/// Where along one axis a component of `size` stands for the offset `p` from the edge or centre
/// `from`, by how the component itself is anchored.
float placeAlong(std::uint32_t from, std::uint32_t anchored, float start, float length, float p,
                 float size) {
    // Gives where the component's origin goes, so that its box lies in the same place however it
    // is anchored; 0 is the near edge, 1 the centre, 2 the far edge. With start 0, length 1000, p
    // 10 and size 200, from the near edge: anchored 0 gives 10, 1 gives 110, 2 gives 210, and the
    // box covers 10 to 210 each time. From the far edge p counts inwards, and anchored 2 gives
    // 990.
    const float anchorShift = anchored == 2 ? 0.0f : anchored == 1 ? size / 2 : size;
    switch (from) {
        case 2:
            return start + length - p - anchorShift;
        case 1:
            return start + length / 2 + p + size / 2 - anchorShift;
        default:
            return start + p + size - anchorShift;
    }
}

}  // namespace

// Turns v by the unit quaternion q without building a matrix. The order of the cross products sets
// the sense of the turn: a quarter turn about z, (0, 0, 0.7071, 0.7071), takes (1, 0, 0) to (0,
// -1, 0).
math::Vector3f rotate_vector(const Vector4f& q, const math::Vector3f& v) {
    const math::Vector3f u(q.x, q.y, q.z);
    return v + 2.0f * cross(cross(v, u) + q.w * v, u);
}

// Applies turn, scale, translation and anchor in that order. Without a turn, (10, 0) with scale 2,
// translation (100, 50) and anchor offset (5, 5) becomes (20, 0), then (120, 50), then (125, 55).
Vector2f getBilboardGuiPosition(const Vector2f& p, const Vector4f& rotation,
                                const Vector4f& translationScale, const Vector4f& anchor) {
    // The turn is about the panel's own origin, so the translation is not turned: a turned
    // panel stays where it is placed, as the sprite shader and the picking draw and find it.
    math::Vector3f r = rotate_vector(rotation, {p.x, p.y, 0.0f});
    r.x *= translationScale.z;
    r.y *= translationScale.w;
    r += math::Vector3f(translationScale.x, translationScale.y, 0.0f);
    return {anchor.x + anchor.z * r.x, anchor.y + anchor.w * r.y};
}

// The key is drawn once and stays with the panel, so that the layer finds the same entry through
// show, hide and re-adding.
GuiBase::GuiBase(IAppEngine* engine, view::IRenderView* renderView, std::string name)
    : _engine(engine),
      _renderView(renderView),
      _shapeKey(AppObjectKey::Next()),
      _name(std::move(name)) {}

GuiBase::~GuiBase() {
    // The widgets listen to the engine and the layer, and know their panel only by pointer.
    for (const Component& component : _rootComponents) {
        component->release();
    }
}

// Gives "gui:0", "gui:1" and so on, counted across the process rather than per view.
std::string GuiBase::GenerateAutoId() {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "gui:%u", gAutoId++);
    return buffer;
}

float GuiBase::getDisplayScale() const {
    return _renderView ? _renderView->getGraphicsDevice()->getInfo().display.displayScale : 1.0f;
}

// Builds the panel and runs the first full update; a second call does nothing. Values set earlier,
// such as the z order, are kept in members until the shape exists to take them.
void GuiBase::initialize() {
    if (_initialized) {
        return;
    }
    _packer.setPadding(kAtlasPadding);
    _makePanel();
    _shape->setZOrder(_zOrder);
    // Set before the hook, because invalidate does nothing on a panel that is not initialized and
    // _doInitialize may need it.
    _initialized = true;
    _doInitialize();
    _updateComponent();
    _updateScreenSize();
    updateViewTransform();
    updateSpriteTransform();
    _resizeListener = std::make_shared<base::event::EventDelegate>(
        [this](const base::event::Event& event) { onResize(event); });
    _virtualResizeListener = std::make_shared<base::event::EventDelegate>(
        [this](const base::event::Event& event) { onResize(event); });
}

// Ends the panel for good: view and engine are dropped, so it cannot be initialized again. Before
// initialize or on a second call nothing happens.
void GuiBase::release() {
    if (!_initialized || !_renderView) {
        return;
    }
    // Hidden first, while the layer, the shape and the initialized flag that hide checks are still
    // there.
    hide();
    for (const Component& component : _rootComponents) {
        component->release();
    }
    _rootComponents.clear();
    _shape->clear();
    _shape.reset();
    clear();
    _layer = nullptr;
    _initialized = false;
    _doRelease();
    _renderView = nullptr;
    _engine = nullptr;
}

void GuiBase::show() {
    if (_shown || !_layer || !_initialized) {
        return;
    }
    // Shown only once all is in place: where memory runs short on the way, what was put in place
    // is taken back, with one line, and the next `show` does it all again.
    try {
        _layer->addShape(_shapeKey, _shape);
        if (!_layer->getContentTiles().contains(_shapeKey)) {
            throw std::bad_alloc();  // The layer left it out, and has said why.
        }
        _renderView->addEventListener(
            base::event::ToEventType(view::RenderViewEventType::ViewportChanged), _resizeListener);
        _renderView->addEventListener(
            base::event::ToEventType(view::RenderViewEventType::VirtualViewportChanged),
            _virtualResizeListener);
        _doShow();
        if (_clickable) {
            _doClickable();
        }
        _shown = true;
        // Resizes while hidden were not heard, so the panel is placed by the viewport as it is
        // now.
        updateViewTransform();
    } catch (const std::bad_alloc&) {
        _shown = false;
        // Runs in full even if only the first step was done, so what it calls must accept the
        // removal of things never added.
        _takeBackShowing();
        common::log2Error(common::kCoreTag, "%s is not shown: memory is too short", _name.c_str());
        return;
    }
    _engine->needDrawing();
}

void GuiBase::hide() {
    if (!_shown || !_layer || !_initialized) {
        return;
    }
    _shown = false;
    _takeBackShowing();
    _engine->needDrawing();
}

// Undoes show step by step for hide, a failed show and a failed re-adding in setZOrder. Callers
// clear _shown first.
void GuiBase::_takeBackShowing() {
    _doHide();
    _layer->removeShape(_shapeKey);
    _renderView->removeEventListener(
        base::event::ToEventType(view::RenderViewEventType::ViewportChanged), _resizeListener);
    _renderView->removeEventListener(
        base::event::ToEventType(view::RenderViewEventType::VirtualViewportChanged),
        _virtualResizeListener);
    if (_clickable) {
        _doUnclickable();
    }
}

// On a hidden panel only the flag changes and show acts on it. The comparison keeps a repeated
// call from running the hook twice.
void GuiBase::setClickable(bool clickable) {
    if (_shown && clickable != _clickable) {
        clickable ? _doClickable() : _doUnclickable();
    }
    _clickable = clickable;
}

void GuiBase::setZOrder(int zOrder) {
    _zOrder = zOrder;
    if (_shape) {
        _shape->setZOrder(zOrder);
    }
    if (_shown) {
        // The ordered layer sorts a shape when it is added. One that it left out (memory ran
        // short, which it has said) is no longer shown: the next `show` puts it back.
        _layer->removeShape(_shapeKey);
        _layer->addShape(_shapeKey, _shape);
        if (!_layer->getContentTiles().contains(_shapeKey)) {
            _shown = false;
            _takeBackShowing();
        }
    }
    if (_engine) {
        _engine->needDrawing();
    }
}

// Keeps the colour and changes only its alpha. The value lives in the materials alone: before
// initialize the call has no effect, and a renderable made later starts at 1.
void GuiBase::setAlpha(float alpha) {
    if (!_shape) {
        return;
    }
    for (const auto& renderable : _getMesh().getRenderables()) {
        const auto& material = renderable->getMaterial();
        Vector4f color = material->getParameter(MaterialType::DiffuseColor);
        color.w = alpha;
        material->setParameter(MaterialType::DiffuseColor, color);
    }
}

// Call it after changing components: adding or removing a root alone does not rebuild the quads.
void GuiBase::invalidate() {
    if (!_initialized) {
        return;
    }
    _updateComponent();
    _updateScreenSize();
    updateViewTransform();
    updateSpriteTransform();
    _engine->needDrawing();
}

void GuiBase::onResize(const base::event::Event&) {
    updateViewTransform();
    updateSpriteTransform();
    _engine->needDrawing();
    _doOnResize();
}

void GuiBase::addRootComponent(const Component& component) {
    component->setIndex(static_cast<int>(_rootComponents.size()));
    _rootComponents.push_back(component);
}

// Compares pointers, not ids. The component is released first, since others may still hold it
// after the erase.
void GuiBase::removeRootComponent(const Component& component) {
    const auto found = std::ranges::find(_rootComponents, component);
    if (found != _rootComponents.end()) {
        (*found)->release();
        _rootComponents.erase(found);
    }
}

// Looks at the roots only and lends a plain pointer, good while the root stays; findComponent asks
// each root to search as well.
component::GuiComponentBase* GuiBase::getRootComponent(const std::string& id) const {
    const auto found = std::ranges::find_if(
        _rootComponents, [&id](const Component& component) { return component->getId() == id; });
    return found != _rootComponents.end() ? found->get() : nullptr;
}

GuiBase::Component GuiBase::findComponent(const std::string& id) const {
    for (const Component& root : _rootComponents) {
        if (auto found = root->findComponent(id)) {
            return found;
        }
    }
    return nullptr;
}

// Each root that opens a renderable gives it the same atlas, so the first renderable answers for
// the panel.
std::shared_ptr<graphics::texture::ITexture> GuiBase::getTexture() const {
    if (!_shape || _getMesh().getRenderables().empty()) {
        return nullptr;
    }
    return _getMesh().getRenderables().front()->getMaterial()->getTexture(TextureLayer::Diffuse);
}

// An index below the number of roots means a root and is mapped to its renderable; a higher one is
// taken as a renderable's own index. Out of range gives null.
std::shared_ptr<IRenderable> GuiBase::getRenderable(std::size_t index) const {
    if (!_shape) {
        return nullptr;
    }
    const auto& renderables = _getMesh().getRenderables();
    const std::size_t renderable =
        index < _rootComponents.size() ? getRenderableIndex(index) : index;
    return renderable < renderables.size() ? renderables[renderable] : nullptr;
}

// Where there are fewer renderables than roots, the surplus roots share the last: with 5 roots and
// 3 renderables they map to 0, 1, 2, 2, 2.
std::size_t GuiBase::getRenderableIndex(std::size_t index) const {
    const std::size_t count = _renderableCount(_rootComponents.size());
    return count != 0 ? std::min(index, count - 1) : index;
}

scene::IMesh& GuiBase::_getMesh() const {
    return *_shape->getMeshes().at(0);
}

void GuiBase::_makePanel() {
    _atlasImage.reset();
    // The new mesh has no chunks or buffers; with the old capacity _updateComponent would think
    // them there and not make them.
    _quadCapacity = 0;
    _setPanelShape(_createShape());
    _shape->addMesh(ShapeFactory::CreateMesh());
    const auto model = physics::factory::PhysicsFactory::CreatePhysicsModel(
        physics::PhysicsModelType::Pixel, physics::bound::BoundType::AxisAlignedBox);
    model->setRoot(_createBVH());
    _getMesh().setPhysicsModel(model);
    _shape->setScale({1.0, 1.0, 1.0});
}

void GuiBase::_setPanelShape(const std::shared_ptr<scene::IShape>& shape) {
    if (_shape && _shape != shape) {
        shape->setPosition(_shape->getAbsolutePosition());
        shape->setOrientation(_shape->getAbsoluteOrientation());
        shape->setScale(_shape->getAbsoluteScale());
        _shape->clear();
    }
    _shape = shape;
}

// Starts neutral and with an empty index range, so it draws nothing until _updateComponent gives
// it quads.
std::shared_ptr<IRenderable> GuiBase::_createRenderable() const {
    auto renderable = ShapeFactory::CreateRenderable();
    renderable->setParameter(EffectParameterType::PixelTranslationScale, kNoPlacement);
    renderable->setParameter(EffectParameterType::PixelAnchor, kNoPlacement);
    renderable->setParameter(EffectParameterType::PixelRotation, kNoTurn);
    renderable->getMaterial()->setParameter(MaterialType::DiffuseColor, {1.0f, 1.0f, 1.0f, 1.0f});
    renderable->setIndexLength(0);
    renderable->setIndexOffset(0);
    return renderable;
}

void GuiBase::_updateComponent() {
    scene::IMesh& mesh = _getMesh();
    const auto count = static_cast<int>(_rootComponents.size());
    const auto renderableCount = static_cast<int>(_renderableCount(_rootComponents.size()));
    // Renderables are added but not removed; the maximum set below holds back those beyond the
    // count.
    while (static_cast<int>(mesh.getRenderables().size()) < renderableCount) {
        mesh.addRenderable(_createRenderable());
    }
    mesh.setRenderableMaxCount(renderableCount);

    // Comes before the roots are walked, because a change of size makes a new texture and the
    // materials below must get that one.
    _updateAtlas();

    std::uint32_t quadCount = 0;
    for (const Component& root : _rootComponents) {
        quadCount += root->getAllRectCount();
    }
    // Capacity only grows: going from 4 quads to 6 adds two chunks but makes both buffers anew for
    // 6, and falling back to 3 changes neither.
    if (quadCount > _quadCapacity) {
        for (std::uint32_t quad = _quadCapacity; quad < quadCount; ++quad) {
            mesh.addChunk(ShapeFactory::CreateChunk(physics::bound::BoundType::AxisAlignedBox));
        }
        _makeGraphicsBuffer(quadCount);
        _quadCapacity = quadCount;
    }

    if (!_vertexData) {
        // Nothing has had a quad yet.
        mesh.setChunkMaxCount(0);
        _updateBVH({});
        return;
    }
    _vertexData->setPosition(0);
    const auto& chunks = mesh.getChunks();
    std::uint32_t chunkCursor = 0;
    std::uint32_t quadCursor = 0;
    std::vector<int> startIndices;
    const auto& renderables = mesh.getRenderables();
    for (int index = 0; index < count; ++index) {
        const auto& renderable = renderables[getRenderableIndex(index)];
        if (index < renderableCount) {
            // The root opens its renderable; later roots that share it extend its range.
            renderable->setIndexOffset(quadCursor * kQuadIndexCount);
            const auto& material = renderable->getMaterial();
            material->removeTexture(TextureLayer::Diffuse);
            material->addTexture(TextureLayer::Diffuse, _atlasTexture);
        }
        // The first chunk of each root, which lets the picking tree tell where one root's quads
        // begin.
        startIndices.push_back(static_cast<int>(chunkCursor));
        _rootComponents[index]->updateVertexData(index, _vertexData, chunks, chunkCursor,
                                                 quadCursor);
        // Measured from where the renderable was opened. Roots with 3 and 2 quads sharing one
        // renderable give it length 18, then 30; with one each, the second has offset 18 and
        // length 12.
        renderable->setIndexLength(quadCursor * kQuadIndexCount - renderable->getIndexOffset());
    }
    if (quadCursor != 0) {
        mesh.getVertices(graphics::buffer::VertexSemantic::Position)
            ->upload(*_vertexData, 0, quadCursor * kQuadVertexCount);
    }
    // Leftover chunks of an earlier, larger state are kept but not counted.
    mesh.setChunkMaxCount(static_cast<int>(chunkCursor));
    _updateBVH(startIndices);
}

void GuiBase::_updateAtlas() {
    _packer.reset();
    for (const Component& root : _rootComponents) {
        root->packBitmapResource(&_packer);
    }
    _packer.execute();
    const base::toolkit::SizeU size = _packer.getSize();
    // The host's images decide the atlas's size: past its bound, the GUI keeps its layout and
    // draws none of them until it changes.
    const bool fits = size.width <= kMaxAtlasSide && size.height <= kMaxAtlasSide;
    if (!fits) {
        common::log2Warn(common::kCoreTag,
                         "the images of GUI %s pack into %u x %u, past the %u a side of its atlas: "
                         "it is drawn without them",
                         getName().c_str(), size.width, size.height, kMaxAtlasSide);
    }
    // At least 1 by 1, so that a panel without images still has a texture to bind.
    const auto width = fits ? std::max(size.width, 1u) : 1u;
    const auto height = fits ? std::max(size.height, 1u) : 1u;
    if (!_atlasImage || _atlasImage->getWidth() != width || _atlasImage->getHeight() != height) {
        auto atlas = std::make_shared<image::ImageData>(width, height, image::PixelFormat::RGBA);
        atlas->fillColor(kAtlasClear);
        // Counted apart from the pictures from outside, whose room it would otherwise take.
        auto texture = _renderView->getGraphicsDevice()->createTexture2D(
            static_cast<int>(width), static_cast<int>(height), image::PixelFormat::RGBA, {}, true,
            &graphics::texture::MadeTextureMemory::process());
        // The image and its texture are kept together: where memory is too short for either, the
        // next pass makes both.
        _atlasImage = std::move(atlas);
        _atlasTexture = std::move(texture);
    }
    // The index runs through the packed rects across roots, so drawBitmapResource must take them
    // in the order packBitmapResource asked for them.
    std::uint32_t index = 0;
    const auto& rects = _packer.getPackRects();
    const std::shared_ptr<image::ImageData> none;
    for (const Component& root : _rootComponents) {
        index = root->drawBitmapResource(fits ? _atlasImage : none, rects, index);
    }
    _atlasTexture->upload(_atlasImage);
}

void GuiBase::_makeGraphicsBuffer(std::uint32_t quadCount) {
    scene::IMesh& mesh = _getMesh();
    graphics::device::IGraphicsDevice& device = *_renderView->getGraphicsDevice();
    const auto vertices = device.createVertexBuffer(
        graphics::buffer::VertexComponentPreset::GetP4N4(), graphics::BufferUsageType::StreamDraw,
        kQuadVertexCount * quadCount);
    _vertexData = std::make_shared<base::container::ByteArray>(vertices->getByteLength());

    // Two-byte indices reach 65536 vertices, which is 16384 quads at 4 vertices each.
    const auto indices =
        device.createIndexBuffer(graphics::DataType::UInt16, graphics::BufferUsageType::StreamDraw,
                                 kQuadIndexCount * quadCount);
    base::container::ByteArray indexData(indices->getByteLength());
    // The index pattern is the same for each quad whatever it shows, so it is written once here
    // and not on updates.
    geometry::serialization::PrimitiveData::FillSpriteQuadIndices(indexData, quadCount);
    indices->upload(indexData, 0, kQuadIndexCount * quadCount);
    mesh.setIndices(indices);
    mesh.setVertices(vertices);
}

// Measures the box around the visible roots after turn, scale and translation, in whole pixels
// with the fraction cut off. With no visible root the size stays 0 by 0.
void GuiBase::_updateScreenSize() {
    _viewSize = {0, 0};
    Vector2f min(std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    Vector2f max(std::numeric_limits<float>::min(), std::numeric_limits<float>::min());
    const scene::IMesh& mesh = _getMesh();
    bool measured = false;
    // The counts must agree, because the loop takes a renderable for each root by index.
    if (static_cast<int>(_renderableCount(_rootComponents.size())) != mesh.getRenderableCount()) {
        common::log2Error(common::kCoreTag,
                          "cannot calculate gui screen size. [Gui component count != renderable "
                          "count]");
    } else {
        const auto& renderables = mesh.getRenderables();
        for (std::size_t index = 0; index < _rootComponents.size(); ++index) {
            const auto& component = *_rootComponents[index];
            const IRenderable& renderable = *renderables[getRenderableIndex(index)];
            const Vector4f rotation = renderable.getParameter(EffectParameterType::PixelRotation);
            const Vector4f placement =
                renderable.getParameter(EffectParameterType::PixelTranslationScale);
            const Vector4f anchor = renderable.getParameter(EffectParameterType::PixelAnchor);
            const Vector2f& lo = component.getMinPoint();
            const Vector2f& hi = component.getMaxPoint();
            if (lo.x > hi.x || lo.y > hi.y) {
                continue;  // hidden: it drew nothing
            }
            measured = true;
            // A turn can bring any corner to the outside, so the four are moved one by one and the
            // box is taken around the results.
            for (const Vector2f corner : {lo, hi, Vector2f(lo.x, hi.y), Vector2f(hi.x, lo.y)}) {
                const Vector2f p = getBilboardGuiPosition(corner, rotation, placement, anchor);
                min = {std::min(min.x, p.x), std::min(min.y, p.y)};
                max = {std::max(max.x, p.x), std::max(max.y, p.y)};
            }
        }
        if (measured) {
            _viewSize = {static_cast<unsigned int>(std::abs(max.x - min.x)),
                         static_cast<unsigned int>(std::abs(max.y - min.y))};
        }
    }
    _updateAnchor(min);
}

// Writes one placement to the counted renderables, so that the roots move as one panel. The first
// root speaks for all: its origin and size decide where the panel hangs.
void GuiBase::updateViewTransform() {
    if (!_shape || _rootComponents.empty()) {
        return;
    }
    const float s = getDisplayScale();
    const component::GuiComponentBase& first = *_rootComponents.front();
    const Vector2f p =
        _getViewPositionFromOrigin(_viewTransform.position, first.getOrigin(), first.getViewSize());
    // From points to pixels: an anchor of (8, 4) at display scale 2 becomes (16, 8). The position
    // is scaled in _getViewPositionFromOrigin.
    const Vector2f a = _viewTransform.anchor * s;
    const scene::IMesh& mesh = _getMesh();
    const auto& renderables = mesh.getRenderables();
    for (int index = 0; index < mesh.getRenderableCount(); ++index) {
        IRenderable& renderable = *renderables[index];
        renderable.setParameter(EffectParameterType::PixelTranslationScale,
                                {p.x, p.y, _viewTransform.scale.x, _viewTransform.scale.y});
        renderable.setParameter(EffectParameterType::PixelAnchor, {a.x, a.y, 1.0f, 1.0f});
        renderable.setParameter(EffectParameterType::PixelRotation,
                                toVector(_viewTransform.orientation));
    }
    _engine->needDrawing();
}

Vector2f GuiBase::_getViewPositionFromOrigin(const Vector2f& position, const LayoutInfo& origin,
                                             const Vector2f& size) {
    const auto& view = _renderView->getVirtualViewport().getRectangle();
    const Vector2f p = position * getDisplayScale();
    const LayoutInfo& from = _viewTransform.positionOrigin;
    return {placeAlong(static_cast<std::uint32_t>(from.horizontal),
                       static_cast<std::uint32_t>(origin.horizontal), static_cast<float>(view.x),
                       static_cast<float>(view.width), p.x, size.x),
            placeAlong(static_cast<std::uint32_t>(from.vertical),
                       static_cast<std::uint32_t>(origin.vertical), static_cast<float>(view.y),
                       static_cast<float>(view.height), p.y, size.y)};
}

// The last two parts of SpriteSpace; the first two come from the viewport.
const Vector2f SpriteGuiBase::_spriteSpaceConstantCD(0.0f, 1.0f);
const Vector4f BillboardSpriteGuiBase::_spriteSpaceConstant(2.0f, -2.0f, 1.0f, 0.0f);

std::shared_ptr<physics::IBoundingVolumeHierachy> SpriteGuiBase::_createBVH() {
    return std::make_shared<physics::bvh::GuiBVHNode>(
        *_renderView, std::make_shared<physics::bound::AxisAlignedBoundingBox>());
}

std::shared_ptr<scene::IShape> SpriteGuiBase::_createShape() {
    return ShapeFactory::CreateShape();
}

void SpriteGuiBase::_updateBVH(const std::vector<int>& startIndices) {
    scene::IMesh& mesh = _getMesh();
    const auto& model = mesh.getPhysicsModel();
    // Start indices go only to a root of the billboard kind, and before setMesh, so that the build
    // can use them. For another kind the cast gives null and the step is skipped.
    if (auto* root = dynamic_cast<physics::bvh::BilboardGuiBvhNode*>(model->getRoot().get())) {
        root->setRootStartIndex(startIndices);
    }
    // Setting the mesh again builds the hierarchy over the chunks as they are now.
    model->setMesh(&mesh);
}

// The positions are already in pixels, so the matrix is the identity and SpriteSpace carries the
// viewport's size. It must run again when that size changes.
void SpriteGuiBase::updateSpriteTransform() {
    if (!_shape) {
        return;
    }
    const auto& viewport = _renderView->getViewport().getRectangle();
    const Vector4f space(static_cast<float>(viewport.width), static_cast<float>(viewport.height),
                         _spriteSpaceConstantCD.x, _spriteSpaceConstantCD.y);
    const scene::IMesh& mesh = _getMesh();
    const auto& renderables = mesh.getRenderables();
    for (int index = 0; index < mesh.getRenderableCount(); ++index) {
        renderables[index]->setMatrix(EffectParameterType::SpriteMatrix,
                                      math::Matrix4f::Identity());
        renderables[index]->setParameter(EffectParameterType::SpriteSpace, space);
    }
}

std::shared_ptr<physics::IBoundingVolumeHierachy> BillboardSpriteGuiBase::_createBVH() {
    return std::make_shared<physics::bvh::BilboardGuiBvhNode>(
        *_renderView, std::make_shared<physics::bound::AxisAlignedBoundingBox>());
}

// Kept in double and relative to the reference centre; the model matrix has to be shifted by the
// same centre before the two are multiplied.
math::Matrix4d BillboardSpriteGuiBase::GetProjectionView(const view::IRenderView& renderView) {
    const auto& camera = renderView.getSceneManager()->getCamera();
    return camera->getLense()->getProjectionTransform() * renderView.getReferenceViewMatrix();
}

void BillboardSpriteGuiBase::updateSpriteTransform() {
    if (_shape) {
        updateSpriteTransform(GetProjectionView(*_renderView));
    }
}

// Has to run again when the camera moves, since the matrix includes the camera;
// CustomInfoWindowManager calls it on PreDraw with one matrix for all its windows.
void BillboardSpriteGuiBase::updateSpriteTransform(const math::Matrix4d& projectionView) {
    if (!_shape) {
        return;
    }
    const math::Vector3d& centre = _renderView->getReferenceCenter();
    const scene::IMesh& mesh = _getMesh();
    const auto& renderables = mesh.getRenderables();
    for (int index = 0; index < mesh.getRenderableCount(); ++index) {
        IRenderable& renderable = *renderables[index];
        math::Matrix4d model = renderable.getModelTransform();
        // Subtracted in double before the cast to float: at 12,000,000 a float steps by whole
        // units, so a place of 12,000,000.25 would lose its quarter, while 0.25 from the centre
        // keeps it.
        model.setTranslation(model.getTranslation() - centre);
        renderable.setMatrix(EffectParameterType::SpriteMatrix,
                             math::Matrix4f(projectionView * model));
        renderable.setParameter(EffectParameterType::SpriteSpace, _spriteSpaceConstant);
    }
}

}  // namespace orvex::app::api::gui
