#pragma once

#include <orvex/maps/NativeEventDelegate.h>
#include <orvex/maps/Types.h>

#include <memory>
#include <string>

#include "public_api/values/protocols/EngineInterfaceProtocol.h"

namespace orvex::bridge {

/// A panorama view as a whole: whether it is shown, its viewport, and loading it again.
class PanoramaViewInfoManagerProtocol : public ManagerProtocol {
public:
    static constexpr std::string_view kName = "PanoramaViewInfoManagerProtocol";

    virtual void setVisible(bool visible, const std::string& viewName) = 0;
    virtual bool isVisible(const std::string& viewName) = 0;
    virtual void forceRefresh(const std::string& viewName) = 0;

    /// Takes points. `view` gets `resizeCallback` afterwards.
    virtual void setViewport(const std::string& viewName, const maps::Rect& rect,
                             std::weak_ptr<ViewChangeDelegate> view) = 0;
};

}  // namespace orvex::bridge
