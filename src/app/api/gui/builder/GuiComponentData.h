#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <json/forwards.h>

#include "app/api/gui/LayoutInfo.h"
#include "geometry/font/TextFormat.h"
#include "image/Color.h"

namespace orvex::image {
class ImageData;
}
namespace orvex::app::api::gui {
class GuiBase;
}
namespace orvex::app::api::gui::component {
class GuiComponentBase;
}

// Descriptions of widget trees, filled by the platform bridge. `build` on the root record makes
// the tree for a panel. Plain values: any thread; `build` on the frame thread.
namespace orvex::app::api::gui::builder {

using Component = std::shared_ptr<component::GuiComponentBase>;
using Image = std::shared_ptr<image::ImageData>;

/// dp.
struct PaddingData {
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::int32_t top = 0;
    std::int32_t bottom = 0;

    /// Reads "marginLeft", "marginRight", "marginTop" and "marginBottom".
    static PaddingData fromJson(const Json::Value& value);
};

/// The fixed border of a patched picture, in image pixels.
struct StaticArea {
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::int32_t top = 0;
    std::int32_t bottom = 0;

    /// Reads "staticLeft", "staticRight", "staticTop" and "staticBottom".
    static StaticArea fromJson(const Json::Value& value);
};

struct TextData {
    std::string text;
    geometry::font::TextFormat format;

    /// Reads "text", "font", "size", "color", "stroke" and "strokeColor"; colours as "#RRGGBBAA".
    static TextData fromJson(const Json::Value& value);
};

class GuiComponentData {
public:
    enum Type : std::uint32_t {
        Image = 0,
        NinePatch = 1,
        VerticalLayout = 2,
        HorizontalLayout = 3,
        Button = 4,
        VerticalDivideLine = 5,
        HorizontalDivideLine = 6,
        Text = 7,
        TextBox = 8,
        AnimatedImage = 9,
        Unknown = 0xFFFFFFFFu,
    };

    virtual ~GuiComponentData() = default;

    /// Makes the widget and its subtree for `owner`. Every button made is appended to `buttons`,
    /// after the buttons inside it.
    virtual Component build(GuiBase* owner,
                            std::vector<component::GuiComponentBase*>& buttons) const = 0;

    std::string id;
    PaddingData padding;
    LayoutInfo origin;
    LayoutInfo alignment;
    bool layoutExpanding = false;

    /// Gives `component` the fields of this record.
    void _fillGuiComponentBase(component::GuiComponentBase& component) const;
};

using Data = std::shared_ptr<GuiComponentData>;

class VerticalLayoutData : public GuiComponentData {
public:
    Component build(GuiBase* owner,
                    std::vector<component::GuiComponentBase*>& buttons) const override;

    image::Color backgroundColor{0xFFFFFF00u};
    std::vector<Data> children;
};

class HorizontalLayoutData final : public VerticalLayoutData {
public:
    Component build(GuiBase* owner,
                    std::vector<component::GuiComponentBase*>& buttons) const override;
};

class BitmapData : public GuiComponentData {
public:
    Component build(GuiBase* owner,
                    std::vector<component::GuiComponentBase*>& buttons) const override;

    builder::Image image;
    /// dp; both must be set for either to count.
    std::uint32_t fixedWidth = 0;
    std::uint32_t fixedHeight = 0;
    bool flipY = false;
    Data child;

protected:
    /// All but the fixed size.
    void _fillBitmap(component::GuiComponentBase& bitmap, GuiBase* owner,
                     std::vector<component::GuiComponentBase*>& buttons) const;
};

class NinePatchBitmapData : public BitmapData {
public:
    Component build(GuiBase* owner,
                    std::vector<component::GuiComponentBase*>& buttons) const override;

    StaticArea staticArea{10, 10, 10, 10};

protected:
    void _fillNinePatch(component::GuiComponentBase& bitmap, GuiBase* owner,
                        std::vector<component::GuiComponentBase*>& buttons) const;
};

/// No type name or code stands for it.
class ThreePatchBitmapData final : public BitmapData {
public:
    Component build(GuiBase* owner,
                    std::vector<component::GuiComponentBase*>& buttons) const override;

    /// Only left and right count.
    StaticArea staticArea;
};

/// A plain, not a nine-patch, button. Only the images of the two state records count.
class ButtonData final : public NinePatchBitmapData {
public:
    Component build(GuiBase* owner,
                    std::vector<component::GuiComponentBase*>& buttons) const override;

    BitmapData clickImage;
    BitmapData onImage;
};

class VerticalDividingLineData : public GuiComponentData {
public:
    Component build(GuiBase* owner,
                    std::vector<component::GuiComponentBase*>& buttons) const override;

    image::Color lineColor{0xFFFFFFFFu};
};

class HorizontalDividingLineData final : public VerticalDividingLineData {
public:
    Component build(GuiBase* owner,
                    std::vector<component::GuiComponentBase*>& buttons) const override;
};

class TextLabelData final : public GuiComponentData {
public:
    Component build(GuiBase* owner,
                    std::vector<component::GuiComponentBase*>& buttons) const override;

    TextData text;
    /// The label's widest text in pixels (`TextLabel::setMaxWidth`); -1 for any.
    int maxWidth = -1;
};

class TextBoxData final : public GuiComponentData {
public:
    Component build(GuiBase* owner,
                    std::vector<component::GuiComponentBase*>& buttons) const override;

    std::vector<TextData> texts;
};

class AnimationBitmapData final : public GuiComponentData {
public:
    Component build(GuiBase* owner,
                    std::vector<component::GuiComponentBase*>& buttons) const override;

    std::uint32_t frameInterval = 0;
    std::int32_t repeatCount = 0;
    std::uint32_t fixedWidth = 0;
    std::uint32_t fixedHeight = 0;
    Data child;
    std::vector<builder::Image> frames;
};

/// The code of a type name such as "ninepatch"; `Unknown` for any other. Any thread.
GuiComponentData::Type GetType(const std::string& name);

/// A new empty record of the type, or the null record for an unknown code.
Data CreateComponentData(GuiComponentData::Type type);

/// The one empty `BitmapData` of the process.
const Data& GetNullData();

/// Whole records are not read from JSON: both answer the null record.
Data MakeGuiComponentData(GuiComponentData::Type type, const Json::Value& value);
Data MakeGuiComponentDatasFromJson(const Json::Value& value);

}  // namespace orvex::app::api::gui::builder
