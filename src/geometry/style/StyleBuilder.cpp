#include "geometry/style/StyleBuilder.h"

#include <json/value.h>

#include <algorithm>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/toolkit/Base64.h"
#include "common/Log.h"
#include "common/StringUtils.h"
#include "geometry/style/Baking.h"
#include "geometry/style/IconBudget.h"
#include "geometry/style/IconSheetMemory.h"
#include "geometry/style/LabelStyleFactory.h"
#include "geometry/style/PaletteBudget.h"
#include "geometry/style/PalleteStyles.h"
#include "geometry/style/StyleFactory.h"
#include "graphics/device/IGraphicsDevice.h"
#include "image/BitmapBudget.h"
#include "image/ImageDecoder.h"
#include "math/Truncate.h"
#include "scene/ISceneManager.h"
#include "scene/terrain/ITerrain.h"
#include "view/IRenderView.h"

namespace orvex::geometry::builder {
namespace {

using common::StringUtils;
using factory::LabelStyleFactory;
using factory::StyleFactory;
using image::ImageData;
using raster::IIconManager;
using style::LabelStyleData;
using style::LayoutType;
using style::StyleData;

/// Every collection has its fallback here, whatever the file says about this id.
constexpr std::uint32_t kDefaultStyleId = 0;
/// Transparent texels around each icon, so that filtering fades its edge out.
constexpr int kIconBorder = 1;
/// What the icons cut from one style's sheet may take together: the largest bitmap that any image
/// may decode to, 256 MiB. A sheet packs its icons, so real ones take about the sheet's own size;
/// but each name under its selector copies a rectangle of its own, and a few bytes of text can name
/// the whole sheet thousands of times.
constexpr std::uint64_t kIconBudget = image::kMaxBitmapBytes;

/// What the records of label styles take, as they are counted against `kMaxLabelStyleBytes`: a
/// collection, a style with its index, the record of a style or of one of its levels, and a text
/// format before the name of its font. Each is rounded up from what a style file of nothing else
/// keeps: 860 bytes a collection, 290 a plain style, 445 a per-level style of one level, 112 a
/// further level.
constexpr std::uint64_t kLabelCategoryBytes = 1024;
constexpr std::uint64_t kLabelStyleBytes = 320;
constexpr std::uint64_t kLabelEntryBytes = 128;
constexpr std::uint64_t kLabelFormatBytes = 96;

/// Iterating over a number or a string would quietly visit nothing.
const Json::Value& asArray(const Json::Value& value) {
    if (!value.isArray() && !value.isNull()) {
        throw std::invalid_argument("not an array");
    }
    return value;
}

image::Color asColor(const Json::Value& value) {
    return image::Color(StringUtils::ToHexaUInt(value.asString()));
}

std::string _GetId(const Json::Value& category) {
    return category["category_id"].asString();
}

/// Calls `read(id, style)` for each of a category's styles.
template <typename Read>
void forEachStyle(const Json::Value& category, Read read) {
    const Json::Value& styles = category["styles"];
    for (const std::string& key : styles.getMemberNames()) {
        read(StringUtils::ToUint(key), styles[key]);
    }
}

// Icons

/// An icon sheet's bytes and what their header says, before any pixel is decoded.
struct IconSheet {
    std::shared_ptr<base::container::ByteArray> bytes;
    image::ImageHeader header;

    ImageData::Rectangle bounds() const {
        return {0, 0, static_cast<int>(header.width), static_cast<int>(header.height)};
    }
};

/// The sheet in `base64`, or nothing if its header is not that of a picture that can be decoded.
std::optional<IconSheet> readIconSheet(const std::string& base64) {
    using image::ImageDecoder;

    auto bytes = base::toolkit::Base64::Decode(base64);
    if (bytes->getLength() == 0) {
        return std::nullopt;
    }
    const image::ImageHeader header = ImageDecoder::decodeHeader(*bytes, bytes->getLength());
    if (header.width == 0 || header.height == 0 ||
        !ImageData::IsAddressable(header.width, header.height, image::PixelFormat::RGBA)) {
        return std::nullopt;
    }
    if (std::uint64_t{header.width} * header.height > style::kMaxIconSheetPixels) {
        common::log2Error(common::kCoreTag,
                          "an icon sheet of %u x %u has more than the %llu pixels that one may "
                          "have, and is not decoded",
                          header.width, header.height,
                          static_cast<unsigned long long>(style::kMaxIconSheetPixels));
        return std::nullopt;
    }
    return IconSheet{std::move(bytes), header};
}

/// The format that the sheet decodes to.
image::PixelFormat decodedFormat(const IconSheet& sheet) {
    const image::PixelFormat format = sheet.header.pixelFormat;
    return format == image::PixelFormat::None ? image::PixelFormat::RGBA : format;
}

/// Gives the sheet's pixels in the format that it decodes to, or nothing if they cannot be decoded.
/// Icons are cut from them and made RGBA one by one, so that no copy of the whole sheet is made.
std::shared_ptr<ImageData> decodeIconSheet(const IconSheet& sheet) {
    using image::ImageDecoder;

    const image::ImageHeader& header = sheet.header;
    const auto pixels =
        std::make_shared<ImageData>(header.width, header.height, decodedFormat(sheet));
    if (!ImageDecoder::decode(pixels.get(), *sheet.bytes, header.imageFormat,
                              sheet.bytes->getLength())) {
        return nullptr;
    }
    return pixels;
}

/// The icon at `rect` of `sheet`, in RGBA with a clear border.
std::shared_ptr<ImageData> cutIcon(const std::shared_ptr<ImageData>& sheet,
                                   const ImageData::Rectangle& rect) {
    auto cut = std::make_shared<ImageData>(rect.width, rect.height, sheet->getPixelFormat());
    cut->fillBitmap(*sheet, rect, ImageData::Point::Zero());
    const auto rgba = style::toRgba(cut);
    auto icon = style::makeClearImage(rect.width + 2 * kIconBorder, rect.height + 2 * kIconBorder);
    icon->fillBitmap(*rgba, ImageData::Point(kIconBorder, kIconBorder));
    return icon;
}

bool isInside(const ImageData::Rectangle& rect, const ImageData::Rectangle& bounds) {
    return rect.x >= 0 && rect.y >= 0 && rect.width > 0 && rect.height > 0 &&
           rect.width <= bounds.width - rect.x && rect.height <= bounds.height - rect.y;
}

/// The icons that a style cuts from its sheet, with their borders, before any is copied. Nothing if
/// together they take more than `kIconBudget`.
struct IconPlaces {
    std::vector<std::pair<std::string, ImageData::Rectangle>> places;
    std::uint64_t bytes = 0;  ///< What the icons take, with their borders.
};

IconPlaces placeIcons(const Json::Value& selector, const ImageData::Rectangle& sheet) {
    std::vector<std::pair<std::string, ImageData::Rectangle>> places;
    image::BitmapBudget budget(kIconBudget);
    for (const std::string& name : selector.getMemberNames()) {
        const Json::Value& place = selector[name];
        const ImageData::Rectangle rect(place["x"].asInt(), place["y"].asInt(),
                                        place["width"].asInt(), place["height"].asInt());
        if (!isInside(rect, sheet)) {
            common::log2Error(common::kCoreTag, "icon %s is not inside the icon sheet",
                              name.c_str());
            continue;
        }
        // Inside a sheet of at most 8192 a side, the sides and their borders fit in 32 bits.
        budget.take(rect.width + 2 * kIconBorder, rect.height + 2 * kIconBorder,
                    image::PixelFormat::RGBA);
        places.emplace_back(name, rect);
    }
    if (budget.taken() > budget.limit()) {
        common::log2Error(common::kCoreTag,
                          "the icons of a style take %llu bytes, past the %llu that one may take",
                          static_cast<unsigned long long>(budget.taken()),
                          static_cast<unsigned long long>(budget.limit()));
        return {};
    }
    return {std::move(places), budget.taken()};
}

/// Claims what a style's icons take from what is left of `budget`, if there is one. A null claim
/// with a budget refuses the icons.
std::shared_ptr<style::IconBudget::Claim> claimIcons(style::IconBudget* budget, std::uint64_t bytes,
                                                     bool& refused) {
    refused = false;
    if (!budget || bytes == 0) {
        return nullptr;
    }
    auto claim = budget->claim(bytes);
    if (!claim) {
        common::log2Error(common::kCoreTag,
                          "the icons of a style take %llu bytes, past the %llu left of the %llu "
                          "that the view's styles may take together",
                          static_cast<unsigned long long>(bytes),
                          static_cast<unsigned long long>(budget->limit() - budget->taken()),
                          static_cast<unsigned long long>(budget->limit()));
        refused = true;
    }
    return claim;
}

void readIcons(IIconManager& icons, const Json::Value& iconSet, style::IconBudget* budget,
               style::IconSheetMemory& sheets) {
    // The places and the claim need only the sheet's size, so that a style whose icons find no
    // room decodes nothing.
    const std::optional<IconSheet> sheet = readIconSheet(iconSet["image"].asString());
    if (!sheet) {
        return;
    }
    const auto [places, bytes] = placeIcons(iconSet["selector"], sheet->bounds());
    bool refused = false;
    const auto claim = claimIcons(budget, bytes, refused);
    if (refused || places.empty()) {
        return;
    }
    // Held until the icons are cut; nothing only where the reading has been stopped, and then the
    // style is not used.
    const auto room = sheets.reserve(
        ImageData::LengthOf(sheet->header.width, sheet->header.height, decodedFormat(*sheet)));
    if (!room) {
        return;
    }
    const auto pixels = decodeIconSheet(*sheet);
    if (!pixels) {
        return;
    }
    for (const auto& [name, rect] : places) {
        auto icon = cutIcon(pixels, rect);
        icons.addImage(name,
                       claim ? style::IconBudget::Hold(std::move(icon), claim) : std::move(icon));
    }
}

// Label styles

std::vector<LayoutType> everySide() {
    return {LayoutType::Bottom, LayoutType::Right, LayoutType::Left, LayoutType::Top};
}

std::vector<LayoutType> perLevelLayouts(const std::string& anchor) {
    if (anchor == "all") {
        return everySide();
    }
    const LayoutType layout = GetPoiLayout(anchor);
    const bool unknown = layout == LayoutType::Center && anchor != "center";
    return {unknown ? LayoutType::Bottom : layout};
}

void _fillTextStyle(LabelStyleData& data, const Json::Value& text, const Option& option) {
    const float stroke = text["stroke_size"].asFloat();

    font::TextFormat format;
    format.size = math::truncateTo<std::uint32_t>(text["size"].asFloat() * option.scale);
    format.color = asColor(text["color"]);
    format.stroke = math::truncateTo<std::uint32_t>(stroke * option.scale);
    if (stroke > 0.0f) {
        format.strokeColor = asColor(text["stroke_color"]);
    }
    if (const auto font = option.fontSet.find(text["font_id"].asInt());
        font != option.fontSet.end()) {
        format.font = font->second;
    }
    data.text.formats.push_back(std::move(format));
}

void _fillLabelStyleData(LabelStyleData& data, const IIconManager& icons, const Json::Value& json,
                         const Option& option) {
    const bool centered = json["anchor"].asString() == "center";
    data.text.layouts = centered ? std::vector{LayoutType::Center} : everySide();

    if (const Json::Value& lines = json["text"]; lines.isNull()) {
        _fillTextStyle(data, json, option);
    } else {
        for (const Json::Value& line : asArray(lines)) {
            _fillTextStyle(data, line, option);
        }
    }
    if (const std::string icon = json["icon_image"].asString(); !icon.empty()) {
        data.icon.image = icons.getImage(icon);
    }
    if (json["upright"].asBool()) {
        data.orientationMethod = style::OrientationMethod::Upright;
    }
}

void _fillPerLevelLabelStyleData(style::PerLevelLabelStyleData& entry, const IIconManager& icons,
                                 const Json::Value& json, const Option& option) {
    entry.level = json["level"].asInt();

    LabelStyleData& data = entry.data;
    _fillLabelStyleData(data, icons, json, option);
    data.text.layouts = perLevelLayouts(json["anchor"].asString());
    if (const Json::Value& origin = json["origin"]; origin.size() == 2) {
        data.icon.origin = {origin[0].asFloat(), origin[1].asFloat()};
    }
    if (const Json::Value& offset = json["offset"]; offset.size() == 2) {
        data.offset = {static_cast<float>(offset[0].asInt()),
                       static_cast<float>(offset[1].asInt())};
    }
}

std::shared_ptr<style::ILabelStyles> _buildLabelStyles(const IIconManager& icons,
                                                       const Json::Value& category,
                                                       const Option& option) {
    auto styles = LabelStyleFactory::CreateStyles(_GetId(category));
    styles->addStyle(kDefaultStyleId, LabelStyleFactory::CreateStyle({}));
    forEachStyle(category, [&](std::uint32_t id, const Json::Value& json) {
        LabelStyleData data;
        data.scale = option.labelScale;
        _fillLabelStyleData(data, icons, json, option);
        styles->addStyle(id, LabelStyleFactory::CreateStyle(std::move(data)));
    });
    return styles;
}

std::shared_ptr<style::ILabelStyles> _buildPerLevelLabelStyles(const IIconManager& icons,
                                                               const Json::Value& category,
                                                               const Option& option) {
    auto styles = LabelStyleFactory::CreateStyles(_GetId(category));
    styles->addStyle(kDefaultStyleId,
                     LabelStyleFactory::CreatePerLevelStyle(style::PerLevelLabelStyleDatas(1)));
    forEachStyle(category, [&](std::uint32_t id, const Json::Value& json) {
        style::PerLevelLabelStyleDatas entries;
        for (const Json::Value& entry : asArray(json)) {
            _fillPerLevelLabelStyleData(entries.emplace_back(), icons, entry, option);
        }
        if (!entries.empty()) {
            styles->addStyle(id, LabelStyleFactory::CreatePerLevelStyle(std::move(entries)));
        }
    });
    return styles;
}

// Line and polygon styles

std::vector<style::DashStyleData> readDashes(const Json::Value& dashSet) {
    const float scale = dashSet["scale"].asFloat();
    std::vector<style::DashStyleData> dashes;
    for (const Json::Value& pattern : asArray(dashSet["pattern"])) {
        style::DashStyleData dash;
        for (const Json::Value& length : asArray(pattern["dash_array"])) {
            dash.dashArray.push_back(style::lowByte(length.asFloat() * scale));
        }
        dash.scale = style::lowByte(scale);
        dash.prescaled = 1;
        dash.inversion = pattern["inversion"].asBool();
        if (!dash.dashArray.empty()) {
            dashes.push_back(std::move(dash));
        }
    }
    return dashes;
}

StyleData readStyleData(const Json::Value& json, const Option& option) {
    StyleData data;
    data.size = json["size"].asFloat() * option.scale;
    data.color = asColor(json["color"]);
    data.strokeSize = json["stroke_size"].asFloat() * option.scale;
    if (data.strokeSize > 0.0f) {
        data.strokeColor = asColor(json["stroke_color"]);
    }
    data.cap = static_cast<style::LineCap>(json["cap"].asInt());
    data.dashId = json["dash_id"].asInt();
    return data;
}

/// The palette of `category` with its dashes and its default style only.
std::shared_ptr<style::PalletePerLevelStyles> makeEmptyPalette(const Json::Value& category,
                                                               const Option& option) {
    auto styles = std::dynamic_pointer_cast<style::PalletePerLevelStyles>(
        StyleFactory::CreatePalletePerLevelStyles(
            _GetId(category), option.minLevel, option.maxLevel, readDashes(category["dash_set"])));
    styles->addStyle(kDefaultStyleId, StyleBuilder::BuildPerLevelStyle({}, option.maxLevel));
    return styles;
}

std::shared_ptr<style::PalletePerLevelStyles> _buildLodPalleteStyles(const Json::Value& category,
                                                                     const Option& option) {
    auto styles = makeEmptyPalette(category, option);
    forEachStyle(category, [&](std::uint32_t id, const Json::Value& json) {
        style::PerLevelStyleDatas entries;
        for (const Json::Value& entry : asArray(json)) {
            entries.push_back({entry["level"].asInt(), readStyleData(entry, option)});
        }
        if (!entries.empty()) {
            // The shader blends neighbouring levels: starting one early, the style is complete by
            // the time its own level is shown.
            entries[0].level = std::max(entries[0].level, 1) - 1;
            styles->addStyle(id, StyleBuilder::BuildPerLevelStyle(entries, option.maxLevel));
        }
    });
    return styles;
}

/// Invisible, but with the cap and dash of `first`: a line's mesh is built once for all levels.
StyleData hiddenBefore(const StyleData& first) {
    StyleData hidden;
    hidden.color = image::Color(style::kClearColor);
    hidden.cap = first.cap;
    hidden.dashId = first.dashId;
    return hidden;
}

void logPaletteRefused(const style::IStyles& palette, std::uint64_t bytes, std::uint64_t left,
                       std::uint64_t limit, const char* whose) {
    common::log2Error(common::kCoreTag,
                      "palette %s takes %llu bytes, past the %llu left of the %llu that %s "
                      "palettes may take together; its lines draw in the default style",
                      palette.getName().c_str(), static_cast<unsigned long long>(bytes),
                      static_cast<unsigned long long>(left), static_cast<unsigned long long>(limit),
                      whose);
}

/// Whether `bytes` of `palette` fit within what the style's palettes have left of their bound, of
/// which `styleBytes` are taken, and within what the view's budget has left, if there is one. Logs
/// a refusal.
bool paletteFits(const style::IStyles& palette, std::uint64_t bytes, const Option& option,
                 std::uint64_t styleBytes) {
    constexpr std::uint64_t kStyleLimit = style::PaletteBudget::kMaxStyleBytes;
    if (bytes > kStyleLimit - styleBytes) {
        logPaletteRefused(palette, bytes, kStyleLimit - styleBytes, kStyleLimit, "one style's");
        return false;
    }
    if (const style::PaletteBudget* budget = option.paletteBudget.get()) {
        const std::uint64_t left = budget->limit() - std::min(budget->taken(), budget->limit());
        if (bytes > left) {
            logPaletteRefused(palette, bytes, left, budget->limit(), "the view's styles'");
            return false;
        }
    }
    return true;
}

/// Whether the palette of `category` can fit, judged before any of its styles is made: each style
/// of a level entry or more gives the palette a column a level, and a style file of 2 MiB can name
/// 260,000 of them, whose records took 170 MB before the palette that they made was refused.
bool paletteCanFit(const Json::Value& category, const Option& option, std::uint64_t styleBytes) {
    const auto palette = makeEmptyPalette(category, option);
    std::size_t styles = 0;
    const Json::Value& members = category["styles"];
    if (members.isObject()) {
        for (const std::string& key : members.getMemberNames()) {
            const Json::Value& style = members[key];
            if (StringUtils::ToUint(key) != kDefaultStyleId && style.isArray() && !style.empty()) {
                ++styles;
            }
        }
    }
    const int columns = std::max(option.maxLevel, 0) + 1;
    return paletteFits(*palette, palette->getPaletteBytes(styles, columns), option, styleBytes);
}

/// Whether `palette` may be built: within what the style's palettes have left of their bound, of
/// which `styleBytes` are taken, and then of the view's budget, if there is one, whose claim the
/// palette then holds.
bool admitPalette(style::PalletePerLevelStyles& palette, const Option& option,
                  std::uint64_t& styleBytes) {
    const std::uint64_t bytes = palette.getPaletteBytes();
    if (!paletteFits(palette, bytes, option, styleBytes)) {
        return false;
    }
    if (style::PaletteBudget* budget = option.paletteBudget.get()) {
        auto claim = budget->claim(bytes);
        if (!claim) {
            logPaletteRefused(palette, bytes, budget->limit() - budget->taken(), budget->limit(),
                              "the view's styles'");
            return false;
        }
        palette.holdClaim(std::move(claim));
    }
    styleBytes += bytes;
    return true;
}

/// What the records that one text object of a label style becomes take: the format, and the name
/// of its font, which each format that names the font copies. A font id that is no number names
/// none here; the reading of the style ends at it anyway.
std::uint64_t textFormatBytes(const Json::Value& text, const Option& option) {
    try {
        const auto font = option.fontSet.find(text["font_id"].asInt());
        return kLabelFormatBytes + (font != option.fontSet.end() ? font->second.size() : 0);
    } catch (const Json::Exception&) {
        return kLabelFormatBytes;
    }
}

/// What one label style, or one level entry of a per-level style, takes with its text formats.
std::uint64_t labelEntryBytes(const Json::Value& entry, const Option& option) {
    std::uint64_t bytes = kLabelEntryBytes;
    if (const Json::Value& texts = entry["text"]; texts.isNull()) {
        bytes += textFormatBytes(entry, option);
    } else if (texts.isArray()) {
        for (const Json::Value& text : texts) {
            bytes += textFormatBytes(text, option);
        }
    }
    return bytes;
}

/// What a category of label styles will take, judged from the document before any of its styles
/// is made. A style of the wrong kind of value ends the reading here, as it would in the making.
std::uint64_t labelStyleBytes(const Json::Value& category, bool isPerLevel, const Option& option) {
    std::uint64_t bytes = kLabelCategoryBytes;
    const Json::Value& styles = category["styles"];
    if (!styles.isObject()) {
        return bytes;
    }
    for (const Json::Value& style : styles) {
        if (!isPerLevel) {
            bytes += kLabelStyleBytes + labelEntryBytes(style, option);
        } else if (style.isArray() && !style.empty()) {
            bytes += kLabelStyleBytes;
            for (const Json::Value& entry : style) {
                bytes += labelEntryBytes(entry, option);
            }
        }
    }
    return bytes;
}

/// Whether a category of label styles may be read: within what the style's label styles have left
/// of `kMaxLabelStyleBytes`, of which `styleBytes` are taken.
bool admitLabelStyles(const Json::Value& category, bool isPerLevel, const Option& option,
                      std::uint64_t& styleBytes) {
    const std::uint64_t bytes = labelStyleBytes(category, isPerLevel, option);
    if (bytes > kMaxLabelStyleBytes - styleBytes) {
        common::log2Error(common::kCoreTag,
                          "label styles %s take %llu bytes, past the %llu left of the %llu that "
                          "one style's label styles may take together; its labels draw in the "
                          "default style",
                          _GetId(category).c_str(), static_cast<unsigned long long>(bytes),
                          static_cast<unsigned long long>(kMaxLabelStyleBytes - styleBytes),
                          static_cast<unsigned long long>(kMaxLabelStyleBytes));
        return false;
    }
    styleBytes += bytes;
    return true;
}

void readStyleFile(style::IStylesSet& lines, style::ILabelStylesSet& labels,
                   const Json::Value& root, Option& option) {
    IIconManager& icons = *labels.getIconManager();
    readIcons(icons, root["icon_set"], option.iconBudget.get(),
              option.sheetMemory ? *option.sheetMemory : style::IconSheetMemory::process());

    const Json::Value& fonts = root["font_set"];
    for (const std::string& key : fonts.getMemberNames()) {
        option.fontSet.try_emplace(StringUtils::ToInt(key), fonts[key].asString());
    }
    option.version = root["version"].asInt();

    Option unscaled = option;
    unscaled.scale = 1.0f;
    std::uint64_t paletteBytes = 0;
    std::uint64_t labelBytes = 0;
    for (const Json::Value& category : asArray(root["style_set"])) {
        const std::string type = category["type"].asString();
        if (type == "label") {
            if (admitLabelStyles(category, /*isPerLevel=*/false, option, labelBytes)) {
                labels.addStyles(_buildLabelStyles(icons, category, unscaled));
            }
        } else if (type == "LOD_set" && category["category_type"].asString() == "label") {
            if (admitLabelStyles(category, /*isPerLevel=*/true, option, labelBytes)) {
                labels.addStyles(_buildPerLevelLabelStyles(icons, category, option));
            }
        } else if (type == "LOD_set" && paletteCanFit(category, unscaled, paletteBytes)) {
            auto palette = _buildLodPalleteStyles(category, unscaled);
            if (admitPalette(*palette, option, paletteBytes)) {
                lines.addStyles(std::move(palette));
            }
        }
    }
}

}  // namespace

StyleBuilder::StylesSets StyleBuilder::BuildStylesSet(const Json::Value& root, Option option) {
    const auto lines = StyleFactory::CreateStylesSet();
    const auto labels = LabelStyleFactory::CreateStylesSet();
    lines->initialize();
    labels->initialize();
    try {
        readStyleFile(*lines, *labels, root, option);
    } catch (const std::bad_alloc&) {
        // Not the document's fault: the caller keeps the style as lacking, to be read again.
        throw;
    } catch (const std::exception&) {
        common::log2Error(common::kCoreTag, "failed to parse style file");
    }
    return {lines, labels};
}

StyleBuilder::StylesSets StyleBuilder::BuildStylesSet(
    const view::IRenderView& view, const Json::Value& root, float scale,
    std::shared_ptr<style::IconBudget> iconBudget,
    std::shared_ptr<style::PaletteBudget> paletteBudget) {
    Option option{.scale = scale,
                  .labelScale = view.getGraphicsDevice()->getInfo().display.displayScale,
                  .iconBudget = std::move(iconBudget),
                  .paletteBudget = std::move(paletteBudget)};
    if (const auto& scene = view.getSceneManager(); scene && scene->getTerrain()) {
        option.minLevel = scene->getTerrain()->getOption().min_level;
        option.maxLevel = scene->getTerrain()->getOption().max_level;
    }
    return BuildStylesSet(root, std::move(option));
}

std::shared_ptr<style::IStyle> StyleBuilder::BuildPerLevelStyle(
    const style::PerLevelStyleDatas& datas, std::int32_t maxLevel) {
    const std::int32_t levelCount = std::max(maxLevel, 0) + 1;
    std::vector<StyleData> levels(levelCount,
                                  datas.empty() ? StyleData{} : hiddenBefore(datas[0].data));
    // Each entry claims every level from its own upwards, until a later entry takes over.
    for (const auto& [level, data] : datas) {
        std::fill(levels.begin() + std::clamp(level, 0, levelCount), levels.end(), data);
    }
    return StyleFactory::CreatePalletePerLevelStyle(std::move(levels));
}

}  // namespace orvex::geometry::builder
