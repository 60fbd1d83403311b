// What a GUI's description reads from JSON (texts with their formats, paddings and the fixed
// borders of patched pictures) built into a widget tree on a screen panel and drawn. The document
// is
// {"items": [...]}, each item holding the keys of all three.

#include <json/value.h>

#include "Fuzz.h"
#include "app/api/gui/builder/GuiComponentData.h"
#include "content/Json.h"
#include "support/engine_api/GuiStage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex::app::api::gui::builder;
    using orvex::test::GuiStage;
    static auto* const stage = new GuiStage({.width = 120, .height = 80});
    static const auto panel = stage->showPanel([](orvex::test::TestPanel&) {});
    static const auto picture = GuiStage::solid(24, 24, 0x00FF00FFu);

    const auto document = orvex::content::parseJson(orvex::fuzz::textOf(data, size));
    if (!document || !document->isObject()) {
        return 0;
    }
    try {
        auto column = std::make_shared<VerticalLayoutData>();
        auto box = std::make_shared<TextBoxData>();
        for (const Json::Value& item : (*document)["items"]) {
            auto label = std::make_shared<TextLabelData>();
            label->text = TextData::fromJson(item);
            label->padding = PaddingData::fromJson(item);
            box->texts.push_back(label->text);
            auto patch = std::make_shared<NinePatchBitmapData>();
            patch->image = picture;
            patch->staticArea = StaticArea::fromJson(item);
            patch->padding = label->padding;
            patch->child = label;
            column->children.push_back(patch);
        }
        column->children.push_back(box);
        std::vector<orvex::app::api::gui::component::GuiComponentBase*> buttons;
        const auto root = column->build(panel.get(), buttons);
        panel->addRootComponent(root);
        stage->draw();
        panel->removeRootComponent(root);
    } catch (const Json::Exception&) {
        // A member of the wrong kind: the host's description is refused whole.
    }
    return 0;
}
