#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/object/ObjectBase.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/effect/EffectParameterType.h"
#include "graphics/effect/ParameterValue.h"

namespace orvex::graphics::effect {

/// One uniform of a shader program, under a name that the engine knows.
class IEffectParameter : public base::object::IObject {
public:
    /// Overwrites the first `size` bytes. Throws `std::runtime_error` for more than 64.
    virtual void setDefaultValue(const void* data, std::uint32_t size) = 0;

    /// Writes all 64 bytes to `out`, however many were set.
    virtual bool getDefaultValue(void* out, std::uint32_t& size) const = 0;

    /// A pass marks the parameters that it sets once for all of its draws.
    virtual bool isUpdated() const = 0;
    virtual void updated() = 0;
    virtual void reset() = 0;

    virtual const std::string& getName() const = 0;
    virtual UniformDataType getDataType() const = 0;
    virtual std::int32_t getCount() const = 0;
    virtual EffectParameterType getId() const = 0;

    /// The uniform's location in its program.
    virtual std::uint32_t getHandle() const = 0;
};

class EffectParameterBase : public base::object::ObjectBase<IEffectParameter> {
public:
    void setDefaultValue(const void* data, std::uint32_t size) final;
    bool getDefaultValue(void* out, std::uint32_t& size) const final;
    bool isUpdated() const final { return _updated; }
    void updated() final { _updated = true; }
    void reset() final { _updated = false; }
    const std::string& getName() const final { return GetParameterName(_id); }
    UniformDataType getDataType() const final { return _dataType; }
    std::int32_t getCount() const final { return 1; }
    EffectParameterType getId() const final { return _id; }

protected:
    /// Throws `std::logic_error` for an array, that is a `count` other than 1.
    EffectParameterBase(EffectParameterType id, UniformDataType dataType, std::int32_t count);

private:
    bool _updated = false;
    EffectParameterType _id;
    UniformDataType _dataType;
    std::array<std::byte, ParameterValue::kCapacity> _defaultValue{};
};

class EffectParameter final : public EffectParameterBase {
public:
    EffectParameter(EffectParameterType id, UniformDataType dataType, std::int32_t count,
                    std::uint32_t handle)
        : EffectParameterBase(id, dataType, count), _handle(handle) {}

    std::uint32_t getHandle() const override { return _handle; }
    void setHandle(std::uint32_t handle) { _handle = handle; }

    /// Notes the value that the program is about to get. Answers false if it holds these `Count`
    /// floats already, so that the upload can be skipped. A new program holds zeros.
    template <std::size_t Count>
    bool noteUpload(const float* values) {
        static_assert(Count * sizeof(float) <= ParameterValue::kCapacity);
        if (std::memcmp(_uploaded.data(), values, Count * sizeof(float)) == 0) {
            return false;
        }
        std::memcpy(_uploaded.data(), values, Count * sizeof(float));
        return true;
    }

private:
    std::uint32_t _handle;
    ParameterValue::Floats _uploaded{};
};

}  // namespace orvex::graphics::effect
