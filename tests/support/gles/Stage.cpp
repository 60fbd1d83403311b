/*
 * Puts a small drawing setup on a headless device: a hand-filled view, a technique with one render
 * pass, and shaders for coloured or textured quads. `addPass` and `addQuad` meet through the layer
 * name: the technique finds a pass's quads by asking the view for that layer. `draw` clears the
 * screen, renders the technique and reads the pixels back.
 */
#include "support/gles/Stage.h"

#include <array>

#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/buffer/IVertexBuffer.h"
#include "graphics/buffer/VertexComponentPreset.h"
#include "graphics/device/IRenderingContext.h"
#include "graphics/factory/EffectFactory.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/Renderable.h"

namespace orvex::test {

using namespace graphics;

namespace {

// `v_uv` is written for both fragment shaders; the flat one does not declare it, which GLSL ES
// allows.
constexpr char kQuadShader[] = R"(
    attribute vec3 a_position;
    attribute vec2 a_uv;
    uniform mat4 u_mvp;
    varying vec2 v_uv;
    void main() { v_uv = a_uv; gl_Position = u_mvp * vec4(a_position, 1.0); })";

constexpr char kFlatShader[] = R"(
    uniform vec4 u_diffuse_color;
    void main() { gl_FragColor = u_diffuse_color; })";

constexpr char kTexturedShader[] = R"(
    uniform sampler2D u_diffuse_texture;
    varying vec2 v_uv;
    void main() { gl_FragColor = texture2D(u_diffuse_texture, v_uv); })";

}  // namespace

Stage::Stage(int width, int height, Assets bundle)
    : HeadlessDevice(width, height, std::move(bundle)),
      technique(std::make_shared<effect::EffectTechnique>()) {
    // The technique keeps a plain pointer to `view`, and the view a plain pointer to the device,
    // so both rely on this object staying where it is.
    view.device = &device();
    view.assets = assets();
    view.viewport = {0, 0, width, height};
    view.technique = technique;
    technique->setRenderer(&view);
    // This is render pass 0, the default of `addPass`, so it must exist before a pass is added.
    technique->addRenderPass(std::make_shared<effect::RenderPass>());
    device().addVertexShader("quad", kQuadShader);
    device().addFragmentShader("flat", kFlatShader);
    device().addFragmentShader("textured", kTexturedShader);
}

Stage::Pass Stage::addPass(const std::string& name, const std::string& fragmentShader,
                           std::uint32_t renderPass) {
    Pass pass = factory::EffectFactory::CreateEffectPass(view, name, "quad", fragmentShader);
    // The pass draws the layer of its own name, so a quad shows up only if its layer matches the
    // name of some pass.
    pass->addLayerInfo({name, 0});
    technique->addPass(pass, renderPass);
    return pass;
}

StageView::Renderable Stage::addQuad(const std::string& layer, std::uint32_t rgba, const Quad& quad,
                                     const math::Matrix4d& model) {
    using Indices = std::array<std::uint16_t, 6>;
    // Five floats a corner, position then texture coordinate, must match the layout of the `GetPT`
    // preset. Corners run from bottom left through bottom right and top right to top left.
    const struct {
        float x, y, z, u, v;
    } corners[] = {{quad.left, quad.bottom, quad.depth, 0, 1},
                   {quad.right, quad.bottom, quad.depth, 1, 1},
                   {quad.right, quad.top, quad.depth, 1, 0},
                   {quad.left, quad.top, quad.depth, 0, 0}};
    // Both orders cut the quad along the diagonal from corner 0 to corner 2. With the default
    // edges, 0, 1, 2 goes (-1, -1), (1, -1), (1, 1), which is counter-clockwise; 0, 2, 1 reverses
    // it. Swapping left and right in the quad would flip the winding too.
    const Indices order = quad.clockwise ? Indices{0, 2, 1, 0, 3, 2} : Indices{0, 1, 2, 0, 2, 3};

    auto vertices = device().createVertexBuffer(buffer::VertexComponentPreset::GetPT(),
                                                BufferUsageType::StaticDraw, std::size(corners));
    vertices->uploadElements(corners);
    auto indices =
        device().createIndexBuffer(DataType::UInt16, BufferUsageType::StaticDraw, order.size());
    indices->uploadElements(order);

    auto renderable = std::make_shared<renderable::RenderableCustomMesh>(
        std::make_shared<math::Matrix4d>(model), vertices, indices);
    renderable->getMaterial()->setParameter(material::MaterialType::DiffuseColor,
                                            image::Color(rgba).getNRGBAColor());
    // A layer comes into being with its first quad, and quads stay in the order they were added.
    return view.layers[layer].emplace_back(renderable);
}

StageView::Target Stage::addTarget() {
    // The target's index for `getScreenRenderTarget` is its place in this list, the first being 0.
    return view.targets.emplace_back(
        device().createRenderTarget2D(makeTargetTexture(), info().renderer.renderTarget));
}

std::shared_ptr<texture::ITexture> Stage::makeTargetTexture() {
    // The size is the view's viewport, not the screen, so a changed viewport affects targets made
    // afterwards.
    return device().createTexture2D(view.viewport.width, view.viewport.height,
                                    image::PixelFormat::RGBA,
                                    SamplerType::Uniform(SamplerFilterType::Nearest));
}

Picture Stage::draw() {
    // The clear colour has to be set before `beginFrame`, which does the clearing.
    device().getRenderingContext()->setColorBuffer({0, 0, 0, 1});
    beginFrame();
    technique->render(false);
    return picture();
}

}  // namespace orvex::test
