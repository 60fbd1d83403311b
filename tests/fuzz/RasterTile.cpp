// A raster tile through the readers of image terrain and of normal maps (decoded, packed or not,
// uploaded as the square's texture, and drawn) and through the panorama's tile reader, which
// uploads it as a texture of the sphere.

#include <cstdio>
#include <cstdlib>

#include "Fuzz.h"
#include "Reading.h"
#include "content/reader/map/MapReaderFactory.h"
#include "panorama/content/reader/ImageTypeReaderToPanoramaTileShape.h"
#include "support/image/Texels.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex;
    using content::factory::PanoramaReaderFactory;
    using content::factory::MapReaderFactory::CreateImageTypeReaderToTerrainTileShape;
    test::ReadingView& map = fuzz::readingView();
    static const auto packed = map.add(CreateImageTypeReaderToTerrainTileShape(
        &map.view(), test::solidImage(1, 1, test::kRed), "raster", true));
    static const auto normals = map.add(CreateImageTypeReaderToTerrainTileShape(
        &map.view(), test::solidImage(1, 1, test::kRed), "normals", false));
    static const auto panorama =
        map.add(PanoramaReaderFactory::CreateImageTypeReaderToPanoramaTileShape(&map.view(),
                                                                                "panorama_tile"));
    const std::string_view bytes = fuzz::textOf(data, size);
    fuzz::readPickAndDraw(packed, bytes, "raster");
    fuzz::readPickAndDraw(normals, bytes, "raster");
    map.read(*panorama, bytes);
    if (const std::string errors = map.gl().takeGLErrors(); !errors.empty()) {
        std::fprintf(stderr, "OpenGL errors after a panorama tile: %s\n", errors.c_str());
        std::abort();
    }
    return 0;
}
