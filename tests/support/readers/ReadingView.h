#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/reader/ITypeReader.h"
#include "geometry/serialization/IShapeData.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/texture/ITexture.h"
#include "physics/pick/Collision.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "support/map/MapView.h"
#include "support/map/TestFonts.h"

namespace orvex::test {

/// The id of the layer that asks, and so the name of the test styles sets.
inline constexpr const char* kLayerId = "layer";

/// The styles of the test collection "shapes".
enum ShapeStyle : std::uint16_t {
    kRedFill = 1,
    kCasedRoad = 2,  ///< 20 pixels of blue, and 4 of black on each side.
    kGreenLine = 3,  ///< 6 pixels, without a casing.
};

/// The styles of the test label collection "names".
enum NameStyle : std::uint16_t {
    kPlainName = 1,
    kBadgedName = 2,  ///< With an icon, the badge "exit" and an offset of (10, 0) pixels.
};

inline constexpr std::uint32_t kRed = 0xFF0000FF;
inline constexpr std::uint32_t kGreen = 0x00FF00FF;
inline constexpr std::uint32_t kBlue = 0x0000FFFF;
inline constexpr std::uint32_t kBlack = 0x000000FF;
inline constexpr std::uint32_t kWhite = 0xFFFFFFFF;

struct ReadingViewOptions {
    int size = 512;             ///< Of the square screen, in pixels.
    double unitsPerTile = 200;  ///< So that 8 bits reach every edge.
    std::shared_ptr<content::asset::AssetManager> assets = nullptr;
};

/// A map view with fonts and test styles, in which payloads are read and the results drawn on white
/// with the bundle's shaders. The camera looks down on `kTile`, which fills the middle half of the
/// screen.
class ReadingView : private TestFonts, public MapView {
public:
    using Shape = std::shared_ptr<scene::IShape>;
    using Reader = std::shared_ptr<content::reader::ITypeReader>;

    static constexpr content::TileKey kTile{15, 12690, 27941};

    explicit ReadingView(const ReadingViewOptions& options = {});

    content::IContentManager& content() const { return *view().getContentManager(); }

    /// Registers the reader with the view's content manager, and returns it.
    Reader add(Reader reader);

    /// Has the reader read for `kLayerId`, and waits for its answer.
    Shape read(content::reader::ITypeReader& reader, std::string_view bytes,
               const content::TileKey& key = kTile);

    /// Imports tile geometry on this thread.
    std::shared_ptr<geometry::serialization::IShapeData> import(std::string_view payload);

    /// Adds a pass with shaders of the bundle, named like "vector/vertex". It blends.
    std::shared_ptr<graphics::effect::IEffectPass> addPass(const std::string& name,
                                                           const std::string& vertexShader,
                                                           const std::string& fragmentShader);

    /// Draws just these shapes with the bundle's "vector", "building", "raster" or "textured_mesh".
    Picture show(const std::vector<Shape>& shapes, const std::string& effect);

    /// A place in `kTile`, in its payload units.
    math::Vector3d toWorld(double x, double y, double z = 0) const;
    image::Color colorAt(const Picture& picture, double x, double y, double z = 0) const;

    /// What a ray from above hits of a mesh at such a place; no chunk if nothing.
    physics::Collision pick(const scene::IMesh& mesh, double x, double y) const;

private:
    void _addStyles();
    void _addLabelStyles();

    std::map<std::string, std::shared_ptr<scene::ILayer>> _layers;  ///< By effect.
};

std::vector<std::string> meshNamesOf(const scene::IShape& shape);

/// The texture that a renderable of a mesh has in its diffuse layer.
std::shared_ptr<graphics::texture::ITexture> diffuseOf(const scene::IMesh& mesh, int renderable);

}  // namespace orvex::test
