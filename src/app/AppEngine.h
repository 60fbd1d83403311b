#pragma once

#include <memory>

#include "app/AppEngineBase.h"

namespace orvex::app {

/// The engine on OpenGL ES. Its device lives from `start` to `stop`. The host keeps its context
/// current during every call, and presents the frame when `render` returns true.
class AppEngine final : public AppEngineBase {
public:
    using AppEngineBase::AppEngineBase;
    ~AppEngine() override;

    bool render() override;

private:
    void _doStart() override;
    void _doStop() override;
    void _updateViewSize() override;
    graphics::device::IGraphicsDevice* _getGraphicsDevice() const override { return _device.get(); }
    bool _prepareView(view::IRenderView& view, bool first) override;
    void _clearSurface() override;

    std::shared_ptr<graphics::device::IGraphicsDevice> _device;
};

}  // namespace orvex::app
