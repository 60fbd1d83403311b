#pragma once

#include <cstdint>

#include "graphics/effect/ClearBufferElements.h"
#include "graphics/effect/EffectTechniqueBase.h"
#include "graphics/effect/OperationList.h"

namespace orvex::graphics::effect {

/// The operations that draw into one target.
class RenderPass : public OperationList {
public:
    /// The render-target index of the screen. Index n is the view's n-th off-screen target.
    static constexpr std::uint32_t kScreen = 0;

    std::uint32_t getRenderTargetIndex() const { return _renderTargetIndex; }
    void setRenderTargetIndex(std::uint32_t index) { _renderTargetIndex = index; }

    /// These become the context's clear values. A render pass itself clears nothing: commands do.
    const view::ClearBufferElements& getClearBufferElements() const { return _clearValues; }
    void setClearBufferElements(const view::ClearBufferElements& elements) {
        _clearValues = elements;
    }

private:
    std::uint32_t _renderTargetIndex = kScreen;
    view::ClearBufferElements _clearValues;
};

/// The technique of the OpenGL ES device. The engine clears the surface before the first view of a
/// frame, so it has no use for the argument of `render` and `renderEmpty`.
class EffectTechnique final : public EffectTechniqueBase<RenderPass> {
public:
    /// A render pass whose target the view does not have is left out.
    void render(bool first) override;

    /// Clears to the colour of the first render pass that draws on the screen.
    void renderEmpty(bool first) override;

    bool setOperationListener(OperationListener listener) override;

private:
    OperationListener _operationListener;
};

}  // namespace orvex::graphics::effect
