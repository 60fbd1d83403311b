#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/font/TextFormat.h"
#include "math/algebra/Vector2.h"

namespace orvex::image {
class ImageData;
}

namespace orvex::geometry::style {

/// Where a label's text goes relative to its icon.
enum class LayoutType : std::int32_t { Center = 0, Top = 1, Bottom = 2, Left = 3, Right = 4 };

/// How a part of a label comes into view or leaves it.
enum class TransitionType : std::int32_t { None = 0, Fade = 1, Scale = 2 };

struct TransitionData {
    TransitionType entrance = TransitionType::Fade;
    TransitionType exit = TransitionType::Fade;
};

/// How a label's parts turn when the camera does.
enum class OrientationMethod : std::int32_t {
    FollowCamera = 0,  ///< The rotation follows the camera's roll.
    Plain = 1,         ///< The rotation is relative to the screen.
    Upright = 2,       ///< Follows the camera, and flips rather than stand upside down.
};

struct BadgeStyleData {
    std::shared_ptr<image::ImageData> image;
    math::Vector2f offset;
    std::int32_t zOrder = 0;
    std::vector<font::TextFormat> formats;
};

struct IconStyleData {
    std::shared_ptr<image::ImageData> image;  ///< Empty for a label without an icon.
    /// The point that sits on the label's position, in fractions of the icon's size.
    math::Vector2f origin{0.5f, 0.5f};
    TransitionData transition;
    std::map<std::string, BadgeStyleData> badges;  ///< By badge id.
};

struct TextStyleData {
    std::vector<font::TextFormat> formats;  ///< One for each line of text.
    std::vector<LayoutType> layouts;        ///< The placements to try, best first.
    TransitionData transition;
};

/// The look of a point or polyline label. Copies share their images.
struct LabelStyleData {
    IconStyleData icon;
    TextStyleData text;
    float padding = 0.0f;
    float scale = 1.0f;
    math::Vector2f offset;
    OrientationMethod orientationMethod = OrientationMethod::FollowCamera;
};

/// A look that applies from `level` up to the next entry's level.
struct PerLevelLabelStyleData {
    std::int32_t level = 0;
    LabelStyleData data;
};

/// Ascending by level.
using PerLevelLabelStyleDatas = std::vector<PerLevelLabelStyleData>;

}  // namespace orvex::geometry::style

namespace orvex::geometry::builder {

/// The layout named "top", "bottom", "left" or "right"; `Center` for any other word.
style::LayoutType GetPoiLayout(std::string_view word);

}  // namespace orvex::geometry::builder
