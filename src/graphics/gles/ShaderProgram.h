#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/object/ObjectBase.h"
#include "graphics/device/IRenderingContext.h"
#include "graphics/effect/EffectParameter.h"
#include "graphics/texture/Sampler.h"

namespace orvex::graphics::effect {

/// A linked GL program, and what it reads under names that the engine knows. The device makes one
/// for each pair of shaders and passes share it; the shaders stay the device's.
class ShaderProgram final : public base::object::ObjectBase<base::object::IObject> {
public:
    using Parameters = std::vector<std::shared_ptr<EffectParameter>>;
    using Samplers = std::array<std::optional<texture::Sampler>, texture::kTextureLayerCount>;

    explicit ShaderProgram(std::shared_ptr<device::IRenderingContext> context);
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    ~ShaderProgram() override;

    /// Links, once. Only uniforms of the given types become parameters. Throws on a link error, a
    /// uniform array or a sampler that is not two-dimensional.
    void upload(std::uint32_t vertexShader, std::uint32_t fragmentShader,
                std::span<const EffectParameterType> types);

    /// Detaches the shaders; the program stays usable.
    void release();

    std::uint32_t getHandle() const { return _program; }

    /// In order of semantic.
    const std::vector<ShaderVertexAttribute>& getVertexAttributes() const { return _attributes; }

    /// In order of type, samplers included.
    const Parameters& getActiveParameters() const { return _parameters; }

    /// By texture layer.
    const Samplers& getActiveSamplers() const { return _samplers; }

    /// Logs and throws `std::logic_error` for a type that the program lacks.
    const std::shared_ptr<EffectParameter>& getParameter(EffectParameterType type) const;

    /// Sets a float, vec4 or mat4 uniform from as many floats, unless it holds them already. These
    /// three throw `std::runtime_error` for a parameter of another data type.
    void uploadParameter(EffectParameter& parameter, const float* values);
    void uploadVectorParameter(EffectParameter& parameter, const math::Vector4f& vector);
    void uploadMatrixParameter(EffectParameter& parameter, const math::Matrix4f& matrix);

private:
    void _recordSampler(const EffectParameter& parameter);
    void _recordParameters(Parameters reflected, std::span<const EffectParameterType> types);

    std::shared_ptr<device::IRenderingContext> _context;
    std::uint32_t _program;
    std::uint32_t _vertexShader = 0;
    std::uint32_t _fragmentShader = 0;
    std::vector<ShaderVertexAttribute> _attributes;
    Parameters _parameters;
    Samplers _samplers;
};

}  // namespace orvex::graphics::effect
