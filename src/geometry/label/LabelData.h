#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/container/SharedText.h"
#include "geometry/label/TransformData.h"
#include "geometry/label/badge/BadgeData.h"
#include "math/algebra/Vector4.h"

// What a creator supplies for a label. Map positions are Web Mercator metres.
namespace orvex::geometry::label {

using badge::BadgeData;

/// The most characters of one line of a label, or of a name along a line, that can be drawn: no
/// image of a label is drawn wider than an atlas page (`kAtlasSize`, 1,024 pixels), every
/// character that is drawn moves the pen a pixel at least, and the marks that do not move it stand
/// three on a letter at most in the scripts that names are written in. A text is cut to it before
/// it is copied, converted or laid out, so that what it costs follows from what can be shown.
inline constexpr std::size_t kMaxDrawnCharacters = 4 * 1024;

/// The identity and flags of a label.
struct LabelData {
    float alpha = 1.0f;  ///< The opacity that a fade-in ends at.
    std::string name;
    std::string id;
    std::string extra;
    /// The layer or group that made the label, which the labels of a tile or a group share.
    base::container::SharedText layerName;
    std::int64_t score = 0;  ///< A higher score is placed first.
    bool dimmed = false;     ///< Whether the dim screen may tint the label.
    bool clickable = true;
};

struct TextLine {
    std::string text;               ///< UTF-8.
    std::uint32_t formatIndex = 0;  ///< Into the style's formats; past their end, the last.
};

struct IconData {
    TransformData transform;
    /// Their offsets are fractions of the icon's size, from its top left corner.
    std::vector<BadgeData> badges;
};

struct PointTextData {
    std::vector<TextLine> lines;
    TransformData transform;
};

struct PointLabelData {
    /// z is the label's height above the terrain, and w the terrain's height.
    math::Vector4d position;
    IconData icon;
    PointTextData text;
    LabelData data;
};

struct PolylineTextData {
    std::string text;  ///< UTF-8.
};

struct PolylineLabelData {
    LabelData data;
    std::string text;                    ///< UTF-8.
    std::vector<math::Vector4d> points;  ///< Only x and y are used.
};

}  // namespace orvex::geometry::label
