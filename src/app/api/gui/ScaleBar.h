#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "app/api/gui/GuiBase.h"
#include "app/api/gui/SpriteBase.h"
#include "app/api/gui/SystemSprite.h"
#include "app/input/touch/GestureType.h"
#include "base/event/Subscription.h"
#include "base/toolkit/TimeInterpolator.h"
#include "base/toolkit/Timer.h"
#include "math/algebra/Vector3.h"

namespace orvex::app::api::gui {

namespace component {
class Bitmap;
}

/// Milliseconds.
struct FadeInOutOption {
    std::uint32_t fadeInTime = 1000;
    std::uint32_t fadeOutTime = 1000;
    /// How long the bar stays fully shown before it fades out.
    std::uint32_t displayTime = 5000;
};

/// How long a stretch of ground a bar on the screen covers. By default it shows when a gesture that
/// zooms begins, holds, and fades out; it also fades out while the camera is tilted.
class IScaleBar : public ISpriteItem {
public:
    virtual void setAutoDisappear(bool enable) = 0;
    virtual void setFadeInOutOption(const FadeInOutOption& option) = 0;
    virtual void addLinkageGesture(GestureType type) = 0;
    virtual void removeLinkageGesture(GestureType type) = 0;
};

/// The scale bar's panel: a left cap, a stretched body and a right cap, with a label above. The
/// labels of all levels are made once for each terrain.
class ScaleBarGui final : public SpriteGuiBase {
public:
    using SpriteGuiBase::SpriteGuiBase;

    /// Fits the bar to the camera's height; nothing while that is unchanged.
    void updateScaleBar();
    void updateViewTransform() override;

    /// The label of a distance in metres: "100m", "1.5km".
    static std::string FormatDistance(int metres);

    /// The round distance that a bar covering `metres` shows.
    static int RoundDistance(int metres);

protected:
    void _doInitialize() override;
    void _doRelease() override {}
    void _doShow() override;
    void _doHide() override {}
    void _doOnResize() override { _resetPrevDate(); }

private:
    void _makePerLevelInfo();
    void _resetPrevDate();
    std::shared_ptr<component::Bitmap> _makePiece(const std::string& id,
                                                  std::shared_ptr<image::ImageData> image);

    std::vector<std::shared_ptr<image::ImageData>> _labelImages;
    std::vector<math::Vector3d> _levelDistances;
    std::shared_ptr<component::Bitmap> _body;
    std::shared_ptr<component::Bitmap> _leftCap;
    std::shared_ptr<component::Bitmap> _rightCap;
    std::shared_ptr<component::Bitmap> _label;
    float _barLength = 100.0f;
    double _lastHeight = -1000.0;
    std::int32_t _lastLevel = -10;
    std::int32_t _maxLevel = -1;
    std::int32_t _tileSize = -1;
};

/// The system GUI layer's scale bar: 25 points from the bottom and right edges by default. Frame
/// thread only.
class ScaleBar final : public SystemSprite<IScaleBar, ScaleBarGui> {
public:
    static constexpr char kId[] = "system_scale_bar";

    ScaleBar(IAppEngine* engine, view::IRenderView* renderView, IInternalLayer* layer);

    void setAutoDisappear(bool enable) override;
    void setFadeInOutOption(const FadeInOutOption& option) override;
    void addLinkageGesture(GestureType type) override { _linkageGestures.insert(type); }
    void removeLinkageGesture(GestureType type) override { _linkageGestures.erase(type); }

    void onCameraUpdated();
    void onBeginMove(const base::event::Event& event);
    void onChangedCameraTilting();
    void onResizeViewport();

    /// 0 hidden, 1 fading in, 2 shown, 3 fading out.
    std::uint32_t getFadeState() const { return _fadeState; }
    float getAlpha() const { return _alpha; }

protected:
    void _doInitialize() override;
    void _doRelease() override;
    void _doShow() override;
    void _doHide() override;
    void _updateRoll() override {}
    void _makePanel() override;

private:
    void _updateTiltState();
    void _updateFadeInOut();
    void _fadeInStep();
    void _fit();
    void _setAlpha(float alpha);
    void _listenToFrames();
    void _resumeFadeIn();
    scene::ICamera& _camera() const;

    base::event::Subscription _frame;
    base::event::Subscription _tilt;
    base::event::Subscription _resize;
    std::shared_ptr<base::event::EventDelegate> _moveListener;
    std::unordered_set<GestureType> _linkageGestures;
    base::toolkit::TimeInterpolatorT<float> _fadeIn;
    base::toolkit::TimeInterpolatorT<float> _fadeOut;
    base::toolkit::MillisecondTimer _displayTimer;
    FadeInOutOption _fadeOption;
    float _alpha = 0.0f;
    double _lastCameraHeight = 0.0;
    bool _autoDisappear = true;
    bool _tilted = false;
    std::uint32_t _fadeState = 0;
};

}  // namespace orvex::app::api::gui
