#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/api/animation/AnimatorBase.h"
#include "app/api/gui/animation/IInfoWindowAnimator.h"

namespace orvex::app::api::gui::animation {

/// What the animators of info windows share: the windows, in the order they were added, and
/// whether they are hidden at the stop. A member keeps its own records parallel to the windows. A
/// window that its layer has let go stands for nothing and is skipped. Frame thread only.
class InfoWindowAnimatorBase : public api::animation::AnimatorBase<IInfoWindowAnimator> {
public:
    InfoWindowAnimatorBase(IAppEngine* engine, view::IRenderView* renderView, std::string id,
                           const api::animation::InterpolationData& data);

    void addInfoWindow(const std::shared_ptr<IInfoWindow>& window) override;
    void clearInfoWindows() override;

protected:
    using Windows = std::vector<std::shared_ptr<IInfoWindow>>;

    /// Records what the member needs of a window that has just been appended.
    virtual void _initializeWindow(const IInfoWindow& window) = 0;
    /// After the windows are shown and the first progress is applied.
    virtual void _start() = 0;
    /// Before the windows are hidden, when they are to be.
    virtual void _stop() = 0;
    /// Drops the member's records, with the windows.
    virtual void _forgetWindows() = 0;

    /// Set once, by the member's constructor.
    void _setHideAtStop(bool hide) { _hideAtStop = hide; }
    const Windows& _getWindows() const { return _windows; }
    /// Viewport pixels to a screen unit.
    float _displayScale() const;

    void _doRelease() override;

private:
    void _doStart() override;
    void _doStop() override;
    bool _isValid() const override { return !_windows.empty(); }

    Windows _windows;
    bool _hideAtStop = false;
};

}  // namespace orvex::app::api::gui::animation
