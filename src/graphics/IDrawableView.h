#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "base/toolkit/Rectangle.h"
#include "graphics/GraphicsFwd.h"
#include "graphics/effect/ClearBufferElements.h"
#include "graphics/effect/EffectParameterType.h"
#include "math/algebra/Matrix4.h"
#include "math/algebra/Vector2.h"
#include "math/algebra/Vector3.h"
#include "math/algebra/Vector4.h"

namespace orvex::content::asset {
class AssetManager;
}

namespace orvex::graphics {

/// What shaders learn of the camera's lens.
struct LenseState {
    math::Matrix4d projection = math::Matrix4d::Identity();
    double fov = 0.0;
    double aspectRatio = 1.0;
    double near = 0.0;
    double far = 1.0;
    bool useFovY = true;  ///< Whether `fov` is the vertical angle.
};

/// A render view as techniques, passes and commands see it. The view outlives them.
class IDrawableView {
public:
    using Renderables = std::span<const std::shared_ptr<renderable::IRenderable>>;

    virtual const std::string& getName() const = 0;
    virtual device::IGraphicsDevice* getGraphicsDevice() const = 0;
    virtual const std::shared_ptr<effect::IEffectTechnique>& getEffectTechnique() const = 0;
    virtual const std::shared_ptr<content::asset::AssetManager>& getAssetManager() const = 0;

    /// The view's part of the drawing surface, in pixels from the top left.
    virtual base::toolkit::RectangleI getViewportRectangle() const = 0;

    virtual LenseState getLenseState() const = 0;

    /// The point that is subtracted from world positions before they are narrowed to float.
    virtual const math::Vector3d& getReferenceCenter() const = 0;

    /// The camera's view matrix for positions relative to the reference centre.
    virtual const math::Matrix4d& getReferenceViewMatrix() const = 0;

    /// The ground under a point of the screen, in pixels from the top left.
    virtual math::Vector3d getViewPosition(const math::Vector2d& point) const = 0;

    virtual const view::ClearBufferElements& getClearBufferElements() const = 0;
    virtual math::Vector4f getEffectParameter(effect::ViewEffectParameterType type) const = 0;

    /// What was collected under that layer name for this frame; none for an unknown name.
    virtual Renderables getCollectedRenderables(const std::string& layerName) const = 0;

    /// The view's off-screen target of that number, counted from 0; empty if it has none.
    virtual std::shared_ptr<device::IRenderTarget> getScreenRenderTarget(
        std::uint32_t index) const = 0;

    /// Has the view drawn again at the next frame: this one lacks something that it could not draw
    /// (memory ran short), which a view at rest would otherwise go on showing without. A view that
    /// is drawn every frame needs nothing more.
    virtual void drawAgainAtNextFrame() const {}

protected:
    ~IDrawableView() = default;
};

}  // namespace orvex::graphics
