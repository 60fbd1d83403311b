#pragma once

#include <cstdint>

#include "base/object/IObject.h"

namespace orvex::graphics::buffer {

/// An attachment of a render target that is drawn into but never sampled.
class IRenderBuffer : public base::object::IObject {
public:
    virtual std::uint32_t getWidth() const = 0;
    virtual std::uint32_t getHeight() const = 0;
    virtual std::uint32_t getHandle() const = 0;
};

}  // namespace orvex::graphics::buffer
