/*
 * Turns the style records of a host into one palette of per-level styles and registers it in a
 * styles set, from which shapes draw. The constructors only store the records; _doInitialize finds
 * a free palette name, converts, clamps and sorts the records, builds the palette and fetches the
 * finished styles for getStyle. Polygons and polylines share that path through one template and
 * differ in their conversions and in whether they have dashes.
 */
#include "app/api/shape/style/ShapeStyles.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "app/AppInfo.h"
#include "app/IAppEngine.h"
#include "geometry/style/IStyle.h"
#include "geometry/style/IStyleManager.h"
#include "geometry/style/IStyles.h"
#include "geometry/style/StyleBuilder.h"
#include "geometry/style/StyleFactory.h"

namespace orvex::app::api::shape::style {

namespace gs = geometry::style;

namespace {

/// Palettes of one id that follow the first get this and a number after the id. Styles sets keep
/// the first palette of a name, and a shape that still draws with it must keep its look.
constexpr char kRepeatMark = '#';

// A name counts as taken only if the palette that comes back bears it, as the set is expected to
// answer with some palette for a name it lacks too. The serial is shared by all ids and sets, so
// numbers can skip: with "road" taken and the serial at 4, the next try is "road#5".
std::string UnusedName(const gs::IStylesSet& set, const std::string& id) {
    static std::atomic<std::uint32_t> serial{0};
    std::string name = id;
    while (set.getStyles(name)->getName() == name) {
        name = id + kRepeatMark + std::to_string(++serial);
    }
    return name;
}

/// In level order, stable, and no later than the last level of the table.
gs::PerLevelStyleDatas Ordered(gs::PerLevelStyleDatas entries, std::int32_t maxLevel) {
    // Clamped before the sort, so that records beyond the table keep their given order. With a
    // highest level of 20, levels 25, 22, 5 become 20, 20, 5 and are sorted to 5, 20, 20, the
    // former 25 still ahead of the former 22.
    for (auto& entry : entries) {
        entry.level = std::min(entry.level, maxLevel);
    }
    std::ranges::stable_sort(entries, {}, &gs::PerLevelStyleData::level);
    return entries;
}

// Capped before the cast, or a huge level would turn negative and sort to the front: 4294967295
// gives 2147483647 here instead of -1, and Ordered then lowers it to the highest level.
std::int32_t ToLevel(std::uint32_t level) {
    return static_cast<std::int32_t>(std::min<std::uint32_t>(level, INT32_MAX));
}

std::vector<gs::DashStyleData> ToGeometry(const std::vector<DashStyleData>& dashes) {
    std::vector<gs::DashStyleData> result;
    result.reserve(dashes.size());
    for (const auto& dash : dashes) {
        result.push_back(dash.toGeometryData());
    }
    return result;
}

// The overloads let the shared _doInitialize ask either kind of records for dashes; polygons have
// none.
std::vector<gs::DashStyleData> DashesOf(const PolygonMultiStyleDatas&) {
    return {};
}
std::vector<gs::DashStyleData> DashesOf(const PolylineMultiStyleDatas& datas) {
    return ToGeometry(datas.dashes);
}

}  // namespace

gs::StyleData PolygonUnitStyleData::toGeometryData() const {
    gs::StyleData data;
    data.color = color;
    // A polygon has no line body, so its only width is that of the outline.
    data.size = 0;
    data.strokeSize = strokeWidth;
    data.strokeColor = strokeColor;
    return data;
}

gs::PerLevelStyleData PolygonStyleData::toGeometryData() const {
    return {ToLevel(level), unitStyle.toGeometryData()};
}

std::vector<gs::PerLevelStyleDatas> PolygonMultiStyleDatas::toGeometryData() const {
    std::vector<gs::PerLevelStyleDatas> result;
    result.reserve(styles.size());
    for (const auto& style : styles) {
        auto& entries = result.emplace_back();
        for (const auto& entry : style) {
            entries.push_back(entry.toGeometryData());
        }
    }
    return result;
}

gs::StyleData PolylineUnitStyleData::toGeometryData(LineCap cap) const {
    gs::StyleData data;
    data.color = color;
    data.size = width;
    data.strokeSize = strokeWidth;
    data.strokeColor = strokeColor;
    // Palette dash ids start at 1, with 0 for solid: an index of -1 gives 0, and the first dash of
    // the set gives 1.
    data.dashId = dashIndex + 1;
    // Converted by number alone, so a cap added to one enum needs the same value in the other.
    data.cap = static_cast<gs::LineCap>(static_cast<std::uint8_t>(cap));
    return data;
}

gs::PerLevelStyleData PolylineStyleData::toGeometryData(LineCap cap) const {
    return {ToLevel(level), unitStyle.toGeometryData(cap)};
}

gs::DashStyleData DashStyleData::toGeometryData() const {
    return {.dashArray = dashArray, .scale = 1, .prescaled = 0};
}

std::vector<gs::PerLevelStyleDatas> PolylineMultiStyleDatas::toGeometryData() const {
    std::vector<gs::PerLevelStyleDatas> result;
    result.reserve(styles.size());
    for (const auto& style : styles) {
        auto& entries = result.emplace_back();
        for (const auto& entry : style) {
            entries.push_back(entry.toGeometryData(cap));
        }
    }
    return result;
}

// The base reads the id before the records are moved into _datas, since bases are initialized
// ahead of members.
template <class I, class Datas>
ShapeStyleBase<I, Datas>::ShapeStyleBase(IAppEngine* engine, view::IRenderView* renderView,
                                         Datas datas, StylesSetPtr stylesSet)
    : ApiObjectBase<I>(engine, renderView, datas.id),
      _stylesSet(std::move(stylesSet)),
      _datas(std::move(datas)) {}

// Before initialization there is neither a list nor a palette, and each index gives null.
// Afterwards, in a set of three styles whose second has no records, index 1 gives null while index
// 3 is passed on to the palette.
template <class I, class Datas>
StylePtr ShapeStyleBase<I, Datas>::getStyle(std::uint32_t index) const {
    if (index < _styles.size()) {
        return _styles[index];
    }
    // An index past the set draws with the palette's stand-in rather than vanishing.
    return _palette ? _palette->getStyle(index) : nullptr;
}

template <class I, class Datas>
void ShapeStyleBase<I, Datas>::_doInitialize() {
    const auto maxLevel = static_cast<std::int32_t>(this->_engine->getAppInfo().maxLevel);
    _stylesName = UnusedName(*_stylesSet, _datas.id);
    _palette = geometry::factory::StyleFactory::CreatePalletePerLevelStyles(
        _stylesName, 0, maxLevel, DashesOf(_datas));
    const auto styles = _datas.toGeometryData();
    for (std::uint32_t i = 0; i < styles.size(); ++i) {
        // A style without records is skipped but keeps its number, so the indices that shapes use
        // do not shift.
        if (!styles[i].empty()) {
            _palette->addStyle(i, geometry::builder::StyleBuilder::BuildPerLevelStyle(
                                      Ordered(styles[i], maxLevel), maxLevel));
        }
    }
    // Built once all styles are in, and registered only then, so the styles set never receives a
    // half-filled palette.
    _palette->build();
    _stylesSet->addStyles(_palette);
    _styles.resize(styles.size());
    for (std::uint32_t i = 0; i < styles.size(); ++i) {
        if (!styles[i].empty()) {
            _styles[i] = _palette->getStyle(i);
        }
    }
}

// Does nothing if initialization never made a palette. The palette stays referenced here, so
// getStyle goes on working.
template <class I, class Datas>
void ShapeStyleBase<I, Datas>::unregister(graphics::device::IGraphicsDevice* device) {
    if (_palette) {
        _stylesSet->removeStyles(_palette, device);
    }
}

// The template's members are defined in this source file, so a further kind of style needs its own
// instantiation here to link.
template class ShapeStyleBase<IPolygonStyle, PolygonMultiStyleDatas>;
template class ShapeStyleBase<IPolylineStyle, PolylineMultiStyleDatas>;

PolygonStyle::PolygonStyle(IAppEngine* engine, view::IRenderView* renderView,
                           PolygonMultiStyleDatas datas, StylesSetPtr stylesSet)
    : ShapeStyleBase(engine, renderView, std::move(datas), std::move(stylesSet)) {}

PolygonStyle::PolygonStyle(IAppEngine* engine, view::IRenderView* renderView,
                           PolygonStyleDatas datas, StylesSetPtr stylesSet)
    : PolygonStyle(
          engine, renderView,
          PolygonMultiStyleDatas{.id = std::move(datas.id), .styles = {std::move(datas.styles)}},
          std::move(stylesSet)) {}

PolylineStyle::PolylineStyle(IAppEngine* engine, view::IRenderView* renderView,
                             PolylineMultiStyleDatas datas, StylesSetPtr stylesSet)
    : ShapeStyleBase(engine, renderView, std::move(datas), std::move(stylesSet)) {}

// The one list becomes style 0; the dashes move along unchanged, so each dashIndex still points at
// the same pattern.
PolylineStyle::PolylineStyle(IAppEngine* engine, view::IRenderView* renderView,
                             PolylineStyleDatas datas, StylesSetPtr stylesSet)
    : PolylineStyle(engine, renderView,
                    PolylineMultiStyleDatas{.id = std::move(datas.id),
                                            .styles = {std::move(datas.styles)},
                                            .dashes = std::move(datas.dashes),
                                            .cap = datas.cap},
                    std::move(stylesSet)) {}

}  // namespace orvex::app::api::shape::style
