/*
 * Draws each GL layer as one textured quad that fills the viewport, so a layer is placed by moving
 * the viewport and the vertices stay the same. Layers go in the order of the span, and later ones
 * cover earlier ones.
 */
#include "platform/Compositor.h"

#include <GLES2/gl2.h>

#include <iterator>

#include "math/Truncate.h"
#include "platform/GLLayer.h"

namespace orvex::platform {

namespace {

constexpr GLuint kCornerAttribute = 0;
// In the order of a triangle strip: the first three corners and the last three make the two halves
// of the square.
constexpr GLfloat kCorners[][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

constexpr char kVertexShader[] = R"(
attribute vec2 a_corner;
varying vec2 v_uv;
void main() {
    v_uv = a_corner;
    gl_Position = vec4(a_corner * 2.0 - 1.0, 0.0, 1.0);
})";

// The picture's own alpha is dropped, which keeps the window opaque.
constexpr char kFragmentShader[] = R"(
precision highp float;
uniform sampler2D u_picture;
varying vec2 v_uv;
void main() {
    gl_FragColor = vec4(texture2D(u_picture, v_uv).rgb, 1.0);
})";

void Attach(GLuint program, GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    // This only marks the shader, which lives on while it is attached to the program.
    glDeleteShader(shader);
}

}  // namespace

Compositor::Compositor() : _program(glCreateProgram()) {
    Attach(_program, GL_VERTEX_SHADER, kVertexShader);
    Attach(_program, GL_FRAGMENT_SHADER, kFragmentShader);
    // A location takes effect at the next link, so this has to precede it.
    glBindAttribLocation(_program, kCornerAttribute, "a_corner");
    glLinkProgram(_program);
}

Compositor::~Compositor() {
    glDeleteProgram(_program);
}

void Compositor::draw(std::span<const PlacedLayer> layers, const base::toolkit::SizeU& size,
                      double scale) const {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(_program);
    glEnableVertexAttribArray(kCornerAttribute);
    // The corners are read from client memory, which requires that no array buffer is bound.
    glVertexAttribPointer(kCornerAttribute, 2, GL_FLOAT, GL_FALSE, 0, kCorners);

    const auto pixels = [scale](double points) { return math::truncateTo<GLint>(points * scale); };
    for (const PlacedLayer& placed : layers) {
        if (const auto* layer = dynamic_cast<const GLLayer*>(placed.layer)) {
            const GLsizei height = pixels(placed.frame.height);
            // GL counts from the bottom, frames from the top. In a window 600 pixels high at scale
            // 2, a frame with y 10 and height 100 gets 600 - 20 - 200 = 380.
            const auto bottom = math::truncateTo<GLint>(static_cast<double>(size.height) -
                                                        pixels(placed.frame.y) - height);
            glViewport(pixels(placed.frame.x), bottom, pixels(placed.frame.width), height);
            layer->bindPicture();
            glDrawArrays(GL_TRIANGLE_STRIP, 0, std::size(kCorners));
        }
    }
    // A bound picture would outlive its layer.
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace orvex::platform
