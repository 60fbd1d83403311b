/*
 * Runs an import by handing a temporary view of the bytes to the subclass's _doImport and keeping
 * what it returns.
 */
#include "geometry/serialization/ImporterBase.h"

#include "geometry/serialization/SearializationUtils.h"

namespace orvex::geometry::serialization {

void ImporterBase::import(const std::shared_ptr<ByteArray>& bytes,
                          const std::shared_ptr<base::io::Uri>&) {
    // Cleared first, so an import that throws leaves null, not the previous shape.
    _shapeData.reset();
    ByteArray view = viewOf(bytes->asBytes());
    _shapeData = _doImport(view);
}

}  // namespace orvex::geometry::serialization
