/*
 * Three passes that differ in what they draw and where: named layers into the bound target, one
 * quad textured with an off-screen target, or groups of layers into several off-screen targets.
 * `PassBase::execute` hands `_doExecute` a `Run`, which applies program and states at its first
 * draw. The quad pass depends on `prepareExecute` having run before it is executed, since its
 * texture is fetched there.
 */
#include "graphics/gles/Passes.h"

#include <utility>

#include "graphics/device/IGraphicsDevice.h"
#include "graphics/effect/ScreenQuad.h"
#include "graphics/gles/RenderingContextGLES2.h"
#include "graphics/gles/TargetBinding.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/IRenderable.h"

namespace orvex::graphics::effect {

using base::object::IObject;

namespace {

/// `getRenderTargetTexture` counts off-screen targets from 1.
constexpr std::uint32_t kFirstOffScreenTarget = 1;

}  // namespace

ScreenPass::ScreenPass(std::string name, const IDrawableView& view,
                       std::shared_ptr<ShaderProgram> program)
    : PassBase(std::move(name), view, std::move(program)) {}

std::shared_ptr<IObject> ScreenPass::memberwiseClone() const {
    return _clone<ScreenPass>();
}

void ScreenPass::_doExecute(Run& run) {
    for (const LayerInfo& layer : getLayerInfos()) {
        run.drawLayer(layer.name);
    }
}

ScreenQuadPass::ScreenQuadPass(std::string name, const IDrawableView& view,
                               std::shared_ptr<ShaderProgram> program, ScreenLayout layout)
    : PassBase(std::move(name), view, std::move(program)),
      _layout(layout),
      _quad(MakeScreenQuad(*view.getGraphicsDevice(), layout)) {}

// The layout goes to the constructor, from which the clone makes its quad anew.
std::shared_ptr<IObject> ScreenQuadPass::memberwiseClone() const {
    return _clone<ScreenQuadPass>(_layout);
}

void ScreenQuadPass::prepareExecute() {
    // In every frame, because a resize gives the target a new texture.
    if (_quad) {
        // Target 1 here is the one that `RenderTargetArrayScreenPass` addresses with index 0.
        _quad->getMaterial()->replaceTexture(
            texture::TextureLayer::Screen,
            _view->getGraphicsDevice()->getRenderTargetTexture(*_view, kFirstOffScreenTarget));
    }
}

// Without a quad `prepareExecute` does nothing, and the base class keeps `_doExecute` from running
// after release.
void ScreenQuadPass::release() {
    _quad.reset();
    PassBase::release();
}

void ScreenQuadPass::_doExecute(Run& run) {
    run.draw(*_quad);
}

RenderTargetArrayScreenPass::RenderTargetArrayScreenPass(std::string name,
                                                         const IDrawableView& view,
                                                         std::shared_ptr<ShaderProgram> program)
    : PassBase(std::move(name), view, std::move(program)) {}

std::shared_ptr<IObject> RenderTargetArrayScreenPass::memberwiseClone() const {
    auto clone = _clone<RenderTargetArrayScreenPass>();
    if (clone) {
        clone->_layersByTarget = _layersByTarget;
    }
    return clone;
}

void RenderTargetArrayScreenPass::addLayer(std::uint32_t renderTargetIndex,
                                           std::vector<std::string> layerNames) {
    _layersByTarget[renderTargetIndex] = std::move(layerNames);
}

void RenderTargetArrayScreenPass::_doExecute(Run& run) {
    // Clear values are context state, so they are set before the first clear and the view's own
    // are put back after the last.
    _context->setClearValues(_clearValues);
    for (const auto& [index, layerNames] : _layersByTarget) {
        // Clearing after a failed bind would wipe whichever target was bound before.
        if (!BindOffScreenTarget(*_context, *_view, index)) {
            continue;
        }
        _context->clearBuffers(ClearMaskType::All);
        // An empty group leaves its target merely cleared.
        for (const std::string& layerName : layerNames) {
            run.drawLayer(layerName);
        }
    }
    _context->setClearValues(_view->getClearBufferElements());
}

}  // namespace orvex::graphics::effect
