#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/api/label/LabelData.h"
#include "app/api/label/style/TextLineStyleData.h"
#include "geometry/style/LabelStyleData.h"
#include "math/algebra/Vector2.h"

// How the host's POIs look, as the bridge hands it over.
namespace orvex::app::api::label::style {

/// Entrance, then exit: 1 fades, 2 scales, anything else has no animation.
using TransitionPair = std::pair<std::uint32_t, std::uint32_t>;

struct IconStyleData {
    std::shared_ptr<image::ImageData> symbol;  ///< May be null.
    math::Vector2f anchorPoint{0.5f, 0.5f};    ///< In shares of the icon's size.
    TransitionPair transition{1, 1};
    std::vector<BadgeData> badges;  ///< What the style offers every label that has it.

    geometry::style::IconStyleData toGeometryData() const;
};

struct TextStyleData {
    std::vector<TextLineStyleData> textLineStyles;  ///< One for each line.
    /// Where the text goes beside the icon, tried in order: 0 centre, 1 top, 2 bottom, 3 left,
    /// 4 right. None means below.
    std::vector<std::uint32_t> textLayouts;
    TransitionPair transition{1, 1};

    geometry::style::TextStyleData toGeometryData() const;
};

struct PointLabelUnitStyleData {
    IconStyleData icon;
    TextStyleData text;
    float padding = 0.0f;
    bool displayScaled = true;  ///< False keeps sizes in pixels on every screen.

    /// `displayScale` is the engine's; it matters only when sizes are not display scaled.
    geometry::style::LabelStyleData toGeometryData(float displayScale) const;
};

/// The look from `level` up.
struct PointLabelStyleData {
    std::int32_t level = 0;
    PointLabelUnitStyleData unit;
    bool iconExitEnabled = true;
    bool textExitEnabled = true;
    bool iconEntranceEnabled = true;
    bool textEntranceEnabled = true;

    geometry::style::PerLevelLabelStyleData toGeometryData(float displayScale) const;
};

/// A whole style. The entries need not come in order: the style sorts them by level, stably.
struct PointLabelStyleDatas {
    std::string id;
    std::vector<PointLabelStyleData> styles;

    geometry::style::PerLevelLabelStyleDatas toGeometryData(float displayScale) const;
};

}  // namespace orvex::app::api::label::style
