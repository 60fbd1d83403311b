/*
 * Links a pair of shaders into a GL program, keeps what reflection finds in it, and sends uniform
 * values to it. All GL work goes through the shared rendering context. Upload must come first,
 * because it fills the attribute, sampler and parameter lists that the getters return. After that,
 * values go out through a parameter's own location, and only when the parameter reports a change.
 */
#include "graphics/gles/ShaderProgram.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "common/Log.h"

namespace orvex::graphics::effect {

namespace {

constexpr std::size_t kVectorFloats = 4;
constexpr std::size_t kMatrixFloats = 16;

[[noreturn]] void ThrowUnsupportedType() {
    throw std::runtime_error("integer uniform parameter type is not supported.");
}

// Projection that lets the range algorithms compare shared pointers by parameter type; the pointer
// must not be null.
EffectParameterType IdOf(const std::shared_ptr<EffectParameter>& parameter) {
    return parameter->getId();
}

}  // namespace

// The program is made through _context because the argument has already been moved from. This
// relies on _context being declared before _program.
ShaderProgram::ShaderProgram(std::shared_ptr<device::IRenderingContext> context)
    : _context(std::move(context)), _program(_context->makeProgram()) {}

ShaderProgram::~ShaderProgram() {
    // The GL context's deleteProgram throws on zero, and an exception leaving a destructor would
    // end the process.
    if (_program != 0) {
        _context->deleteProgram(_program);
    }
}

void ShaderProgram::upload(std::uint32_t vertexShader, std::uint32_t fragmentShader,
                           std::span<const EffectParameterType> types) {
    _context->compileProgram(_program, vertexShader, fragmentShader);
    // Stored only after linking, since compileProgram throws on failure.
    _vertexShader = vertexShader;
    _fragmentShader = fragmentShader;

    Parameters reflected;
    // Attributes are appended to what _attributes holds, so a second upload would list them twice.
    _context->extractProgramParameters(_program, _attributes, reflected);
    std::ranges::sort(_attributes, {}, &ShaderVertexAttribute::semantic);
    // Covers all reflected samplers, even those absent from types, and must run before the list is
    // moved away.
    for (const auto& parameter : reflected) {
        _recordSampler(*parameter);
    }
    _recordParameters(std::move(reflected), types);
}

/// A sampler always reads the texture unit numbered like its layer. That is state of the program,
/// so it is set once, here.
void ShaderProgram::_recordSampler(const EffectParameter& parameter) {
    const UniformDataType dataType = parameter.getDataType();
    if (dataType == UniformDataType::Sampler3D || dataType == UniformDataType::SamplerCube) {
        throw std::logic_error("not implemented");
    }
    if (dataType != UniformDataType::Sampler2D ||
        GetParameterSource(parameter.getId()) != ParameterSource::Texture) {
        return;
    }
    // A texture parameter of type 2 at location 7 fills _samplers[2] and sets uniform 7 to 2. The
    // index is unchecked, so texture types must stay below kTextureLayerCount.
    const auto unit = static_cast<std::int32_t>(parameter.getId());
    const auto location = static_cast<std::int32_t>(parameter.getHandle());
    _samplers[unit] = {TextureTargetType::Texture2D, parameter.getId(), location};
    _context->updateParameter1iv(_program, location, &unit, 1);
}

// Takes the list by value so that pointers can be moved out. A type reflected twice keeps its
// first parameter.
void ShaderProgram::_recordParameters(Parameters reflected,
                                      std::span<const EffectParameterType> types) {
    for (auto& parameter : reflected) {
        const EffectParameterType type = parameter->getId();
        if (std::ranges::find(types, type) == types.end()) {
            common::log2Debug(common::kCoreTag, "not binded parameter: %d", static_cast<int>(type));
        } else if (std::ranges::find(_parameters, type, IdOf) == _parameters.end()) {
            _parameters.push_back(std::move(parameter));
        }
    }
    std::ranges::sort(_parameters, {}, IdOf);
}

void ShaderProgram::release() {
    _context->detachShader(_program, std::exchange(_vertexShader, 0));
    _context->detachShader(_program, std::exchange(_fragmentShader, 0));
}

// The reference points into _parameters and lasts only until that vector changes.
const std::shared_ptr<EffectParameter>& ShaderProgram::getParameter(
    EffectParameterType type) const {
    const auto found = std::ranges::find(_parameters, type, IdOf);
    if (found == _parameters.end()) {
        common::log2Error(common::kCoreTag, "INVALID SHADER PARAM %s",
                          GetParameterName(type).c_str());
        throw std::logic_error("invalid parameter type");
    }
    return *found;
}

// The data type decides how many floats are read: 1, 4 or 16. The parameter must come from this
// program, as its location means nothing in another.
void ShaderProgram::uploadParameter(EffectParameter& parameter, const float* values) {
    const auto location = static_cast<int>(parameter.getHandle());
    switch (parameter.getDataType()) {
        case UniformDataType::Float:
            if (parameter.noteUpload<1>(values)) {
                _context->updateParameter1fv(_program, location, values, 1);
            }
            break;
        case UniformDataType::FloatVec4:
            if (parameter.noteUpload<kVectorFloats>(values)) {
                _context->updateParameter4fv(_program, location, values, 1);
            }
            break;
        case UniformDataType::FloatMat4:
            if (parameter.noteUpload<kMatrixFloats>(values)) {
                // Without transposing, GL takes the 16 floats column by column.
                _context->updateParameterMatrix4fv(_program, location, values, 1, false);
            }
            break;
        default:
            ThrowUnsupportedType();
    }
}

void ShaderProgram::uploadVectorParameter(EffectParameter& parameter,
                                          const math::Vector4f& vector) {
    // Checked here because a matrix parameter would make uploadParameter read 16 floats from an
    // array of four.
    if (parameter.getDataType() != UniformDataType::FloatVec4) {
        ThrowUnsupportedType();
    }
    const float components[] = {vector.x, vector.y, vector.z, vector.w};
    uploadParameter(parameter, components);
}

void ShaderProgram::uploadMatrixParameter(EffectParameter& parameter,
                                          const math::Matrix4f& matrix) {
    // A vec4 parameter would otherwise accept the first four floats of the matrix without
    // complaint.
    if (parameter.getDataType() != UniformDataType::FloatMat4) {
        ThrowUnsupportedType();
    }
    uploadParameter(parameter, matrix.data());
}

}  // namespace orvex::graphics::effect
