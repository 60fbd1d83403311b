#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/api/label/style/TextLineStyleData.h"
#include "geometry/style/LabelStyleData.h"

namespace orvex::image {
class ImageData;
}

// How the host describes the look of a text along a line.
namespace orvex::app::api::label::style {

/// The look of one range of levels.
struct PolylineLabelUnitStyleData {
    std::shared_ptr<image::ImageData> image;  ///< May be empty.
    TextLineStyleData text;
    /// Whether the text grows with the display's scale.
    bool displayScaled = true;

    geometry::style::LabelStyleData toGeometryData(float displayScale) const;
};

/// A look that applies from `level` up to the next entry's level.
struct PolylineLabelStyleData {
    std::int32_t level = 0;
    PolylineLabelUnitStyleData unit;

    geometry::style::PerLevelLabelStyleData toGeometryData(float displayScale) const;
};

/// A whole style. The entries need not come in order: the style sorts them by level, stably.
struct PolylineLabelStyleDatas {
    std::string id;
    std::vector<PolylineLabelStyleData> styles;

    geometry::style::PerLevelLabelStyleDatas toGeometryData(float displayScale) const;
};

}  // namespace orvex::app::api::label::style
