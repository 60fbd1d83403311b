#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scene/terrain/TerrainOption.h"
#include "scene/terrain/TileSystemBase.h"

namespace orvex::view {
class IRenderView;
}

namespace orvex::scene::panorama {
class PanoramaInfo;
class PanoramaSphere;
}  // namespace orvex::scene::panorama

namespace orvex::scene::terrain {

class PanoramaSphereTileNode;

/// A level of the sphere's pyramid. It reads as the map's record; the field of view is its own.
struct PanoramaTileInfoPerLevel : TileInfoPerLevel {
    double fov = 0;  ///< Radians: the widest view that shows this level.
};

/// The tiles of the panorama that is shown: the whole picture (level 0), its 32 tiles of 45
/// degrees (level 1) and their 128 of 22.5 degrees (level 2). The tree follows the camera's field
/// of view: the narrower it is, the finer the tiles in view. Frame thread only.
///
/// Rows count from the nadir up, columns from azimuth 0 with the azimuth. Tile pictures are
/// numbered from the top left, so addresses turn the rows over.
class PanoramaSphereTileSystem final : public TileSystemBase {
public:
    static constexpr int kLevels = 3;

    PanoramaSphereTileSystem(ITerrain* terrain, view::IRenderView& view,
                             const TerrainOption& option);
    ~PanoramaSphereTileSystem() override;

    void initialize() override;
    void update(const std::shared_ptr<ITileTraverser>& traverser) override;
    void traverse(const std::shared_ptr<ITileTraverser>&) override {}
    void release() override;
    const std::shared_ptr<ITileNode>& findNode(const TileKey& key) const override;
    const std::shared_ptr<ITileNode>& findNodeOrParent(const TileKey& key) const override;
    std::shared_ptr<TileUriFunc> getTileUriFunc(
        const std::shared_ptr<TileUriFuncData>& data) const override;
    /// `angle` is an elevation (-pi / 2 down to pi / 2 up) for rows, an azimuth for columns.
    std::int32_t getRow(std::int32_t level, double angle) const override;
    std::int32_t getColumn(std::int32_t level, double angle) const override;
    using TileSystemBase::toString;
    /// Levels outside 0 to 2 give the nearest.
    const TileInfoPerLevel* getTileInfoPerLevel(std::int32_t level) const override;
    math::Vector3d getTileCenter(const TileKey&) const override { return _centre; }
    void calculateHeightPerLevel() override;
    void calculateViewSizePerLevel() override;
    /// The finest level that the lens's field of view asks for, 0 to 2.
    std::int32_t getCurrentLevel() const override;

    /// Builds the tree of `info`, unless it is the panorama already shown. If that throws, the
    /// panorama shown stays as it was, with no tree, and the next call builds the tree again.
    void reset(const std::shared_ptr<panorama::PanoramaInfo>& info);
    void correctNodePositions();

    /// The node of `key` for the current panorama, made or reused, placed and bounded.
    std::shared_ptr<PanoramaSphereTileNode> getNode(const TileKey& key, int childIndex);
    std::shared_ptr<PanoramaSphereTileNode> getRegisteredNode(const TileKey& key) const;
    void addCreatedNodeIndex(const TileKey& key);
    void addCameraInNodeIndex(const TileKey& key);
    void addCameraOutNodeIndex(const TileKey& key);
    void removeRegisteredNode(const TileKey& key, const std::string& panoId);

    static int getTileCountInRow(int level);
    static int getTileCountInColumn(int level);
    double getFovAtLevel(int level) const;
    const std::string& getPanoramaId() const;
    const std::shared_ptr<PanoramaSphereTileNode>& getPreviewNode() const { return _previewNode; }
    view::IRenderView& getView() const { return _view; }
    const std::shared_ptr<panorama::PanoramaInfo>& getCurrentPanoramaInfo() const {
        return _current;
    }

private:
    void _createPreviewNodes();
    void _createRootNodes();
    panorama::PanoramaSphere* _sphere() const;
    double _lensFov() const;

    int _levelCount = 0;
    const TerrainOption& _option;
    view::IRenderView& _view;
    math::Vector3d _centre;
    std::shared_ptr<panorama::PanoramaInfo> _current;
    std::shared_ptr<PanoramaSphereTileNode> _previewNode;
    std::vector<std::shared_ptr<PanoramaSphereTileNode>> _rootNodes;
    std::map<TileKey, std::shared_ptr<ITileNode>> _registeredNodes;
    std::array<PanoramaTileInfoPerLevel, kLevels> _levels{};
};

}  // namespace orvex::scene::terrain
