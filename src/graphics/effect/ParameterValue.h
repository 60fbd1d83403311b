#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "math/algebra/Matrix4.h"
#include "math/algebra/Vector4.h"

namespace orvex::graphics::effect {

/// The bytes of one shader parameter on their way to a device: a scalar, a vector or a matrix.
class ParameterValue {
public:
    static constexpr std::uint32_t kCapacity = 16 * sizeof(float);
    using Floats = std::array<float, kCapacity / sizeof(float)>;

    void set(float value) { _store(&value, sizeof(value)); }
    void setHandle(std::uint32_t handle) { _store(&handle, sizeof(handle)); }

    void set(const math::Vector4f& vector) {
        const float components[] = {vector.x, vector.y, vector.z, vector.w};
        _store(components, sizeof(components));
    }

    void set(const math::Matrix4f& matrix) { _store(matrix.data(), kCapacity); }

    /// Always `kCapacity` bytes; those that no value has written are zero.
    const float* data() const { return _floats.data(); }
    std::uint32_t size() const { return _size; }

    std::uint32_t getHandle() const {
        std::uint32_t handle = 0;
        std::memcpy(&handle, _floats.data(), sizeof(handle));
        return handle;
    }

private:
    void _store(const void* bytes, std::uint32_t size) {
        std::memcpy(_floats.data(), bytes, size);
        _size = size;
    }

    Floats _floats{};
    std::uint32_t _size = 0;
};

}  // namespace orvex::graphics::effect
