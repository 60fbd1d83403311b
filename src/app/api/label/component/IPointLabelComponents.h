#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "app/api/IApiObject.h"

namespace orvex::geometry::label {
class IPointLabel;
}

namespace orvex::app::api::label {
class Badge;
}

namespace orvex::app::api::label::component {

/// What a point label draws: the placement label, built from the label's record and style on the
/// processing thread, and the badges that the style offers. Frame thread, but for `initialize`.
class IPointLabelComponents : public IApiObject {
public:
    using BadgeTable = std::map<std::string, std::shared_ptr<Badge>>;

    /// The lowest level at which the label is shown.
    virtual std::int32_t getMinLevel() const = 0;

    /// Null until built, and if the build failed.
    virtual const std::shared_ptr<geometry::label::IPointLabel>& getLabel() const = 0;

    /// The same, with the look of the current level bound first.
    virtual const std::shared_ptr<geometry::label::IPointLabel>& getDrawableLabel() = 0;

    /// Unknown ids do nothing.
    virtual void showBadge(const std::string& id) = 0;
    virtual void hideBadge(const std::string& id) = 0;
    virtual void showAllBadge() = 0;
    virtual void hideAllBadge() = 0;
    virtual const BadgeTable& getBadgeTable() const = 0;

    /// Shows the badges that `other` shows.
    virtual void inheritProperties(IPointLabelComponents& other) = 0;

    /// Lets the label enter anew.
    virtual void setFirstEntrance() = 0;
};

}  // namespace orvex::app::api::label::component
