/*
 * Maps a layout word to a placement by exact, case-sensitive comparison, so "Top" and an empty
 * word both give `Center`.
 */
#include "geometry/style/LabelStyleData.h"

namespace orvex::geometry::builder {

using style::LayoutType;

LayoutType GetPoiLayout(std::string_view word) {
    if (word == "top") {
        return LayoutType::Top;
    }
    if (word == "bottom") {
        return LayoutType::Bottom;
    }
    if (word == "left") {
        return LayoutType::Left;
    }
    if (word == "right") {
        return LayoutType::Right;
    }
    return LayoutType::Center;
}

}  // namespace orvex::geometry::builder
