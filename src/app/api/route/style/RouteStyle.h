#pragma once

#include <memory>

#include "app/api/ApiObjectBase.h"
#include "app/api/route/style/IRouteStyle.h"

namespace orvex::geometry::style {
struct StyleData;
struct PerLevelStyleData;
namespace pattern {
class IPattern;
}
}  // namespace orvex::geometry::style

namespace orvex::app::api::route::style {

/// Patterns of a set are kept in its atlas under this key plus their place.
inline constexpr std::uint32_t kPatternKeyBase = 10000;

/// Turns a set of route looks into a palette, one per-level line style for each list, and an
/// atlas of its patterns, and registers both with the route manager's styles set. Made, then
/// initialized, on the frame thread; never changed afterwards.
class RouteStyle final : public ApiObjectBase<>, public IRouteStyle {
public:
    RouteStyle(IAppEngine* engine, view::IRenderView* view, RouteMultiStyleDatas datas,
               std::shared_ptr<geometry::style::IStylesSet> stylesSet);
    /// The one list of `datas`; it has no patterns.
    RouteStyle(IAppEngine* engine, view::IRenderView* view, const RouteStyleDatas& datas,
               std::shared_ptr<geometry::style::IStylesSet> stylesSet);

    const std::shared_ptr<geometry::style::IStylesSet>& getStylesSet() const override {
        return _stylesSet;
    }
    const std::shared_ptr<geometry::style::IStyles>& getStyles() const override {
        return _paletteStyles;
    }
    const std::shared_ptr<geometry::style::IStyles>& getPatternStyles() const override {
        return _patternStyles;
    }
    const std::string& getId() const override { return ApiObjectBase::getId(); }
    const RouteMultiStyleDatas& getDatas() const override { return _datas; }

    /// The look of one entry; the pattern is the one at `patternIndex`, or the last.
    static geometry::style::StyleData ToGeometryData(
        const RouteUnitStyleData& unit,
        const std::vector<std::shared_ptr<geometry::style::pattern::IPattern>>& patterns);

private:
    void _doInitialize() override;
    /// Leaves the palette and the atlas to the routes that still draw with them.
    void _doRelease() override;

    RouteMultiStyleDatas _datas;
    std::shared_ptr<geometry::style::IStyles> _paletteStyles;
    std::shared_ptr<geometry::style::IStyles> _patternStyles;
    std::shared_ptr<geometry::style::IStylesSet> _stylesSet;
};

}  // namespace orvex::app::api::route::style
