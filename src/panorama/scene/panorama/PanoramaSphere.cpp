/*
 * Builds, once at construction, the static geometry that a panorama is drawn on: a coarse whole
 * sphere, and the tile grids of levels 1 and 2, cut from one finer sphere that is dropped
 * afterwards. Vertices lie on the unit sphere, while tile bounds are measured at `SPHERE_RADIUS`.
 * The getters hand out the stored buffers by reference, but a tile's bound as a copy, which
 * `placeBox` can then turn and move without touching the stored one. The object also keeps the
 * north angles of a few panoramas and a default depth map, which is filled with zeros when its
 * asset cannot be used.
 */
#include "panorama/scene/panorama/PanoramaSphere.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "content/asset/AssetManager.h"
#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/buffer/IVertexBuffer.h"
#include "graphics/buffer/VertexComponentPreset.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/texture/ITexture.h"
#include "image/ImageData.h"
#include "math/Scalar.h"
#include "math/algebra/Matrix4.h"
#include "math/algebra/Quaternion.h"
#include "math/algebra/Vector3.h"
#include "physics/bound/IBoundingVolume.h"
#include "physics/factory/BoundFactory.h"
#include "view/IRenderView.h"

namespace orvex::scene::panorama {

namespace {

using graphics::BufferUsageType;
using graphics::DataType;
using graphics::buffer::VertexComponentPreset;
using physics::bound::BoundType;
using physics::factory::BoundFactory;

constexpr const char* kDefaultDepthMapAsset = "svc/wayscape/depthmap_default.png";
// The id that a `PanoramaInfo` carries until it is given one; the default depth map is filed under
// it.
constexpr const char* kNoPanorama = "0";
constexpr std::size_t kKeptNorthAngles = 2;

/// Floats of a vertex: a_position (3), a_uv (2), a_uv2 (2).
constexpr int kFloats = 7;

// The coarse sphere has 32 * 65 * 2 = 4160 vertices in one buffer. Its indices are 16-bit, so a
// finer grid must stay within 65536 vertices.
constexpr int kLdBands = 32;
constexpr int kLdQuads = 64;
// Both sizes must divide evenly by the tile counts of levels 1 and 2, as the cutting uses integer
// division: at level 2, 256 / 8 = 32 bands and 512 / 16 = 32 quads to a tile.
constexpr int kHdBands = 256;
constexpr int kHdQuads = 512;
// One column more than there are quads, since the seam column is stored twice: 513 * 2 = 1026.
constexpr int kHdVerticesPerBand = (kHdQuads + 1) * 2;

/// The depth texture: the rows of a 512-wide map, without its header row.
constexpr std::uint32_t kDepthTextureWidth = 512;
constexpr std::uint32_t kDepthTextureHeight = 255;
/// Bounds grow by this along their diagonal at both ends, so that the edges of tiles are not
/// culled a frame too early.
constexpr double kBoundMargin = 2.0;

const float kPi = static_cast<float>(math::PI);

/// Writes the bands of a whole sphere: each band's columns as pairs of a top and a bottom vertex,
/// the last column repeating the first's position with u = 1, so that the seam closes.
void writeSphere(int bands, int quads, std::vector<float>& out) {
    const float thetaStep = kPi / static_cast<float>(bands);
    const float phiStep = 2 * kPi / static_cast<float>(quads);
    const float uStep = 1.0f / static_cast<float>(quads);
    const float vStep = 1.0f / static_cast<float>(bands);
    // Theta runs down from +z, so v = 0 is the top. The half turn and the minus signs cancel out:
    // phi = 0 points along +y and a quarter turn along +x. The texture coordinates are written
    // twice, so that a tile can replace the first pair and keep the second.
    const auto put = [&out](float theta, float phi, float u, float v) {
        const float s = std::sin(theta);
        out.insert(out.end(), {s * -std::sin(phi + kPi), s * -std::cos(phi + kPi), std::cos(theta),
                               u, v, u, v});
    };
    float vTop = 0;
    for (int i = 0; i < bands; ++i) {
        const float thetaTop = static_cast<float>(i) * thetaStep;
        const float thetaBottom = thetaTop + thetaStep;
        float u = 0;
        for (int k = 0; k <= quads; ++k) {
            // Going back to phi = 0 gives the last column exactly the first one's position; the
            // sine of a rounded full turn would differ slightly and could leave a crack.
            const float phi = k == quads ? 0.0f : static_cast<float>(k) * phiStep;
            const float columnU = k == quads ? 1.0f : u;
            put(thetaTop, phi, columnU, vTop);
            put(thetaBottom, phi, columnU, vTop + vStep);
            u += uStep;
        }
        vTop += vStep;
    }
}

/// The triangles of a strip of pairs that starts at `base`, counter-clockwise seen from inside.
void writeStrip(std::uint32_t base, int pairs, std::vector<std::uint16_t>& out) {
    for (int k = 1; k < pairs; ++k) {
        // `b` is the top left corner of a quad, b + 1 the one below it, b + 2 and b + 3 the next
        // pair. The second coarse band has base 130, so its first quad is 130, 131, 132 and 132,
        // 131, 133.
        const auto b = static_cast<std::uint16_t>(base + 2 * (k - 1));
        out.insert(out.end(),
                   {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2),
                    static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 1),
                    static_cast<std::uint16_t>(b + 3)});
    }
}

/// The floats of whole vertices, `kFloats` to a vertex.
void uploadVertices(graphics::buffer::IVertexBuffer& buffer, const std::vector<float>& floats) {
    buffer.uploadBytes(std::as_bytes(std::span(floats)), 0,
                       static_cast<std::uint32_t>(floats.size() / kFloats));
}

}  // namespace

// A turn about the z axis by `north` radians, as a unit quaternion in the order x, y, z, w; hence
// the half angle. A quarter turn gives about {0, 0, 0.707, 0.707}.
math::Quaterniond northRotation(double north) {
    return {0, 0, std::sin(north / 2), std::cos(north / 2)};
}

// Turns the box about the origin, moves it to `centre` and fits an axis-aligned box around the
// result. It starts from the box's present extremes, so a second call adds to the first: pass a
// fresh copy from `getBound` for each placement.
void placeBox(physics::bound::IBoundingVolume& box, const math::Vector3d& centre, double north) {
    math::Matrix4d place;
    math::Matrix4d::BuildTransform(place, centre, northRotation(north), math::Vector3d(1, 1, 1));
    const math::Vector3d low = box.getMin();
    const math::Vector3d high = box.getMax();
    math::Vector3d min = math::Vector3d::Largest();
    math::Vector3d max = math::Vector3d::Smallest();
    // Any corner can become an extreme once turned, so all eight are tried, each bit of `corner`
    // choosing low or high on one axis: 5 takes high x, low y, high z. A box from -1 to 1 in x and
    // y, turned by 45 degrees, grows to about 1.41 each way.
    for (int corner = 0; corner < 8; ++corner) {
        const math::Vector3d p =
            place * math::Vector3d(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y,
                                   corner & 4 ? high.z : low.z);
        min = math::Vector3d(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
        max = math::Vector3d(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
    }
    box.fromExtremes(min, max);
}

// The render view must already have its graphics device, which each step uses to create its
// resources; the asset manager may be absent.
PanoramaSphere::PanoramaSphere(view::IRenderView& renderView) : _renderView(renderView) {
    _initLDSphereVerticesData();
    {
        // 7.3 MB that only the tiles are cut from.
        const std::vector<float> hd = _initHDSphereVerticesData();
        _initSphereVertices(1, _level1, hd);
        _initSphereVertices(2, _level2, hd);
    }
    _initDefaultDepthMap();
}

PanoramaSphere::~PanoramaSphere() = default;

// The number of rows: 1, 4 and 8 for levels 0, 1 and 2.
int PanoramaSphere::getTileCountInColumn(int level) {
    return level == 0 ? 1 : static_cast<int>(std::pow(2.0f, static_cast<float>(level + 1)));
}

// The number of columns, twice the rows from level 1 on: 8 at level 1 and 16 at level 2.
int PanoramaSphere::getTileCountInRow(int level) {
    return level == 0 ? 1 : static_cast<int>(std::pow(2.0f, static_cast<float>(level + 2)));
}

// Bands do not share vertices, so each counts its own top and bottom line: 64 * 65 * 2 = 8320 for
// a tile of level 1 and 32 * 33 * 2 = 2112 at level 2.
int PanoramaSphere::getSphereTileVertexCount(int level) const {
    return (kHdBands / getTileCountInColumn(level)) * ((kHdQuads / getTileCountInRow(level)) + 1) *
           2;
}

int PanoramaSphere::getSphereTileIndexCount(int level) const {
    return (kHdBands / getTileCountInColumn(level)) * (kHdQuads / getTileCountInRow(level)) * 6;
}

// Null for a level without tiles and for a row or column outside the grid, so callers can index
// the result directly once it is not null.
const PanoramaSphere::Level* PanoramaSphere::_level(int level, int row, int column) const {
    if (level != 1 && level != 2) {
        return nullptr;
    }
    const Level& grids = level == 1 ? _level1 : _level2;
    const bool inside = row >= 0 && row < getTileCountInColumn(level) && column >= 0 &&
                        column < getTileCountInRow(level);
    return inside ? &grids : nullptr;
}

const PanoramaSphere::VertexBuffer& PanoramaSphere::getVertexBuffer(int level, int row,
                                                                    int column) const {
    // Static because the function returns a reference, which must outlive the call. A tile outside
    // the grid gets this empty pointer, whereas a level other than 1 or 2 gets the whole sphere.
    static const VertexBuffer kNone;
    if (level != 1 && level != 2) {
        return _ldVertices;
    }
    const Level* grids = _level(level, row, column);
    return grids ? grids->vertices[row][column] : kNone;
}

const PanoramaSphere::IndexBuffer& PanoramaSphere::getIndexBuffer(int level, int row,
                                                                  int column) const {
    static const IndexBuffer kNone;
    if (level != 1 && level != 2) {
        return _ldIndices;
    }
    const Level* grids = _level(level, row, column);
    return grids ? grids->indices[row][column] : kNone;
}

// Unlike the buffer getters, this answers a tile outside the grid with the whole sphere's bound
// too. That bound is handed out itself, not as a copy.
PanoramaSphere::Bound PanoramaSphere::getBound(int level, int row, int column) const {
    const Level* grids = _level(level, row, column);
    if (!grids) {
        return _ldBound;
    }
    const Bound& stored = grids->bounds[row][column];
    Bound copy = stored->clone();
    // Sets the extremes explicitly, so that the copy's range does not rest on what `clone` carries
    // over.
    copy->fromExtremes(stored->getMin(), stored->getMax());
    return copy;
}

// Setting a known id changes its angle but not its place in the list, and a new id pushes out the
// one added first. With A and B kept, setting A again and then C leaves B and C.
void PanoramaSphere::setNorthAngle(const std::string& panoId, float angle) {
    const auto known =
        std::ranges::find(_northAngles, panoId, &std::pair<std::string, float>::first);
    if (known != _northAngles.end()) {
        known->second = angle;
        return;
    }
    if (_northAngles.size() == kKeptNorthAngles) {
        _northAngles.erase(_northAngles.begin());
    }
    _northAngles.emplace_back(panoId, angle);
}

// An unknown id gives 0, which cannot be told from a stored angle of 0.
float PanoramaSphere::getNorthAngle(const std::string& panoId) const {
    const auto known =
        std::ranges::find(_northAngles, panoId, &std::pair<std::string, float>::first);
    return known == _northAngles.end() ? 0.0f : known->second;
}

void PanoramaSphere::removeNorthAngle(const std::string& panoId) {
    std::erase_if(_northAngles, [&](const auto& entry) { return entry.first == panoId; });
}

const std::shared_ptr<graphics::texture::ITexture>& PanoramaSphere::getDefaultDepthMapTexture()
    const {
    return _defaultDepthMap.getDepthTexture();
}

void PanoramaSphere::_initLDSphereVerticesData() {
    graphics::device::IGraphicsDevice& device = *_renderView.getGraphicsDevice();
    std::vector<float> vertices;
    vertices.reserve(std::size_t{kLdBands} * (kLdQuads + 1) * 2 * kFloats);
    writeSphere(kLdBands, kLdQuads, vertices);
    std::vector<std::uint16_t> indices;
    indices.reserve(std::size_t{kLdBands} * kLdQuads * 6);
    for (int i = 0; i < kLdBands; ++i) {
        // Each band starts 130 vertices after the one before, matching the order in which
        // `writeSphere` wrote them.
        writeStrip(static_cast<std::uint32_t>((kLdQuads + 1) * 2 * i), kLdQuads + 1, indices);
    }
    _ldVertices =
        device.createVertexBuffer(VertexComponentPreset::GetPTD(), BufferUsageType::StaticDraw,
                                  static_cast<std::uint32_t>(vertices.size() / kFloats));
    uploadVertices(*_ldVertices, vertices);
    _ldIndices = device.createIndexBuffer(DataType::UInt16, BufferUsageType::StaticDraw,
                                          static_cast<std::uint32_t>(indices.size()));
    _ldIndices->uploadElements(indices);
    _ldBound = BoundFactory::CreateBoundingVolume(BoundType::Largest);
}

std::vector<float> PanoramaSphere::_initHDSphereVerticesData() const {
    std::vector<float> hd;
    hd.reserve(std::size_t{kHdBands} * kHdVerticesPerBand * kFloats);
    writeSphere(kHdBands, kHdQuads, hd);
    return hd;
}

// Fills one level's three grids, which are indexed alike by row and column; the three pushes at
// the end of the loop must stay together to keep them so.
void PanoramaSphere::_initSphereVertices(int level, Level& grids, const std::vector<float>& hd) {
    graphics::device::IGraphicsDevice& device = *_renderView.getGraphicsDevice();
    const int rows = getTileCountInColumn(level);
    const int columns = getTileCountInRow(level);
    grids.vertices.assign(rows, {});
    grids.indices.assign(rows, {});
    grids.bounds.assign(rows, {});
    IndexBuffer shared;
    std::vector<float> vertices;
    vertices.reserve(static_cast<std::size_t>(getSphereTileVertexCount(level)) * kFloats);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Keeps the capacity reserved above, so one allocation serves the 32 tiles of level 1
            // or the 128 of level 2.
            vertices.clear();
            Bound box = BoundFactory::CreateBoundingVolume(BoundType::AxisAlignedBox);
            std::vector<std::uint16_t> indices;
            // Rows count from the bottom of the sphere but bands from the top, hence the flip: row
            // 0 of level 1 takes band group 3, which is bands 192 to 255.
            _setSphereTileVertices(level, rows - 1 - r, c, hd, vertices, *box,
                                   shared ? nullptr : &indices);
            if (!shared) {
                // The tiles of a level differ only in their vertices.
                shared = device.createIndexBuffer(DataType::UInt16, BufferUsageType::StaticDraw,
                                                  static_cast<std::uint32_t>(indices.size()));
                shared->uploadElements(indices);
            }
            VertexBuffer buffer = device.createVertexBuffer(
                VertexComponentPreset::GetPTD(), BufferUsageType::StaticDraw,
                static_cast<std::uint32_t>(vertices.size() / kFloats));
            uploadVertices(*buffer, vertices);
            grids.vertices[r].push_back(std::move(buffer));
            grids.indices[r].push_back(shared);
            grids.bounds[r].push_back(std::move(box));
        }
    }
}

// Copies one tile out of the fine sphere. The first texture coordinates are made anew to run from
// 0 to 1 across the tile, the second keep the place on the whole sphere, and the box is fitted
// around the points at full radius. Indices are written only if asked for.
void PanoramaSphere::_setSphereTileVertices(int level, int bandGroup, int column,
                                            const std::vector<float>& hd,
                                            std::vector<float>& vertices,
                                            physics::bound::IBoundingVolume& box,
                                            std::vector<std::uint16_t>* indices) const {
    const int bandsPerTile = kHdBands / getTileCountInColumn(level);
    const int quadsPerBand = kHdQuads / getTileCountInRow(level);
    const int verticesPerBand = 2 * quadsPerBand + 2;
    const float uStep = 1.0f / static_cast<float>(quadsPerBand);
    const float vStep = 1.0f / static_cast<float>(bandsPerTile);
    math::Vector3d min = math::Vector3d::Largest();
    math::Vector3d max = math::Vector3d::Smallest();
    float v = 0;
    std::uint32_t base = 0;
    for (int k = 0; k < bandsPerTile; ++k) {
        // For level 1, group 3, column 2, the first band starts at vertex 192 * 1026 + 2 * 64 * 2
        // = 197248. A tile's last pair in a band is its right neighbour's first, so their edges
        // coincide exactly.
        const std::size_t first = static_cast<std::size_t>(
            (bandGroup * bandsPerTile + k) * kHdVerticesPerBand + 2 * quadsPerBand * column);
        float u = 0;
        for (int j = 0; j < verticesPerBand; ++j) {
            const float* source = hd.data() + (first + static_cast<std::size_t>(j)) * kFloats;
            const math::Vector3d atRadius(source[0] * double{SPHERE_RADIUS},
                                          source[1] * double{SPHERE_RADIUS},
                                          source[2] * double{SPHERE_RADIUS});
            min = math::Vector3d(std::min(min.x, atRadius.x), std::min(min.y, atRadius.y),
                                 std::min(min.z, atRadius.z));
            max = math::Vector3d(std::max(max.x, atRadius.x), std::max(max.y, atRadius.y),
                                 std::max(max.z, atRadius.z));
            const bool bottom = j % 2 == 1;
            vertices.insert(vertices.end(), {source[0], source[1], source[2], u,
                                             v + (bottom ? vStep : 0.0f), source[5], source[6]});
            // A quad is complete at its fourth vertex, so j = 3 closes the first one and each
            // later bottom vertex another, in the same winding as `writeStrip`.
            if (bottom && indices && j >= 3) {
                const auto b = static_cast<std::uint16_t>(base + static_cast<std::uint32_t>(j));
                indices->insert(
                    indices->end(),
                    {static_cast<std::uint16_t>(b - 3), static_cast<std::uint16_t>(b - 2),
                     static_cast<std::uint16_t>(b - 1), static_cast<std::uint16_t>(b - 1),
                     static_cast<std::uint16_t>(b - 2), b});
            }
            // Moves on only after the bottom vertex, so both vertices of a pair share their u.
            if (bottom) {
                u += uStep;
            }
        }
        base += static_cast<std::uint32_t>(verticesPerBand);
        v += vStep;
    }
    // The margin is 2 along the diagonal, not on each axis: an extent of 30 by 40 by 0 grows by
    // 1.2, 1.6 and 0 at each end.
    const math::Vector3d d = (max - min).normalizedCopy() * kBoundMargin;
    box.fromExtremes(min - d, max + d);
}

// Leaves a depth map in place whether or not the asset loads: the zeros written first remain
// wherever nothing is copied over them.
void PanoramaSphere::_initDefaultDepthMap() {
    const auto& assets = _renderView.getAssetManager();
    const std::shared_ptr<image::ImageData> loaded =
        assets ? assets->getImageDataResource(kDefaultDepthMapAsset, false) : nullptr;
    const image::PixelFormat format = loaded ? loaded->getPixelFormat() : image::PixelFormat::RGB;
    auto rows = std::make_shared<image::ImageData>(kDepthTextureWidth, kDepthTextureHeight, format);
    std::memset(rows->getBuffer(), 0, rows->getLength());
    // Only a map of the usual width has rows that the texture can take whole.
    if (loaded && loaded->getWidth() == kDepthTextureWidth &&
        loaded->getHeight() >= kDepthTextureHeight) {
        std::memcpy(rows->getBuffer(), loaded->getBuffer(),
                    std::min(rows->getLength(), loaded->getLength()));
    }
    // Nearest filtering returns the stored depth values as they are; linear filtering would blend
    // neighbouring ones.
    const graphics::SamplerType nearest{.minFilter = graphics::SamplerFilterType::Nearest,
                                        .magFilter = graphics::SamplerFilterType::Nearest};
    auto texture = _renderView.getGraphicsDevice()->createTexture2D(
        kDepthTextureWidth, kDepthTextureHeight, format, nearest);
    // Without a texture the map still gets its rows, and its texture is set to null.
    if (texture) {
        texture->upload(rows);
    }
    _defaultDepthMap.initialize(rows, kNoPanorama);
    _defaultDepthMap.setDepthTexture(std::move(texture));
}

}  // namespace orvex::scene::panorama
