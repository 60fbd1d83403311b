/*
 * Draws a bar whose length on the screen stands for a rounded ground distance, and fades it in and
 * out as the camera is used. `ScaleBarGui` prepares a distance and a label picture per terrain
 * level; when the camera's height changes, it picks the level, measures the distance in screen
 * pixels and stretches the body piece to match. `ScaleBar` owns the fade states, which a listener
 * on engine updates steps along while it refits the panel. That listener is dropped once the bar
 * has faded out, so whatever brings the bar back must subscribe again.
 */
#include "app/api/gui/ScaleBar.h"

#include <cmath>
#include <cstdio>

#include "app/IAppEngine.h"
#include "app/IViewManager.h"
#include "app/api/gui/GuiLayerBase.h"
#include "app/api/gui/component/Bitmap.h"
#include "app/event/IAppEventManager.h"
#include "content/asset/AssetManager.h"
#include "geometry/font/TextField.h"
#include "graphics/renderable/IRenderable.h"
#include "image/ImageData.h"
#include "math/intersection/Intersection.h"
#include "math/intersection/Ray.h"
#include "math/primitive/Plane.h"
#include "scene/ISceneManager.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/camera/ICamera.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/ITileSystem.h"
#include "scene/terrain/TerrainOption.h"
#include "view/IRenderView.h"
#include "view/RenderViewEvent.h"

namespace orvex::app::api::gui {

using graphics::effect::EffectParameterType;
using math::interpolation::InterpolationMethod;

namespace {

constexpr char kBodyImage[] = "svc/images/gui/bitmap/scalebar_body.png";
constexpr char kLeftImage[] = "svc/images/gui/bitmap/scalebar_left.png";
constexpr char kRightImage[] = "svc/images/gui/bitmap/scalebar_right.png";
constexpr char kLabelFont[] = "default";
constexpr std::uint32_t kLabelSize = 20;
constexpr image::Color kLabelColor(0x121212FFu);
constexpr image::Color kLabelStrokeColor(0xFFFFFFFFu);
constexpr image::Color kTransparentWhite(0xFFFFFF00u);
/// Points between the label and the bar.
constexpr float kLabelGap = 4.0f;
constexpr int kZOrder = 1000;
constexpr math::Vector2f kPosition(25.0f, 25.0f);
/// Before the first fit, and after a show or a resize: no height matches them.
constexpr double kNoHeight = -10000.0;
constexpr std::int32_t kNoLevel = -10;

/// The gestures that make the bar appear by default.
constexpr GestureType kLinkageGestures[] = {GestureType::OneFingerDoubleTap,
                                            GestureType::TwoFingerSingleTap, GestureType::Zoom,
                                            GestureType::TapAndPan};

// The usual round is Hidden, FadingIn, Shown, FadingOut and back to Hidden. A tilt can cut a
// fade-in or a display short, and a linked gesture can turn FadingOut back to FadingIn.
enum FadeState : std::uint32_t { Hidden = 0, FadingIn = 1, Shown = 2, FadingOut = 3 };

float widthOf(const std::shared_ptr<component::Bitmap>& piece) {
    return piece ? piece->getViewSize().x : 0.0f;
}

float imageWidth(const std::shared_ptr<component::Bitmap>& piece) {
    return piece && piece->getImage() ? static_cast<float>(piece->getImage()->getWidth()) : 0.0f;
}

}  // namespace

// Rounds down to a multiple of a step chosen by size: 1780 gives 1500, 499 gives 250 and 37 gives
// 30. The last step of 500 serves values below 6, whose remainder is the value itself, so they
// drop to 0 and come out as 1. The result is never below 1.
int ScaleBarGui::RoundDistance(int metres) {
    const int step = metres >= 500  ? 500
                     : metres > 250 ? 250
                     : metres > 100 ? 100
                     : metres > 50  ? 50
                     : metres > 30  ? 30
                     : metres > 10  ? 10
                     : metres >= 6  ? 5
                                    : 500;
    const int rounded = metres - metres % step;
    return rounded < 2 ? 1 : rounded;
}

// Kilometres show one decimal, cut and not rounded, and lose it when whole: 1500 gives "1.5km",
// 2000 gives "2km" and 1299 would give "1.2km".
std::string ScaleBarGui::FormatDistance(int metres) {
    char text[32];
    if (metres < 1000) {
        std::snprintf(text, sizeof text, "%dm", metres);
    } else if (metres % 1000 == 0) {
        std::snprintf(text, sizeof text, "%dkm", metres / 1000);
    } else {
        std::snprintf(text, sizeof text, "%d.%dkm", metres / 1000, metres % 1000 / 100);
    }
    return text;
}

std::shared_ptr<component::Bitmap> ScaleBarGui::_makePiece(
    const std::string& id, std::shared_ptr<image::ImageData> image) {
    auto piece = std::make_shared<component::Bitmap>(this, id);
    piece->setImage(std::move(image));
    // The bottom right corner is the reference point, which is why `updateViewTransform` places
    // the pieces from right to left.
    piece->setOrigin({Vertical::Bottom, Horizontal::Right});
    return piece;
}

void ScaleBarGui::_doInitialize() {
    // Runs first, so that the label can start with a picture; without a terrain it starts with
    // none.
    _makePerLevelInfo();
    auto& assets = *_renderView->getAssetManager();
    _body = _makePiece("body", assets.getImageDataResource(kBodyImage, false));
    _leftCap = _makePiece("left", assets.getImageDataResource(kLeftImage, false));
    _rightCap = _makePiece("right", assets.getImageDataResource(kRightImage, false));
    _label = _makePiece("label", _labelImages.empty() ? nullptr : _labelImages.front());
    // `updateViewTransform` addresses the renderables by this order, so a change here needs the
    // same change in its placements.
    for (const auto& piece : {_rightCap, _body, _leftCap, _label}) {
        addRootComponent(piece);
    }
}

void ScaleBarGui::_doShow() {
    _makePerLevelInfo();
    // Forgets the last fit, since otherwise an unchanged height would make `updateScaleBar` return
    // at once.
    _resetPrevDate();
    updateScaleBar();
}

void ScaleBarGui::_resetPrevDate() {
    _lastHeight = kNoHeight;
    _lastLevel = kNoLevel;
}

// Rebuilds the distances and labels when the terrain's highest level or tile size differs from the
// last run; otherwise the stored ones stand. Both lists are indexed by level, so they must grow
// together.
void ScaleBarGui::_makePerLevelInfo() {
    const auto& terrain = _renderView->getSceneManager()->getTerrain();
    if (!terrain || !terrain->getTileSystem()) {
        return;
    }
    const scene::TerrainOption& option = terrain->getOption();
    const auto tileSize = static_cast<std::int32_t>(option.visible_tile_resolution);
    if (option.max_level == _maxLevel && tileSize == _tileSize) {
        return;
    }
    _labelImages.clear();
    _levelDistances.clear();
    _maxLevel = option.max_level;
    _tileSize = tileSize;
    const float s = getDisplayScale();

    geometry::font::TextField field(_engine->getFontManager());
    field.setFont(kLabelFont);
    field.setSize(kLabelSize);
    field.setColor(kLabelColor);
    field.setStroke(1);
    field.setStrokeColor(kLabelStrokeColor);
    const scene::ITileSystem& tiles = *terrain->getTileSystem();
    for (std::int32_t level = 0; level <= _maxLevel; ++level) {
        const double metresPerPixel = tiles.getTileInfoPerLevel(level)->unitsPerPixel;
        // The ground that the bar's nominal length covers at this level, then rounded: a length of
        // 60 at 4 metres per pixel and a display scale of 2 covers 480 metres, which is labelled
        // 250m.
        const int distance =
            RoundDistance(static_cast<int>(std::round(_barLength * metresPerPixel * s)));
        // Kept as a vector along x, so that `updateScaleBar` can turn it with the camera.
        _levelDistances.emplace_back(distance, 0.0, 0.0);
        field.setText(std::string_view(FormatDistance(distance)));
        const base::toolkit::SizeU size = field.getPixelSize();
        auto image = std::make_shared<image::ImageData>(
            std::max(size.width, 1u), std::max(size.height, 1u), image::PixelFormat::RGBA);
        image->fillColor(kTransparentWhite);
        field.drawBitmap(image.get(), {0, 0});
        _labelImages.push_back(std::move(image));
    }
}

void ScaleBarGui::updateScaleBar() {
    const scene::ICamera& camera = *_renderView->getSceneManager()->getCamera();
    // Fractions are cut off: a drift from 250.2 to 250.9 counts as no change and keeps the last
    // fit.
    const double height = std::trunc(camera.getAbsolutePosition().z);
    if (height == _lastHeight) {
        return;
    }
    const auto& terrain = _renderView->getSceneManager()->getTerrain();
    if (!terrain || !terrain->getTileSystem()) {
        return;
    }
    const std::int32_t level = terrain->getTileSystem()->getLevelAtHeight(height);
    if (level < 0 || static_cast<std::size_t>(level) >= _levelDistances.size()) {
        return;
    }

    // The ground at the panel's position values, and one bar distance to its west.
    const math::Vector2f& at = getViewPosition();
    math::Rayd ray;
    _renderView->unproject(&ray, {at.x, at.y});
    double t = 0.0;
    if (!math::Intersectiond::Intersect(&t, ray, math::Planed::ZUpPlane())) {
        return;
    }
    const math::Vector3d ground = ray.getPoint(t);
    // The camera's orientation turns the distance vector, so the measured stretch follows the
    // screen's horizontal axis when the map is rotated.
    const math::Vector3d west = ground - camera.getAbsoluteOrientation() * _levelDistances[level];
    const double x2 = _renderView->project(west).x;
    const float bodyWidth = widthOf(_body);
    if (bodyWidth > 0.0f) {
        // The caps keep their widths and the body fills the rest: a stretch of 180 pixels with two
        // caps of 10 and a body of 40 gives 160 / 40 = 4.
        const auto bodyScale =
            static_cast<float>(((at.x - x2) - widthOf(_leftCap) - widthOf(_rightCap)) / bodyWidth);
        setViewScale({bodyScale, getViewScale().y});
    }

    if (level != _lastLevel) {
        _label->setImage(_labelImages[level]);
        invalidate();
        _lastLevel = level;
    }
    // Kept only once the panel is drawn for them: where memory was too short for it, the next fit
    // tries again with the camera still.
    _lastHeight = height;
    updateViewTransform();
    updateSpriteTransform();
    _engine->needDrawing();
}

void ScaleBarGui::updateViewTransform() {
    if (!_rightCap || _getMesh().getRenderableCount() < 4) {
        return;
    }
    const float s = getDisplayScale();
    const float bodyScale = getViewScale().x;
    const math::Vector2f size(_barLength * s, _label->getViewSize().y + _body->getViewSize().y);
    const math::Vector2f p =
        _getViewPositionFromOrigin(getViewPosition(), _rightCap->getOrigin(), size);
    const float x1 = p.x - imageWidth(_leftCap) * s;
    const float bodyHeight =
        _body->getImage() ? static_cast<float>(_body->getImage()->getHeight()) : 0.0f;
    // In root order: right cap, body, left cap, label. The first two values place a piece and the
    // last two scale it; only the body is stretched. With a body picture 10 high and a display
    // scale of 2, the label's y is (10 + 4) * 2 = 28 pixels less than the bar's.
    const math::Vector4f placements[] = {
        {p.x, p.y, 1.0f, 1.0f},
        {x1, p.y, bodyScale, 1.0f},
        {x1 - imageWidth(_body) * s * bodyScale, p.y, 1.0f, 1.0f},
        {p.x, p.y - (bodyHeight + kLabelGap) * s, 1.0f, 1.0f},
    };
    for (std::size_t index = 0; index < std::size(placements); ++index) {
        getRenderable(index)->setParameter(EffectParameterType::PixelTranslationScale,
                                           placements[index]);
    }
    _engine->needDrawing();
}

ScaleBar::ScaleBar(IAppEngine* engine, view::IRenderView* renderView, IInternalLayer* layer)
    : SystemSprite(engine, renderView, layer, kId, kZOrder, "scale bar") {
    _viewTransform.position = kPosition;
    _viewTransform.positionOrigin = {Vertical::Bottom, Horizontal::Right};
}

scene::ICamera& ScaleBar::_camera() const {
    return *_renderView->getSceneManager()->getCamera();
}

void ScaleBar::_makePanel() {
    auto panel = std::make_shared<ScaleBarGui>(_engine, _renderView, getId());
    panel->setLayer(_layer->getLayer());
    panel->initialize();
    panel->setClickable(true);
    panel->setZOrder(_zOrder);
    panel->setViewPositionOrigin(_viewTransform.positionOrigin);
    panel->setViewPosition(_viewTransform.position);
    panel->setAlpha(_alpha);
    _panel = std::move(panel);
}

void ScaleBar::_doInitialize() {
    _moveListener = std::make_shared<base::event::EventDelegate>(
        [this](const base::event::Event& event) { onBeginMove(event); });
    // Set before `_makePanel`, which copies it to the panel: the bar starts unseen.
    _alpha = 0.0f;
    setFadeInOutOption(_fadeOption);
    for (const GestureType type : kLinkageGestures) {
        addLinkageGesture(type);
    }
    _makePanel();
}

void ScaleBar::_doRelease() {
    // Hiding first takes off the subscriptions and the move listener, whose lambda holds a bare
    // pointer to this object.
    _doHide();
    _releasePanel();
}

void ScaleBar::setFadeInOutOption(const FadeInOutOption& option) {
    _fadeOption = option;
    _fadeIn.setOption({.duration = option.fadeInTime,
                       .startValue = 0.0f,
                       .endValue = 1.0f,
                       .method = InterpolationMethod::CubicOut});
    _fadeOut.setOption({.duration = option.fadeOutTime,
                        .startValue = 1.0f,
                        .endValue = 0.0f,
                        .method = InterpolationMethod::CubicIn});
}

void ScaleBar::setAutoDisappear(bool enable) {
    if (enable == _autoDisappear) {
        return;
    }
    _autoDisappear = enable;
    _fadeState = Hidden;
    // The state was just set to Hidden, so a shown, untilted bar at full alpha becomes Shown again
    // with a fresh display time, after which it fades out.
    if (enable && _alpha > 0.0f) {
        _updateTiltState();
    }
    // A bar that has faded out has no frame listener to bring it back.
    if (!enable && _shown && isEnable()) {
        _listenToFrames();
        _engine->needDrawing();
    }
}

void ScaleBar::_doShow() {
    if (!_ensurePanel()) {
        return;
    }
    _panel->show();
    _listenToFrames();
    _resize = _renderView->subscribe(view::RenderViewEventType::ViewportChanged, this,
                                     &ScaleBar::onResizeViewport);
    if (const auto& viewManager = _engine->getViewManager(*_renderView)) {
        viewManager->getAppEventManager()->addEventListener(
            event::AppEventCategory::Camera,
            base::event::ToEventType(event::CameraApplicationEventType::MoveStarted),
            _moveListener);
    }
    _tilt = _camera().subscribe(scene::node::camera::CameraEventType::TiltChanged, this,
                                &ScaleBar::onChangedCameraTilting);
    _updateTiltState();
    // With auto-disappear the bar starts hidden, undoing the fade-in that the tilt update may just
    // have begun; a linked gesture or a change of height then brings it up.
    if (_autoDisappear) {
        _setAlpha(0.0f);
        _fadeState = Hidden;
        _fadeIn.stop();
    }
}

void ScaleBar::_doHide() {
    _frame.reset();
    _resize.reset();
    _tilt.reset();
    if (_engine) {
        if (const auto& viewManager = _engine->getViewManager(*_renderView)) {
            viewManager->getAppEventManager()->removeEventListener(
                event::AppEventCategory::Camera,
                base::event::ToEventType(event::CameraApplicationEventType::MoveStarted),
                _moveListener);
        }
    }
    _fadeState = Hidden;
    if (_panel) {
        _panel->hide();
    }
}

void ScaleBar::_listenToFrames() {
    _frame = _engine->subscribe(AppEngineEventType::PostUpdate, this, &ScaleBar::onCameraUpdated);
}

void ScaleBar::_setAlpha(float alpha) {
    _alpha = alpha;
    if (_panel) {
        _panel->setAlpha(alpha);
    }
}

// Goes on from the present alpha instead of from zero: alpha 0.25 with a fade-in time of 400
// starts at 100. At full alpha there is nothing to fade, so the display timer starts over and the
// bar stays longer.
void ScaleBar::_resumeFadeIn() {
    if (_alpha == 1.0f) {
        _fadeState = Shown;
        _displayTimer.start();
    } else {
        _fadeState = FadingIn;
        _fadeIn.setElapsedTime(static_cast<std::uint32_t>(_alpha * _fadeOption.fadeInTime));
        _fadeIn.start();
    }
}

void ScaleBar::_updateTiltState() {
    _tilted = _camera().isTilt();
    if (!_shown) {
        return;
    }
    if (!_tilted) {
        // A fade-out that ended dropped the frame listener, so it must be back before the fade can
        // advance.
        if (_fadeState == Hidden) {
            _listenToFrames();
        }
        _resumeFadeIn();
    } else if (_fadeState != Hidden) {
        // A tilted camera sends a visible bar out. The fade-out starts from how far the bar is
        // already gone: alpha 0.75 with a fade-out time of 400 starts at 100.
        _fadeState = FadingOut;
        _fadeOut.setElapsedTime(
            static_cast<std::uint32_t>((1.0f - _alpha) * _fadeOption.fadeOutTime));
        _fadeOut.start();
    }
}

void ScaleBar::onChangedCameraTilting() {
    _updateTiltState();
    _engine->needDrawing();
}

void ScaleBar::onBeginMove(const base::event::Event& event) {
    if (!_linkageGestures.contains(static_cast<GestureType>(event.detail)) || !_shown || _tilted ||
        !_panel) {
        return;
    }
    if (_fadeState == Hidden) {
        // Fitted before it reappears, as a bar that faded out had no frame listener to refit it.
        // The second call places the pieces even if an unchanged height made the fit return early.
        _panel->updateScaleBar();
        _panel->updateViewTransform();
        _listenToFrames();
    }
    _resumeFadeIn();
    _engine->needDrawing();
}

void ScaleBar::onResizeViewport() {
    if (_shown && _panel) {
        _panel->updateScaleBar();
    }
}

void ScaleBar::onCameraUpdated() {
    _updateFadeInOut();
}

void ScaleBar::_fit() {
    if (_panel) {
        _panel->updateScaleBar();
    }
}

void ScaleBar::_fadeInStep() {
    const auto& value = _fadeIn.getValue();
    _setAlpha(value.value);
    if (value.state == base::toolkit::TimeInterpolatorState::Finished) {
        _fadeState = Shown;
        _displayTimer.start();
    }
    _engine->needDrawing();
    _fit();
}

void ScaleBar::_updateFadeInOut() {
    const double height = _camera().getAbsolutePosition().z;
    if (!_autoDisappear) {
        if (_alpha != 1.0f) {
            _engine->needDrawing();
        }
        _setAlpha(1.0f);
        _fadeState = Shown;
        if (height != _lastCameraHeight) {
            _fit();
            _lastCameraHeight = height;
        }
        return;
    }
    // A change of height overrides the state and steps the fade-in. Where the fade-in reads as
    // finished, this restarts the display timer, so the display time runs from the last change.
    if (height != _lastCameraHeight) {
        _lastCameraHeight = height;
        _fadeState = FadingIn;
        _fadeInStep();
        return;
    }
    switch (_fadeState) {
        case FadingIn:
            _fadeInStep();
            break;
        case Shown:
            if (_displayTimer.getElapsedTime() > _fadeOption.displayTime) {
                _fadeState = FadingOut;
                _fadeOut.start();
            }
            _fit();
            break;
        case FadingOut: {
            const auto& value = _fadeOut.getValue();
            _setAlpha(value.value);
            if (value.state == base::toolkit::TimeInterpolatorState::Finished) {
                _fadeState = Hidden;
                // Frames are no longer heard from here on; `onBeginMove` and `_updateTiltState`
                // subscribe again when they find the bar Hidden.
                _frame.reset();
            }
            _engine->needDrawing();
            _fit();
            break;
        }
        // Hidden while still subscribed, as right after `_doShow` with auto-disappear: the bar is
        // kept fitted though unseen.
        default:
            _fit();
            break;
    }
}

}  // namespace orvex::app::api::gui
