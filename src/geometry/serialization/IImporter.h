#pragma once

#include <cstdint>
#include <memory>

#include "base/object/IObject.h"
#include "geometry/serialization/SerializationFwd.h"

namespace orvex::base::io {
class Uri;
}

namespace orvex::content {
class IContentManager;
}

namespace orvex::geometry::serialization {

/// Decodes one payload into shape data. For one thread at a time, which is usually a worker.
class IImporter : public base::object::IObject {
public:
    /// Reads all of `bytes` and leaves their cursor alone; `uri` may be null. Throws a
    /// `std::exception` for a payload that is cut short or malformed.
    virtual void import(const std::shared_ptr<ByteArray>& bytes,
                        const std::shared_ptr<base::io::Uri>& uri) = 0;

    /// The result of the last import. Null if the bytes were not of this importer's format.
    virtual const std::shared_ptr<IShapeData>& getShapeData() const = 0;

    virtual void serVersion(std::uint32_t version) = 0;
    virtual std::uint32_t getVersion() const = 0;

    /// The manager is not owned.
    virtual void setContentManager(content::IContentManager* contentManager) = 0;
};

}  // namespace orvex::geometry::serialization
