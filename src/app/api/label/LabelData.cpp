/*
 * Converts the host's label and layer records into the geometry records used for placement. Each
 * conversion builds a new value and leaves its source unchanged, and larger records call the
 * conversions of their parts. The internal variants first run the conversion of their base, then
 * add the layer name and the full text. All text passes through the same cut, so the full text
 * never holds more of a line than the line itself does.
 */
#include "app/api/label/LabelData.h"

#include "common/StringUtils.h"

namespace orvex::app::api::label {

namespace {

using geometry::label::OrientationMethod;
using geometry::label::TransformType;

/// A host's line, cut to what a label can draw of it before it is copied.
std::string_view drawnOf(const std::string& text) {
    // The result is a view into `text`, valid only while that string lives; callers copy it into a
    // string of their own.
    return common::StringUtils::CutToCharacters(text, geometry::label::kMaxDrawnCharacters);
}

geometry::label::TransformData MakeTransform(TransformType type, OrientationMethod orientation) {
    geometry::label::TransformData transform;
    transform.info = {type, orientation};
    return transform;
}

}  // namespace

geometry::label::TextLine TextLineData::toGeometryData() const {
    // A negative index would wrap to a huge one, which placement reads as the last format.
    return {std::string(drawnOf(text)), static_cast<std::uint32_t>(styleIndex)};
}

geometry::label::PointTextData PointTextData::toGeometryData() const {
    geometry::label::PointTextData converted;
    converted.lines.reserve(lines.size());
    for (const TextLineData& line : lines) {
        converted.lines.push_back(line.toGeometryData());
    }
    return converted;
}

geometry::label::TransformData TransformData::toGeometryData() const {
    // `type` is a plain integer, so a value outside the enum, say 7, is legal here and reaches the
    // default. `Decal` and `FollowCamera` convert to the same result; only `isDecal()` on the
    // source record tells them apart.
    switch (type) {
        case UntransformedDecal:
            return MakeTransform(TransformType::None, OrientationMethod::Plain);
        case Plain:
            return MakeTransform(TransformType::SR, OrientationMethod::Plain);
        case Upright:
            return MakeTransform(TransformType::SR, OrientationMethod::Upright);
        default:
            // FollowCamera, a decal, and whatever a newer host may send.
            return MakeTransform(TransformType::SR, OrientationMethod::FollowCamera);
    }
}

// The style and the badge texts are not carried over; a caller that needs them must read them from
// this record.
geometry::label::PointLabelData PointLabelData::toGeometryData() const {
    geometry::label::PointLabelData converted;
    converted.position = {position.x, position.y, position.z, 0.0};
    converted.icon.transform = transform.toGeometryData();
    converted.text = texts.toGeometryData();
    converted.data.id = id;
    converted.data.score = rank;
    converted.data.clickable = clickable;
    return converted;
}

geometry::label::PointLabelData InternalPointLabelData::toGeometryData() const {
    // The qualified call is needed, as a plain one would call this method again without end.
    // Neither version is virtual, so a call through a `PointLabelData` reference leaves out the
    // layer name and the full text.
    geometry::label::PointLabelData converted = PointLabelData::toGeometryData();
    converted.data.layerName = groupId;
    std::string& name = converted.data.name;
    for (const TextLineData& line : texts.lines) {
        // Comparing addresses finds the first line even when it is empty, so each later line gets
        // its blank: "A", "", "B" become "A", two blanks and "B".
        if (!name.empty() || &line != &texts.lines.front()) {
            name += ' ';
        }
        name += drawnOf(line.text);
    }
    return converted;
}

geometry::label::PolylineLabelData PolylineLabelData::toGeometryData() const {
    geometry::label::PolylineLabelData converted;
    converted.data.id = id;
    converted.data.score = rank;
    converted.text = drawnOf(text.text);
    converted.points.reserve(points.size());
    for (const math::Vector3d& point : points) {
        converted.points.emplace_back(point.x, point.y, point.z, 0.0);
    }
    return converted;
}

geometry::label::PolylineLabelData InternalPolylineLabelData::toGeometryData() const {
    geometry::label::PolylineLabelData converted = PolylineLabelData::toGeometryData();
    converted.data.layerName = groupId;
    // The text was already cut by the base conversion, so it is copied as it is.
    converted.data.name = converted.text;
    return converted;
}

geometry::label::policy::PolicyData LabelGroupData::toGeometry() const {
    namespace policy = geometry::label::policy;
    policy::PolicyData data;
    data.name = id;
    // The casts keep the host's numbers as they are, without a range check, so those numbers must
    // match the values of the policy enums.
    data.competitionType = static_cast<policy::CompetitionType>(competitionType);
    data.competitionUnit = static_cast<policy::CompetitionUnit>(competitionUnit);
    data.collectionType = policy::CollectionType::External;
    data.sortType = static_cast<policy::SortType>(orderType);
    data.zOrder = zOrder;
    data.clickable = true;
    data.background = false;
    return data;
}

}  // namespace orvex::app::api::label
