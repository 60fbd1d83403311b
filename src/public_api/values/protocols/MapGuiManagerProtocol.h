#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "public_api/values/protocols/EngineInterfaceProtocol.h"

namespace orvex::bridge {

/// A view's GUI: the host's sprite GUIs and info windows. A GUI type of 0 names a sprite GUI, any
/// other value an info window.
class MapGuiManagerProtocol : public ManagerProtocol {
public:
    static constexpr std::string_view kName = "MapGuiManagerProtocol";

    /// These find the animated image `componentID` in the named GUI and play, stop, resume or
    /// pause it; the GUI reports the new state through its animation events.
    virtual void startAnimationBitmap(const std::string& componentID, const std::string& guiName,
                                      std::int64_t guiType, const std::string& viewName) = 0;
    virtual void stopAnimationBitmap(const std::string& componentID, const std::string& guiName,
                                     std::int64_t guiType, const std::string& viewName) = 0;
    virtual void resumeAnimationBitmap(const std::string& componentID, const std::string& guiName,
                                       std::int64_t guiType, const std::string& viewName) = 0;
    virtual void pauseAnimationBitmap(const std::string& componentID, const std::string& guiName,
                                      std::int64_t guiType, const std::string& viewName) = 0;
};

}  // namespace orvex::bridge
