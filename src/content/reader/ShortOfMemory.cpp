#include "content/reader/ITypeReader.h"

#include "base/object/ObjectBase.h"

namespace orvex::content::reader {
namespace {

class ShortOfMemoryResult final : public base::object::ObjectBase<IObject> {};

}  // namespace

const std::shared_ptr<IObject>& ShortOfMemory() noexcept {
    // Static, and shared without a count of its own: it outlives every answer.
    static ShortOfMemoryResult result;
    static const std::shared_ptr<IObject> shared(std::shared_ptr<IObject>(), &result);
    return shared;
}

}  // namespace orvex::content::reader
