#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/effect/ClearBufferElements.h"
#include "graphics/gles/PassBase.h"

namespace orvex::graphics::effect {

/// The ordinary pass: draws its layers, in order, into the bound target.
class ScreenPass final : public PassBase {
public:
    ScreenPass(std::string name, const IDrawableView& view, std::shared_ptr<ShaderProgram> program);

    std::shared_ptr<IObject> memberwiseClone() const override;

private:
    void _doExecute(Run& run) override;
};

/// Draws one quad over the view or a part of it, with the view's first off-screen target as its
/// screen texture.
class ScreenQuadPass final : public PassBase {
public:
    ScreenQuadPass(std::string name, const IDrawableView& view,
                   std::shared_ptr<ShaderProgram> program, ScreenLayout layout);

    std::shared_ptr<IObject> memberwiseClone() const override;
    std::int32_t getRenderableCount() const override { return 1; }
    void prepareExecute() override;
    void release() override;

private:
    void _doExecute(Run& run) override;

    ScreenLayout _layout;
    std::shared_ptr<renderable::IRenderable> _quad;
};

/// Clears some of the view's off-screen targets and draws a group of layers into each. The last of
/// them stays bound.
class RenderTargetArrayScreenPass final : public PassBase {
public:
    RenderTargetArrayScreenPass(std::string name, const IDrawableView& view,
                                std::shared_ptr<ShaderProgram> program);

    std::shared_ptr<IObject> memberwiseClone() const override;

    /// Replaces the layers of that target. Targets are counted from 0.
    void addLayer(std::uint32_t renderTargetIndex, std::vector<std::string> layerNames);
    void setClearBufferElements(const view::ClearBufferElements& elements) {
        _clearValues = elements;
    }

private:
    void _doExecute(Run& run) override;

    std::map<std::uint32_t, std::vector<std::string>> _layersByTarget;
    view::ClearBufferElements _clearValues;
};

}  // namespace orvex::graphics::effect
