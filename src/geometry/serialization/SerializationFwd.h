#pragma once

#include <map>
#include <memory>
#include <string>

#include "graphics/GraphicsFwd.h"
#include "scene/SceneFwd.h"

// The words that payloads, builders and shape data are written in.

namespace orvex::base::container {
class ByteArray;
}

namespace orvex::image {
class ImageData;
}

namespace orvex::geometry {

class IGeometryManager;

namespace label {
struct Labels;
}

namespace style {
class ILabelStylesSet;
class IStyle;
class IStyles;
class IStylesSet;
}  // namespace style

namespace serialization {

using base::container::ByteArray;

class FillBudget;
class VertexBudget;
class IImporter;
class IShapeData;

using Layout = std::shared_ptr<graphics::buffer::VertexComponent>;

/// The labels of a tile, by the name of their style collection.
using LabelTable = std::map<std::string, std::shared_ptr<label::Labels>>;

}  // namespace serialization
}  // namespace orvex::geometry
