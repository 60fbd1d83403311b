/*
 * Implements the value storage that shader parameters share: a fixed block of bytes, written from
 * its start and read back whole.
 */
#include "graphics/effect/EffectParameter.h"

#include <algorithm>
#include <stdexcept>

namespace orvex::graphics::effect {

EffectParameterBase::EffectParameterBase(EffectParameterType id, UniformDataType dataType,
                                         std::int32_t count)
    : _id(id), _dataType(dataType) {
    if (count != 1) {
        throw std::logic_error("shader parameter array is not supported.");
    }
}

void EffectParameterBase::setDefaultValue(const void* data, std::uint32_t size) {
    if (size > _defaultValue.size()) {
        throw std::runtime_error("param buffer overflow");
    }
    // Bytes past `size` keep what they held: setting 16 bytes and then 4 leaves bytes 4 to 15 of
    // the first value.
    std::copy_n(static_cast<const std::byte*>(data), size, _defaultValue.begin());
}

bool EffectParameterBase::getDefaultValue(void* out, std::uint32_t& size) const {
    // The incoming `size` is not read, so `out` needs room for the full capacity.
    std::ranges::copy(_defaultValue, static_cast<std::byte*>(out));
    size = ParameterValue::kCapacity;
    return true;
}

}  // namespace orvex::graphics::effect
