#pragma once

#include <memory>

#include "geometry/style/StyleBudget.h"

namespace orvex::image {
class ImageData;
}

namespace orvex::geometry::style {

/// What the icons of all the styles that a view keeps may take together, in bytes. A style's icons
/// are claimed together before the first is copied from its sheet, and given back when the last of
/// them has gone. Any thread.
class IconBudget final : public StyleBudget {
public:
    using StyleBudget::StyleBudget;

    /// Has `icon` hold `claim` for as long as it lives.
    static std::shared_ptr<image::ImageData> Hold(std::shared_ptr<image::ImageData> icon,
                                                  std::shared_ptr<Claim> claim);
};

}  // namespace orvex::geometry::style
