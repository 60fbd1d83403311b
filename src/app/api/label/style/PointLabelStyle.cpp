/*
 * Turns the host's description of a point label's look into the data that placement draws with.
 * The conversions nest: a whole style converts its entries, each of these its icon and text, and
 * the text its lines, with out-of-range values replaced on the way. The constructor sorts the
 * entries by level, and both `getData` and the single-look style rely on that order. The geometry
 * style itself is created at initialization, from the first entry alone or from all of them.
 */
#include "app/api/label/style/PointLabelStyle.h"

#include <algorithm>

#include "app/AppInfo.h"
#include "app/IAppEngine.h"
#include "geometry/style/ILabelStyleManager.h"
#include "geometry/style/LabelStyleFactory.h"

namespace orvex::app::api::label::style {

namespace {

using geometry::style::TransitionType;

/// Kinds that placement does not know have no animation.
TransitionType ToTransitionType(std::uint32_t type) {
    switch (type) {
        case 1:
            return TransitionType::Fade;
        case 2:
            return TransitionType::Scale;
        default:
            return TransitionType::None;
    }
}

geometry::style::TransitionData ToTransition(const TransitionPair& pair) {
    return {ToTransitionType(pair.first), ToTransitionType(pair.second)};
}

constexpr std::uint32_t kMostLayoutType = 4;
constexpr auto kDefaultLayout = geometry::style::LayoutType::Bottom;

}  // namespace

geometry::font::TextFormat TextLineStyleData::toGeometryData() const {
    geometry::font::TextFormat format;
    format.font = font;
    format.size = fontSize;
    format.color = fontColor;
    // Converting a negative float to an unsigned integer is undefined, so it is raised to 0 first.
    // The fraction is dropped: 2.7 becomes 2.
    format.stroke = static_cast<std::uint32_t>(std::max(strokeThickness, 0.0f));
    format.strokeColor = strokeColor;
    format.characterSpace = static_cast<std::uint32_t>(std::max(charSpace, 0.0f));
    // Written as a greater-than test so that NaN also falls back to 1.
    format.lineSpace = lineSpace > 1.0f ? lineSpace : 1.0f;
    format.aspectRatio = aspectRatio;
    return format;
}

geometry::style::TextStyleData TextStyleData::toGeometryData() const {
    geometry::style::TextStyleData converted;
    converted.formats.reserve(textLineStyles.size());
    for (const TextLineStyleData& line : textLineStyles) {
        converted.formats.push_back(line.toGeometryData());
    }
    for (const std::uint32_t layout : textLayouts) {
        // The cast is made only for 0 to 4; a value such as 7 becomes `Bottom` rather than an
        // enumerator that does not exist.
        converted.layouts.push_back(layout <= kMostLayoutType
                                        ? static_cast<geometry::style::LayoutType>(layout)
                                        : kDefaultLayout);
    }
    // Placement thus gets at least one layout to try.
    if (converted.layouts.empty()) {
        converted.layouts.push_back(kDefaultLayout);
    }
    converted.transition = ToTransition(transition);
    return converted;
}

geometry::style::IconStyleData IconStyleData::toGeometryData() const {
    geometry::style::IconStyleData converted;
    converted.image = symbol;
    converted.origin = anchorPoint;
    converted.transition = ToTransition(transition);
    return converted;
}

geometry::style::LabelStyleData PointLabelUnitStyleData::toGeometryData(float displayScale) const {
    geometry::style::LabelStyleData converted;
    converted.icon = icon.toGeometryData();
    converted.text = text.toGeometryData();
    converted.padding = padding;
    // Undoes the display's scale for sizes meant in pixels: a display scale of 2 gives 0.5. A
    // scale of zero or less gives 1, which also avoids dividing by zero.
    converted.scale = displayScaled || displayScale <= 0.0f ? 1.0f : 1.0f / displayScale;
    return converted;
}

geometry::style::PerLevelLabelStyleData PointLabelStyleData::toGeometryData(
    float displayScale) const {
    return {level, unit.toGeometryData(displayScale)};
}

geometry::style::PerLevelLabelStyleDatas PointLabelStyleDatas::toGeometryData(
    float displayScale) const {
    geometry::style::PerLevelLabelStyleDatas converted;
    converted.reserve(styles.size());
    for (const PointLabelStyleData& entry : styles) {
        converted.push_back(entry.toGeometryData(displayScale));
    }
    return converted;
}

// The base is initialized before `_datas`, so it reads the id while the description is still
// whole; the move comes after.
PointLabelStyleBase::PointLabelStyleBase(IAppEngine* engine, view::IRenderView* renderView,
                                         PointLabelStyleDatas datas)
    : ApiObjectBase(engine, renderView, datas.id), _datas(std::move(datas)) {
    // The host may list levels in any order; equal levels keep theirs.
    std::ranges::stable_sort(_datas.styles, {}, &PointLabelStyleData::level);
}

const PointLabelUnitStyleData& PointLabelStyleBase::getData(std::int32_t level) const {
    // Static, because the method returns a reference that must outlive the call.
    static const PointLabelUnitStyleData none;
    const auto& entries = _datas.styles;
    if (entries.empty()) {
        return none;
    }
    // Finds the first entry above `level` and steps back one. With levels 3, 8 and 12, level 10
    // gives the entry of 8 and level 1 gives that of 3. Of two entries with the same level, the
    // later one wins.
    const auto after = std::ranges::upper_bound(entries, level, {}, &PointLabelStyleData::level);
    return after == entries.begin() ? entries.front().unit : std::prev(after)->unit;
}

float PointLabelStyleBase::_displayScale() const {
    return _engine->getAppInfo().deviceInfo.display.displayScale;
}

void PointLabelStyle::_doInitialize() {
    // Only the entry with the lowest level is used; further entries have no effect on what is
    // drawn. Without entries `_style` stays null.
    if (!_datas.styles.empty()) {
        _style = geometry::factory::LabelStyleFactory::CreateStyle(
            _datas.styles.front().unit.toGeometryData(_displayScale()));
    }
}

void PerLevelPointLabelStyle::_doInitialize() {
    if (!_datas.styles.empty()) {
        _style = geometry::factory::LabelStyleFactory::CreatePerLevelStyle(
            _datas.toGeometryData(_displayScale()));
    }
}

}  // namespace orvex::app::api::label::style
