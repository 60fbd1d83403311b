#pragma once

#include <memory>
#include <string>

#include "base/container/ByteArray.h"
#include "base/object/IObject.h"

namespace orvex::content::asset {

/// The platform's way into the resource bundle. The asset manager calls it under its own lock.
class IAssetAccessor : public base::object::IObject {
public:
    virtual void setRootPath(const std::string& path) = 0;

    /// Whether what was read may be kept.
    virtual bool isCachable() const = 0;

    /// The platform's path for a resource name.
    virtual std::string getAssetPath(const std::string& name) = 0;

    /// The whole file at a path from `getAssetPath`. Throws when it cannot be read.
    virtual std::shared_ptr<base::container::ByteArray> getAssetChunk(
        const std::string& path) const = 0;

    /// The accessor's own way of saying "no data".
    virtual const std::shared_ptr<base::container::ByteArray>& getNullChunk() const = 0;
};

}  // namespace orvex::content::asset
