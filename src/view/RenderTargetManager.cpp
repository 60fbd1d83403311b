#include "view/RenderTargetManager.h"

#include <algorithm>

#include "graphics/device/GraphicsDeviceInfo.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/device/IRenderTarget.h"
#include "graphics/device/IRenderingContext.h"

namespace orvex::view {

using graphics::device::GraphicsDeviceInfo;
using graphics::device::IRenderTarget;

RenderTargetManager::RenderTargetManager(std::string name,
                                         graphics::device::IGraphicsDevice* device)
    : _device(device), _name(std::move(name)) {}

std::shared_ptr<IRenderTarget> RenderTargetManager::createScreenRenderTarget(
    const IViewport& viewport, const RenderTargetSamplerInfo& sampler) {
    if (_targets.size() >= kMaxTargetCount) {
        return nullptr;
    }
    auto target = _device->createRenderTarget2D(_createTexture(viewport, sampler, _scale),
                                                _device->getInfo().renderer.renderTarget);
    _targets.push_back({target, sampler});
    return target;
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
    return target ? target->getRenderTargetScale() : _scale;
}

void RenderTargetManager::resizeRenderTarget(const IViewport& viewport) {
    const auto surface = _device->getViewSize();
    _device->getRenderingContext()->setViewport(surface, viewport.getRectangle());
    for (const auto& [target, sampler] : _targets) {
        target->resizeTarget(_createTexture(viewport, sampler, target->getRenderTargetScale()));
    }
    _device->getDefaultRenderTarget()->setSize(static_cast<int>(surface.width),
                                               static_cast<int>(surface.height));
}

void RenderTargetManager::release() {
    for (const Target& entry : _targets) {
        entry.target->release();
    }
    _targets.clear();
}

std::shared_ptr<graphics::texture::ITexture> RenderTargetManager::_createTexture(
    const IViewport& viewport, const RenderTargetSamplerInfo& sampler, float scale) {
    const auto& rectangle = viewport.getRectangle();
    _viewport.setRectangle(rectangle);

    // A frame buffer without pixels would be incomplete.
    const auto scaled = [scale](int length) {
        return std::max(1, static_cast<int>(static_cast<float>(length) * scale));
    };
    const auto format = GraphicsDeviceInfo::DevicePixelFormatToImagePixelFormat(
        _device->getInfo().renderer.renderTarget.colorFormat);
    return _device->createTexture2D(
        scaled(rectangle.width), scaled(rectangle.height), format,
        {sampler.minFilter, sampler.magFilter, sampler.wrapS, sampler.wrapT, false});
}

}  // namespace orvex::view
