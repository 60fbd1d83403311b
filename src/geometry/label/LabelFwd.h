#pragma once

// Declarations of the label classes, for headers that only pass them around.

namespace orvex::base::container {
class ByteArray;
}

namespace orvex::image {
class ImageData;
}

namespace orvex::view {
class IRenderView;
}

namespace orvex::geometry::label {

class IIcon;
class ILabel;
class ILabelLayer;
class ILabelManager;
class ILabelShapeDataComponent;
class IPointLabel;
class IPolylineLabel;
class IText;
class ITransform;
class ShapeDataComponents;
struct CompetitionInformation;
struct LabelData;
struct Labels;

namespace badge {
class IBadge;
struct BadgeData;
}  // namespace badge

namespace policy {
class ILabelPolicy;
struct PolicyData;
}  // namespace policy

}  // namespace orvex::geometry::label
