#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "math/Fwd.h"
#include "panorama/content/data/DepthMap.h"

namespace orvex::view {
class IRenderView;
}

namespace orvex::graphics::buffer {
class IVertexBuffer;
class IIndexBuffer;
}  // namespace orvex::graphics::buffer

namespace orvex::physics::bound {
class IBoundingVolume;
}

namespace orvex::scene::panorama {

/// The radius, in world units, at which the sphere's tiles are bounded. Its meshes are a unit
/// sphere, which the shader scales to this.
inline constexpr float SPHERE_RADIUS = 16.0f;

/// The narrowest and the widest field of view of a panorama's camera, in radians.
inline constexpr double MIN_FOV = 30.0 * 3.14159265358979323846 / 180.0;
inline constexpr double MAX_FOV = 90.0 * 3.14159265358979323846 / 180.0;

/// The turn about +z by `north` radians, which is how a panorama's north is applied.
math::Quaterniond northRotation(double north);

/// Turns `box` about +z by `north` radians and moves it by `centre`, fitting it again around its
/// eight corners, which a turn moves out of the two that the volume keeps.
void placeBox(physics::bound::IBoundingVolume& box, const math::Vector3d& centre, double north);

/// All the geometry that a panorama is painted on: a coarse whole sphere for the preview, the tiles
/// of levels 1 (4 x 8) and 2 (8 x 16) with their bounds, the north angle of each panorama, and a
/// depth map for panoramas that have none. Built once for a panorama view, by its terrain, and then
/// only read, but for the north angles. Frame thread only.
///
/// The sphere is centred on the origin with +z up and is seen from inside. A point at polar angle
/// theta (0 at the zenith) and azimuth phi lies at (sin theta sin phi, sin theta cos phi,
/// cos theta): azimuth 0 looks along +y, pi / 2 along +x. Tile row 0 is the ring around the nadir.
class PanoramaSphere {
public:
    using VertexBuffer = std::shared_ptr<graphics::buffer::IVertexBuffer>;
    using IndexBuffer = std::shared_ptr<graphics::buffer::IIndexBuffer>;
    using Bound = std::shared_ptr<physics::bound::IBoundingVolume>;

    explicit PanoramaSphere(view::IRenderView& renderView);
    ~PanoramaSphere();

    /// The tile's buffers at levels 1 and 2, the whole sphere's at any other level. Null for a row
    /// or column outside the level. All tiles of a level share their index buffer.
    const VertexBuffer& getVertexBuffer(int level, int row, int column) const;
    const IndexBuffer& getIndexBuffer(int level, int row, int column) const;

    /// At levels 1 and 2, a new box around the tile at the sphere's radius, for the caller to move;
    /// at any other level, and outside the grid, the shared volume that holds everything.
    Bound getBound(int level, int row, int column) const;

    int getSphereTileVertexCount(int level) const;
    int getSphereTileIndexCount(int level) const;

    /// Radians; 0 for a panorama that has none. Only the current and the previous panorama's are
    /// kept: older ones are dropped as new ones come.
    void setNorthAngle(const std::string& panoId, float angle);
    float getNorthAngle(const std::string& panoId) const;
    void removeNorthAngle(const std::string& panoId);

    const content::data::DepthMap& getDefaultDepthMap() const { return _defaultDepthMap; }
    const std::shared_ptr<graphics::texture::ITexture>& getDefaultDepthMapTexture() const;

    static int getTileCountInColumn(int level);
    static int getTileCountInRow(int level);

private:
    struct Level {
        std::vector<std::vector<VertexBuffer>> vertices;  ///< By row, then column.
        std::vector<std::vector<IndexBuffer>> indices;
        std::vector<std::vector<Bound>> bounds;
    };

    void _initLDSphereVerticesData();
    std::vector<float> _initHDSphereVerticesData() const;
    void _initSphereVertices(int level, Level& grids, const std::vector<float>& hd);
    void _setSphereTileVertices(int level, int bandGroup, int column, const std::vector<float>& hd,
                                std::vector<float>& vertices, physics::bound::IBoundingVolume& box,
                                std::vector<std::uint16_t>* indices) const;
    void _initDefaultDepthMap();
    const Level* _level(int level, int row, int column) const;

    view::IRenderView& _renderView;
    std::vector<std::pair<std::string, float>> _northAngles;  ///< The newest last.
    VertexBuffer _ldVertices;
    IndexBuffer _ldIndices;
    Bound _ldBound;
    Level _level1;
    Level _level2;
    content::data::DepthMap _defaultDepthMap;
};

}  // namespace orvex::scene::panorama
