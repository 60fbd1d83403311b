#pragma once

#include <map>
#include <memory>
#include <set>

#include "app/api/ApiManagerBase.h"
#include "app/input/touch/GestureType.h"

namespace orvex::app::api {

namespace controller {
class INodeController;
}

/// Owns the camera controllers of a view, and sees to it that one at a time drives the camera: that
/// of the gesture in progress, or else that which is coasting. A subclass makes the controllers,
/// and chooses among the gestures once a frame.
class NavigationManagerBase : public ApiManagerBase<>,
                              public std::enable_shared_from_this<NavigationManagerBase> {
public:
    using Controller = std::shared_ptr<controller::INodeController>;
    using ApiManagerBase::ApiManagerBase;

    /// Null for a gesture that has none.
    Controller getGestureController(GestureType type) const;

    /// Whether a gesture may move the camera. At first all may.
    void enableGesture(GestureType type) { _disabledGestures.erase(type); }
    void disableGesture(GestureType type) { _disabledGestures.insert(type); }
    void enableAllGestures() { _disabledGestures.clear(); }
    void disableAllGestures();

    /// Ends the coasting, with its end event.
    void stopAccelation();

    void onUpdate();

    /// A move that the host asked for ends the coasting.
    void onBeginCamera(GestureType cause);

protected:
    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

    /// A frame of a valid view. The host hears the controllers' events, and may release the
    /// manager then; the operations below do nothing afterwards.
    virtual void _doUpdate() = 0;

    /// Initializes `controller`, and registers it for `type`.
    void _addController(GestureType type, const Controller& controller);

    /// The same with a new controller of that class.
    template <class Class>
    void _addController(GestureType type) {
        _addController(type, std::make_shared<Class>(_engine, _renderView, type));
    }

    /// Whether the gesture is in progress and enabled. To be asked once a frame.
    bool _isActive(GestureType type) const;

    /// Hands a gesture that has begun to its controller. One that is displaced sends no end event.
    void _setController(GestureType type);

    /// Whether there is a current controller that still follows its gesture.
    bool _isDriving() const;

    /// Takes the camera from the current controller, and returns that; null if there was none.
    Controller _dropController();

    /// Starts the inertia of `controller`, which is then the one that `stopAccelation` ends.
    void _coast(const Controller& controller);

    std::shared_ptr<input::touch::ITouchEventManager> _touchEventManager;

private:
    std::map<GestureType, Controller> _controllers;
    std::set<GestureType> _disabledGestures;
    Controller _currentController;
    Controller _releasedController;
    base::event::Subscription _update;
    base::event::Subscription _cameraBegan;
};

}  // namespace orvex::app::api
