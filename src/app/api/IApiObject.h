#pragma once

#include <string>

#include "base/object/IObject.h"

namespace orvex::app::api {

/// Something that the host has added to a view, or a part of it: a route, a label, a style, the
/// geometry of a shape. Calls out of order do nothing.
///
/// `initialize` may run on the processing thread, and `isInitialize` anywhere. The rest is for the
/// frame thread.
class IApiObject : public base::object::IObject {
public:
    /// Does the heavy work, once. It must leave the scene alone.
    virtual void initialize() = 0;

    /// Waits for an `initialize` that is under way, and disables the object first. A released
    /// object is not used again.
    virtual void release() = 0;

    /// Attaches what `initialize` has built to the view.
    virtual void enable() = 0;
    virtual void disable() = 0;

    virtual bool isEnable() const = 0;
    virtual bool isInitialize() const = 0;
    virtual const std::string& getId() const = 0;
};

}  // namespace orvex::app::api
