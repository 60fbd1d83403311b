#include "app/api/route/style/RouteStyle.h"

#include <algorithm>

#include "app/AppInfo.h"
#include "app/IAppEngine.h"
#include "common/Log.h"
#include "geometry/style/IStyleManager.h"
#include "geometry/style/IStyles.h"
#include "geometry/style/StyleBuilder.h"
#include "geometry/style/StyleFactory.h"
#include "geometry/style/pattern/Pattern.h"
#include "image/PixelFormat.h"
#include "view/IRenderView.h"

namespace orvex::app::api::route::style {

namespace {

using geometry::builder::StyleBuilder;
using geometry::factory::StyleFactory;
using Patterns = std::vector<std::shared_ptr<geometry::style::pattern::IPattern>>;

constexpr char kPatternSuffix[] = "_p";
/// The longest side of a pattern's image with its symbol beside it. Drawn at a half-point for each
/// pixel, 1,024 pixels stand 512 points along or across a route, wider than a phone's screen.
constexpr std::uint32_t kMaxPatternSide = 1024;
/// What the images of a set's patterns take together, in pixels: 64 patterns of 128 x 128. Their
/// atlas, of sides of powers of two, is then at most 2,048 x 2,048.
constexpr std::uint64_t kMaxPatternPixels = std::uint64_t{1024} * 1024;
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
    std::uint64_t pixels = 0;
    for (std::size_t i = 0; i < _datas.patterns.size(); ++i) {
        const PatternData& pattern = _datas.patterns[i];
        const geometry::style::pattern::PatternData data{.pattern = pattern.pattern,
                                                         .distance = pattern.distance,
                                                         .symbol = pattern.symbol,
                                                         .pinStart = pattern.pinStart,
                                                         .pinEnd = pattern.pinEnd};
        // The host's images decide what is made of them: two thin ones, one of them tall, would
        // make an image and an atlas of a thousand times their pixels. A pattern left out leaves
        // the lines that name it plain.
        const base::toolkit::SizeU size = geometry::style::pattern::combinedSize(data);
        const std::uint64_t area = std::uint64_t{size.width} * size.height;
        if (size.width > kMaxPatternSide || size.height > kMaxPatternSide ||
            pixels + area > kMaxPatternPixels) {
            common::log2Warn(common::kCoreTag,
                             "pattern %zu of route style %s is left out: its image of %u x %u "
                             "passes %u a side, or the %llu pixels of the style's patterns",
                             i, getId().c_str(), size.width, size.height, kMaxPatternSide,
                             static_cast<unsigned long long>(kMaxPatternPixels));
            patterns.push_back(nullptr);
            continue;
        }
        pixels += area;
        auto made = StyleFactory::CreatePattern(data);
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
