#pragma once

// The words that tie the view, layer, style and technique documents of the bundle and of the map
// service to the configuration readers that act on them. A document that uses another word gets
// the reader's fallback, so the service and the readers take them from here, and the bundle's
// documents are tested against them.

namespace orvex::base::names {

/// Packaged folders and files.
inline constexpr char kLayersFolder[] = "svc/config/layers/";
inline constexpr char kTerrainsFolder[] = "svc/config/terrains/";
inline constexpr char kTechniquesFolder[] = "svc/config/techniques/";
/// Shader paths in effect documents are relative to this, not to the effect's own folder.
inline constexpr char kEffectsFolder[] = "svc/config/effects/";
/// The facade that the building reader lays on walls.
inline constexpr char kBuildingImage[] = "svc/images/building.png";

/// The bundle's layer documents that the service's view document names for its layers.
inline constexpr char kVectorLayer[] = "vector";
inline constexpr char kBuildingLayer[] = "building";
inline constexpr char kRasterLayer[] = "raster";
inline constexpr char kLabelLayer[] = "label";

/// The "type" of a layer document: which kind of scene layer it makes.
inline constexpr char kVyrLayerType[] = "vyr";
inline constexpr char kLabelLayerType[] = "label";
inline constexpr char kWtmTerrainLayerType[] = "wtm_terrain";
inline constexpr char kPanoramaPreviewLayerType[] = "panorama_preview";
inline constexpr char kPanoramaTileLayerType[] = "panorama_tile";
inline constexpr char kPanoramaMaskingLayerType[] = "panorama_masking";

/// The "type" of a layer document's "policy": which tiles it loads and keeps. The panorama's
/// policies are named as their layer types are.
inline constexpr char kVisiblePolicy[] = "visible_node";
inline constexpr char kKeepingZoomInPolicy[] = "keeping_visible_node_zoom_in";
inline constexpr char kKeepingZoomInOutPolicy[] = "keeping_visible_node_zoom_inout";
inline constexpr char kLeafPolicy[] = "leaf_node";
inline constexpr char kVisibleAndAdjacentPolicy[] = "visible_adjacent_node";
inline constexpr char kAutoRemovePolicy[] = "auto_remove_shape_by_level";

/// The "reader" of a layer document: how its tiles become shapes.
inline constexpr char kPoiReader[] = "json_to_poi_shape";
inline constexpr char kQsbReader[] = "qsb_to_shape";
inline constexpr char kQsmReader[] = "qsm_to_shape";
inline constexpr char kQstReader[] = "qst_to_shape";
inline constexpr char kVyrReader[] = "vyr_to_shape";
inline constexpr char kImageTerrainReader[] = "image_to_wtm_2d_terrain_shape";
inline constexpr char kNormalMapTerrainReader[] = "normal_map_to_wtm_2d_terrain_shape";
inline constexpr char kPanoramaPreviewReader[] = "preview_image_to_panorama_prev_shape";
inline constexpr char kPanoramaTileReader[] = "tile_image_to_panorama_tile_shape";

/// The "type" of a style's category, which is also the name of the pass that draws it.
inline constexpr char kLabelCategory[] = "label";
inline constexpr char kVectorMeshCategory[] = "vector-mesh";
inline constexpr char kRasterMeshCategory[] = "raster-mesh";
inline constexpr char kRasterNormalCategory[] = "raster-normal";
inline constexpr char kRasterCategory[] = "raster";

}  // namespace orvex::base::names
