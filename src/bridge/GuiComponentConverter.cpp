/*
 * Translates a tree of GUI components into the builder data that the engine takes, from the root
 * down. `convertGuiComponent` chooses a conversion by the component's type, then adds the fields
 * common to all kinds. Images, buttons, animations and layouts send their children back through it
 * by way of `childOf`, so nested components get those fields too. Bitmaps come from the module,
 * which is passed down the tree together with the view's name. A component that has no matching
 * conversion yields null.
 */
#include "bridge/GuiComponentConverter.h"

#include "bridge/EngineInterface.h"
#include "bridge/MapAppModule.h"
#include "image/ImageData.h"

namespace orvex::bridge {

namespace builder = app::api::gui::builder;
using maps::GuiComponentType;

namespace {

// The casts carry the numbers across unchanged, so both pairs of enumerations must give equal
// values to equal positions. Renumbering one side alone would misplace components.
app::api::gui::LayoutInfo layoutOf(const maps::GuiAlignment& alignment) {
    return {static_cast<app::api::gui::Vertical>(static_cast<std::uint32_t>(alignment.vAlign)),
            static_cast<app::api::gui::Horizontal>(static_cast<std::uint32_t>(alignment.hAlign))};
}

// Sizes become whole numbers here, so any fraction of the font size or the stroke is cut off.
builder::TextData textOf(const std::string& text, const maps::TextStyle& style) {
    builder::TextData data;
    data.text = text;
    data.format.size = static_cast<std::uint32_t>(style.fontSize);
    data.format.color = GuiComponentConverter::uiColorToNative(style.fontColor);
    data.format.stroke = static_cast<std::uint32_t>(style.strokeThickness);
    data.format.strokeColor = GuiComponentConverter::uiColorToNative(style.strokeColor);
    return data;
}

// A null child gives null data: an owner with a single child then has none, while a layout leaves
// the child out.
builder::Data childOf(const maps::GuiComponentPtr& child, const std::string& viewName,
                      const MapAppModule& appModule) {
    return child ? GuiComponentConverter::convertGuiComponent(*child, viewName, appModule)
                 : nullptr;
}

// A stretched image or a button: its size falls back to the bitmap's own when a side is zero.
void fillNinePatch(builder::NinePatchBitmapData& data, const maps::GuiImage& image,
                   const std::string& viewName, const MapAppModule& appModule) {
    data.image = appModule.convertImage(image.image, viewName);
    data.fixedWidth = static_cast<std::uint32_t>(image.imageSize.width);
    data.fixedHeight = static_cast<std::uint32_t>(image.imageSize.height);
    // One zero side replaces both: 120 by 0 with a bitmap of 64 by 32 gives 64 by 32, and the 120
    // is not kept. Without a bitmap the given size stays.
    if ((data.fixedWidth == 0 || data.fixedHeight == 0) && data.image) {
        data.fixedWidth = data.image->getWidth();
        data.fixedHeight = data.image->getHeight();
    }
    const auto& insets = image.imageStretch();
    data.staticArea = {
        static_cast<std::int32_t>(insets.left), static_cast<std::int32_t>(insets.right),
        static_cast<std::int32_t>(insets.top), static_cast<std::int32_t>(insets.bottom)};
    data.child = childOf(image.child(), viewName, appModule);
}

}  // namespace

// Shares the conversion of `EngineInterface`, so channels outside 0 to 1 are clamped in the same
// way.
image::Color GuiComponentConverter::uiColorToNative(const platform::Color& color) {
    return EngineInterface::uiColorToNative(color);
}

builder::Data GuiComponentConverter::convertGuiComponent(const maps::GuiComponentBase& component,
                                                         const std::string& viewName,
                                                         const MapAppModule& appModule) {
    // The type is the component's own, so each kind is only ever cast to its own class.
    builder::Data data;
    // There is no default branch: a type that is not listed leaves `data` null, and the function
    // returns before it touches the common fields.
    switch (component.type()) {
        case GuiComponentType::Text:
        case GuiComponentType::MultiLineText:
            data = convertGuiText(static_cast<const maps::GuiText&>(component));
            break;
        case GuiComponentType::Image:
        case GuiComponentType::StretchedImage:
            data =
                convertGuiImage(static_cast<const maps::GuiImage&>(component), viewName, appModule);
            break;
        case GuiComponentType::Button:
            data = convertGuiButton(static_cast<const maps::GuiButton&>(component), viewName,
                                    appModule);
            break;
        case GuiComponentType::AnimatedImage:
            data = convertGuiAnimatedImage(static_cast<const maps::GuiAnimatedImage&>(component),
                                           viewName, appModule);
            break;
        case GuiComponentType::VerticalLayout:
        case GuiComponentType::HorizontalLayout:
            // A bare component or group carries the horizontal type too, but is no layout.
            if (const auto* layout = dynamic_cast<const maps::GuiLayout*>(&component)) {
                data = convertGuiLayout(*layout, viewName, appModule);
            }
            break;
    }
    if (!data)
        return nullptr;
    // These fields are set only here. Calling one of the conversions for a single kind directly
    // gives data without the component's own id, padding, alignment and origin.
    data->id = component.componentId();
    const auto& padding = component.padding();
    data->padding = {padding.left, padding.right, padding.top, padding.bottom};
    data->alignment = layoutOf(component.align());
    data->origin = layoutOf(component.origin());
    return data;
}

builder::Data GuiComponentConverter::convertGuiImage(const maps::GuiImage& image,
                                                     const std::string& viewName,
                                                     const MapAppModule& appModule) {
    // A plain image passes its size on with zeros included; the fallback to the bitmap's size
    // belongs to the stretched kind.
    if (image.type() == GuiComponentType::Image) {
        auto data = std::make_shared<builder::BitmapData>();
        data->image = appModule.convertImage(image.image, viewName);
        data->fixedWidth = static_cast<std::uint32_t>(image.imageSize.width);
        data->fixedHeight = static_cast<std::uint32_t>(image.imageSize.height);
        data->child = childOf(image.child(), viewName, appModule);
        return data;
    }
    auto data = std::make_shared<builder::NinePatchBitmapData>();
    fillNinePatch(*data, image, viewName, appModule);
    return data;
}

builder::Data GuiComponentConverter::convertGuiButton(const maps::GuiButton& button,
                                                      const std::string& viewName,
                                                      const MapAppModule& appModule) {
    auto data = std::make_shared<builder::ButtonData>();
    // A button is filled like a stretched image, its child included; only the pressed state is
    // added below.
    fillNinePatch(*data, button, viewName, appModule);
    // Without a pressed image `clickImage` stays as constructed. The pressed size is passed on
    // with no fallback to the bitmap's.
    if (button.pressedImage) {
        data->clickImage.image = appModule.convertImage(button.pressedImage, viewName);
        data->clickImage.fixedWidth = static_cast<std::uint32_t>(button.pressedImageSize.width);
        data->clickImage.fixedHeight = static_cast<std::uint32_t>(button.pressedImageSize.height);
    }
    return data;
}

builder::Data GuiComponentConverter::convertGuiLayout(const maps::GuiLayout& layout,
                                                      const std::string& viewName,
                                                      const MapAppModule& appModule) {
    const bool vertical = layout.type() == GuiComponentType::VerticalLayout;
    // The horizontal data derives from the vertical, so one pointer type serves both, and the
    // object's own class carries the direction.
    std::shared_ptr<builder::VerticalLayoutData> data =
        vertical ? std::make_shared<builder::VerticalLayoutData>()
                 : std::make_shared<builder::HorizontalLayoutData>();
    data->backgroundColor = uiColorToNative(layout.bgColor);

    // Children are converted first and null results dropped, because the lines depend on how many
    // remain. Of A and a null child only A is left, and no line follows it; placing lines during
    // this pass could leave one at the end.
    std::vector<builder::Data> children;
    for (const auto& child : layout.children()) {
        if (auto converted = childOf(child, viewName, appModule)) {
            children.push_back(std::move(converted));
        }
    }
    // A line after every child but the last.
    for (std::size_t i = 0; i < children.size(); ++i) {
        data->children.push_back(std::move(children[i]));
        // Three children with lines give five entries: child, line, child, line, child.
        if (!layout.showSplitLine || i + 1 == children.size())
            continue;
        std::shared_ptr<builder::VerticalDividingLineData> line =
            vertical ? std::make_shared<builder::VerticalDividingLineData>()
                     : std::make_shared<builder::HorizontalDividingLineData>();
        line->lineColor = uiColorToNative(layout.splitLineColor);
        data->children.push_back(std::move(line));
    }
    return data;
}

builder::Data GuiComponentConverter::convertGuiText(const maps::GuiText& text) {
    const auto& runs = text.texts();
    // The number of runs decides, not the component's type: none or one gives a label, two or more
    // a text box. With no run the label keeps its default text.
    if (runs.size() < 2) {
        auto data = std::make_shared<builder::TextLabelData>();
        if (!runs.empty())
            data->text = textOf(runs[0].first, runs[0].second);
        return data;
    }
    auto data = std::make_shared<builder::TextBoxData>();
    data->texts.reserve(runs.size());
    for (const auto& [run, style] : runs)
        data->texts.push_back(textOf(run, style));
    return data;
}

builder::Data GuiComponentConverter::convertGuiAnimatedImage(
    const maps::GuiAnimatedImage& animation, const std::string& viewName,
    const MapAppModule& appModule) {
    auto data = std::make_shared<builder::AnimationBitmapData>();
    data->frames.reserve(animation.images().size());
    for (const auto& frame : animation.images()) {
        // A frame keeps its place even if its conversion gives null; dropping it would shift the
        // later frames and shorten the sequence.
        data->frames.push_back(appModule.convertImage(frame, viewName));
    }
    data->fixedWidth = static_cast<std::uint32_t>(animation.imageSize.width);
    data->fixedHeight = static_cast<std::uint32_t>(animation.imageSize.height);
    data->child = childOf(animation.child(), viewName, appModule);
    data->frameInterval = static_cast<std::uint32_t>(animation.duration);
    // By way of the unsigned type, 4294967295 arrives as -1.
    data->repeatCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(animation.playCount));
    return data;
}

}  // namespace orvex::bridge
