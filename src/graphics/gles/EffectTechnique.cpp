#include "graphics/gles/EffectTechnique.h"

#include <algorithm>
#include <utility>

#include "graphics/IDrawableView.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/gles/RenderingContextGLES2.h"
#include "graphics/gles/TargetBinding.h"

namespace orvex::graphics::effect {

using device::RenderingContextGLES2;

namespace {

/// Gives the whole surface back when a view is done, also if one of its passes throws.
class ScissorScope {
public:
    explicit ScissorScope(RenderingContextGLES2& context) : _context(context) {}
    ScissorScope(const ScissorScope&) = delete;
    ScissorScope& operator=(const ScissorScope&) = delete;
    ~ScissorScope() { _context.disableScissor(); }

private:
    RenderingContextGLES2& _context;
};

bool BindTarget(RenderingContextGLES2& context, const IDrawableView& view,
                const RenderPass& renderPass) {
    const std::uint32_t index = renderPass.getRenderTargetIndex();
    if (index != RenderPass::kScreen) {
        return BindOffScreenTarget(context, view, index - 1);
    }
    BindScreen(context, view);
    return true;
}

/// The first operation that draws something is handed to the driver as soon as it is recorded: a
/// driver that rasterises on threads of its own then fills those pixels, the ground of the map,
/// while the frame thread records the rest. The draws keep their order, so the picture is the same.
void RunOperations(RenderingContextGLES2& context, const RenderPass& renderPass,
                   const IEffectTechnique::OperationListener& listener) {
    for (const auto& operation : renderPass.getOperations()) {
        if (operation->getRenderableCount() > 0) {
            operation->prepareExecute();
        }
    }
    bool handedOver = false;
    for (const auto& operation : renderPass.getOperations()) {
        if (listener) {
            listener(*operation);
        }
        if (operation->execute() > 0 && !handedOver) {
            context.flush();
            handedOver = true;
        }
    }
}

}  // namespace

void EffectTechnique::render(bool) {
    if (!_view) {
        return;
    }
    const auto context = GetContext(*_view);
    const ScissorScope scissor(*context);
    _sortIfNeeded();
    for (const auto& renderPass : _renderPasses) {
        if (BindTarget(*context, *_view, *renderPass)) {
            context->setClearValues(renderPass->getClearBufferElements());
            RunOperations(*context, *renderPass, _operationListener);
        }
    }
}

bool EffectTechnique::setOperationListener(OperationListener listener) {
    _operationListener = std::move(listener);
    return true;
}

void EffectTechnique::renderEmpty(bool) {
    if (!_view) {
        return;
    }
    const device::IGraphicsDevice& device = *_view->getGraphicsDevice();
    const auto context = GetContext(*_view);
    const auto onScreen =
        std::ranges::find(_renderPasses, RenderPass::kScreen, &RenderPass::getRenderTargetIndex);
    if (onScreen != _renderPasses.end()) {
        context->bindRenderTarget(*device.getDefaultRenderTarget());
        context->setColorBuffer((*onScreen)->getClearBufferElements().normalizedColor);
    }
    const ScissorScope scissor(*context);
    context->setScissor(device.getViewSize(), _view->getViewportRectangle());
    context->clearBuffers(ClearMaskType::Color);
}

}  // namespace orvex::graphics::effect
