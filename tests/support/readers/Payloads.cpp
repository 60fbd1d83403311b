/*
 * Builds small tiles, models and one image in memory, each returned as a string of bytes. The
 * sample makers put rings, squares and labels together, hand them to a TileWriter or ModelWriter
 * and return what its finish call gives. The listing, chunk and payload helpers join bytes
 * directly, without those writers. Raster and model samples share one square, whose vertices,
 * indices and entity have to agree with each other. No state is kept between calls.
 */
#include "support/readers/Payloads.h"

#include "image/ImageEncoder.h"
#include "support/image/Texels.h"
#include "support/readers/ReadingView.h"

namespace orvex::test {

using namespace service::payload;

namespace {

// The 6 matches the six entries of squareIndices, so the entity covers both triangles. The box
// reaches one unit below and above the flat square, which gives it some thickness.
const Entity kWholeSquare{0, 6, {-50, -50, -1}, {50, 50, 1}};

Polygon polygonOf(std::uint16_t style, std::vector<std::vector<Point>> rings) {
    Polygon polygon;
    polygon.style = style;
    polygon.rings = std::move(rings);
    return polygon;
}

}  // namespace

std::string fromListing(std::string_view listing) {
    std::string bytes;
    for (std::size_t i = 0; i < listing.size(); ++i) {
        // Quoted text is copied as it stands, spaces included, and needs its closing quote. The
        // index is left on that quote, and the loop's own step moves past it.
        if (listing[i] == '\'') {
            const std::size_t end = listing.find('\'', i + 1);
            bytes += listing.substr(i + 1, end - i - 1);
            i = end;
        } else if (listing[i] != ' ') {
            // Takes two digits at a time: i++ passes the first and the loop passes the second. The
            // listing 4a 'x' gives the byte 0x4a and then the letter x. Digits must come in whole
            // pairs.
            bytes += static_cast<char>(std::stoi(std::string(listing.substr(i++, 2)), nullptr, 16));
        }
    }
    return bytes;
}

std::string tileChunk(std::uint16_t type, const std::string& body) {
    ByteWriter out;
    out.put<std::uint16_t>(type);
    // The length counts the body alone, not the type and length written before it.
    out.putCount<std::uint32_t>(body.size());
    return out.bytes() + body;
}

std::string tilePayload(int kind, int coordinateType, const std::vector<std::string>& chunks) {
    // The braces make a string of exactly eight characters, so the zeros among them are kept. The
    // number of chunks has a single byte, which holds up to 255.
    std::string payload{'V', 'Y', 0, char(kind), 0, char(coordinateType), char(chunks.size()), 0};
    for (const std::string& chunk : chunks) {
        payload += chunk;
    }
    return payload;
}

std::vector<Point> ringAround(double left, double bottom, double right, double top) {
    return {{left, bottom}, {right, bottom}, {right, top}, {left, top}, {left, bottom}};
}

Polygon touchingDiamonds(int count, std::uint16_t style) {
    constexpr double kHalf = 4;
    // Centres the row on x = 0. For a count of 3 the centres are -8, 0 and 8, and the ring starts
    // at the left tip, x = -12.
    const double first = -kHalf * (count - 1);
    const auto centre = [&](int i) { return first + 2 * kHalf * i; };
    std::vector<Point> ring{{centre(0) - kHalf, 0}};
    for (int i = 0; i < count; ++i) {
        ring.push_back({centre(i), -kHalf});
        ring.push_back({centre(i) + kHalf, 0});
    }
    // The first loop went right along the lower corners; this one comes back along the upper ones.
    // It visits the shared tips, -4 and 4 for three diamonds, a second time and ends on the
    // starting point, which closes the ring: 13 points, 12 of them before the closing one.
    for (int i = count - 1; i >= 0; --i) {
        ring.push_back({centre(i), kHalf});
        ring.push_back({centre(i) - kHalf, 0});
    }
    Polygon polygon;
    polygon.style = style;
    polygon.rings = {std::move(ring)};
    return polygon;
}

std::vector<Polyline> zigzagRoads(int count, int points, std::uint16_t style, double scale) {
    const double kStep = 4 * scale;
    const double kSwing = 64 * scale;
    std::vector<Polyline> roads(count);
    for (int road = 0; road < count; ++road) {
        // Neighbouring roads lie four swings apart while each spans two, so they never overlap.
        // Two roads at scale 1 have their middles at -256 and 0. Dividing by 2.0 keeps the half
        // for an odd count.
        const double middle = (road - count / 2.0) * 4 * kSwing;
        roads[road].style = style;
        for (int i = 0; i < points; ++i) {
            roads[road].points.push_back(
                {(i - points / 2) * kStep, middle + (i % 2 ? kSwing : -kSwing)});
        }
    }
    return roads;
}

std::string makeQuarteredPng() {
    // Red fills the whole image first, and the three fills after it leave only the upper left
    // quarter red.
    const auto bitmap = solidImage(32, 32, kRed);
    bitmap->fillColor(image::Color(kGreen), {16, 0, 16, 16});
    bitmap->fillColor(image::Color(kBlue), {0, 16, 16, 16});
    bitmap->fillColor(image::Color(kBlack), {16, 16, 16, 16});
    return std::string(
        image::ImageEncoder().encode(*bitmap, image::ImageFormat::PNG, false)->asText());
}

std::string makeVectorSample(Coordinates coordinates) {
    Polygon zone = polygonOf(kGreenLine, {ringAround(20, 20, 80, 80)});
    zone.outlines = {{0, 5}};
    zone.zoneId = "z1";
    zone.zoneDetails = "1F|2F";

    TileWriter tile(TileKind::Vector, coordinates);
    // Both rings run counter-clockwise, so the hole is marked by its place after the outer ring
    // and not by its direction.
    tile.addPolygons(
        "shapes",
        {polygonOf(kRedFill, {ringAround(-80, 20, -20, 80), ringAround(-60, 40, -40, 60)}), zone});
    tile.addPolylines("shapes", {{kCasedRoad, {{-80, -50}, {80, -50}}},
                                 {kCasedRoad, {{0, -90}, {0, -20}, {10, -10}}}});
    // The second label has two points, the same as those of the first road, so the name follows
    // that road.
    tile.addLabels("names", {{kBadgedName, 5, {"Hall"}, {{-50, 50}}, "hall", 30},
                             {kPlainName, 4, {"Main"}, {{-80, -50}, {80, -50}}, "main"}});
    return tile.finish();
}

std::string makeBuildingSample(Coordinates coordinates) {
    PolygonMesh triangle;
    triangle.style = kGreenLine;
    triangle.vertices = {{20, 20, 5}, {80, 20, 5}, {20, 80, 5}};
    triangle.normals.assign(3, {0, 0, 127});
    triangle.indices = {0, 1, 2};
    triangle.edgeVertices = triangle.vertices;
    // Pairs of indices: the edges 0-1 and 1-2 are listed, and the side from 2 back to 0 has none.
    triangle.edgeIndices = {0, 1, 1, 2};

    TileWriter tile(TileKind::VectorMesh, coordinates);
    tile.addExtrusions("shapes", {{polygonOf(kRedFill, {ringAround(-60, -60, 0, 0)}), 0, 200}});
    tile.addMeshes("shapes", {triangle});
    tile.addLabels("names", {{kPlainName, 1, {"A"}, {{0, 0}}, "a"}});
    return tile.finish();
}

std::vector<TexturedVertex> squareVertices() {
    // The last two values are the texture position. The second of them is kUvOne at the bottom
    // corners and 0 at the top ones, so the image stands upright.
    return {{-50, -50, 0, 0, 0, kUvOne},
            {50, -50, 0, 0, kUvOne, kUvOne},
            {50, 50, 0, 0, kUvOne, 0},
            {-50, 50, 0, 0, 0, 0}};
}

std::vector<std::uint16_t> squareIndices() {
    return {0, 1, 2, 0, 2, 3};
}

std::string makeRasterMeshSample(const Placement& placement, Coordinates coordinates) {
    return makeTexturedRasterMesh(placement, {makeQuarteredPng()}, coordinates);
}

std::string makeModelSample(const Placement& placement) {
    return makeTexturedModel(placement, {makeQuarteredPng()});
}

std::string makeTexturedRasterMesh(const Placement& placement,
                                   const std::vector<std::string>& images,
                                   Coordinates coordinates) {
    constexpr std::uint8_t kFirstId = 7;
    RasterMesh mesh{squareVertices(), squareIndices(), {kWholeSquare}, {}};
    for (std::size_t i = 0; i < images.size(); ++i) {
        // Every range draws the same six indices with a texture of its own. Two images get the ids
        // 7 and 8; an id is one byte, so 249 images is the most that keeps the ids distinct.
        mesh.ranges.push_back({0, 6, {static_cast<std::uint8_t>(kFirstId + i)}});
    }
    TileWriter tile(placement, coordinates);
    tile.addRasterMesh("ground", mesh);
    for (std::size_t i = 0; i < images.size(); ++i) {
        // The ids must be worked out just as in the ranges above, since they alone tie a range to
        // its image.
        tile.addTexture(static_cast<std::uint8_t>(kFirstId + i), images[i]);
    }
    return tile.finish();
}

std::string makeTexturedModel(const Placement& placement, const std::vector<std::string>& images) {
    ModelWriter model(placement);
    const auto mesh = model.addMesh(squareVertices(), squareIndices());
    model.addEntities(mesh, {kWholeSquare});
    for (const std::string& image : images) {
        // The mesh is stored once; each image adds a texture, a material that uses it and a
        // renderable over all six indices.
        model.addRenderable(mesh, model.addMaterial({model.addTexture(image)}), 0, 6);
    }
    return model.finish();
}

}  // namespace orvex::test
