#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "math/algebra/Vector2.h"

namespace orvex::image {
class ImageData;
}

namespace orvex::geometry::label::badge {

struct BadgeData {
    std::shared_ptr<image::ImageData> image;  ///< A badge without one is not drawn.
    math::Vector2f offset;                    ///< Pixels from the icon's anchor, at scale 1.
    std::int32_t zOrder = 0;                  ///< Badges are drawn in ascending order.
    std::string id;                           ///< Unique among the badges of one icon.
};

}  // namespace orvex::geometry::label::badge
