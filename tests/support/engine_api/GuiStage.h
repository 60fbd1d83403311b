#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/api/gui/GuiBase.h"
#include "app/api/gui/component/GuiComponentBase.h"
#include "image/ImageData.h"
#include "scene/layer/ILayer.h"
#include "support/engine/TestEngine.h"
#include "support/graphics/Picture.h"

namespace orvex::test {

/// A screen panel whose widgets the test gives it.
class TestPanel : public app::api::gui::SpriteGuiBase {
public:
    using Roots = std::function<void(TestPanel&)>;

    TestPanel(app::IAppEngine* engine, view::IRenderView* view, Roots roots)
        : SpriteGuiBase(engine, view, "test_panel"), _roots(std::move(roots)) {}

protected:
    void _doInitialize() override { _roots(*this); }
    void _doRelease() override {}
    void _doShow() override {}
    void _doHide() override {}

private:
    Roots _roots;
};

/// A bare map view of 300 x 200 pixels at screen scale 4, so two pixels a half-point, that draws
/// one "sprite" pass over opaque black, with an ordered scene layer "gui" in it.
class GuiStage {
public:
    explicit GuiStage(TestEngineOptions options = {.width = 300, .height = 200, .screenScale = 4});

    /// A panel on the "gui" layer, initialized and shown.
    std::shared_ptr<TestPanel> showPanel(TestPanel::Roots roots);

    /// Runs a frame, drawing it, and returns the screen.
    Picture draw();

    /// A picture of one colour, 0xRRGGBBAA.
    static std::shared_ptr<image::ImageData> solid(int width, int height, std::uint32_t rgba);

    TestEngine engine;
    std::shared_ptr<view::IRenderView> view;
    std::shared_ptr<scene::ILayer> layer;
};

/// Draws `panel` again with every allocation failing from the `allowed`-th on, as memory that
/// stays short does, and answers whether one failed.
bool InvalidateWhereMemoryIsShort(app::api::gui::GuiBase& panel, long allowed);

}  // namespace orvex::test
