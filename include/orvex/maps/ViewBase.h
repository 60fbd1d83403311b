#pragma once

#include <orvex/maps/NativeEventDelegate.h>
#include <orvex/maps/Types.h>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <utility>

namespace orvex::bridge {
class EngineInterfaceProtocol;
}

namespace orvex::maps {

/// Hears that the engine has taken a view's new rectangle.
class OnViewResized {
public:
    virtual ~OnViewResized() = default;

    /// On the UI thread, inside the frame in which the engine took the rectangle. Where memory ran
    /// short as the engine's parts of the view heard of it, it is heard all the same: the view
    /// keeps the rectangle, and they have it whole at its next update that memory allows.
    virtual void onViewResized() = 0;
};

/// What maps and panoramas have in common. Views are made by `OXController::addView`.
///
/// UI thread only. A change is passed to the engine and takes effect in a later frame, so a getter
/// that asks the engine still gives the old value until then. Once the engine has been stopped,
/// whatever needs it throws `OXInitializeException`.
///
/// Where memory runs short, no call of a view, of its managers, layers or items throws
/// `std::bad_alloc`. A call that makes something (a manager, a style, a layer, an item, an
/// animator) answers none (null, an empty list or nothing), with one error line, and keeps nothing
/// of it, so that the same call made again once memory is back makes it; its callback does not
/// run. A change that memory is too short to pass to the engine is not made, with one error line:
/// the view stays as it was, and the host may ask for it again. That holds on the host's side
/// too: a removal that could not be passed on keeps the item, layer or animator where it was,
/// to be removed again, a setter keeps the value that it had, and the callback of a camera move
/// that was not sent never runs. A question that memory is too short to answer answers what it
/// answers once the view has gone (false, zero, none or an empty list), with one error line.
/// The same holds for the GUIs, info windows and components of `Gui.h`, `InfoWindow.h` and
/// `GuiComponents.h` (a `make` that memory is too short for answers null).
class ViewBase : public std::enable_shared_from_this<ViewBase>,
                 public bridge::NativeEventDelegate,
                 public bridge::ViewChangeDelegate,
                 private OnViewResized {
public:
    /// Runs when a camera move has ended, or has been stopped by a later one. If the view or its
    /// engine goes first, it is released without being run.
    using CameraCallback = std::function<void()>;

    ViewBase(const ViewBase&) = delete;
    ViewBase& operator=(const ViewBase&) = delete;
    ~ViewBase() override;

    /// The name that it was added under.
    const std::string& viewName() const { return _viewName; }

    /// Whether it is a map or a panorama.
    MapType mapType() const { return _mapType; }

    /// Where the view lies in its container, in points.
    const Rect& viewRect() const { return _viewRect; }

    /// Moves and resizes the view; each side is kept at 1 point or more. A view does not follow its
    /// container by itself: call this from `MapControllerDelegate::containerDidResized`. Where
    /// memory is too short to pass the change on, `viewRect` stays as it was, and the same call
    /// made again once memory is back makes it.
    void setViewRect(const Rect& rect);

    /// Tells the engine of a rectangle, in points, and leaves `viewRect` as it is.
    virtual void setViewport(const Rect& rect) = 0;

    /// Lets one kind of gesture move the camera, as all do at first, or not.
    void setGestureEnable(GestureType type, bool enable);

    /// The controller calls this before it removes the view.
    virtual void clear() {}

    /// For the framework's own use.
    const std::shared_ptr<bridge::EngineInterfaceProtocol>& engineInterface() const {
        return _engineInterface;
    }

protected:
    friend class InfoWindow;
    friend class PoiBase;

    ViewBase(MapType type, std::string viewName, const Rect& viewRect,
             std::shared_ptr<bridge::EngineInterfaceProtocol> engineInterface);

    /// Queues the callback of a request that is about to be sent. The answer, for the request to
    /// carry, runs that very callback, taken out of the queue, where the request fails before the
    /// camera takes it on; it is empty where there is no callback.
    std::function<void()> _awaitCamera(CameraCallback callback);
    /// Takes back the callback that `_awaitCamera` queued last, whose request was not sent.
    void _forgetCamera() noexcept;

    /// Runs the oldest waiting callback, if there is one.
    void _finishCamera();
    /// Runs the waiting callback of that request, if it still waits.
    void _finishCamera(std::uint64_t request);

    /// What `setViewport` does, answering whether the rectangle reached the engine: false where
    /// memory was too short to pass it on, with one error line.
    virtual bool _passViewport(const Rect& rect) = 0;

private:
    void resizeCallback() final { onViewResized(); }
    void onDisconnected() noexcept override;

    Rect _viewRect;
    const std::string _viewName;
    const MapType _mapType;
    const std::shared_ptr<bridge::EngineInterfaceProtocol> _engineInterface;
    /// A list, which lets go of them all without allocating; each with its request's number.
    std::list<std::pair<std::uint64_t, CameraCallback>> _cameraCallbacks;
    std::uint64_t _cameraRequests = 0;
};

}  // namespace orvex::maps
