/*
 * Prepares a bare view for drawing GUI panels and reading back the pixels. The constructor loads
 * the sprite shaders, builds a technique with a clear command and one blended pass, and ties that
 * pass to an ordered layer. `showPanel` puts a panel on this layer, and `draw` renders a frame and
 * returns its picture.
 */
#include "support/engine_api/GuiStage.h"

#include "content/asset/AssetManager.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/factory/EffectFactory.h"
#include "graphics/gles/EffectTechnique.h"
#include "scene/ISceneManager.h"
#include "scene/factory/LayerFactory.h"
#include "support/base/FailingAllocation.h"
#include "support/engine/BareViewManager.h"
#include "view/IRenderView.h"

namespace orvex::test {

namespace {

using graphics::BlendFactor;
using graphics::effect::IEffectPass;

constexpr char kLayer[] = "gui";
constexpr char kPass[] = "sprite";

// Yields an empty string when the resource gives no text.
std::string readBundle(content::asset::AssetManager& assets, const std::string& path) {
    const auto text = assets.getStringResource(path, false);
    return text ? *text : std::string();
}

}  // namespace

GuiStage::GuiStage(TestEngineOptions options)
    : engine(options),
      view(engine.addBareView()),
      layer(scene::factory::LayerFactory::CreateOrderedLayer(kLayer)) {
    auto& device = *view->getGraphicsDevice();
    auto& assets = *engine->getAssetManager();
    // The pass below refers to both shaders by these names, so they are registered first.
    device.addVertexShader("sprite/vertex",
                           readBundle(assets, "svc/config/effects/sprite/vertex.glsl"));
    device.addFragmentShader("sprite/fragment",
                             readBundle(assets, "svc/config/effects/sprite/fragment.glsl"));

    auto technique =
        std::dynamic_pointer_cast<graphics::effect::EffectTechnique>(view->getEffectTechnique());
    technique->addRenderPass(std::make_shared<graphics::effect::RenderPass>());
    technique->addCommand(graphics::factory::EffectFactory::CreateClearAllBufferCommand(
                              *view, image::Color(0x000000FFu), 1.0f, 0),
                          0);
    const auto pass = graphics::factory::EffectFactory::CreateEffectPass(
        *view, kPass, "sprite/vertex", "sprite/fragment");
    // Alpha has factors of its own, with which an opaque background stays opaque: a source alpha
    // of 0.5 over 1 gives 0.5 + 1 * 0.5 = 1, where `SourceAlpha` would give 0.25 + 0.5 = 0.75.
    pass->setBlendState({.sourceColor = BlendFactor::SourceAlpha,
                         .destinationColor = BlendFactor::OneMinusSourceAlpha,
                         .sourceAlpha = BlendFactor::One,
                         .destinationAlpha = BlendFactor::OneMinusSourceAlpha});
    pass->setCulling(graphics::CullFaceType::None);
    technique->addPass(pass, 0);

    layer->setCheckFrustum(false);
    layer->setEnable(true);
    layer->setVisible(true);
    view->getSceneManager()->addLayer(layer, false);
    // The pass refers to its layer by name, so this must match the name the layer was created
    // with.
    pass->addLayerInfo({kLayer, 0});
}

std::shared_ptr<TestPanel> GuiStage::showPanel(TestPanel::Roots roots) {
    auto panel = std::make_shared<TestPanel>(engine.get(), view.get(), std::move(roots));
    panel->setLayer(layer.get());
    panel->initialize();
    panel->show();
    return panel;
}

Picture GuiStage::draw() {
    // Asks for a redraw, so that the picture does not depend on whether anything has changed since
    // the last frame.
    engine->needDrawing();
    engine.frame();
    return engine.picture();
}

std::shared_ptr<image::ImageData> GuiStage::solid(int width, int height, std::uint32_t rgba) {
    auto image = std::make_shared<image::ImageData>(width, height, image::PixelFormat::RGBA);
    image->fillColor(image::Color(rgba));
    return image;
}

// Reports whether an allocation failed, not whether `invalidate` threw, so a failure that the
// panel handles itself counts too. Exceptions other than `std::bad_alloc` pass through.
bool InvalidateWhereMemoryIsShort(app::api::gui::GuiBase& panel, long allowed) {
    const FailingAllocation failing(allowed, 1L << 40);
    try {
        panel.invalidate();
    } catch (const std::bad_alloc&) {
    }
    return FailingAllocation::hasFailed();
}

}  // namespace orvex::test
