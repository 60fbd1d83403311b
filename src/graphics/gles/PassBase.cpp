#include "graphics/gles/PassBase.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "common/Log.h"
#include "graphics/device/IRenderTarget.h"
#include "graphics/gles/RenderingContextGLES2.h"
#include "graphics/gles/TargetBinding.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/IRenderable.h"

namespace orvex::graphics::effect {

using renderable::IRenderable;
using texture::TextureLayer;

PassBase::PassBase(std::string name, const IDrawableView& view,
                   std::shared_ptr<ShaderProgram> program)
    : _view(&view),
      _context(GetContext(view)),
      _name(std::move(name)),
      _program(std::move(program)) {}

std::int32_t PassBase::execute() {
    if (!_context || !_program) {
        return 0;
    }
    _layers.sortIfNeeded();
    Run run(*this);
    _doExecute(run);
    return run.getDrawCount();
}

void PassBase::release() {
    _textures.clear();
    _readRenderTargets.clear();
    _program.reset();
    _undashedProgram.reset();
    _context.reset();
    _view = nullptr;
}

void PassBase::setReadRenderTarget(TextureLayer layer,
                                   std::shared_ptr<device::IRenderTarget> target) {
    _textures.erase(layer);
    _readRenderTargets.set(layer, std::move(target));
}

void PassBase::setTexture(TextureLayer layer, std::shared_ptr<texture::ITexture> texture) {
    _readRenderTargets.erase(layer);
    _textures.set(layer, std::move(texture));
}

std::shared_ptr<device::IRenderTarget> PassBase::getReadRenderTarget(TextureLayer layer) const {
    const auto* target = _readRenderTargets.find(layer);
    return target ? *target : nullptr;
}

void PassBase::_applyStates() {
    const BlendState& blend = _states.blend;
    _context->setDepthMask(_states.depthTest.write);
    _context->setDepthTest(_states.depthTest.compare);
    _context->setCulling(_states.culling);
    _context->setBlendFactors(blend.sourceColor, blend.destinationColor, blend.sourceAlpha,
                              blend.destinationAlpha, blend.colorMode, blend.alphaMode);
    _context->setBlendColor(_states.blendColor);
    _context->setStencilTest(_states.stencil);
}

void PassBase::_updateMaterial(const IRenderable& renderable) const {
    material::IMaterial* material = renderable.getMaterial().get();
    if (!material) {
        return;
    }
    for (const auto& [layer, texture] : _textures) {
        material->replaceTexture(layer, texture);
    }
    for (const auto& [layer, target] : _readRenderTargets) {
        if (target) {
            material->replaceTexture(layer, target->getColorTexture(0));
        }
    }
}

void PassBase::Run::draw(const IRenderable& renderable) {
    _draw(renderable, _pass._undashedProgram && !renderable.isDashed());
}

void PassBase::Run::_draw(const IRenderable& renderable, bool undashed) {
    try {
        ProgramBinding& binding = _bindingFor(undashed);
        _pass._updateMaterial(renderable);
        binding.draw(renderable);
        ++_drawCount;
    } catch (const std::exception& error) {
        // Memory that ran out while it was bound: the mesh is missing from this frame alone, and
        // the next frame draws it, even where nothing else changes.
        _pass._view->drawAgainAtNextFrame();
        // Memory is short here: the line is put together in place.
        char line[160];
        std::snprintf(line, sizeof line, "a mesh could not be drawn: %s", error.what());
        common::logErrorOnce(line);
    }
}

/// Each program is bound for the run at its first draw, and again when a draw switches back to it.
ProgramBinding& PassBase::Run::_bindingFor(bool undashed) {
    if (!_binding && !_undashedBinding) {
        _pass._applyStates();
    }
    std::optional<ProgramBinding>& binding = undashed ? _undashedBinding : _binding;
    if (!binding) {
        binding.emplace(*_pass._context, undashed ? *_pass._undashedProgram : *_pass._program,
                        *_pass._view, _pass._name);
    } else if (_current != &*binding) {
        binding->use();
    }
    _current = &*binding;
    return *binding;
}

/// A switch of programs costs the driver more than most draws, so a layer keeps one: the one
/// without dashes only if none of its ranges is dashed.
void PassBase::Run::drawLayer(const std::string& layerName) {
    const auto& renderables = _pass._view->getCollectedRenderables(layerName);
    const bool undashed =
        _pass._undashedProgram && std::ranges::none_of(renderables, [](const auto& renderable) {
            return renderable->isDashed();
        });
    for (const auto& renderable : renderables) {
        _draw(*renderable, undashed);
    }
}

}  // namespace orvex::graphics::effect
