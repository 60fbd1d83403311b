#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/api/label/style/TextLineStyleData.h"
#include "geometry/label/LabelData.h"
#include "geometry/label/policy/PolicyData.h"
#include "math/algebra/Vector2.h"
#include "math/algebra/Vector3.h"

namespace orvex::image {
class ImageData;
}

// What the host describes of its labels, as the bridge hands it over. Plain values: a copy shares
// only its style and its images. Positions are Web Mercator metres.
namespace orvex::app::api::label {

namespace style {
class IPointLabelStyle;
class IPolylineLabelStyle;
}  // namespace style

/// One line of a label's text.
struct TextLineData {
    std::string text;             ///< UTF-8.
    std::int32_t styleIndex = 0;  ///< Into the style's line styles.

    /// The line cut to what a label can draw of it (`kMaxDrawnCharacters`), before it is copied.
    geometry::label::TextLine toGeometryData() const;
};

struct PointTextData {
    std::vector<TextLineData> lines;  ///< First line first.

    geometry::label::PointTextData toGeometryData() const;
};

/// How a point label turns with the map.
struct TransformData {
    /// Turned with the camera, by the label alone, upright; a decal; an untransformed decal.
    enum Type : std::int32_t {
        FollowCamera = 0,
        Plain = 1,
        Upright = 2,
        Decal = 3,
        UntransformedDecal = 4,
    };

    std::int32_t type = Plain;

    /// Whether the icon lies on the ground.
    bool isDecal() const { return type == Decal || type == UntransformedDecal; }

    /// A type without a mapping of its own turns as `FollowCamera` does.
    geometry::label::TransformData toGeometryData() const;
};

/// The text drawn onto one badge of a label.
struct BadgeDynamicTextData {
    std::vector<TextLineData> texts;
};

/// A small picture over a point label's icon.
struct BadgeData {
    std::string id;
    std::shared_ptr<image::ImageData> image;  ///< May be null.
    /// Where the badge's centre sits, in shares of the icon's width and height from its top left
    /// corner: the frame of the icon's anchor.
    math::Vector2f offset;
    std::int32_t zOrder = 0;
    std::vector<style::TextLineStyleData> textStyles;  ///< For its dynamic texts.
};

/// One point label: the host's POI.
struct PointLabelData {
    std::shared_ptr<style::IPointLabelStyle> style;
    std::string id;
    std::int64_t rank = 0;  ///< A higher rank is placed first.
    math::Vector3d position;
    TransformData transform;
    PointTextData texts;
    std::map<std::string, BadgeDynamicTextData> badgeTexts;  ///< By style badge id.
    bool clickable = false;

    geometry::label::PointLabelData toGeometryData() const;
};

/// A point label as its group keeps it.
struct InternalPointLabelData : PointLabelData {
    InternalPointLabelData() = default;
    InternalPointLabelData(PointLabelData data, std::string groupId)
        : PointLabelData(std::move(data)), groupId(std::move(groupId)) {}

    std::string groupId;

    /// Also names the group's policy, and joins the lines, each cut as it is drawn, with blanks for
    /// the full text.
    geometry::label::PointLabelData toGeometryData() const;
};

/// A text along a line: the host's wave text.
struct PolylineLabelData {
    std::string id;
    std::shared_ptr<style::IPolylineLabelStyle> style;
    std::int64_t rank = 0;  ///< A higher rank is placed first.
    TextLineData text;
    std::vector<math::Vector3d> points;  ///< Only x and y shape the line.

    geometry::label::PolylineLabelData toGeometryData() const;
};

/// A text along a line as its group keeps it.
struct InternalPolylineLabelData : PolylineLabelData {
    InternalPolylineLabelData() = default;
    InternalPolylineLabelData(PolylineLabelData data, std::string groupId)
        : PolylineLabelData(std::move(data)), groupId(std::move(groupId)) {}

    std::string groupId;

    /// Also names the group's policy, and takes the text for the full text.
    geometry::label::PolylineLabelData toGeometryData() const;
};

/// One label layer of the host.
struct LabelGroupData {
    std::string id;  ///< Also the name of its policy.
    std::int32_t competitionType = 0;
    std::int32_t competitionUnit = 0;
    std::int32_t orderType = 0;
    std::int32_t zOrder = 10001;

    geometry::label::policy::PolicyData toGeometry() const;
};

/// One level-of-detail label layer of the host.
struct LodLabelGroupData {
    /// The most labels that a tile of a level below 17 keeps; four times as many where tiles span
    /// 768 pixels or more.
    std::uint32_t labelLimitPerTile = 128;
    /// The least distance, in pixels of the level being built and scaled by the display, between
    /// two labels that a tile passes up to the next coarser level.
    float radius = 20.0f;
    LabelGroupData group;
};

}  // namespace orvex::app::api::label
