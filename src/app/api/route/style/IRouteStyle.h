#pragma once

#include <memory>
#include <string>

#include "app/api/route/style/RouteStyleData.h"

namespace orvex::geometry::style {
class IStyles;
class IStylesSet;
}  // namespace orvex::geometry::style

namespace orvex::app::api::route::style {

/// A set of route looks, turned into a palette of line styles and an atlas of patterns. It never
/// changes once initialized, and stays whole while a route holds it, even after its manager has
/// let it go. Frame thread only.
class IRouteStyle {
public:
    virtual ~IRouteStyle() = default;

    virtual const std::shared_ptr<geometry::style::IStylesSet>& getStylesSet() const = 0;
    /// One per-level style for each list, under its place in the list. Empty until initialized.
    virtual const std::shared_ptr<geometry::style::IStyles>& getStyles() const = 0;
    /// One image for each pattern, under 10000 plus its place. Empty until initialized.
    virtual const std::shared_ptr<geometry::style::IStyles>& getPatternStyles() const = 0;
    virtual const std::string& getId() const = 0;
    virtual const RouteMultiStyleDatas& getDatas() const = 0;
};

}  // namespace orvex::app::api::route::style
