#pragma once

#include <memory>

#include "app/api/NavigationManagerBase.h"

namespace orvex::app::api {

/// Lets gestures turn a panorama's camera. Of those in progress, the first of these has it: a drag,
/// a pinch, a double tap (which asks for the panorama under the finger). Frame thread only.
class PanoramaMultitouchNavigationManager final : public NavigationManagerBase {
public:
    static constexpr std::string_view _Name = "panorama_camera_navigation_manager";

    /// Without `withDoubleTap` a double tap moves nothing.
    PanoramaMultitouchNavigationManager(IAppEngine* engine, view::IRenderView* renderView,
                                        bool withDoubleTap)
        : NavigationManagerBase(engine, renderView, _Name), _withDoubleTap(withDoubleTap) {}

    static constexpr std::string_view GetName() { return _Name; }

    /// The view's manager, or null.
    static std::shared_ptr<PanoramaMultitouchNavigationManager> Get(const IAppEngine* engine,
                                                                    const view::IRenderView* view);

private:
    struct Gestures {
        bool pan = false;
        bool zoom = false;
        bool tap = false;
    };

    void _doInitialize() override;
    void _doEnable() override;
    void _doDisable() override;
    void _doUpdate() override;

    Gestures _previous;
    const bool _withDoubleTap;
};

}  // namespace orvex::app::api
