/*
 * Turns a styled line into vertices and triangle indices. Each point gives a pair of vertices,
 * right then left, and two pairs in a row are joined by a quad. `baseIndex` is what the methods
 * share: while a strip is open it names the first vertex of its latest pair, and after `_endStrip`
 * the next vertex to be added. Corners and caps add pairs of their own, and each line leaves its
 * strip ended, so that the next can follow in the same vectors.
 */
#include "geometry/line/processing/DfPolylineBuffering.h"

#include <algorithm>
#include <array>
#include <utility>

#include "geometry/style/IStyle.h"
#include "math/Scalar.h"

namespace orvex::geometry::line::processing {
namespace {

using buffer::DashType;
using buffer::XDir;
using buffer::YDir;
using style::LineCap;

/// The cosine of about 2.6 degrees. A gentler bend needs no join.
constexpr double kStraightEnough = 0.999;

constexpr std::uint32_t kVerticesPerPair = 2;
constexpr std::uint32_t kIndicesPerQuad = 6;
// Eight vertices for the dart and four for the rectangle in its notch; six triangles and two.
constexpr std::uint32_t kArrowVertices = 12;
constexpr std::uint32_t kArrowIndices = 24;

// A quarter turn clockwise with y pointing up: (0, 1) gives (1, 0).
template <typename Vector>
Vector rightOf(const Vector& direction) {
    return {direction.y, -direction.x};
}

// A point's direction is that of the segment arriving at it, so the two directions are those
// before and after `point`. Both must have unit length for the dot product to be a cosine: a right
// angle gives 0 and is a corner, a bend of 2 degrees gives 0.9994 and is not.
template <typename Point>
bool isCorner(const Point& point, const Point& next) {
    return static_cast<double>(point.direction.dot(next.direction)) < kStraightEnough;
}

// Indices have 16 bits, so all vertices that share one buffer must stay within 65,536.
template <std::size_t N>
void appendIndices(std::vector<std::uint16_t>& indices, std::uint32_t base,
                   const std::array<std::uint8_t, N>& offsets) {
    for (const std::uint8_t offset : offsets) {
        indices.push_back(static_cast<std::uint16_t>(base + offset));
    }
}

/// Grows geometrically; reserving the exact size for line after line would be quadratic.
template <typename Element>
void makeRoom(std::vector<Element>& vector, std::size_t extra) {
    if (const std::size_t needed = vector.size() + extra; needed > vector.capacity()) {
        vector.reserve(std::max(needed, 2 * vector.capacity()));
    }
}

}  // namespace

// Appends to the caller's vectors and leaves `param` untouched if there is nothing to draw. The
// dash type and palette position are put into `param` because `_fillVertex` reads them from there
// for each vertex, so they must be set first.
template <typename T>
void DfPolylineBufferingT<T>::MakeVertices(Param* param, const Line& line) {
    if (line.points.size() < 2 || !line.style || !line.style->isVisible()) {
        return;
    }
    param->dashType = line.style->hasDash() ? DashType::Dashed : DashType::Solid;
    param->paletteUv = line.style->getCenterUv() * buffer::kDFFixedPointScale;

    _reserve(param, line);
    if (param->dashType == DashType::Dashed) {
        _makeDashedLine(param, line);
    } else {
        _makeSolidLine(param, line);
    }
}

// Needs at least two points, which `MakeVertices` has checked. A corner costs two pairs and one
// quad, a start cap one of each. Four points with one corner and both caps need 7 pairs and an
// arrow, 26 vertices, and 5 quads and an arrow, 54 indices. New vertices or quads elsewhere have
// to be counted here too.
template <typename T>
void DfPolylineBufferingT<T>::_reserve(Param* param, const Line& line) {
    const auto& points = line.points;
    // An arrow head is the largest end.
    const auto room = [&](std::size_t corners) {
        const std::size_t pairs = points.size() + 2 * corners + line.startCap;
        const std::size_t quads = points.size() - 1 + corners + line.startCap;
        return std::pair{pairs * kVerticesPerPair + (line.endCap ? kArrowVertices : 0),
                         quads * kIndicesPerQuad + (line.endCap ? kArrowIndices : 0)};
    };
    // Vectors kept from the last build mostly hold even a line of corners alone.
    const auto [mostVertices, mostIndices] = room(points.size() - 2);
    // Tested with the worst case first, which spares the pass over all points that counts the
    // corners.
    if (param->vertices->size() + mostVertices <= param->vertices->capacity() &&
        param->indices->size() + mostIndices <= param->indices->capacity()) {
        return;
    }
    std::size_t corners = 0;
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        corners += isCorner(points[i], points[i + 1]);
    }
    const auto [vertices, indices] = room(corners);
    makeRoom(*param->vertices, vertices);
    makeRoom(*param->indices, indices);
}

// At a corner the strip runs on past the point as a round cap and ends; a new one starts at the
// same point in the new direction, and the cap fills the wedge between them. At a gentle bend both
// segments share one pair.
template <typename T>
void DfPolylineBufferingT<T>::_makeSolidLine(Param* param, const Line& line) {
    _MakeStartVertex(param, line);
    for (std::size_t i = 1; i + 1 < line.points.size(); ++i) {
        const Point& point = line.points[i];
        const Point& next = line.points[i + 1];
        if (isCorner(point, next)) {
            _MakeJointCap(param, point, point.direction);
            _FillVertices(param, point, next.direction, CapType::Round);
        }
        _FillVerticesAndIndices(param, next, next.direction, CapType::Round);
    }
    _makeEndVertex(param, line);
}

// Draws no line caps, whatever the style says. The join at a corner belongs to the segment that
// follows: the old strip ends at the point, and the new one starts a little behind it.
template <typename T>
void DfPolylineBufferingT<T>::_makeDashedLine(Param* param, const Line& line) {
    const Point& first = line.points[0];
    _FillVertices(param, first, first.direction, CapType::Round);
    _FillVerticesAndIndices(param, line.points[1], first.direction, CapType::Round);
    for (std::size_t i = 1; i + 1 < line.points.size(); ++i) {
        const Point& point = line.points[i];
        const Point& next = line.points[i + 1];
        if (isCorner(point, next)) {
            _endStrip(param);
            _MakeDashJointCap(param, point, -next.direction);
            _FillVerticesAndIndices(param, point, next.direction, CapType::Round);
        }
        _FillVerticesAndIndices(param, next, next.direction, CapType::Round);
    }
    _endStrip(param);
}

// The cap's pair lies behind the first point and opens the strip, so the body simply continues
// from it. An arrow style gets a square start.
template <typename T>
void DfPolylineBufferingT<T>::_MakeStartVertex(Param* param, const Line& line) {
    const Point& first = line.points[0];
    const Vector2& direction = first.direction;
    const LineCap cap = line.style->getData().cap;
    if (line.startCap && cap != LineCap::None) {
        const CapType capType = cap == LineCap::Round ? CapType::Round : CapType::Square;
        _fillCorners(param, first, -direction, rightOf(direction), param->capScale, capType);
        _FillVerticesAndIndices(param, first, direction, capType);
    } else {
        _FillVertices(param, first, direction, CapType::Round);
    }
    _FillVerticesAndIndices(param, line.points[1], direction, CapType::Round);
}

// Each case has to leave `baseIndex` just past the last vertex, or the next line in the same
// vectors would be joined to this one.
template <typename T>
void DfPolylineBufferingT<T>::_makeEndVertex(Param* param, const Line& line) {
    const Point& last = line.points.back();
    switch (line.endCap ? line.style->getData().cap : LineCap::None) {
        case LineCap::Round:
            _MakeJointCap(param, last, last.direction);
            break;
        case LineCap::Square:
            _MakeEndSquareCapVertex(param, line);
            break;
        case LineCap::Arrow:
            _MakeEndArrowCapVertex(param, line, CapType::Square);
            break;
        case LineCap::RoundArrow:
            _MakeEndArrowCapVertex(param, line, CapType::Round);
            break;
        default:
            _endStrip(param);
            break;
    }
}

template <typename T>
void DfPolylineBufferingT<T>::_MakeEndSquareCapVertex(Param* param, const Line& line) {
    // A quad of its own, so that the cap type is not interpolated along the last segment.
    const Point& last = line.points.back();
    _endStrip(param);
    _FillVertices(param, last, last.direction, CapType::Square);
    _fillCorners(param, last, last.direction, rightOf(last.direction), param->capScale,
                 CapType::Square);
    _joinPairs(param);
    _endStrip(param);
}

template <typename T>
void DfPolylineBufferingT<T>::_MakeEndArrowCapVertex(Param* param, const Line& line,
                                                     CapType arrowType) {
    const Point& last = line.points.back();
    const Vector2 ahead = last.direction;
    const Vector2 right = rightOf(ahead);
    // Normalized, because a vertex carries direction and length apart: (-1, -2) has length √5,
    // which `barb` gives back through its scale.
    const auto diagonal = [&](T along, T across) {
        return (ahead * along + right * across).normalizedCopy();
    };

    // A dart: its tip is two half widths ahead, its barbs one behind and two to each side, and its
    // shoulders lie where its edges cross those of the line.
    const T unit = param->bodyScale;
    // With a `bodyScale` of 4 the barbs lie 4 behind the point and 8 to the side, the shoulders 2
    // ahead and 4 to the side, the tip 8 ahead.
    const T barb = unit * math::Root_5f;
    const T shoulder = barb / 2;
    constexpr CapType kSquare = CapType::Square;
    // The order of the rows is fixed by the index lists below. The centre appears twice, as its
    // `along` value differs between the triangles towards the barbs and those towards the tip.
    const struct {
        Vector2 extrusion;
        T scale;
        YDir across;
        XDir along;
        CapType capType;
    } vertices[kArrowVertices] = {
        {diagonal(-1, -2), barb, YDir::Right, XDir::Beyond, arrowType},
        {diagonal(1, -2), shoulder, YDir::Right, XDir::AtPoint, kSquare},
        {{}, 0, YDir::Center, XDir::Beyond, kSquare},
        {{}, 0, YDir::Center, XDir::AtPoint, kSquare},
        {ahead, unit, YDir::InsideArrow, XDir::AtPoint, kSquare},
        {ahead, 2 * unit, YDir::Right, XDir::Beyond, arrowType},
        {diagonal(1, 2), shoulder, YDir::Right, XDir::AtPoint, kSquare},
        {diagonal(-1, 2), barb, YDir::Right, XDir::Beyond, arrowType},
        // A rectangle that carries the line's body into the dart's notch.
        {right, unit, YDir::Right, XDir::AtPoint, kSquare},
        {-right, unit, YDir::Left, XDir::AtPoint, kSquare},
        {diagonal(1, 2), shoulder, YDir::Right, XDir::Beyond, kSquare},
        {diagonal(1, -2), shoulder, YDir::Left, XDir::Beyond, kSquare},
    };

    _endStrip(param);
    for (const auto& v : vertices) {
        _fillVertex(param, last, v.extrusion, v.scale, v.across, v.along, v.capType);
    }
    // All triangles wind the same way as the quads of `_joinPairs`; keep that when changing them.
    constexpr std::array<std::uint8_t, 9> kLeftHalf{0, 2, 1, 1, 3, 4, 1, 4, 5};
    constexpr std::array<std::uint8_t, 9> kRightHalf{2, 7, 6, 4, 3, 6, 4, 6, 5};
    constexpr std::array<std::uint8_t, 6> kRectangle{8, 11, 9, 8, 10, 11};
    static_assert(kLeftHalf.size() + kRightHalf.size() + kRectangle.size() == kArrowIndices);
    appendIndices(*param->indices, param->baseIndex, kLeftHalf);
    appendIndices(*param->indices, param->baseIndex, kRightHalf);
    appendIndices(*param->indices, param->baseIndex, kRectangle);
    param->baseIndex += kArrowVertices;
}

// Needs an open strip whose latest pair is at `point`, since the quad starts from it. Ends the
// strip.
template <typename T>
void DfPolylineBufferingT<T>::_MakeJointCap(Param* param, const Point& point,
                                            const Vector2& direction) {
    _fillCorners(param, point, direction, rightOf(direction), param->capScale, CapType::Round);
    _joinPairs(param);
    _endStrip(param);
}

// `rightOf` of the reversed direction points left, so it is negated. For a segment heading (0, 1),
// `backwards` is (0, -1) and the result (1, 0), the segment's own right; otherwise the quad to the
// next pair would be twisted. The caller joins the pair.
template <typename T>
void DfPolylineBufferingT<T>::_MakeDashJointCap(Param* param, const Point& point,
                                                const Vector2& backwards) {
    _fillCorners(param, point, backwards, -rightOf(backwards), param->bodyScale, CapType::Round);
}

template <typename T>
void DfPolylineBufferingT<T>::_FillVertices(Param* param, const Point& point,
                                            const Vector2& direction, CapType capType) {
    const Vector2 right = rightOf(direction);
    _fillVertex(param, point, right, param->bodyScale, YDir::Right, XDir::AtPoint, capType);
    _fillVertex(param, point, -right, param->bodyScale, YDir::Left, XDir::AtPoint, capType);
}

// Must follow another pair of the same strip, which it joins to this one.
template <typename T>
void DfPolylineBufferingT<T>::_FillVerticesAndIndices(Param* param, const Point& point,
                                                      const Vector2& direction, CapType capType) {
    _FillVertices(param, point, direction, capType);
    _joinPairs(param);
}

// `towards` and `right` must be unit vectors at right angles, so that both corners lie at 45
// degrees: (0, 1) and (1, 0) give (0.71, 0.71) and (-0.71, 0.71).
template <typename T>
void DfPolylineBufferingT<T>::_fillCorners(Param* param, const Point& point, const Vector2& towards,
                                           const Vector2& right, T scale, CapType capType) {
    _fillVertex(param, point, (towards + right).normalizedCopy(), scale, YDir::Right, XDir::Beyond,
                capType);
    _fillVertex(param, point, (towards - right).normalizedCopy(), scale, YDir::Left, XDir::Beyond,
                capType);
}

// The position goes in unmoved, with extrusion and scale beside it, so all vertices made for one
// point share its position.
template <typename T>
void DfPolylineBufferingT<T>::_fillVertex(Param* param, const Point& point,
                                          const Vector2& extrusion, T scale, YDir across,
                                          XDir along, CapType capType) {
    param->vertices->emplace_back(point.position, point.distance, point.value, param->paletteUv,
                                  scale, extrusion, param->lineType, param->dashType, across, along,
                                  capType);
}

// Both pairs must be in the vertices already. With a base of 10 the triangles are 10, 13, 11 and
// 10, 12, 13, and the base moves on to 12, the newer pair.
template <typename T>
void DfPolylineBufferingT<T>::_joinPairs(Param* param) {
    constexpr std::array<std::uint8_t, kIndicesPerQuad> kQuad{0, 3, 1, 0, 2, 3};
    appendIndices(*param->indices, param->baseIndex, kQuad);
    param->baseIndex += kVerticesPerPair;
}

// Steps over the latest pair without a quad, so that the next pair added starts afresh.
template <typename T>
void DfPolylineBufferingT<T>::_endStrip(Param* param) {
    param->baseIndex += kVerticesPerPair;
}

// The member templates are defined in this source file, so another element type needs its own
// instantiation here to link.
template class DfPolylineBufferingT<float>;

}  // namespace orvex::geometry::line::processing
