#pragma once

#include <cstdint>
#include <memory>

#include "app/AppFwd.h"
#include "base/concurrency/Spinlock.h"
#include "base/event/Subscription.h"
#include "base/toolkit/Rectangle.h"
#include "math/algebra/Matrix4.h"
#include "math/algebra/Quaternion.h"

namespace orvex::app {

/// A copy of a view's camera and viewport that follows every change, so that the host's queries
/// are answered at once and not by a command. It may outlive both the view and the engine.
///
/// The getters and `unproject` are for any thread; all else is for the frame thread.
class AppShareBoard {
public:
    /// Make it after the view's `makeView`: it hears of the camera through the view manager.
    AppShareBoard(const std::shared_ptr<IAppEngine>& engine,
                  const std::shared_ptr<view::IRenderView>& renderView);

    /// Takes the first copy and starts to listen. The constructor calls it.
    void initialize();

    math::Vector3d getCameraPosition() const { return _read().position; }
    math::Quaterniond getCameraOrientation() const { return _read().orientation; }
    std::uint32_t getLevel() const { return _read().level; }

    /// Makes the pick ray through a point of the view, in pixels from its top left corner.
    void unproject(math::Rayd* ray, const math::Vector2d& point) const;

    /// From normalised device coordinates to camera space, by a lens's unprojection transform.
    static math::Vector3d orthogonalUnprojection(const math::Vector3d& point,
                                                 const math::Matrix4d& transform);
    static math::Vector3d perspectiveUnprojection(const math::Vector3d& point,
                                                  const math::Matrix4d& transform);

    void onRenderViewResized() { _saveCameraTransform(); }
    void onCameraTransformChanged() { _saveCameraTransform(); }
    void onPostRender() { _saveCameraTransform(); }

private:
    struct Snapshot {
        math::Vector3d position;
        math::Quaterniond orientation;
        math::Matrix4d unprojectionTransform;
        bool orthogonal = false;
        base::toolkit::RectangleI viewport;
        float displayScale = 1.0f;
        std::uint32_t level = 0;
    };

    Snapshot _read() const;
    void _saveCameraTransform();

    std::weak_ptr<IAppEngine> _engine;
    std::weak_ptr<view::IRenderView> _renderView;

    /// Against the host's threads, which read the snapshot while the frame thread saves a new one.
    mutable base::concurrency::Spinlock _lock;
    Snapshot _snapshot;

    base::event::Subscription _resized;
    base::event::Subscription _cameraMoved;
};

}  // namespace orvex::app
