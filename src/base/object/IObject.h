#pragma once

#include <memory>
#include <string>

namespace orvex::base::object {

/// The root of every engine interface. Engine objects are held by shared ownership.
class IObject {
public:
    virtual ~IObject() = default;

    /// Describes the object.
    virtual std::string toString() const = 0;

    /// Returns a member-by-member copy, or null where the class cannot be copied.
    virtual std::shared_ptr<IObject> memberwiseClone() const = 0;
};

}  // namespace orvex::base::object
