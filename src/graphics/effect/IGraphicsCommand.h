#pragma once

#include <cstdint>
#include <string>

#include "base/object/IObject.h"

namespace orvex::graphics::effect {

/// One operation of a render pass: a plain command such as a clear, or an `IEffectPass`.
/// Frame thread only.
class IGraphicsCommand : public base::object::IObject {
public:
    virtual const std::string& getName() const = 0;

    /// Operations run in ascending z-order. After a change, call the technique's `needSorting`.
    virtual std::int32_t getZOrder() const = 0;
    virtual void setZOrder(std::int32_t zOrder) = 0;

    /// `prepareExecute` is called in a frame only if this is above 0.
    virtual std::int32_t getRenderableCount() const = 0;
    virtual void prepareExecute() = 0;

    /// Returns the number of renderables drawn.
    virtual std::int32_t execute() = 0;

    /// Drops the GPU objects held. May be called more than once.
    virtual void release() = 0;

    /// False for a pass.
    virtual bool isCommand() const = 0;
};

}  // namespace orvex::graphics::effect
