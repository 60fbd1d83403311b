#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "base/object/IObject.h"

namespace orvex::base::object {

/// Implements the root operations of interface `I` for a class that has no text form and no copy.
template <class I>
class ObjectBase : public I {
public:
    /// Keeps the overloads of `I`, such as one that names a part of the object, in sight.
    using I::toString;
    std::string toString() const override { throw std::logic_error("not implemented"); }
    std::shared_ptr<IObject> memberwiseClone() const override { return nullptr; }
};

}  // namespace orvex::base::object
