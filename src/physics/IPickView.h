#pragma once

#include <memory>
#include <string>

#include "graphics/IDrawableView.h"
#include "math/Fwd.h"
#include "scene/SceneFwd.h"

namespace orvex::view {
class Viewport;
}

namespace orvex::physics {

/// What hierarchies and pickers need of the view that they serve: its projection, its viewport,
/// its scene and what its layers collected. The render view is one, and outlives them. Frame
/// thread only.
class IPickView : public graphics::IDrawableView {
public:
    /// From the world to the screen. z is the depth, from -1 at the near plane to 1 at the far.
    virtual math::Vector3d project(const math::Vector3d& position) const = 0;

    /// Makes the pick ray through a screen point, with the small rectangle that a finger covers.
    virtual void unproject(math::Rayd* ray, const math::Vector2d& point) const = 0;

    virtual const view::Viewport& getViewport() const = 0;
    virtual const std::shared_ptr<scene::ISceneManager>& getSceneManager() const = 0;

    /// What the layer of that id collected for the last `draw`; an empty collector if nothing.
    virtual scene::IShapeCollector* getShapeCollector(const std::string& name) const = 0;
};

}  // namespace orvex::physics
