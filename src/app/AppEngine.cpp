#include "app/AppEngine.h"

#include "common/Log.h"

#include <utility>

#include "graphics/device/IGraphicsDevice.h"
#include "graphics/device/IRenderingContext.h"
#include "graphics/factory/GraphicsFactory.h"

namespace orvex::app {

AppEngine::~AppEngine() {
    stop();
}

bool AppEngine::render() {
    try {
        if (!_preUpdate()) {
            return false;
        }
        bool drewAny = false;
        if (_isDrawingNeeded()) {
            _preRender();
            drewAny = _drawViews();
            _postRender();
        }
        _postUpdate();
        return drewAny;
    } catch (const std::exception& error) {
        // What reads, builds or draws one input catches for itself; this is the frame's own work.
        _giveUpFrame(error);
        return false;
    }
}

void AppEngine::_doStart() {
    _createTouchEventManager();
    // Kept only once it works, so that no view is made on a device that failed.
    auto device =
        graphics::factory::CreateGraphicsDevice(getAppInfo().deviceInfo, getAssetManager());
    device->setViewSize(getViewSize());
    device->initialize();
    _device = std::move(device);
}

void AppEngine::_doStop() {
    _releaseAllView();
    // Released once, whatever its release throws, which is one error line.
    if (const auto device = std::exchange(_device, nullptr)) {
        try {
            device->release();
        } catch (const std::exception& error) {
            common::log2Error(common::kCoreTag,
                              "the graphics device could not be released whole: %s", error.what());
        }
    }
}

void AppEngine::_updateViewSize() {
    if (_device) {
        _device->setViewSize(getViewSize());
    }
}

bool AppEngine::_prepareView(view::IRenderView&, bool first) {
    // A device of another kind has no context, and clears in its technique.
    if (const auto context = first ? _device->getRenderingContext() : nullptr) {
        context->bindDefaultRenderTarget();
        context->clearBuffers(graphics::ClearMaskType::All);
    }
    return false;
}

void AppEngine::_clearSurface() {
    // A handler may have stopped the engine, and so released the device, within this frame.
    if (const auto context = _device ? _device->getRenderingContext() : nullptr) {
        context->bindDefaultRenderTarget();
        context->setColorBuffer(
            {kNoViewColor[0], kNoViewColor[1], kNoViewColor[2], kNoViewColor[3]});
        context->clearBuffers(graphics::ClearMaskType::All);
    }
}

}  // namespace orvex::app
