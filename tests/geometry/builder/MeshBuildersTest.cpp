/*
 * Checks how lines, polygons and solids become vertices and 16-bit indices, and how these are
 * packed into batches. The Fill functions each append one item to a set of buffers, or return
 * false and append nothing; buildFlat and buildSolids then pack what has gathered there. The
 * fixture's flats and solids refer to layer "a" inside flat and solid, so whatever a test fills
 * through them is what the build reads. Lines take a second set for their bodies, which a test
 * appends after the strokes when it wants both packed. Expected counts follow from the shapes: six
 * indices for a line segment or a wall, three for a triangle.
 */
#include <set>

#include "geometry/builder/Batching.h"
#include "geometry/builder/Triangulator.h"
#include "geometry/builder/VectorMeshDataBuilder.h"
#include "geometry/serialization/vyr/TileShapeData.h"
#include "geometry/style/StyleFactory.h"
#include "support/base/LogCapture.h"
#include "support/readers/Payloads.h"

namespace orvex::geometry::builder {
namespace {

using namespace testing;
using namespace orvex::test;
using namespace serialization::vyr;
using buffer::LineType;
using factory::StyleFactory;
using FlatBuilder = VectorDataBuilder<float>;
using SolidBuilder = VectorMeshDataBuilder<float>;
using Indices = std::vector<std::uint16_t>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Spans have no equality operator, so their items are copied into a vector that can be compared
// and printed. T is deduced only from a span of const items.
template <class T>
std::vector<T> toVector(std::span<const T> items) {
    return {items.begin(), items.end()};
}

/// A palette of 2 x 4 texels: a plain style at (0.25, 0.125), and a cased one at (0.75, 0.125).
class MeshBuilders : public Test {
protected:
    MeshBuilders() {
        style::StyleData look;
        look.size = 4;
        plain = StyleFactory::CreatePalleteStyle(look);
        // The same look is changed and used again, so the two styles differ only in their stroke.
        look.strokeSize = 1;
        look.strokeColor = image::Color(0x000000FFu);
        cased = StyleFactory::CreatePalleteStyle(look);

        const auto styles = StyleFactory::CreatePalleteStyles("a");
        styles->addStyle(0, plain);
        styles->addStyle(1, cased);
        // Both kinds of data share one set of styles, so filling it once through flat also serves
        // the solids.
        flat.stylesSet = solid.stylesSet = StyleFactory::CreateStylesSet();
        flat.stylesSet->initialize();
        flat.stylesSet->addStyles(styles);
    }

    // The outer ring runs counterclockwise and the hole clockwise. Eight corners and one hole give
    // 8 + 2 - 2 = 8 triangles, the 24 indices that several tests count on.
    PolygonDataT<float> squareWithHole() const {
        PolygonDataT<float> polygon;
        polygon.points = {{0, 0}, {9, 0}, {9, 8}, {0, 8}, {3, 3}, {3, 6}, {6, 6}, {6, 3}};
        polygon.ringSizes = {4, 4};
        polygon.style = cased;
        return polygon;
    }

    // Makes a solid whose single outline runs along the whole ring. A ring that repeats its first
    // point gets its last wall from that; one that doesn't stays open there.
    ExtrudedPolygonDataT<float> block(std::vector<math::Vector2f> ring) const {
        ExtrudedPolygonDataT<float> polygon;
        polygon.points = std::move(ring);
        // The size is read from the polygon, because the ring has just been moved from.
        polygon.ringSizes = {static_cast<std::uint16_t>(polygon.points.size())};
        polygon.outlines = {{0, polygon.ringSizes[0]}};
        polygon.style = plain;
        return polygon;
    }

    ExtrudedPolygonDataT<float> unitBlock() const {
        return block({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
    }

    /// All its indices name its last vertex.
    PolygonMeshDataT<float> mesh(const BufferCounts& counts) const {
        PolygonMeshDataT<float> data;
        data.vertices.resize(counts.vertexCount);
        data.normals.resize(counts.vertexCount);
        // Naming the last vertex makes an item's offset visible after merging: 3 vertices placed
        // behind 7 others give index 7 + 2 = 9.
        data.indices.assign(counts.indexCount, counts.vertexCount - 1);
        data.edgeVertices.resize(counts.edgeVertexCount);
        data.edgeIndices.assign(counts.edgeIndexCount, counts.edgeVertexCount - 1);
        data.style = plain;
        return data;
    }

    // The vector is returned by value, because the pointer that holds the built shape is a
    // temporary of this statement. Some tests build, fill more and build again, so building must
    // leave the buffers as they were.
    std::vector<VectorData> buildFlat() {
        return static_cast<VectorShapeData&>(*FlatBuilder::BuildVectorData(&flat)).meshes.at("a");
    }

    std::vector<VectorMeshData> buildSolids() {
        return static_cast<VectorMeshShapeData&>(*SolidBuilder::BuildVectorMeshData(solid))
            .meshes.at("a");
    }

    std::shared_ptr<style::IStyle> plain;
    std::shared_ptr<style::IStyle> cased;
    VectorDataT<float> flat;
    VectorMeshDataT<float> solid;
    // References into the two members above, and therefore declared after them.
    FlatBuilder::Buffers& flats = flat.buffers["a"];
    SolidBuilder::Buffers& solids = solid.buffers["a"];
};

TEST_F(MeshBuilders, ACasedLineIsStrokedOnceForEachPass) {
    FlatBuilder::Buffers bodies;
    // A single point makes no segment, so nothing may be appended for it.
    PolylineDataT<float> line{{{0, 0}}, cased, 0.5f, 2, CapEnds::None, 100};
    EXPECT_FALSE(FlatBuilder::FillPolyline(&flats, &bodies, line));

    line.points.push_back({3, 4});
    ASSERT_TRUE(FlatBuilder::FillPolyline(&flats, &bodies, line));
    line.style = plain;
    // The cased line went to both sets, its stroke to the first and its body to the second. The
    // plain one has a body only, which leaves one buffer against two.
    ASSERT_TRUE(FlatBuilder::FillPolyline(&flats, &bodies, line));

    ASSERT_EQ(flats.size(), 1u);
    ASSERT_EQ(bodies.size(), 2u);
    // Stroke and body use the same triangles and differ in what their vertices carry.
    EXPECT_EQ(toVector(bodies[0].indices), toVector(flats[0].indices));
    EXPECT_EQ(toVector(bodies[1].indices), toVector(flats[0].indices));
    for (const auto& vertex : flats[0].vertices) {
        EXPECT_EQ(vertex.flag.lineType, LineType::Stroke);
    }
    for (const auto& vertex : bodies[0].vertices) {
        EXPECT_EQ(vertex.flag.lineType, LineType::Body);
        EXPECT_EQ(vertex.line.value, 0.5f);
    }
    EXPECT_EQ(bodies[1].vertices.front().flag.lineType, LineType::Body);
    EXPECT_EQ(bodies[0].vertices.front().line.distance, 100);
    // The segment from (0, 0) to (3, 4) is 5 long and the line's factor is 2, so the distance runs
    // from 100 to 100 + 5 * 2 = 110.
    EXPECT_EQ(bodies[0].vertices.back().line.distance, 110);
}

// The first vertex tells about the start and the last about the end. Code 7 has the bits of both 1
// and 2 set and still must give no cap, so an unknown value counts as none.
TEST_F(MeshBuilders, OnlyTrueEndsGetCaps) {
    const struct {
        int code;
        bool start, end;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {7, 0, 0}};
    for (const auto& c : cases) {
        FlatBuilder::Buffers bodies;
        FlatBuilder::FillPolyline(&flats, &bodies,
                                  {{{0, 0}, {9, 0}}, plain, 0, 1, static_cast<CapEnds>(c.code)});
        EXPECT_EQ(bodies[0].vertices.front().flag.xDir == buffer::XDir::Beyond, c.start) << c.code;
        EXPECT_EQ(bodies[0].vertices.back().flag.xDir == buffer::XDir::Beyond, c.end) << c.code;
    }
}

TEST_F(MeshBuilders, APolygonGivesItsFillAndOneBufferForAllOutlines) {
    auto polygon = squareWithHole();
    // A run is a first point and a count, and the polygon has 8 points. {7, 2} would need a ninth,
    // {3, 1} has no second point, and 65535 + 3 would wrap to 2 in 16 bits and look valid.
    polygon.outlines = {
        {0, 2}, {7, 2}, {65535, 3}, {3, 1}, {4, 2}};  // Two of these can be stroked.
    ASSERT_TRUE(FlatBuilder::FillPolygon(&flats, polygon));

    ASSERT_EQ(flats.size(), 2u);
    EXPECT_EQ(flats[0].vertices.size(), 8u);
    EXPECT_EQ(flats[0].indices.size(), 8u * 3);
    EXPECT_THAT(flats[0].vertices[2].position, ElementsAre(9, 8, 0, 0));
    // Palette coordinates are stored in units of 1/16384: 0.75 * 16384 = 12288 and 0.125 * 16384 =
    // 2048, the place of the cased style.
    EXPECT_THAT(flats[0].vertices[2].uv, ElementsAre(12288, 2048));
    // An entity comes with properties, and this polygon has none.
    EXPECT_THAT(flats.entities, IsEmpty());

    // Each run has a pair of vertices at both points, and another beyond them.
    ASSERT_EQ(flats[1].vertices.size(), 16u);
    EXPECT_EQ(std::ranges::max(flats[1].indices), 15);
    EXPECT_EQ(flats[1].vertices[2].line.scale, 0.5f);
    EXPECT_EQ(flats[1].vertices[2].flag.lineType, LineType::Stroke);
}

TEST_F(MeshBuilders, APolygonWithoutTrianglesBuildsNothingAtAll) {
    auto polygon = squareWithHole();
    polygon.outlines = {{0, 4}};
    // One corner that is no number leaves the polygon without triangles. Its outline would be a
    // valid run, but it must not be appended without the fill.
    polygon.points[1].x = kNaN;
    EXPECT_FALSE(FlatBuilder::FillPolygon(&flats, polygon));

    // The rings now claim 9 points where there are 8. This throws instead of returning false, and
    // the buffers stay empty in this case too.
    polygon.ringSizes = {4, 5};
    EXPECT_THROW(FlatBuilder::FillPolygon(&flats, polygon), std::out_of_range);
    EXPECT_EQ(flats.size(), 0u);
}

TEST_F(MeshBuilders, APolygonCutShortGetsVerticesOnlyForTheCornersOfItsTriangles) {
    // 4,090 diamonds in a row, each touching the next at a corner: its clipping passes what a
    // payload may take, and finds triangles for few of its 16,361 corners.
    PolygonDataT<float> diamonds;
    // The ring runs along the lower corners to the east and returns along the upper ones. It
    // passes each touching point twice: (4, 0) comes from i = 0 on the way out and from i = 1 on
    // the way back, as 8 * 1 - 4.
    diamonds.points.emplace_back(-4, 0);
    for (int i = 0; i < 4090; ++i) {
        diamonds.points.emplace_back(8 * i, -4);
        diamonds.points.emplace_back(8 * i + 4, 0);
    }
    for (int i = 4089; i >= 0; --i) {
        diamonds.points.emplace_back(8 * i, 4);
        diamonds.points.emplace_back(8 * i - 4, 0);
    }
    diamonds.ringSizes = {static_cast<std::uint16_t>(diamonds.points.size())};
    diamonds.style = plain;
    polygon::processing::ClippingAllowance clipping;
    ASSERT_TRUE(FlatBuilder::FillPolygon(&flats, diamonds, &clipping));
    ASSERT_EQ(clipping.polygonsCutShort(), 1u);

    Indices triangles;
    // Clipping again needs an allowance as full as the first one was, or it would stop at another
    // place and give other triangles.
    polygon::processing::ClippingAllowance again;
    polygon::processing::TriangulatorT<float>::ClipEars(&triangles, diamonds.points,
                                                        diamonds.ringSizes, &again);
    const std::set<std::uint16_t> corners(triangles.begin(), triangles.end());
    ASSERT_LT(corners.size(), diamonds.points.size() / 4);
    ASSERT_EQ(flats.size(), 1u);
    EXPECT_EQ(flats[0].vertices.size(), corners.size());
    ASSERT_EQ(flats[0].indices.size(), triangles.size());
    // The vertices left over are numbered anew, so the indices themselves can differ. What has to
    // agree is the position that each index leads to.
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const auto& position = flats[0].vertices[flats[0].indices[i]].position;
        const math::Vector2f& corner = diamonds.points[triangles[i]];
        ASSERT_EQ(position[0], corner.x) << i;
        ASSERT_EQ(position[1], corner.y) << i;
    }

    // A polygon within its allowance keeps a vertex for each of its points, in their order.
    FlatBuilder::Buffers square;
    // This allowance isn't used up, so no vertex is dropped, and vertex 2 is still point 2.
    polygon::processing::ClippingAllowance honest;
    ASSERT_TRUE(FlatBuilder::FillPolygon(&square, squareWithHole(), &honest));
    EXPECT_EQ(honest.polygonsCutShort(), 0u);
    EXPECT_EQ(square[0].vertices.size(), 8u);
    EXPECT_THAT(square[0].vertices[2].position, ElementsAre(9, 8, 0, 0));
}

TEST_F(MeshBuilders, PackingMovesIndicesAndPlacesEntities) {
    auto polygon = squareWithHole();
    FlatBuilder::FillPolygon(&flats, polygon);
    // Only the second polygon gets properties, so the one entity must point past the first
    // polygon's 24 indices.
    polygon.properties = {{"id", "7"}};
    FlatBuilder::Buffers later;
    FlatBuilder::FillPolygon(&later, polygon);
    flats.append(std::move(later));

    const BufferSet packed = buildFlat().at(0).buffers;
    const Indices indices = elementsOf<std::uint16_t>(*packed.indices);
    ASSERT_EQ(indices.size(), 48u);
    for (int i = 0; i < 24; ++i) {
        // The second polygon is the same shape, so its indices equal the first one's, moved by the
        // 8 vertices before it.
        EXPECT_EQ(indices[24 + i], indices[i] + 8);
    }
    ASSERT_EQ(packed.entities.size(), 1u);
    const serialization::vyr::EntityData& entity = packed.entities[0];
    EXPECT_EQ(entity.indexOffset, 24);
    EXPECT_EQ(entity.indexCount, 24);
    // An entity keeps its indices relative to its own first vertex. That makes them equal to those
    // of the first polygon, which starts at vertex 0.
    EXPECT_EQ(entity.indices, Indices(indices.begin(), indices.begin() + 24));
    EXPECT_EQ(entity.max, math::Vector3f(9, 8, 0));
    EXPECT_EQ(packed.renderables.at(0).indexCount, 48);
    // The first two numbers are the size of one texel in a palette of 2 by 4: 1/2 and 1/4.
    EXPECT_EQ(packed.renderables[0].parameters.at(0).value, math::Vector4f(0.5f, 0.25f, 0, 1));
}

TEST_F(MeshBuilders, ThousandsOfLinesKeepTheirOrderAndTheirOwnVertices) {
    constexpr int kLines = 1500;
    FlatBuilder::Buffers bodies;
    for (float y = 0; y < kLines; ++y) {
        FlatBuilder::FillPolyline(&flats, &bodies, {{{0, y}, {9, y}}, cased});
    }
    // Appending the bodies after the last stroke puts them later in the index order, so where
    // lines cross no stroke covers a body.
    flats.append(std::move(bodies));

    const BufferSet packed = buildFlat().at(0).buffers;
    const auto vertices = elementsOf<buffer::DFVertexT<float>>(*packed.vertices);
    const Indices indices = elementsOf<std::uint16_t>(*packed.indices);
    ASSERT_EQ(indices.size(), 2u * kLines * 6);
    for (int i = 0; i < std::ssize(indices); ++i) {
        const auto& vertex = vertices.at(indices[i]);
        // With 6 indices a line, i = 9006 belongs to item 1501. That is past the 1500 strokes, so
        // it is the body of the line at y = 1.
        ASSERT_EQ(vertex.position[1], i / 6 % kLines);
        ASSERT_EQ(vertex.flag.lineType, i / 6 < kLines ? LineType::Stroke : LineType::Body);
    }
}

TEST_F(MeshBuilders, FlatBatchesStayWithinTheirLimits) {
    // A batch holds up to 48,000 indices and 65,534 vertices. In the first case a third item would
    // make 60,000 indices, so it starts a second batch. In the fourth, 40,000 + 25,534 vertices
    // fill a batch exactly and one more opens the next. An item too large for an empty batch is
    // left out while its neighbours are kept: 3 + 6 = 9.
    const struct {
        std::vector<BufferCounts> items;
        std::vector<std::uint32_t> batchIndices;
    } cases[] = {
        {{{3, 20000}, {3, 20000}, {3, 20000}}, {40000, 20000}},
        {{{3, 48000}}, {48000}},
        {{{3, 3}, {3, 48001}, {0, 0}, {3, 6}, {3, 50000}}, {9}},
        {{{40000, 3}, {25534, 3}, {1, 3}}, {6, 3}},
        {{{65535, 3}}, {}},
    };
    LogCapture log;
    for (const auto& c : cases) {
        // Assigning through the reference empties the layer inside flat, so each case starts with
        // no items.
        flats = {};
        for (const BufferCounts& item : c.items) {
            auto& page = flats.pool.openItem();
            // A page can already hold earlier items, so the new one is added behind them. What is
            // added between openItem and closeItem counts as one item, which a batch takes whole
            // or not at all.
            page.vertices.resize(page.vertices.size() + item.vertexCount);
            page.indices.resize(page.indices.size() + item.indexCount);
            flats.pool.closeItem();
        }
        std::vector<std::uint32_t> batchIndices;
        for (const VectorData& batch : buildFlat()) {
            batchIndices.push_back(batch.buffers.indexCount);
            EXPECT_EQ(batch.buffers.vertices->getLength(), batch.buffers.vertexCount * 44);
        }
        EXPECT_EQ(batchIndices, c.batchIndices);
    }
    // The third case drops two items for their indices, 48,001 and 50,000, yet the message appears
    // once.
    EXPECT_EQ(log.count("48000 indices"), 1u);
}

TEST_F(MeshBuilders, AClosedSquareExtrudesToARoofAndFourWalls) {
    auto polygon = unitBlock();
    polygon.baseHeight = 2;
    polygon.height = 5;
    ASSERT_TRUE(SolidBuilder::FillExtrudedPolygon(&solids, polygon));

    const auto [faces, edges] = solids[0];
    // The roof has the ring's 5 points and each of the 4 walls has 4 vertices of its own, so that
    // its normal stays flat: 5 + 16 = 21. The indices are 2 roof triangles and 4 walls of 2, 10 *
    // 3 = 30.
    ASSERT_EQ(faces.vertices.size(), 21u);
    ASSERT_EQ(faces.indices.size(), 30u);
    // The height is measured from the base, so the roof lies at 2 + 5 = 7. Normals are stored as
    // signed bytes, with 127 for 1.
    EXPECT_EQ(faces.vertices[2].position, math::Vector4f(1, 1, 7, 0));
    EXPECT_THAT(faces.vertices[2].normal, ElementsAre(0, 0, 127, 0));

    // The south wall, whose normal points north.
    EXPECT_THAT(toVector(faces.indices.subspan(6, 6)), ElementsAre(5, 7, 6, 6, 7, 8));
    EXPECT_EQ(faces.vertices[5].position, math::Vector4f(0, 0, 2, 0));
    EXPECT_EQ(faces.vertices[8].position, math::Vector4f(1, 0, 7, 0));
    EXPECT_THAT(faces.vertices[5].normal, ElementsAre(0, 127, 0, 0));
    EXPECT_THAT(faces.vertices[5].uv, ElementsAre(4096, 2048));

    // The first four pairs follow the roof, and the others go down from a corner to its foot:
    // vertex 5 lies under vertex 1. Points 0 and 4 are the same corner, which gets one upright,
    // from 4 to 8.
    EXPECT_THAT(toVector(edges.indices),
                ElementsAre(0, 1, 1, 2, 2, 3, 3, 4, 1, 5, 2, 6, 3, 7, 4, 8));
    EXPECT_EQ(edges.vertices[5].position, math::Vector4f(1, 0, 2, 0));
}

TEST_F(MeshBuilders, SolidsAreDrawnInPartsOfWholeSolidsWithTheirBoxes) {
    // Each block has 30 indices of faces and 16 of edges, and stands 10 to the east of the last.
    for (int i = 0; i < 25; ++i) {
        const float x = 10.0f * i;
        ASSERT_TRUE(SolidBuilder::FillExtrudedPolygon(
            &solids, block({{x, 0}, {x + 1, 0}, {x + 1, 1}, {x, 1}, {x, 0}})));
    }
    const VectorMeshData batch = buildSolids().at(0);

    const auto& faces = batch.buffers.renderables.at(0).parts;
    // The numbers fit a part that ends with the solid that brings it to 300 indices or past. Ten
    // blocks give 300 for the faces; for the edges 18 give only 288, so the 19th is needed and
    // makes 304.
    ASSERT_EQ(faces.size(), 3u);
    EXPECT_THAT(faces, ElementsAre(Field(&graphics::renderable::DrawPart::indexOffset, 0u),
                                   Field(&graphics::renderable::DrawPart::indexOffset, 300u),
                                   Field(&graphics::renderable::DrawPart::indexOffset, 600u)));
    EXPECT_EQ(faces[2].indexCount, 150u);
    // The second part of the faces holds blocks 10 to 19, whose x runs from 100 to 190 + 1.
    EXPECT_EQ(faces[1].min, math::Vector3f(100, 0, 0));
    EXPECT_EQ(faces[1].max, math::Vector3f(191, 1, 10));

    const auto& edges = batch.edgeBuffers.renderables.at(0).parts;
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(edges[0].indexCount, 19u * 16);
    EXPECT_EQ(edges[1].indexCount, 6u * 16);
    // The second part of the edges starts with block 19 and not with block 10, so faces and edges
    // need boxes of their own.
    EXPECT_EQ(edges[1].min, math::Vector3f(190, 0, 0));
    EXPECT_EQ(edges[1].max, math::Vector3f(241, 1, 10));
}

TEST_F(MeshBuilders, TileLinesComeInPartsThatKnowHowFarTheEffectPushesThem) {
    using graphics::renderable::DrawPart;
    // A line of 80 points, a quad of 6 indices between each two, then 30 lines of a quad each.
    PolylineDataT<float> line{{}, plain, 0, 1, CapEnds::None};
    for (int x = 0; x < 80; ++x) {
        line.points.push_back({static_cast<float>(x), 0});
    }
    FlatBuilder::Buffers bodies;
    ASSERT_TRUE(FlatBuilder::FillPolyline(&flats, &bodies, line));
    for (int y = 1; y <= 30; ++y) {
        const auto place = static_cast<float>(y);
        ASSERT_TRUE(
            FlatBuilder::FillPolyline(&flats, &bodies, {{{0, place}, {10, place}}, plain, 0, 1}));
    }
    flats.append(std::move(bodies));

    // The same buffers are built twice, before and after the flag is set, so the parts can only
    // come from the flag.
    EXPECT_THAT(buildFlat().at(0).buffers.renderables.at(0).parts, IsEmpty())
        << "only where the caller asks";
    flat.inParts = true;
    const RenderableData range = buildFlat().at(0).buffers.renderables.at(0);
    constexpr std::uint32_t kIndices = 79 * 6 + 30 * 6;
    // 79 segments and 30 short lines make 654 indices. In parts of 60 that is 11, the last with
    // 54.
    ASSERT_EQ(range.parts.size(), (kIndices + 59) / 60);
    for (std::size_t i = 0; i < range.parts.size(); ++i) {
        EXPECT_EQ(range.parts[i].indexOffset, 60 * i);
    }
    EXPECT_EQ(range.parts.back().indexCount, kIndices % 60);
    // The long line is split between two triangles, and each part's box holds only its own.
    EXPECT_EQ(range.parts[0].min, math::Vector3f(0, 0, 0));
    EXPECT_EQ(range.parts[0].max, math::Vector3f(10, 0, 0));
    // Part 7 starts at index 420, which is segment 70. It takes the last nine segments of the long
    // line, up to x = 79, and the first short line at y = 1. That line reaches back to x = 0 and
    // widens the box.
    EXPECT_EQ(range.parts[7].min, math::Vector3f(0, 0, 0));
    EXPECT_EQ(range.parts[7].max, math::Vector3f(79, 1, 0));
    EXPECT_EQ(range.parts[8].min, math::Vector3f(0, 2, 0));
    EXPECT_EQ(range.parts[8].max, math::Vector3f(10, 11, 0));
    for (const DrawPart& part : range.parts) {
        EXPECT_NEAR(part.lineReach, 1, 1e-3) << "a line's side is pushed a half width";
    }
    // Both columns that the effect reads at level 0 are 4 wide; at level 1 it would read past the
    // palette.
    EXPECT_THAT(range.widestLines, ElementsAre(4));
}

TEST_F(MeshBuilders, TheCapsOfALineAndTheOutlinesOfAPolygonReachFartherThanItsSidesAndFillsNot) {
    using graphics::renderable::DrawPart;
    flat.inParts = true;
    auto polygon = squareWithHole();
    for (int i = 0; i < 13; ++i) {
        ASSERT_TRUE(FlatBuilder::FillPolygon(&flats, polygon));  // 24 indices each
    }
    const RenderableData fills = buildFlat().at(0).buffers.renderables.at(0);
    // 13 * 24 = 312 indices make five full parts and one of 12.
    EXPECT_THAT(fills.parts, SizeIs(6));
    EXPECT_THAT(fills.parts, Each(Field(&DrawPart::lineReach, 0.0f)));
    EXPECT_THAT(fills.widestLines, IsEmpty()) << "no line to push";

    // An outline is drawn at half its width, and its corners are pushed along the diagonal.
    polygon.outlines = {{0, 4}};
    for (int i = 0; i < 13; ++i) {
        ASSERT_TRUE(FlatBuilder::FillPolygon(&flats, polygon));
    }
    const auto parts = buildFlat().at(0).buffers.renderables.at(0).parts;
    // The 13 polygons without outlines still come first in the buffers, so the first part holds
    // only fills, whatever follows it.
    EXPECT_EQ(parts[0].lineReach, 0.0f);
    float farthest = 0;
    for (const DrawPart& part : parts) {
        farthest = std::max(farthest, part.lineReach);
    }
    EXPECT_NEAR(farthest, std::sqrt(2.0f), 1e-3);
}

TEST_F(MeshBuilders, ASolidOfOnePartIsDrawnWhole) {
    ASSERT_TRUE(SolidBuilder::FillExtrudedPolygon(&solids, unitBlock()));
    const VectorMeshData batch = buildSolids().at(0);
    // One part would merely repeat the whole range, so the list stays empty and the range is drawn
    // as it is.
    EXPECT_THAT(batch.buffers.renderables.at(0).parts, IsEmpty());
    EXPECT_THAT(batch.edgeBuffers.renderables.at(0).parts, IsEmpty());
}

TEST_F(MeshBuilders, GentleBendsAndBadRunsGetNoEdges) {
    // At (10, 0) the direction turns from (10, 0) to (10, 5), about 27 degrees, which is too
    // little for an upright edge.
    auto polygon = block({{0, 0}, {10, 0}, {20, 5}, {20, 20}});
    // The ring has 4 points. {2, 3} would need a fifth, {3, 0} is empty and the last starts far
    // outside, so only the two roof edges of {0, 3} remain.
    polygon.outlines = {{0, 3}, {2, 3}, {3, 0}, {65535, 65535}};
    ASSERT_TRUE(SolidBuilder::FillExtrudedPolygon(&solids, polygon));
    EXPECT_THAT(toVector(solids[0].edges.indices), ElementsAre(0, 1, 1, 2));
}

TEST_F(MeshBuilders, SolidsThatCannotBeDrawnAreLeftOut) {
    auto noHeight = unitBlock();
    noHeight.height = kNaN;
    auto tooManyWalls = block(std::vector<math::Vector2f>(40));
    tooManyWalls.points[1] = {1, 0};
    tooManyWalls.points[2] = {1, 1};
    // 255 runs of 40 points ask for 255 * 39 = 9,945 walls. At six indices each that is 59,670,
    // more than the 48,000 at which flat batches stop.
    tooManyWalls.outlines.assign(255, {0, 40});
    for (const auto& polygon : {noHeight, tooManyWalls, block({{0, 0}, {1, 1}}), block({})}) {
        EXPECT_FALSE(SolidBuilder::FillExtrudedPolygon(&solids, polygon));
    }

    auto badIndex = mesh({3, 3});
    // With 3 vertices the highest index is 2, and with 2 edge vertices it is 1, so each of these
    // names the first one that doesn't exist.
    badIndex.indices[1] = 3;
    auto badEdge = mesh({3, 3, 2, 2});
    badEdge.edgeIndices[1] = 2;
    for (const auto& data : {badIndex, badEdge, mesh({3, 0})}) {
        EXPECT_FALSE(SolidBuilder::FillPolygonMesh(&solids, data));
    }
    EXPECT_EQ(solids.size(), 0u);
}

TEST_F(MeshBuilders, MergedSolidsCountOnlyWhatIsWritten) {
    // Edge vertices without indices, then incomplete primitives, then a sound mesh.
    for (const BufferCounts& counts : {BufferCounts{3, 3, 5, 0}, {4, 5, 2, 3}, {3, 3, 3, 2}}) {
        ASSERT_TRUE(SolidBuilder::FillPolygonMesh(&solids, mesh(counts)));
    }
    const VectorMeshData batch = buildSolids().at(0);
    // The second mesh has 5 indices, of which one whole triangle is kept. Its last vertex is 3 + 3
    // = 6, and the third mesh's is 3 + 4 + 2 = 9.
    EXPECT_THAT(elementsOf<std::uint16_t>(*batch.buffers.indices),
                ElementsAre(2, 2, 2, 6, 6, 6, 9, 9, 9));
    // The first mesh has 5 edge vertices but no edge indices, so they are not written and don't
    // move what follows. The second starts at 0 and keeps one pair of its 3 indices, and the third
    // names 2 + 2 = 4.
    EXPECT_THAT(elementsOf<std::uint16_t>(*batch.edgeBuffers.indices), ElementsAre(1, 1, 4, 4));
    EXPECT_EQ(batch.edgeBuffers.vertexCount, 5u);
    EXPECT_EQ(batch.edgeBuffers.renderables.at(0).indexCount, 4);
}

TEST_F(MeshBuilders, EveryCountOfASolidCanEndABatch) {
    // Each case makes one count large and leaves the others small. Three times 15,999 indices is
    // 47,997 and fits one batch, while two items of 30,000 already don't. Vertices, edge vertices
    // and edge indices allow two items of 30,000 but not three, so edge indices have more room
    // than those of the faces.
    const struct {
        BufferCounts item;
        std::size_t batchesForThree;
    } cases[] = {{{3, 15999}, 1},
                 {{3, 30000}, 3},
                 {{30000, 3}, 2},
                 {{3, 3, 30000, 2}, 2},
                 {{3, 3, 2, 30000}, 2}};
    for (const auto& c : cases) {
        solids = {};
        for (int i = 0; i < 3; ++i) {
            SolidBuilder::FillPolygonMesh(&solids, mesh(c.item));
        }
        EXPECT_EQ(buildSolids().size(), c.batchesForThree);
    }
}

}  // namespace
}  // namespace orvex::geometry::builder
