/*
 * Turns descriptions of GUI parts into trees of live components. `GetType` and
 * `CreateComponentData` pick the description class for a type name, and the `fromJson` readers
 * fill the small records that descriptions hold. Each `build` makes one component, applies the
 * shared settings and its own, and builds any children the same way, so one call on the outermost
 * description yields the whole tree. The `buttons` list goes down through the recursion and
 * gathers a raw pointer to each button made; it owns none of them, so its entries are good only
 * while the tree lives.
 */
#include "app/api/gui/builder/GuiComponentData.h"

#include <json/value.h>

#include <unordered_map>

#include "app/api/gui/component/AnimationBitmap.h"
#include "app/api/gui/component/Bitmap.h"
#include "app/api/gui/component/Button.h"
#include "app/api/gui/component/DividingLine.h"
#include "app/api/gui/component/GuiComponentLayoutBase.h"
#include "app/api/gui/component/TextBox.h"
#include "app/api/gui/component/TextLabel.h"
#include "common/StringUtils.h"
#include "image/ImageData.h"

namespace orvex::app::api::gui::builder {

namespace c = component;
using Buttons = std::vector<c::GuiComponentBase*>;

namespace {

base::toolkit::MarginF marginOf(const StaticArea& area) {
    return {static_cast<float>(area.left), static_cast<float>(area.right),
            static_cast<float>(area.top), static_cast<float>(area.bottom)};
}

base::toolkit::SizeU sizeOf(const c::GuiComponentBase& component) {
    const auto& image = component.getBitmap();
    return image ? image->getSize() : base::toolkit::SizeU{0, 0};
}

// Counts `wchar_t` units, not glyphs: "ab\r\ncd" gives 4. A carriage return counts unless a line
// feed follows it. Text whose conversion throws `std::logic_error` counts as 0, so
// `TextBoxData::build` sets no format for it.
std::uint32_t countCharacters(const std::string& utf8) {
    // The box counts characters without the line breaks.
    std::wstring text;
    try {
        text = common::StringUtils::Utf8ToUtf16(utf8);
    } catch (const std::logic_error&) {
        return 0;
    }
    common::StringUtils::ReplaceAll(&text, L"\r\n", L"\n");
    std::uint32_t count = 0;
    for (const wchar_t character : text) {
        count += character != L'\n';
    }
    return count;
}

}  // namespace

// The values are passed by position, in the order left, right, top, bottom, so the declaration
// must keep that order. In jsoncpp a missing key reads as null and so as 0, while a string in a
// number's place throws.
PaddingData PaddingData::fromJson(const Json::Value& value) {
    return {value["marginLeft"].asInt(), value["marginRight"].asInt(), value["marginTop"].asInt(),
            value["marginBottom"].asInt()};
}

StaticArea StaticArea::fromJson(const Json::Value& value) {
    return {value["staticLeft"].asInt(), value["staticRight"].asInt(), value["staticTop"].asInt(),
            value["staticBottom"].asInt()};
}

TextData TextData::fromJson(const Json::Value& value) {
    TextData data;
    data.text = value["text"].asString();
    data.format.font = value["font"].asString();
    data.format.size = static_cast<std::uint32_t>(value["size"].asInt());
    data.format.color = image::Color::ParseStringRGBA(value["color"].asString());
    data.format.stroke = static_cast<std::uint32_t>(value["stroke"].asInt());
    data.format.strokeColor = image::Color::ParseStringRGBA(value["strokeColor"].asString());
    return data;
}

// Every `build` here runs this on its new component, directly or through `_fillBitmap`, so a
// setting added here reaches all kinds of component.
void GuiComponentData::_fillGuiComponentBase(c::GuiComponentBase& component) const {
    component.setOrigin(origin);
    component.setAlignment(alignment);
    component.setPadding({static_cast<float>(padding.left), static_cast<float>(padding.right),
                          static_cast<float>(padding.top), static_cast<float>(padding.bottom)});
    component.enableLayoutExpanding(layoutExpanding);
}

namespace {

template <class Layout>
Component buildLayout(const VerticalLayoutData& data, GuiBase* owner, Buttons& buttons) {
    auto layout = std::make_shared<Layout>(owner, data.id);
    data._fillGuiComponentBase(*layout);
    layout->setBackgroundColor(data.backgroundColor);
    // Children go in by list order, each aligned to the top left; null entries are skipped and
    // leave no gap.
    for (const Data& child : data.children) {
        if (child) {
            layout->addChild(child->build(owner, buttons), Vertical::Top, Horizontal::Left);
        }
    }
    return layout;
}

}  // namespace

Component VerticalLayoutData::build(GuiBase* owner, Buttons& buttons) const {
    return buildLayout<c::VerticalLayout>(*this, owner, buttons);
}

Component HorizontalLayoutData::build(GuiBase* owner, Buttons& buttons) const {
    return buildLayout<c::HorizontalLayout>(*this, owner, buttons);
}

// The cast is unchecked, so `component` must be a `Bitmap` or derive from it. The fixed size is
// not applied here but in `BitmapData::build`, so patches and buttons filled through this do not
// take one.
void BitmapData::_fillBitmap(c::GuiComponentBase& component, GuiBase* owner,
                             Buttons& buttons) const {
    auto& bitmap = static_cast<c::Bitmap&>(component);
    _fillGuiComponentBase(bitmap);
    bitmap.setImage(image);
    bitmap.setFlipY(flipY);
    if (child) {
        bitmap.setChild(child->build(owner, buttons));
    }
}

Component BitmapData::build(GuiBase* owner, Buttons& buttons) const {
    auto bitmap = std::make_shared<c::Bitmap>(owner, id);
    _fillGuiComponentBase(*bitmap);
    // Both sides are needed: 120 by 0 counts as no fixed size.
    if (fixedWidth != 0 && fixedHeight != 0) {
        bitmap->setFixedSize(base::toolkit::SizeU{fixedWidth, fixedHeight});
        bitmap->setUsingFixedSize(true);
    }
    bitmap->setImage(image);
    bitmap->setFlipY(flipY);
    if (child) {
        bitmap->setChild(child->build(owner, buttons));
    }
    return bitmap;
}

void NinePatchBitmapData::_fillNinePatch(c::GuiComponentBase& component, GuiBase* owner,
                                         Buttons& buttons) const {
    // The image goes in first, because `sizeOf` reads the size back from the component's bitmap
    // and gives 0 by 0 when there is none. The component must be a `NinePatchBitmap`, as the cast
    // below is unchecked too.
    _fillBitmap(component, owner, buttons);
    static_cast<c::NinePatchBitmap&>(component).setImageStaticMargin(sizeOf(component),
                                                                     marginOf(staticArea));
}

Component NinePatchBitmapData::build(GuiBase* owner, Buttons& buttons) const {
    auto bitmap = std::make_shared<c::NinePatchBitmap>(owner, id);
    _fillNinePatch(*bitmap, owner, buttons);
    return bitmap;
}

Component ThreePatchBitmapData::build(GuiBase* owner, Buttons& buttons) const {
    auto bitmap = std::make_shared<c::ThreePatchBitmap>(owner, id);
    _fillBitmap(*bitmap, owner, buttons);
    // Only left and right are taken: a static area of left 8, right 12, top 5 and bottom 5 gives
    // margins of 8, 12, 0 and 0.
    bitmap->setImageStaticMargin(
        sizeOf(*bitmap),
        {static_cast<float>(staticArea.left), static_cast<float>(staticArea.right), 0.0f, 0.0f});
    return bitmap;
}

Component ButtonData::build(GuiBase* owner, Buttons& buttons) const {
    auto button = std::make_shared<c::Button>(owner, id, 0);
    _fillNinePatch(*button, owner, buttons);
    // A state without a picture of its own falls back to the normal one, which `_fillNinePatch`
    // has set by now.
    button->setClickImage(clickImage.image ? clickImage.image : button->getImage());
    button->setOnImage(onImage.image ? onImage.image : button->getImage());
    // Any button inside this one's child was appended while the child was built, so inner buttons
    // come before outer ones in the list.
    buttons.push_back(button.get());
    return button;
}

Component VerticalDividingLineData::build(GuiBase* owner, Buttons&) const {
    auto line = std::make_shared<c::VerticalDividingLine>(owner, id);
    _fillGuiComponentBase(*line);
    line->setLineColor(lineColor);
    return line;
}

Component HorizontalDividingLineData::build(GuiBase* owner, Buttons&) const {
    auto line = std::make_shared<c::HorizontalDividingLine>(owner, id);
    _fillGuiComponentBase(*line);
    line->setLineColor(lineColor);
    return line;
}

Component TextLabelData::build(GuiBase* owner, Buttons&) const {
    auto label = std::make_shared<c::TextLabel>(owner, id);
    _fillGuiComponentBase(*label);
    label->setText(text.text);
    label->setTextFormat(text.format);
    label->setMaxWidth(maxWidth);
    return label;
}

Component TextBoxData::build(GuiBase* owner, Buttons&) const {
    auto box = std::make_shared<c::TextBox>(owner, id);
    _fillGuiComponentBase(*box);
    std::uint32_t position = 0;
    std::string fullText;
    // `position` runs over the joined text without its line breaks, while `fullText` keeps them.
    // For "ab\n" followed by "cd" the formats are set at 0 and 2, and the text is "ab\ncd".
    for (const TextData& data : texts) {
        const std::uint32_t added = countCharacters(data.text);
        // A text that adds no characters would take the place, and so the format, of the next.
        if (added != 0) {
            box->setTextFormat(position, data.format);
        }
        fullText += data.text;
        position += added;
    }
    box->setText(fullText);
    return box;
}

Component AnimationBitmapData::build(GuiBase* owner, Buttons& buttons) const {
    auto animation = std::make_shared<c::AnimationBitmap>(owner, id);
    _fillGuiComponentBase(*animation);
    if (fixedWidth != 0 && fixedHeight != 0) {
        animation->setFixedSize(base::toolkit::SizeU{fixedWidth, fixedHeight});
        animation->setUsingFixedSize(true);
    }
    animation->setAnimation(frames);
    animation->setRepeatCount(static_cast<std::uint32_t>(repeatCount));
    animation->setFrameInterval(frameInterval);
    if (child) {
        animation->setChild(child->build(owner, buttons));
    }
    return animation;
}

GuiComponentData::Type GetType(const std::string& name) {
    // Made once, on first use, safely under concurrent first use.
    static const std::unordered_map<std::string, GuiComponentData::Type> kTypes = {
        {"image", GuiComponentData::Image},
        {"ninepatch", GuiComponentData::NinePatch},
        {"verticalLayout", GuiComponentData::VerticalLayout},
        {"horizontalLayout", GuiComponentData::HorizontalLayout},
        {"button", GuiComponentData::Button},
        {"verticalDivideLine", GuiComponentData::VerticalDivideLine},
        {"horizontalDivideLine", GuiComponentData::HorizontalDivideLine},
        {"text", GuiComponentData::Text},
        {"textBox", GuiComponentData::TextBox},
        {"animatedImage", GuiComponentData::AnimatedImage},
    };
    // Names match exactly, case included. One that is not listed gives `Unknown`, which
    // `CreateComponentData` answers with the shared null data. A new kind of component needs an
    // entry here and a case there.
    const auto found = kTypes.find(name);
    return found != kTypes.end() ? found->second : GuiComponentData::Unknown;
}

// Each type with a case gives a new object on every call, which the caller can fill. Other types
// give the one object of `GetNullData`, which must be left as it is because its users share it.
Data CreateComponentData(GuiComponentData::Type type) {
    switch (type) {
        case GuiComponentData::Image:
            return std::make_shared<BitmapData>();
        case GuiComponentData::NinePatch:
            return std::make_shared<NinePatchBitmapData>();
        case GuiComponentData::VerticalLayout:
            return std::make_shared<VerticalLayoutData>();
        case GuiComponentData::HorizontalLayout:
            return std::make_shared<HorizontalLayoutData>();
        case GuiComponentData::Button:
            return std::make_shared<ButtonData>();
        case GuiComponentData::VerticalDivideLine:
            return std::make_shared<VerticalDividingLineData>();
        case GuiComponentData::HorizontalDivideLine:
            return std::make_shared<HorizontalDividingLineData>();
        case GuiComponentData::Text:
            return std::make_shared<TextLabelData>();
        case GuiComponentData::TextBox:
            return std::make_shared<TextBoxData>();
        case GuiComponentData::AnimatedImage:
            return std::make_shared<AnimationBitmapData>();
        default:
            return GetNullData();
    }
}

// Not a null pointer but a default `BitmapData`, so checks such as `if (child)` let it through and
// it builds a bitmap like any other description.
const Data& GetNullData() {
    static const Data kNull = std::make_shared<BitmapData>();
    return kNull;
}

Data MakeGuiComponentData(GuiComponentData::Type, const Json::Value&) {
    return GetNullData();
}

Data MakeGuiComponentDatasFromJson(const Json::Value&) {
    return GetNullData();
}

}  // namespace orvex::app::api::gui::builder
