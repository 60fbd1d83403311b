/*
 * Strokes short polylines into vertex and index vectors and checks the counts, offsets and flags
 * that come out. A fixture puts a style into a palette, turns points into a line with directions
 * and running distances, and hands that line to the stroker. The stroker's parameters live on in
 * the fixture, so tests adjust them before stroking, and a second stroke is written behind the
 * first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "geometry/line/LineInfo.h"
#include "geometry/line/processing/DfPolylineBuffering.h"
#include "geometry/style/StyleFactory.h"
#include "support/math/Matchers.h"

namespace orvex::geometry::line {
namespace {

using buffer::XDir;
using buffer::YDir;
using factory::StyleFactory;
using math::Vector2f;
using style::LineCap;
using test::IsNear;
using testing::ElementsAre;
using Stroker = processing::DfPolylineBufferingT<float>;
using Line = TesselatedLineT<float>;
using Points = std::vector<Vector2f>;

const Points kSegment{{0, 0}, {10, 0}};
const Points kStraight{{0, 0}, {10, 0}, {20, 0.1f}};
const Points kRightAngle{{0, 0}, {10, 0}, {10, 10}};

struct Ends {
    LineCap cap = LineCap::Round;
    bool start = false;
    bool end = false;
    bool dashed = false;
};

// Nothing is cleared between strokes: param keeps pointing at the two vectors and carries the base
// index on. A copy would still point at the vectors of the mesh it was copied from.
struct Mesh {
    void stroke(const Points& points, Ends ends = {}) {
        style::StyleData data;
        data.cap = ends.cap;
        data.dashId = ends.dashed;
        const auto style = StyleFactory::CreatePalletePerLevelStyle({data});
        // Texture coordinates tell where a style lies in its palette, so the style is added and
        // the palette built before any vertex is made.
        const auto palette = StyleFactory::CreatePalletePerLevelStyles("roads", 0, 0, {});
        palette->addStyle(0, style);
        palette->build();

        Line line{.points = {}, .style = style.get(), .startCap = ends.start, .endCap = ends.end};
        Line::MakeTesselatedLine(&line, 100, 2, 7, points);
        Stroker::MakeVertices(&param, line);
    }

    /// Where the shader moves a vertex, in half widths.
    Vector2f reach(std::size_t index) const {
        // Normals are 16-bit integers in which 16384 is one: a stored (0, 16384) with a scale of 1
        // gives (0, 1).
        const auto& vertex = vertices.at(index);
        return Vector2f(vertex.normal[0], vertex.normal[1]) * (vertex.line.scale / 16384);
    }

    std::vector<buffer::DFVertexT<float>> vertices;
    std::vector<std::uint16_t> indices;
    Stroker::Param param{.vertices = &vertices, .indices = &indices};
};

TEST(TesselatedLine, MeasuresFromTheStartDistanceAndKeepsRepeatedPoints) {
    Line line;
    line.points.resize(9);
    line.endCap = true;
    Line::MakeTesselatedLine(&line, 10, 2, 7, Points{{0, 0}, {3, 4}, {3, 4}, {3, 5}});

    // A distance is the start plus the scaled length so far: 10 + 5 * 2 = 20 at (3, 4) and 20 + 1
    // * 2 = 22 at (3, 5). The repeated point adds no length and has a zero direction.
    const struct {
        float dx, dy, distance;
    } expected[] = {{0.6f, 0.8f, 10}, {0.6f, 0.8f, 20}, {0, 0, 20}, {0, 1, 22}};
    ASSERT_EQ(line.points.size(), std::size(expected));
    for (std::size_t i = 0; i < line.points.size(); ++i) {
        EXPECT_THAT(line.points[i].direction, IsNear(expected[i].dx, expected[i].dy, 1e-6)) << i;
        EXPECT_EQ(line.points[i].distance, expected[i].distance) << i;
        EXPECT_EQ(line.points[i].value, 7) << i;
    }
    EXPECT_TRUE(line.endCap);
    EXPECT_THROW(Line::MakeTesselatedLine(&line, 0, 1, 0, Points{{1, 1}}), std::out_of_range);
}

TEST(Stroking, EveryShapeLeavesTheNextLineItsOwnVertices) {
    // A plain segment takes two vertices per point and six indices. A sharp corner adds 6 vertices
    // and 12 indices, hence 10 and 18, and the repeated point costs as much as two corners: 4 + 2
    // * 6 = 16 vertices.
    const struct {
        const char* name;
        Points points;
        Ends ends;
        std::size_t vertices, indices;
    } cases[] = {
        {"plain", kSegment, {}, 4, 6},
        {"nearly straight", kStraight, {}, 6, 12},
        {"right angle", kRightAngle, {}, 10, 18},
        {"dashed right angle", kRightAngle, {.dashed = true}, 10, 18},
        {"repeated point", {{0, 0}, {5, 0}, {5, 0}, {9, 0}}, {}, 16, 30},
        {"round caps", kSegment, {LineCap::Round, true, true}, 8, 18},
        {"square caps", kSegment, {LineCap::Square, true, true}, 10, 18},
        {"no caps", kSegment, {LineCap::None, true, true}, 4, 6},
        {"arrow", kSegment, {LineCap::Arrow, false, true}, 16, 30},
        {"unknown cap", kSegment, {LineCap{9}, true, true}, 6, 12},
        {"dashes have no caps", kSegment, {LineCap::Arrow, true, true, true}, 4, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        mesh.stroke(c.points, c.ends);
        ASSERT_EQ(mesh.vertices.size(), c.vertices);
        ASSERT_EQ(mesh.indices.size(), c.indices);
        EXPECT_EQ(std::ranges::max(mesh.indices), c.vertices - 1);

        // The same shape again must have its indices raised by exactly the vertices of the first,
        // or the second line would be drawn with the first one's corners.
        mesh.stroke(c.points, c.ends);
        for (std::size_t i = 0; i < c.indices; ++i) {
            EXPECT_EQ(mesh.indices.at(c.indices + i), mesh.indices[i] + c.vertices);
        }
    }
}

TEST(Stroking, AVertexCarriesWhatTheShaderReads) {
    Mesh mesh;
    mesh.param.lineType = buffer::LineType::Stroke;
    mesh.stroke(kSegment, {.dashed = true});

    // The palette is 4 x 4, and the style begins in its second row.
    const struct {
        float position[4];
        // With 16384 for one, the uv of (2048, 6144) is (1/8, 3/8): the middle of the first of
        // four columns and of the second of four rows.
        std::int16_t normal[2], uv[2];
        float line[4];
        std::int8_t flag[4];
    } lastVertex{{10, 0, 0, 0}, {0, 16384}, {2048, 6144}, {1, 120, 7, 0}, {0, 1, -2, 0}};
    EXPECT_EQ(std::memcmp(&mesh.vertices.at(3), &lastVertex, sizeof lastVertex), 0);
    EXPECT_THAT(mesh.indices, ElementsAre(0, 3, 1, 0, 2, 3));
}

TEST(Stroking, ASolidCornerExtendsTheArrivingSegmentAndADashedOneTheLeaving) {
    Mesh solid;
    // Vertices 4 and 5 carry the arriving segment one half width past the corner, to (1, -1) and
    // (1, 1), and the leaving segment starts afresh at 6. With dashes, 4 and 5 lie 0.7071 behind
    // the corner instead and are joined to 6 and 7.
    solid.stroke(kRightAngle);
    EXPECT_THAT(solid.indices, ElementsAre(0, 3, 1, 0, 2, 3, 2, 5, 3, 2, 4, 5, 6, 9, 7, 6, 8, 9));
    EXPECT_THAT(solid.reach(4), IsNear(1, -1, 0.001));
    EXPECT_THAT(solid.reach(5), IsNear(1, 1, 0.001));
    EXPECT_THAT(solid.reach(6), IsNear(1, 0, 0.001));
    EXPECT_EQ(solid.vertices[4].flag.xDir, XDir::Beyond);

    Mesh dashed;
    dashed.stroke(kRightAngle, {.dashed = true});
    EXPECT_THAT(dashed.indices, ElementsAre(0, 3, 1, 0, 2, 3, 4, 7, 5, 4, 6, 7, 6, 9, 7, 6, 8, 9));
    EXPECT_THAT(dashed.reach(4), IsNear(0.7071, -0.7071, 0.001));
    EXPECT_THAT(dashed.reach(5), IsNear(-0.7071, -0.7071, 0.001));
    EXPECT_EQ(dashed.vertices[4].flag.yDir, YDir::Right);
}

TEST(Stroking, SquareCapsOfAHalfWidthOutlineAreHalfWidthToo) {
    Mesh mesh;
    mesh.param.bodyScale = 0.5f;
    mesh.param.capScale = 0.70710677f;
    mesh.stroke(kSegment, {LineCap::Square, true, true});

    // A cap's outer corner lies 0.5 ahead and 0.5 aside, which is 0.7071 from the line's end, the
    // cap scale set above. Pairs 1 and 2 reach equally far but differ in cap type, so they cannot
    // be one pair.
    const float ahead[] = {-0.5f, 0, 0, 0, 0.5f};
    const float capType[] = {1, 1, 0, 1, 1};
    for (std::size_t pair = 0; pair < std::size(ahead); ++pair) {
        EXPECT_THAT(mesh.reach(2 * pair), IsNear(ahead[pair], -0.5, 0.001)) << pair;
        EXPECT_THAT(mesh.reach(2 * pair + 1), IsNear(ahead[pair], 0.5, 0.001)) << pair;
        EXPECT_EQ(mesh.vertices[2 * pair].line.capType, capType[pair]) << pair;
    }
}

TEST(Stroking, AnArrowIsADartWhoseThreeCornersMayBeRound) {
    Mesh pointed;
    Mesh rounded;
    pointed.stroke(kSegment, {LineCap::Arrow, false, true});
    rounded.stroke(kSegment, {LineCap::RoundArrow, false, true});

    // The body takes vertices 0 to 3, so the dart starts at 4. Its outer corners are entries 0, 5
    // and 7, at (-1, 2), (2, 0) and (-1, -2), and a round arrow differs in the cap type of just
    // these.
    const Vector2f dart[] = {{-1, 2},    {0.5f, 1}, {0, 0},  {0, 0}, {1, 0},     {2, 0},
                             {0.5f, -1}, {-1, -2},  {0, -1}, {0, 1}, {0.5f, -1}, {0.5f, 1}};
    for (std::size_t i = 0; i < std::size(dart); ++i) {
        EXPECT_THAT(pointed.reach(4 + i), IsNear(dart[i], 0.001)) << i;
        EXPECT_EQ(pointed.vertices[4 + i].line.capType, 1) << i;
        EXPECT_EQ(rounded.vertices[4 + i].line.capType, i == 0 || i == 5 || i == 7 ? 0 : 1) << i;
    }
}

TEST(Stroking, InvisibleStylesDrawNothingAndInfinitePointsDoNoHarm) {
    style::StyleData clear;
    clear.color = image::Color(style::kClearColor);
    const auto style = StyleFactory::CreatePalleteStyle(clear);
    Line line{.points = {}, .style = style.get()};
    Line::MakeTesselatedLine(&line, 0, 1, 0, kSegment);

    Mesh mesh;
    Stroker::MakeVertices(&mesh.param, line);
    EXPECT_TRUE(mesh.vertices.empty());
    EXPECT_EQ(mesh.param.baseIndex, 0u);

    // Dividing infinity by an infinite length gives NaN, which has no defined conversion to a
    // 16-bit integer, so the normal has to come out as zero.
    mesh.stroke({{0, 0}, {std::numeric_limits<float>::infinity(), 0}});
    EXPECT_THAT(mesh.vertices.at(0).normal, ElementsAre(0, 0));
}

TEST(LineInfo, IgnoresPiecesThatAreNoLines) {
    LineInfo route("route");
    // A single point makes no line, and its type must go with it, or types and lines would fall
    // out of step.
    route.addLine({{0, 0}}, 1);
    route.addLine({{0, 0}, {1, 1}}, 2);
    EXPECT_EQ(route.getLineCount(), 1u);
    EXPECT_THAT(route.getTypes(), ElementsAre(2));
}

}  // namespace
}  // namespace orvex::geometry::line
