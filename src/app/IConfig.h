#pragma once

#include <string>

#include "app/AppFwd.h"
#include "base/object/IObject.h"

namespace orvex::app::config {

/// The layers of one base map, overlay or panorama. Owned by the view manager. Frame thread only.
class IConfig : public base::object::IObject {
public:
    /// Makes the layers, which stay hidden until `enable`.
    virtual void initialize(const ConfigData& data) = 0;
    virtual void release() = 0;

    /// Loads the styles and shows each layer when its own has arrived.
    virtual void enable() = 0;
    virtual void disable() = 0;
    virtual bool isEnable() const = 0;

    virtual const std::string& getId() const = 0;

    /// The query item by which tile requests name the application. Set it before `initialize`.
    virtual void setAppInfo(const std::string& item) = 0;
    virtual const std::string& getAppInfo() const = 0;
};

}  // namespace orvex::app::config
