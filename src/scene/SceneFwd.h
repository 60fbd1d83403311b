#pragma once

// Declares the interfaces of the scene, and makes each reachable as `scene::Name`.

namespace orvex::view {
class IRenderView;
}

namespace orvex::scene {

class ISceneManager;

namespace layer {
class ILayer;
namespace policy {
class ILayerPolicy;
}
}  // namespace layer

namespace mesh {
class IMesh;
}

namespace node {
class INode;
namespace camera {
class ICamera;
namespace lense {
class ILense;
}
}  // namespace camera
namespace shape {
class IShape;
}
}  // namespace node

namespace terrain {
class ITerrain;
class ITileNode;
class ITileSystem;
struct TerrainOption;
}  // namespace terrain

namespace traverser {
class IShapeCollector;
class ITileTraverser;
class ShapeCollectorTable;
}  // namespace traverser

using layer::ILayer;
using layer::policy::ILayerPolicy;
using mesh::IMesh;
using node::INode;
using node::camera::ICamera;
using node::camera::lense::ILense;
using node::shape::IShape;
using terrain::ITerrain;
using terrain::ITileNode;
using terrain::ITileSystem;
using terrain::TerrainOption;
using traverser::IShapeCollector;
using traverser::ITileTraverser;
using traverser::ShapeCollectorTable;

}  // namespace orvex::scene
