#include "app/api/route/style/RouteStyle.h"

#include <algorithm>

#include "app/AppInfo.h"
#include "app/IAppEngine.h"
#include "geometry/style/IStyleManager.h"
#include "geometry/style/IStyles.h"
#include "geometry/style/StyleBuilder.h"
#include "geometry/style/StyleFactory.h"
#include "image/PixelFormat.h"
#include "view/IRenderView.h"

namespace orvex::app::api::route::style {

namespace {

using geometry::builder::StyleBuilder;
using geometry::factory::StyleFactory;
using Patterns = std::vector<std::shared_ptr<geometry::style::pattern::IPattern>>;

constexpr char kPatternSuffix[] = "_p";
/// A list with no entry hides what names it.
const geometry::style::PerLevelStyleDatas kHidden = {
    {.level = 0,
     .data = {.color = image::Color(geometry::style::kClearColor),
              .size = 0.0f,
              .strokeSize = 0.0f,
              .strokeColor = image::Color(geometry::style::kClearColor)}}};

RouteMultiStyleDatas FromPlain(const RouteStyleDatas& datas) {
    return {.id = datas.id, .patterns = {}, .styles = {datas.styles}};
}

geometry::style::PerLevelStyleDatas ToGeometryList(const std::vector<RouteStyleData>& list,
                                                   const Patterns& patterns) {
    if (list.empty()) {
        return kHidden;
    }
    // The host's lists come in any order; equal levels keep theirs.
    std::vector<RouteStyleData> sorted = list;
    std::ranges::stable_sort(sorted, {}, &RouteStyleData::level);
    geometry::style::PerLevelStyleDatas result;
    result.reserve(sorted.size());
    for (const RouteStyleData& entry : sorted) {
        result.push_back({entry.level, RouteStyle::ToGeometryData(entry.unit, patterns)});
    }
    return result;
}

}  // namespace

RouteStyle::RouteStyle(IAppEngine* engine, view::IRenderView* view, RouteMultiStyleDatas datas,
                       std::shared_ptr<geometry::style::IStylesSet> stylesSet)
    : ApiObjectBase(engine, view, datas.id),
      _datas(std::move(datas)),
      _stylesSet(std::move(stylesSet)) {}

RouteStyle::RouteStyle(IAppEngine* engine, view::IRenderView* view, const RouteStyleDatas& datas,
                       std::shared_ptr<geometry::style::IStylesSet> stylesSet)
    : RouteStyle(engine, view, FromPlain(datas), std::move(stylesSet)) {}

geometry::style::StyleData RouteStyle::ToGeometryData(const RouteUnitStyleData& unit,
                                                      const Patterns& patterns) {
    geometry::style::StyleData data;
    data.color = unit.color;
    data.size = unit.width;
    data.strokeSize = unit.strokeWidth;
    data.strokeColor = unit.strokeColor;
    if (!patterns.empty() && unit.patternIndex >= 0) {
        const auto last = static_cast<std::int32_t>(patterns.size()) - 1;
        data.pattern = patterns[static_cast<std::size_t>(std::min(unit.patternIndex, last))];
    }
    return data;
}

void RouteStyle::_doInitialize() {
    const auto maxLevel = static_cast<std::int32_t>(_engine->getAppInfo().maxLevel);
    _patternStyles =
        StyleFactory::CreateAtlasImageStyles(getId() + kPatternSuffix, image::PixelFormat::RGBA);
    Patterns patterns;
    for (std::size_t i = 0; i < _datas.patterns.size(); ++i) {
        const PatternData& pattern = _datas.patterns[i];
        auto made = StyleFactory::CreatePattern({.pattern = pattern.pattern,
                                                 .distance = pattern.distance,
                                                 .symbol = pattern.symbol,
                                                 .pinStart = pattern.pinStart,
                                                 .pinEnd = pattern.pinEnd});
        made->makeImage();
        _patternStyles->addStyle(kPatternKeyBase + static_cast<std::uint32_t>(i), made);
        patterns.push_back(std::move(made));
    }

    _paletteStyles = StyleFactory::CreatePalletePerLevelStyles(getId(), 0, maxLevel, {});
    for (std::size_t i = 0; i < _datas.styles.size(); ++i) {
        _paletteStyles->addStyle(
            static_cast<std::uint32_t>(i),
            StyleBuilder::BuildPerLevelStyle(ToGeometryList(_datas.styles[i], patterns), maxLevel));
    }
    _paletteStyles->build();
    _patternStyles->build();
    _stylesSet->addStyles(_paletteStyles);
    _stylesSet->addStyles(_patternStyles);
}

void RouteStyle::_doRelease() {
    // The set keeps the first collection of a name; the textures of one that it turned away are
    // freed here. Routes that still draw with them keep their own references.
    for (const auto& styles : {_paletteStyles, _patternStyles}) {
        if (styles && _stylesSet->getStyles(styles->getName()) != styles) {
            styles->removeTexture(_renderView->getGraphicsDevice());
        }
    }
    _stylesSet.reset();
}

}  // namespace orvex::app::api::route::style
