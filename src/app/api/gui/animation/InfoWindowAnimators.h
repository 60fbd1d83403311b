#pragma once

#include <vector>

#include "app/api/gui/animation/InfoWindowAnimationData.h"
#include "app/api/gui/animation/InfoWindowAnimatorBase.h"
#include "math/algebra/Vector3.h"

namespace orvex::app::api::gui::animation {

/// What a drop animator keeps of a window: where it rests.
struct InfoWindowInitialData {
    math::Vector3d position;
};

/// Info windows fall from `pixelHeight` screen units above their places and land there, once a
/// cycle. Stopped early, they jump to their places.
class InfoWindowDropAnimator final : public InfoWindowAnimatorBase {
public:
    InfoWindowDropAnimator(IAppEngine* engine, view::IRenderView* renderView,
                           const InfoWindowDropAnimationData& data);

private:
    void _initializeWindow(const IInfoWindow& window) override;
    void _start() override {}
    void _stop() override;
    void _forgetWindows() override { _initialData.clear(); }
    void _doUpdate(float progress) override;

    float _pixelHeight;
    /// Parallel to the windows, taken when each was added.
    std::vector<InfoWindowInitialData> _initialData;
};

/// What a GUI manager answers for an id that names no animator. It is never enabled, so it never
/// starts, and it keeps no windows.
class NullInfoWindowAnimator final : public InfoWindowAnimatorBase {
public:
    NullInfoWindowAnimator(IAppEngine* engine, view::IRenderView* renderView);

    void addInfoWindow(const std::shared_ptr<IInfoWindow>& /*window*/) override {}

private:
    void _initializeWindow(const IInfoWindow& /*window*/) override {}
    void _start() override {}
    void _stop() override {}
    void _forgetWindows() override {}
    void _doUpdate(float /*progress*/) override {}
};

}  // namespace orvex::app::api::gui::animation
