#pragma once

#include <string>

#include "app/api/IApiObject.h"

namespace orvex::app::api::controller {

/// Turns one kind of gesture into moves of a view's camera. It gets no touches: while it is
/// enabled, it reads the gesture's values once a frame. Owned by the view's navigation manager, by
/// shared pointer. Frame thread only.
///
/// A gesture is `enable` and `start`; then, when the fingers lift, `disable` and
/// `startAccelation`. The inertia runs while the controller is disabled, and calls `stop` itself
/// when it has run out.
class INodeController : public IApiObject {
public:
    virtual const std::string& getName() const = 0;

    /// Lets the camera coast on, if the gesture ended fast enough.
    virtual void startAccelation() = 0;

    /// Cuts the inertia short, without an event.
    virtual void stopAccelation() = 0;

    /// Whether another gesture may do so.
    virtual bool canStoppable() const = 0;

    /// Whether the inertia is running.
    virtual bool isBusy() const = 0;

    /// Send the events that a camera move has begun, and has ended.
    virtual void start() = 0;
    virtual void stop() = 0;

    /// Has the gesture pivot about the centre of the virtual viewport, wherever the fingers are.
    virtual void setUsingFixedCenterPoint(bool fixed) = 0;
    virtual bool getUsingFixedCenterPoint() const = 0;
};

}  // namespace orvex::app::api::controller
