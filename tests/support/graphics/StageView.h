/*
 * Implements the drawable view interface with plain public fields: the getters hand back what the
 * test stored, with no scene or camera behind them. Drawing code reads its layers, targets,
 * matrices and effect parameters from here, and its one message back is the request for another
 * frame. Gaps are handled differently: an absent layer or target is an ordinary answer, an absent
 * effect parameter is an error.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/IDrawableView.h"

namespace orvex::test {

/// A view without a scene, for the layers below the render view: the test sets by hand what a frame
/// would have worked out. As constructed, positions are normalised device coordinates.
struct StageView final : graphics::IDrawableView {
    using Renderable = std::shared_ptr<graphics::renderable::IRenderable>;
    using Target = std::shared_ptr<graphics::device::IRenderTarget>;
    using Technique = std::shared_ptr<graphics::effect::IEffectTechnique>;
    using Assets = std::shared_ptr<content::asset::AssetManager>;
    using ViewParameter = graphics::effect::ViewEffectParameterType;

    const std::string& getName() const override { return name; }
    graphics::device::IGraphicsDevice* getGraphicsDevice() const override { return device; }
    const Technique& getEffectTechnique() const override { return technique; }
    const Assets& getAssetManager() const override { return assets; }
    base::toolkit::RectangleI getViewportRectangle() const override { return viewport; }
    graphics::LenseState getLenseState() const override { return lense; }
    const math::Vector3d& getReferenceCenter() const override { return referenceCenter; }
    const math::Matrix4d& getReferenceViewMatrix() const override { return viewMatrix; }
    const view::ClearBufferElements& getClearBufferElements() const override { return clearValues; }
    /// Level ground at `groundHeight`.
    math::Vector3d getViewPosition(const math::Vector2d& point) const override {
        return {point.x, point.y, groundHeight};
    }

    math::Vector4f getEffectParameter(ViewParameter type) const override {
        // Throws `std::out_of_range` for a parameter that was not set, so a test has to supply
        // each one its shaders ask for.
        return parameters.at(type);
    }

    Renderables getCollectedRenderables(const std::string& layerName) const override {
        // A lookup with `find` leaves the map unchanged; a pass whose layer has no quads simply
        // gets an empty list.
        const auto found = layers.find(layerName);
        return found != layers.end() ? Renderables(found->second) : Renderables();
    }

    Target getScreenRenderTarget(std::uint32_t index) const override {
        // With two targets, indices 0 and 1 are valid and 2 gives null.
        return index < targets.size() ? targets[index] : nullptr;
    }

    // The interface makes this const, hence the mutable flag. Nothing here sets it back, so a test
    // that checks several frames must clear it in between.
    void drawAgainAtNextFrame() const override { drawsAgain = true; }

    std::string name = "stage";
    // Not owned: whoever fills this in keeps the device alive for as long as the view is used.
    graphics::device::IGraphicsDevice* device = nullptr;
    Assets assets;
    base::toolkit::RectangleI viewport;
    graphics::LenseState lense;
    math::Vector3d referenceCenter;
    double groundHeight = 0;
    math::Matrix4d viewMatrix;
    view::ClearBufferElements clearValues;
    std::map<ViewParameter, math::Vector4f> parameters;
    std::map<std::string, std::vector<Renderable>> layers;
    std::vector<Target> targets;
    Technique technique;
    /// Whether a drawing asked for another frame.
    mutable bool drawsAgain = false;
};

}  // namespace orvex::test
