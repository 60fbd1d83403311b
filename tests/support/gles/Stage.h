#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/gles/EffectTechnique.h"
#include "graphics/renderable/IRenderable.h"
#include "graphics/texture/ITexture.h"
#include "support/gles/HeadlessDevice.h"
#include "support/graphics/StageView.h"

namespace orvex::test {

/// A rectangle in the plane z = `depth`; by default the whole view.
struct Quad {
    float left = -1, bottom = -1, right = 1, top = 1, depth = 0;
    bool clockwise = false;
};

/// A device, a view that fills its screen and a technique with one render pass on that screen.
///
/// The vertex shader "quad" is registered, and two fragment shaders for it: "flat" draws the
/// diffuse colour and "textured" the diffuse texture.
class Stage : public HeadlessDevice {
public:
    using Pass = std::shared_ptr<graphics::effect::IEffectPass>;

    explicit Stage(int width = 64, int height = 64, Assets assets = makeBundleAssets());

    /// Adds a pass that draws the layer of its own name.
    Pass addPass(const std::string& name, const std::string& fragmentShader = "flat",
                 std::uint32_t renderPass = 0);

    /// Adds a quad to a layer. Its texture coordinate (0, 0) is at its top left.
    StageView::Renderable addQuad(const std::string& layer, std::uint32_t rgba,
                                  const Quad& quad = {}, const math::Matrix4d& model = {});

    /// Gives the view one more off-screen target, as large as its viewport.
    StageView::Target addTarget();

    /// An empty RGBA texture as large as the viewport.
    std::shared_ptr<graphics::texture::ITexture> makeTargetTexture();

    /// Draws a frame over opaque black.
    Picture draw();

    StageView view;
    std::shared_ptr<graphics::effect::EffectTechnique> technique;
};

}  // namespace orvex::test
