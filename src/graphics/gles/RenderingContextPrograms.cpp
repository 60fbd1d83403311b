// The shaders, programs and uniforms of RenderingContextGLES2.

#include <stdexcept>
#include <string_view>
#include <utility>

#include "common/Log.h"
#include "graphics/effect/EffectParameter.h"
#include "graphics/gles/GLConstants.h"
#include "graphics/gles/RenderingContextGLES2.h"

namespace orvex::graphics::device {

using Handle = IRenderingContext::Handle;

namespace {

// Upper limit for a log: GL cuts a longer one to 1023 characters and a terminating zero.
constexpr GLsizei kInfoLogCapacity = 1024;
constexpr GLsizei kNameCapacity = 256;

// Reads the log of a shader or program at construction. The getter is a parameter because
// glGetShaderInfoLog and glGetProgramInfoLog share one signature. The log belongs to the GL
// object, so build this before deleting it.
struct InfoLog {
    template <class GetInfoLog>
    InfoLog(GetInfoLog getInfoLog, GLuint object) {
        getInfoLog(object, kInfoLogCapacity, &length, text);
    }

    // Characters written, without the terminating zero. Both fields get their defaults before the
    // constructor body runs, so an empty log prints as (0) and no text.
    GLsizei length = 0;
    char text[kInfoLogCapacity] = {};
};

/// An active attribute or uniform of a linked program.
struct ActiveVariable {
    // Serves attributes and uniforms alike, since the two pairs of GL functions match in
    // signature. The index counts active variables from 0 and is not the location, which takes a
    // second lookup by name.
    template <class GetActive, class GetLocation>
    ActiveVariable(GetActive getActive, GetLocation getLocation, GLuint program, GLint index) {
        GLenum glType = GL_NONE;
        getActive(program, static_cast<GLuint>(index), kNameCapacity, nullptr, &arraySize, &glType,
                  name);
        // The lookup uses the name as GL reported it, including any "[0]", which GL accepts for
        // the first element of an array.
        location = getLocation(program, name);
        // A variable that is active but has no location ends the whole extraction with an
        // exception.
        if (location == -1) {
            throw std::logic_error("unreachable code");
        }
        // A GL type missing from the table is no error here; dataType stays Unknown and the caller
        // still gets the variable.
        if (const auto known = GLTypeToUniformDataType.find(glType);
            known != GLTypeToUniformDataType.end()) {
            dataType = known->second;
        }
    }

    /// Drivers may report an array as its first element, "name[0]".
    std::string_view baseName() const {
        // "weights[0]" becomes "weights", while "lights[0].color" stays whole because the suffix
        // is not at its end. The view points into name, so it must not outlive this object.
        const std::string_view whole = name;
        return whole.ends_with("[0]") ? whole.substr(0, whole.rfind('[')) : whole;
    }

    char name[kNameCapacity] = {};
    GLint arraySize = 0;
    GLint location = -1;
    UniformDataType dataType = UniformDataType::Unknown;
};

GLint QueryProgram(GLuint program, GLenum name) {
    // GL leaves the value untouched when a query fails, so a failed query reads as zero: no
    // variables, or a false status.
    GLint value = 0;
    glGetProgramiv(program, name, &value);
    return value;
}

// Returns a compiled shader that the caller must delete, or throws and leaves none behind.
GLuint CompileShader(GLenum kind, const std::string& source) {
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    // A null length array makes GL read up to the first zero character. GL copies the text, so
    // source may go away after this call.
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);

    // Starting from GL_FALSE also covers glCreateShader returning 0: the status query then fails,
    // the value stays false and the function throws.
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        const InfoLog log(glGetShaderInfoLog, shader);
        common::log2Info(common::kCoreTag, "shader compile error: (%d)%s", log.length, log.text);
        // The log is already copied into the local object, so the shader can go before the throw.
        glDeleteShader(shader);
        throw std::logic_error("SHADER COMPILE ERROR");
    }
    return shader;
}

bool LinkProgram(GLuint program) {
    glLinkProgram(program);
    return QueryProgram(program, GL_LINK_STATUS) != GL_FALSE;
}

// Appends to the vector without clearing it, in the order GL reports. A name outside the semantic
// table is logged and skipped, so the shader may still expect data that no entry describes.
void ExtractAttributes(GLuint program, std::vector<effect::ShaderVertexAttribute>& attributes) {
    const GLint count = QueryProgram(program, GL_ACTIVE_ATTRIBUTES);
    for (GLint index = 0; index < count; ++index) {
        const ActiveVariable attribute(glGetActiveAttrib, glGetAttribLocation, program, index);
        const auto known = buffer::StringToVertexSemantic.find(attribute.baseName());
        if (known != buffer::StringToVertexSemantic.end()) {
            attributes.push_back({known->second, attribute.dataType, attribute.location});
        } else {
            common::log2Warn(common::kCoreTag, "not mapped shader progran[%d] attrib parameter: %s",
                             program, attribute.name);
        }
    }
}

// Appends one parameter for each uniform whose base name is known; others are skipped without a
// log entry. The array size goes along to the parameter, unlike for attributes.
void ExtractUniforms(GLuint program,
                     std::vector<std::shared_ptr<effect::EffectParameter>>& parameters) {
    const GLint count = QueryProgram(program, GL_ACTIVE_UNIFORMS);
    for (GLint index = 0; index < count; ++index) {
        const ActiveVariable uniform(glGetActiveUniform, glGetUniformLocation, program, index);
        const auto known = effect::StringToEffectParameterType.find(uniform.baseName());
        if (known != effect::StringToEffectParameterType.end()) {
            parameters.push_back(std::make_shared<effect::EffectParameter>(
                known->second, uniform.dataType, uniform.arraySize, uniform.location));
        }
    }
}

}  // namespace

Handle RenderingContextGLES2::makeProgram() {
    return glCreateProgram();
}

Handle RenderingContextGLES2::compileVertexShader(const std::string& source) {
    return CompileShader(GL_VERTEX_SHADER, source);
}

Handle RenderingContextGLES2::compileFragmentShader(const std::string& source) {
    return CompileShader(GL_FRAGMENT_SHADER, source);
}

// Attaches both shaders and links. On failure it logs and throws, but neither detaches nor deletes
// anything, so the handles remain the caller's.
void RenderingContextGLES2::compileProgram(Handle program, Handle vertexShader,
                                           Handle fragmentShader) {
    // Bindings take effect only at the next link, so they must precede LinkProgram. Each
    // semantic's number becomes its attribute location: a semantic of value 3 is read from
    // location 3 in each program linked here. Names the shader doesn't use are ignored by GL.
    for (const auto& [semantic, name] : buffer::VertexSemanticToString) {
        glBindAttribLocation(program, static_cast<GLuint>(semantic), name.c_str());
    }
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    if (!LinkProgram(program)) {
        const InfoLog log(glGetProgramInfoLog, program);
        common::log2Error(common::kCoreTag, "link program error.");
        common::log2Error(common::kCoreTag, "program link error: (%d)%s", log.length, log.text);
        throw std::runtime_error("link program error");
    }
}

// GL checks the program against its current state, so the answer holds only for the moment of the
// call.
bool RenderingContextGLES2::validateProgram(Handle program) {
    glValidateProgram(program);
    return QueryProgram(program, GL_VALIDATE_STATUS) != GL_FALSE;
}

void RenderingContextGLES2::extractProgramParameters(
    Handle program, std::vector<effect::ShaderVertexAttribute>& attributes,
    std::vector<std::shared_ptr<effect::EffectParameter>>& parameters) {
    // Leaves this program current after the call.
    bindProgram(program);
    ExtractAttributes(program, attributes);
    ExtractUniforms(program, parameters);
}

void RenderingContextGLES2::bindProgram(Handle program) {
    // The exchange stores the new handle and yields the old one. With 5 bound, asking for 5 does
    // nothing, while asking for 7 calls glUseProgram(7). The cached handle is right only while
    // program switches on this GL context go through this method.
    if (std::exchange(_program, program) != program) {
        glUseProgram(program);
    }
}

void RenderingContextGLES2::deleteProgram(Handle program) {
    if (program == 0) {
        throw std::runtime_error("invalid param");
    }
    // GL would keep a program that is in use.
    if (_program == program) {
        // Also resets the cached handle. Otherwise a later program given the same number by GL
        // would pass for already bound.
        bindProgram(0);
    }
    glDeleteProgram(program);
}

// GL only marks a shader that is still attached to a program, and frees it once it is detached.
void RenderingContextGLES2::deleteShader(Handle shader) {
    if (shader != 0) {
        glDeleteShader(shader);
    }
}

void RenderingContextGLES2::detachShader(Handle program, Handle shader) {
    // A zero handle makes this a no-op, which lets ShaderProgram::release run again after it has
    // cleared its handles.
    if (program != 0 && shader != 0) {
        glDetachShader(program, shader);
    }
}

void RenderingContextGLES2::updateParameter1iv(Handle program, int location,
                                               const std::int32_t* values, int count) {
    // glUniform calls write to the current program, so each update method binds its target first.
    bindProgram(program);
    glUniform1iv(location, count, values);
}

void RenderingContextGLES2::updateParameter2iv(Handle program, int location,
                                               const std::int32_t* values, int count) {
    bindProgram(program);
    // The count is in vectors, not in integers: a count of 2 reads four values here.
    glUniform2iv(location, count, values);
}

void RenderingContextGLES2::updateParameter3iv(Handle program, int location,
                                               const std::int32_t* values, int count) {
    bindProgram(program);
    glUniform3iv(location, count, values);
}

void RenderingContextGLES2::updateParameter4iv(Handle program, int location,
                                               const std::int32_t* values, int count) {
    bindProgram(program);
    glUniform4iv(location, count, values);
}

void RenderingContextGLES2::updateParameter1fv(Handle program, int location, const float* values,
                                               int count) {
    bindProgram(program);
    glUniform1fv(location, count, values);
}

void RenderingContextGLES2::updateParameter2fv(Handle program, int location, const float* values,
                                               int count) {
    bindProgram(program);
    glUniform2fv(location, count, values);
}

void RenderingContextGLES2::updateParameter3fv(Handle program, int location, const float* values,
                                               int count) {
    bindProgram(program);
    glUniform3fv(location, count, values);
}

void RenderingContextGLES2::updateParameter4fv(Handle program, int location, const float* values,
                                               int count) {
    bindProgram(program);
    glUniform4fv(location, count, values);
}

// The matrix forms count whole matrices, so a count of 1 reads 4 floats here, 9 for Matrix3 and 16
// for Matrix4. OpenGL ES 2 accepts only false for transpose.
void RenderingContextGLES2::updateParameterMatrix2fv(Handle program, int location,
                                                     const float* values, int count,
                                                     bool transpose) {
    bindProgram(program);
    glUniformMatrix2fv(location, count, transpose, values);
}

void RenderingContextGLES2::updateParameterMatrix3fv(Handle program, int location,
                                                     const float* values, int count,
                                                     bool transpose) {
    bindProgram(program);
    glUniformMatrix3fv(location, count, transpose, values);
}

void RenderingContextGLES2::updateParameterMatrix4fv(Handle program, int location,
                                                     const float* values, int count,
                                                     bool transpose) {
    bindProgram(program);
    glUniformMatrix4fv(location, count, transpose, values);
}

}  // namespace orvex::graphics::device
