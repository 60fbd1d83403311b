#include "view/RenderView.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <utility>

#include "base/concurrency/MemoryBudget.h"
#include "base/toolkit/Clock.h"
#include "common/Log.h"
#include "content/IContentManager.h"
#include "geometry/GeometryManager.h"
#include "geometry/label/ILabelManager.h"
#include "graphics/device/GraphicsDeviceInfo.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/effect/IEffectTechnique.h"
#include "math/algebra/Quaternion.h"
#include "math/intersection/Ray.h"
#include "scene/factory/SceneManagerFactory.h"
#include "scene/node/camera/ICamera.h"
#include "scene/node/camera/lense/ILense.h"
#include "scene/terrain/CoverTable.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "scene/traverser/ShapeCollector.h"
#include "view/RenderTargetManager.h"
#include "view/RenderViewTouchManager.h"
#include "view/ScreenPoint.h"

namespace orvex::view {

namespace {

using base::toolkit::RectangleI;
using graphics::effect::ViewEffectParameterType;

/// How long a frame may spend on handing over finished loads.
constexpr std::uint32_t kDeliveryMilliseconds = 1;

/// How much longer a pixel counts on the ground, for each unit of the camera's tilt weight.
constexpr double kTiltStretch = 1.5;

/// The level at which the third component of "u_view_level" is 1.
constexpr float kUnitScaleLevel = 10.0f;

bool hasPixels(const RectangleI& rectangle) {
    return rectangle.width >= 1 && rectangle.height >= 1;
}

/// No device draws into a larger viewport, and the tiles that cover one would fill the memory.
RectangleI limitToDrawable(const RectangleI& rectangle) {
    constexpr int kLongestSide = 16384;
    constexpr int kFarthestOrigin = 1 << 24;
    return {std::clamp(rectangle.x, -kFarthestOrigin, kFarthestOrigin),
            std::clamp(rectangle.y, -kFarthestOrigin, kFarthestOrigin),
            std::clamp(rectangle.width, -kLongestSide, kLongestSide),
            std::clamp(rectangle.height, -kLongestSide, kLongestSide)};
}

/// Releases `owned`, if there is one, while its owner can still be asked for it; then drops it.
/// Releases `owned` once, and drops it: a release that throws (memory ran short) is one error
/// line, and what follows it is still released.
template <class T>
void releaseAndDrop(std::shared_ptr<T>& owned, const char* what) noexcept {
    if (const auto held = std::exchange(owned, nullptr)) {
        try {
            held->release();
        } catch (const std::exception& error) {
            common::log2Error(common::kCoreTag, "can't release the view's %s: %s", what,
                              error.what());
        } catch (...) {
            common::log2Error(common::kCoreTag, "can't release the view's %s", what);
        }
    }
}

}  // namespace

RenderView::RenderView(std::string name, graphics::device::IGraphicsDevice* device,
                       const content::ContentManagerOption& option,
                       std::shared_ptr<geometry::font::IFontManager> fontManager,
                       std::shared_ptr<content::asset::AssetManager> assetManager)
    : _name(std::move(name)),
      _device(device),
      _contentManagerOption(option),
      _fontManager(std::move(fontManager)),
      _assetManager(std::move(assetManager)),
      _effectParameters{{ViewEffectParameterType::ViewInfo, {1.0f, 1.0f, 1.0f, 1.0f}},
                        {ViewEffectParameterType::ViewLevel, {1.0f, 1.0f, 1.0f, 1.0f}},
                        {ViewEffectParameterType::DimmedColor, {1.0f, 1.0f, 1.0f, 0.0f}}} {}

RenderView::~RenderView() {
    try {
        release();
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag, "can't release the view %s: %s", _name.c_str(),
                          error.what());
    } catch (...) {
        common::log2Error(common::kCoreTag, "can't release the view %s", _name.c_str());
    }
}

void RenderView::initialize() {
    setEffectParameter(ViewEffectParameterType::ViewScale, {1.0f, 1.0f, 1.0f, 1.0f});
    _touchManager = std::make_shared<RenderViewTouchManager>(*this);
    if (_device->getInfo().renderer.deviceType == graphics::device::GraphicsDeviceType::OpenGLES) {
        _renderTargetManager = std::make_shared<RenderTargetManager>(_name, _device);
    }
    _defaultCollector = std::make_shared<scene::traverser::ShapeCollector>();
    setEffectTechnique(_device->createEffectTechnique());

    _sceneManager = scene::factory::CreateDefaultSceneManager(this, nullptr);
    _sceneManager->initialize();
    _geometryManager = geometry::factory::CreateGeometryManager(this, _fontManager);
    _geometryManager->initialize();

    _contentManager =
        content::factory::CreateAsyncContentManager(_contentManagerOption, _assetManager);
    _contentManager->initialize();
    _contentManager->setExcutionTime(kDeliveryMilliseconds);
    _contentDelivered = _contentManager->subscribe(content::ContentEventType::Delivered, this,
                                                   &RenderView::needDrawingAtNextFrame);
    _sceneManager->setContentManager(_contentManager);

    _watchCamera();
    _sceneManager->update();
}

void RenderView::release() {
    _releasing = true;
    // A listener of the frame's events may release the view while its labels are being placed.
    if (_geometryManager && _geometryManager->isExtracting()) {
        _geometryManager->endExtraction(nullptr);
    }
    if (_sceneManager) {
        _sceneManager->disableAllLayer();
    }
    // Its workers use the styles and the terrain, so they stop before those go.
    releaseAndDrop(_contentManager, "content manager");
    _contentDelivered.reset();
    _cameraMoved.reset();
    _watchedCamera.reset();

    if (_renderTargetManager) {
        _renderTargetManager->release();
    }
    _collectors.release();
    releaseAndDrop(_geometryManager, "geometry manager");
    releaseAndDrop(_sceneManager, "scene manager");
    if (_technique) {
        _technique->setOperationListener(nullptr);
    }
    releaseAndDrop(_technique, "technique");
}

bool RenderView::isValid() const {
    return _visible && hasPixels(_viewport.getRectangle());
}

void RenderView::updateScene() {
    if (!_sceneManager) {
        return;
    }
    // What the view's layers and readers reserve and hold is counted in its room.
    const base::concurrency::MemoryBudget::ForRoom inRoom(static_cast<const IRenderView*>(this));
    if (_owedViewport) {
        const RectangleI owed = *_owedViewport;
        setViewport(owed);
    }
    if (_owedVirtualViewport) {
        _tellKept(RenderViewEventType::VirtualViewportChanged, _owedVirtualViewport);
    }
    if (_owedVisibility) {
        _tellKept(RenderViewEventType::VisibilityChanged, _owedVisibility);
    }
    _watchCamera();
    if (isValid()) {
        _expectLabels();
        _updateViewInfo();
        _sceneManager->update();
        // The update has chosen the level, which after a jump is far from the previous one.
        _updateViewInfo();
        // A layer may have tiles to ask for by a time, which no change of the camera or content
        // may come to draw a frame for.
        if (const auto& terrain = _sceneManager->getTerrain();
            terrain && terrain->getCover().takeLookDue(base::toolkit::Clock::SteadyNow())) {
            needDrawingAtNextFrame();
        }
        _dispatch(RenderViewEventType::SceneUpdated);
    }
    if (_contentManager) {
        _expectLabels();
        _contentManager->excute();
    }
    _expectLabels();
    // A tile that went, as its content was taken away, may have left room for one that waits, as
    // may a frame that may draw more, once another view has gone or shows fewer places.
    if (const auto& terrain = _sceneManager ? _sceneManager->getTerrain() : nullptr; terrain) {
        const bool turnsDue = terrain->getCover().takeTurnsDue();
        if (terrain->getCover().takeFrameGrown() || turnsDue) {
            needDrawingAtNextFrame();
        }
    }
}

void RenderView::draw(bool first) {
    if (!_sceneManager) {
        return;
    }
    const base::concurrency::MemoryBudget::ForRoom inRoom(static_cast<const IRenderView*>(this));
    _needDrawing = false;
    _drawAgain = false;
    _collectors.clear();
    // The labels are placed on a thread of their own, where the technique says when its passes
    // come: from when the layers that they read have chosen their tiles, while the rest of the
    // scene is gathered and the passes before theirs draw.
    std::optional<LabelExtraction> labels;
    if (_techniqueAnnouncesOperations) {
        _sceneManager->extractScene(&_collectors, [this, &labels] { labels.emplace(*this); });
    } else {
        _sceneManager->extractScene(&_collectors);
        labels.emplace(*this);
    }
    // A tile whose turn at its place came while the layers chose, after its own layer had chosen,
    // is drawn in the next frame.
    if (const auto& terrain = _sceneManager->getTerrain();
        terrain && terrain->getCover().takeTurnsDue()) {
        needDrawingAtNextFrame();
    }

    const scene::ICamera& camera = _getCamera();
    _referenceCenter = camera.getAbsolutePosition();
    _referenceViewMatrix = camera.getViewTransform();
    _referenceViewMatrix.setTranslation(math::Vector3d::Zero());

    _dispatch(RenderViewEventType::PreDraw);
    _technique->render(first);
    if (std::exchange(_drawAgain, false)) {
        _needDrawing = true;
    }
    labels->end();
    _dispatch(RenderViewEventType::PostDraw);
}

RenderView::LabelExtraction::LabelExtraction(RenderView& view) : _view(view) {
    geometry::IGeometryManager& manager = *view._geometryManager;
    if (!view._techniqueAnnouncesOperations) {
        manager.extractScene(&view._collectors);
        return;
    }
    view._labelLayerId = manager.getLabelManager()->getId();
    manager.beginExtraction();
}

RenderView::LabelExtraction::~LabelExtraction() {
    // Only where drawing threw: the labels' thread must be done with the view before it goes on.
    try {
        end();
    } catch (...) {
        common::log2Error(common::kCoreTag, "label extraction failed after a failed draw");
    }
}

void RenderView::LabelExtraction::end() const {
    // A listener of the frame's events may have released the view.
    const auto& manager = _view._geometryManager;
    if (manager && manager->isExtracting()) {
        manager->endExtraction(&_view._collectors);
    }
}

void RenderView::_onOperation(const graphics::effect::IGraphicsCommand& operation) {
    if (!_geometryManager || !_geometryManager->isExtracting() || operation.isCommand()) {
        return;
    }
    const auto* pass = dynamic_cast<const graphics::effect::IEffectPass*>(&operation);
    if (!pass) {
        return;
    }
    const auto drawsLabels = [this](const graphics::effect::IEffectPass::LayerInfo& layer) {
        return layer.name == _labelLayerId ||
               layer.name == geometry::label::ILabelManager::kBackgroundId;
    };
    if (std::ranges::any_of(pass->getLayerInfos(), drawsLabels)) {
        _geometryManager->endExtraction(&_collectors);
    }
}

void RenderView::clearArea(bool first) {
    if (!_technique) {
        return;
    }
    _needDrawing = false;
    _drawAgain = false;
    _collectors.clear();
    _dispatch(RenderViewEventType::PreDraw);
    _technique->renderEmpty(first);
    _dispatch(RenderViewEventType::PostDraw);
}

void RenderView::setVisible(bool visible) {
    if (visible == _visible && !_owedVisibility) {
        return;
    }
    _visible = visible;
    needDrawingAtNextFrame();
    _tellKept(RenderViewEventType::VisibilityChanged, _owedVisibility);
}

math::Vector3d RenderView::project(const math::Vector3d& position) const {
    const math::Vector3d device = _getCamera().project(position);
    const RectangleI& viewport = _viewport.getRectangle();
    return {viewport.width * (1.0 + device.x) * 0.5, viewport.height * (1.0 - device.y) * 0.5,
            device.z};
}

math::Vector2d RenderView::project2d(const math::Vector3d& position) const {
    return project(position).xy();
}

void RenderView::unproject(math::Rayd* ray, const math::Vector2d& point) const {
    const math::Vector3d device = toDeviceCoordinates(point, _viewport.getRectangle());
    const scene::ICamera& camera = _getCamera();
    const scene::ILense& lense = *camera.getLense();
    const math::Vector3d offset = camera.unproject(device);
    if (lense.getType() == scene::node::camera::lense::LenseType::Orthogonal) {
        ray->origin = camera.getAbsolutePosition() + offset;
        ray->direction = -camera.getAbsoluteOrientation().getAxisZ();
    } else {
        ray->origin = camera.getAbsolutePosition();
        ray->direction = offset.normalizedCopy();
    }
    ray->updateRayProperties();
    ray->farDistance = lense.getFar();
    setPickArea(*ray, point, _getDisplayScale());
}

math::Vector3d RenderView::getViewPosition(const math::Vector2d& point) const {
    const auto& terrain = _sceneManager->getTerrain();
    if (!terrain) {
        return {};
    }
    math::Rayd ray;
    unproject(&ray, point);
    return terrain->getTerrainCoordinate(ray);
}

math::Vector3d RenderView::getViewCenterPosition() const {
    const RectangleI& viewport = _viewport.getRectangle();
    return getViewPosition({viewport.width * 0.5, viewport.height * 0.5});
}

void RenderView::setViewport(const RectangleI& wanted) {
    const RectangleI rectangle = limitToDrawable(wanted);
    if (rectangle == _viewport.getRectangle() && !_owedViewport) {
        return;
    }
    const scene::ITileSystem* tileSystem = _findTileSystem();
    const std::int32_t level =
        tileSystem ? tileSystem->getLevelAtHeight(_getCamera().getAbsolutePosition().z) : 0;

    _viewport.setRectangle(rectangle);
    try {
        if (_sceneManager && hasPixels(rectangle)) {
            _updateViewSizeData(rectangle);
            if (_renderTargetManager) {
                _renderTargetManager->resizeRenderTarget(_viewport);
            }
            _device->onViewportChanged(*this);
        }
        _virtualViewport.setRectangle(_viewport.getLocalMarginedViewport(0));
        _dispatch(RenderViewEventType::ViewportChanged, level);
        _owedViewport.reset();
    } catch (const std::bad_alloc&) {
        // The same rectangle would find itself taken: it is taken again whole at the next update,
        // so that the render targets and every listener have it.
        _owedViewport = wanted;
        throw;
    }
}

void RenderView::setVirtualViewport(const RectangleI& rectangle) {
    _virtualViewport.setRectangle(rectangle);
    _tellKept(RenderViewEventType::VirtualViewportChanged, _owedVirtualViewport);
}

void RenderView::_tellKept(RenderViewEventType type, bool& owed) {
    try {
        _dispatch(type);
        owed = false;
    } catch (const std::bad_alloc&) {
        // The change is kept; those that did not hear it hear it again at the next update.
        owed = true;
        throw;
    }
}

void RenderView::setEffectTechnique(
    const std::shared_ptr<graphics::effect::IEffectTechnique>& technique) {
    if (_technique && _technique != technique) {
        _technique->setOperationListener(nullptr);
    }
    _technique = technique;
    _technique->setRenderer(this);
    _techniqueAnnouncesOperations = _technique->setOperationListener(
        [this](const graphics::effect::IGraphicsCommand& operation) { _onOperation(operation); });
    if (_renderTargetManager) {
        _renderTargetManager->replaceScreenTargets(_technique->getScreenTargets(), _viewport);
    }
}

void RenderView::setSceneManager(const std::shared_ptr<scene::ISceneManager>& manager) {
    _sceneManager = manager;
    _sceneManager->setRenderView(this);
}

scene::IShapeCollector* RenderView::getShapeCollector(const std::string& name) const {
    scene::IShapeCollector* collector = _collectors.find(name);
    return collector ? collector : _defaultCollector.get();
}

graphics::LenseState RenderView::getLenseState() const {
    const scene::ILense& lense = *_getCamera().getLense();
    return {.projection = lense.getProjectionTransform(),
            .fov = lense.getFov(),
            .aspectRatio = lense.getAspectRatio(),
            .near = lense.getNear(),
            .far = lense.getFar(),
            .useFovY = lense.getUseFovY()};
}

math::Vector4f RenderView::getEffectParameter(ViewEffectParameterType type) const {
    const auto found = _effectParameters.find(type);
    return found != _effectParameters.end() ? found->second : math::Vector4f::Zero();
}

void RenderView::setEffectParameter(ViewEffectParameterType type, const math::Vector4f& value) {
    _effectParameters[type] = value;
}

RenderView::Renderables RenderView::getCollectedRenderables(const std::string& layerName) const {
    const scene::IShapeCollector* collector = _collectors.find(layerName);
    return collector ? collector->getRenderables() : Renderables();
}

std::shared_ptr<graphics::device::IRenderTarget> RenderView::getScreenRenderTarget(
    std::uint32_t index) const {
    return _renderTargetManager ? _renderTargetManager->getScreenRenderTarget(index) : nullptr;
}

scene::ICamera& RenderView::_getCamera() const {
    return *_sceneManager->getCamera();
}

scene::ITileSystem* RenderView::_findTileSystem() const {
    if (!_sceneManager || !_sceneManager->getTerrain()) {
        return nullptr;
    }
    return _sceneManager->getTerrain()->getTileSystem().get();
}

float RenderView::_getDisplayScale() const {
    return _device->getInfo().display.displayScale;
}

void RenderView::_dispatch(RenderViewEventType type, std::int32_t detail) {
    dispatch(base::event::Event(this, type, detail));
}

void RenderView::_expectLabels() {
    if (_needDrawing && _techniqueAnnouncesOperations && isValid() && _geometryManager) {
        _geometryManager->expectExtraction();
    }
}

void RenderView::_watchCamera() {
    const auto& camera = _sceneManager->getCamera();
    if (camera == _watchedCamera) {
        return;
    }
    if (std::exchange(_watchedCamera, camera)) {
        needDrawingAtNextFrame();
    }
    _cameraMoved = camera->subscribe(scene::node::NodeEventType::TransformUpdated, this,
                                     &RenderView::needDrawingAtNextFrame);
}

/// The field of view always spans the longer side, so turning the device does not zoom.
void RenderView::_updateViewSizeData(const RectangleI& rectangle) {
    scene::ICamera& camera = _getCamera();
    const double shortSide = std::min(rectangle.width, rectangle.height);
    camera.getLense()->setUseFovY(rectangle.width <= rectangle.height);
    camera.getLense()->setAspectRatio(shortSide / rectangle.getMaxSideLength());
    camera.updateTransform();
    if (scene::ITileSystem* tileSystem = _findTileSystem()) {
        tileSystem->calculateHeightPerLevel();
    }
}

void RenderView::_updateViewInfo() {
    const scene::ICamera& camera = _getCamera();
    const double height = camera.getAbsolutePosition().z;
    const double stretch = camera.getTiltWeight() * kTiltStretch + 1.0;
    const double halfSide = _viewport.getRectangle().getMaxSideLength() * 0.5;
    _distancePerPixel =
        static_cast<float>(camera.getLense()->getTanWeight() * height / halfSide * stretch);

    const scene::ITileSystem* tileSystem = _findTileSystem();
    if (!tileSystem) {
        return;
    }
    const auto& info = *tileSystem->getTileInfoPerLevel(tileSystem->getCurrentLevel());
    setEffectParameter(ViewEffectParameterType::ViewInfo,
                       {_distancePerPixel, _getDisplayScale(),
                        static_cast<float>(info.unitsPerPixel * stretch), 1.0f});
    if (info.tileCount > 0) {
        _updateViewLevel(*tileSystem, height);
    }
}

/// Shaders get the level as a fraction that is whole in the middle of a level's band of heights.
void RenderView::_updateViewLevel(const scene::ITileSystem& tileSystem, double cameraHeight) {
    const std::int32_t current = tileSystem.getCurrentLevel();
    const double top = tileSystem.getTileInfoPerLevel(current)->height;
    const double bottom = tileSystem.getTileInfoPerLevel(current + 1)->height;

    double level = current;
    if (top != bottom) {
        const double maxLevel = _sceneManager->getTerrain()->getOption().max_level;
        level = std::min(level + (cameraHeight - top) / (bottom - top) - 0.5, maxLevel);
    }
    const auto fraction = static_cast<float>(level);
    const float whole = std::floor(fraction);
    setEffectParameter(ViewEffectParameterType::ViewLevel,
                       {whole, fraction, std::exp2(kUnitScaleLevel - whole), 1.0f});
}

}  // namespace orvex::view
