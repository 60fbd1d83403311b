/*
 * Keeps a view's off-screen targets, each with the sampler that its texture was made with, so that
 * the texture can be made again when the viewport changes. Targets are either created straight
 * into the list or built apart and handed over as a whole set. The device's default target may
 * stand in the same list, and resizing and release treat it differently from the rest.
 */
#include "view/RenderTargetManager.h"

#include <algorithm>

#include "graphics/device/GraphicsDeviceInfo.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/device/IRenderTarget.h"
#include "graphics/device/IRenderingContext.h"

namespace orvex::view {

using graphics::device::GraphicsDeviceInfo;
using graphics::device::IRenderTarget;
using graphics::effect::ScreenTarget;
using graphics::effect::ScreenTargets;

namespace {

/// At least 1: a frame buffer without pixels would be incomplete.
int scaled(int length, float scale) {
    // The cast cuts off fractions: 5 at scale 0.5 gives 2, and 1 at 0.5 would give 0 but for the
    // lower bound.
    return std::max(1, static_cast<int>(static_cast<float>(length) * scale));
}

}  // namespace

RenderTargetManager::RenderTargetManager(std::string name,
                                         graphics::device::IGraphicsDevice* device)
    : _device(device), _name(std::move(name)) {}

std::shared_ptr<IRenderTarget> RenderTargetManager::createScreenRenderTarget(
    const IViewport& viewport, const RenderTargetSamplerInfo& sampler) {
    // At the limit nothing is made, so callers must be ready for null.
    if (_targets.size() >= kMaxTargetCount) {
        return nullptr;
    }
    return _targets.emplace_back(makeScreenTarget(viewport, sampler)).target;
}

std::shared_ptr<IRenderTarget> RenderTargetManager::createDefaultScreenRenderTarget() {
    return _targets.emplace_back(ScreenTarget{_device->getDefaultRenderTarget(), {}}).target;
}

// The result is not entered in `_targets`, so a set can be built first and then passed to
// `replaceScreenTargets`.
ScreenTarget RenderTargetManager::makeScreenTarget(const IViewport& viewport,
                                                   const RenderTargetSamplerInfo& sampler) {
    return {_device->createRenderTarget2D(_createTexture(viewport, sampler, _scale),
                                          _device->getInfo().renderer.renderTarget),
            sampler};
}

void RenderTargetManager::replaceScreenTargets(const ScreenTargets& targets,
                                               const IViewport& viewport) {
    _targets = targets;
    const auto& rectangle = viewport.getRectangle();
    for (const auto& [target, sampler] : _targets) {
        // A target that already fits keeps its texture: for a viewport of 800 by 600 and a
        // `_scale` of 0.5, one of 400 by 300 is left alone.
        if (target->getWidth() != scaled(rectangle.width, _scale) ||
            target->getHeight() != scaled(rectangle.height, _scale)) {
            target->resizeTarget(_createTexture(viewport, sampler, _scale));
        }
    }
}

std::shared_ptr<IRenderTarget> RenderTargetManager::getScreenRenderTarget(
    std::uint32_t index) const {
    return index < _targets.size() ? _targets[index].target : nullptr;
}

bool RenderTargetManager::screenRenderTargetExists(std::uint32_t index) const {
    return getScreenRenderTarget(index) != nullptr;
}

void RenderTargetManager::setRenderTargetScale(std::uint32_t index, float scale) {
    if (const auto target = getScreenRenderTarget(index)) {
        target->setRenderTargetScale(scale);
    }
}

float RenderTargetManager::getRenderTargetScale(std::uint32_t index) const {
    const auto target = getScreenRenderTarget(index);
    // An index without a target answers with the scale that new targets are made at.
    return target ? target->getRenderTargetScale() : _scale;
}

void RenderTargetManager::resizeRenderTarget(const IViewport& viewport) {
    const auto surface = _device->getViewSize();
    _device->getRenderingContext()->setViewport(surface, viewport.getRectangle());
    for (const auto& [target, sampler] : _targets) {
        // The default target gets no texture here; it takes the size of the whole surface below,
        // not that of this viewport.
        if (!_isDefault(*target)) {
            // The target's own scale counts here, not `_scale`, so targets in one list may differ
            // in size.
            target->resizeTarget(_createTexture(viewport, sampler, target->getRenderTargetScale()));
        }
    }
    _device->getDefaultRenderTarget()->setSize(static_cast<int>(surface.width),
                                               static_cast<int>(surface.height));
}

void RenderTargetManager::release() {
    for (const ScreenTarget& entry : _targets) {
        // The default target comes from the device, so only the list's reference to it is dropped.
        if (!_isDefault(*entry.target)) {
            entry.target->release();
        }
    }
    _targets.clear();
}

bool RenderTargetManager::_isDefault(const IRenderTarget& target) const {
    const auto& screen = _device->getDefaultRenderTarget();
    // Handles are compared, not pointers, so two objects with the same handle count as one target.
    // Without a default target the answer is false.
    return screen && screen->getHandle() == target.getHandle();
}

std::shared_ptr<graphics::texture::ITexture> RenderTargetManager::_createTexture(
    const IViewport& viewport, const RenderTargetSamplerInfo& sampler, float scale) {
    const auto& rectangle = viewport.getRectangle();
    _viewport.setRectangle(rectangle);
    // The texture takes its colour format from the device's render target settings, the same ones
    // that `makeScreenTarget` passes on.
    const auto format = GraphicsDeviceInfo::DevicePixelFormatToImagePixelFormat(
        _device->getInfo().renderer.renderTarget.colorFormat);
    return _device->createTexture2D(scaled(rectangle.width, scale), scaled(rectangle.height, scale),
                                    format, sampler);
}

}  // namespace orvex::view
