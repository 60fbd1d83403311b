/*
 * Cuts a polygon with holes into index triples by ear clipping. Its rings become circular linked
 * lists, the outer one counter-clockwise and the holes clockwise, and bridges join the holes into
 * the outer ring. A stack holds that ring and any halves it is later split into, and each ring
 * taken from it goes through ever rougher remedies until it is used up or given up. The steps
 * count against one shared limit, and when it is reached the triangles already written stay. Nodes
 * come from a pool that is reset for each run, so no node pointer may be used across runs.
 */
#include "geometry/builder/EarClipper.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "math/primitive/AxisAlignedBox2.h"

namespace orvex::geometry::polygon::processing::detail {
namespace {

// Smaller inputs do without the curve, and an ear is then tested against the whole ring.
constexpr std::size_t kLeastHashedPointCount = 81;
// The greatest cell number along an axis. It takes 15 bits, so two interleaved numbers fit in 32.
constexpr double kCurveResolution = 32767;

/// Moves each of the low 16 bits to twice its position.
constexpr std::uint32_t spreadBits(std::uint32_t bits) {
    // For 5, binary 101, the steps end at 17, binary 010001. The gaps leave room for the other
    // coordinate's bits.
    bits = (bits | bits << 8) & 0x00FF00FF;
    bits = (bits | bits << 4) & 0x0F0F0F0F;
    bits = (bits | bits << 2) & 0x33333333;
    return (bits | bits << 1) & 0x55555555;
}

template <class Point>
bool areFinite(std::span<const Point> points) {
    return std::ranges::all_of(
        points, [](const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

template <class Point>
bool isCounterClockwise(std::span<const Point> ring) {
    // Sums twice the signed area. The square (0,0), (1,0), (1,1), (0,1) gives 2, which is
    // counter-clockwise with y upwards. A ring without area counts as clockwise.
    decltype(Point::x) area = 0;
    Point previous = ring.back();
    for (const Point& point : ring) {
        area += (previous.x - point.x) * (point.y + previous.y);
        previous = point;
    }
    return area > 0;
}

template <class T>
bool isRedundant(const RingNode<T>& node) {
    // A hole of one point is its own neighbour and would pass for a repeated point, so the steiner
    // mark exempts it.
    return !node.steiner && (coincide(node.point, node.next->point) || cornerArea(node) == 0);
}

/// Removes repeated points and flat corners. Returns a node that is left.
template <class T>
RingNode<T>* filterRing(RingNode<T>* ring, WorkLimit& limit) {
    // Ends when a search finds nothing redundant, when one node is left or when the limit is
    // reached. In the last case redundant corners may remain.
    while (ring->next != ring && !limit.isReached()) {
        RingNode<T>* redundant = ring->find([&](const RingNode<T>& node) {
            limit.spend();
            return isRedundant(node);
        });
        if (!redundant) {
            break;
        }
        redundant->unlink();
        // Taking a node out changes the corner before it, which may now be flat itself, so the
        // search goes on from there. The unlinked node still has its own `prev`.
        ring = redundant->prev;
    }
    return ring;
}

/// Filters the ring if `node` itself is redundant.
template <class T>
RingNode<T>* filterAt(RingNode<T>* node, WorkLimit& limit) {
    return isRedundant(*node) ? filterRing(node, limit) : node;
}

template <class T>
RingNode<T>* leftmostOf(RingNode<T>* ring) {
    RingNode<T>* leftmost = ring;
    ring->forEach([&](RingNode<T>& node) {
        if (node.point.x < leftmost->point.x) {
            leftmost = &node;
        }
    });
    return leftmost;
}

/// Where a ray meets the edge that starts at `edge`.
template <class T>
struct Crossing {
    RingNode<T>* edge = nullptr;
    T x = -std::numeric_limits<T>::infinity();
};

/// The first edge that faces a ray going left from `origin`.
template <class T>
Crossing<T> castLeft(const math::algebra::Vector2T<T>& origin, RingNode<T>* ring,
                     WorkLimit& limit) {
    Crossing<T> nearest;
    ring->forEach([&](RingNode<T>& edge) {
        limit.spend();
        const auto& top = edge.point;
        const auto& bottom = edge.next->point;
        // Takes edges that run downwards, which in a counter-clockwise ring have the inside on
        // their right. Both ends count, so a ray through a corner is not lost, and level edges are
        // left out because the division below needs a height. From (5,1), the edge (0,4) to (2,0)
        // is met at x = 0 + (1 - 4) * 2 / -4 = 1.5.
        if (origin.y <= top.y && origin.y >= bottom.y && top.y != bottom.y) {
            const T x = top.x + (origin.y - top.y) * (bottom.x - top.x) / (bottom.y - top.y);
            if (x <= origin.x && x > nearest.x) {
                nearest = {&edge, x};
            }
        }
    });
    return nearest;
}

/// `end` is in plain view of `hole` unless corners reach into the triangle between the two and the
/// ray's crossing. Then the one closest in angle to the ray is.
template <class T>
RingNode<T>* findVisibleCorner(const RingNode<T>& hole, T crossingX, RingNode<T>* end,
                               WorkLimit& limit) {
    const auto& from = hole.point;
    auto first = from;
    auto last = math::algebra::Vector2T<T>(crossingX, from.y);
    // Swapping keeps the triangle's winding the same whether `end` lies above or below the ray.
    if (from.y >= end->point.y) {
        std::swap(first, last);
    }

    RingNode<T>* best = end;
    T leastTangent = std::numeric_limits<T>::infinity();
    end->forEach([&](RingNode<T>& corner) {
        limit.spend();
        const auto& at = corner.point;
        if (at.x < end->point.x || at.x >= from.x || !isInTriangle(first, end->point, last, at)) {
            return;
        }
        // The test above leaves only corners strictly left of the hole, so the divisor is
        // positive. From (10,5), the corner (6,7) gives 2 / 4 = 0.5 and (2,6) gives 1 / 8 = 0.125,
        // so the second is preferred. On a tie the corner further right, which is nearer, wins.
        const T tangent = std::abs(from.y - at.y) / (from.x - at.x);
        const bool better =
            tangent < leastTangent || (tangent == leastTangent && at.x > best->point.x);
        if (better && opensTowards(corner, hole)) {
            best = &corner;
            leastTangent = tangent;
        }
    });
    return best;
}

/// The corner of `outer` to which the leftmost corner of a hole can be joined, if there is one.
template <class T>
RingNode<T>* findHoleBridge(const RingNode<T>& hole, RingNode<T>* outer, WorkLimit& limit) {
    // With no edge to the left there is no bridge, and the caller leaves the ring without this
    // hole.
    const auto [edge, x] = castLeft(hole.point, outer, limit);
    if (!edge) {
        return nullptr;
    }
    RingNode<T>* leftEnd = edge->point.x < edge->next->point.x ? edge : edge->next;
    if (x != hole.point.x) {
        return findVisibleCorner(hole, x, leftEnd, limit);
    }

    // The hole touches the ring.
    for (RingNode<T>* end : {edge, edge->next}) {
        if (end->point.y == hole.point.y) {
            return end;
        }
    }
    return leftEnd->prev;
}

template <class T>
bool crossesRing(RingNode<T>& a, const RingNode<T>& b, WorkLimit& limit) {
    // Compares indices and not nodes, because a bridge leaves twins of a corner that share its
    // index. Edges that end at `a` or `b` meet the segment there and must not count as crossings.
    const auto isEnd = [&](const RingNode<T>& node) {
        return node.index == a.index || node.index == b.index;
    };
    return a.find([&](const RingNode<T>& edge) {
        limit.spend();
        return !isEnd(edge) && !isEnd(*edge.next) &&
               segmentsCross(edge.point, edge.next->point, a.point, b.point);
    });
}

/// By the even-odd rule.
template <class T>
bool encloses(RingNode<T>& ring, const math::algebra::Vector2T<T>& point, WorkLimit& limit) {
    // The comparison of heights is strict on both sides, so a corner level with the point is not
    // counted twice, and level edges are passed over before the division. For the point (2,2) in a
    // square from (0,0) to (4,4), the edge at x = 4 flips the answer and the one at x = 0 does
    // not.
    bool inside = false;
    ring.forEach([&](const RingNode<T>& edge) {
        limit.spend();
        const auto& p = edge.point;
        const auto& q = edge.next->point;
        if ((p.y > point.y) != (q.y > point.y) &&
            point.x < (q.x - p.x) * (point.y - p.y) / (q.y - p.y) + p.x) {
            inside = !inside;
        }
    });
    return inside;
}

template <class T>
bool isDiagonal(RingNode<T>& a, const RingNode<T>& b, WorkLimit& limit) {
    limit.spend();
    // The cheap tests come first, since the last two walk the ring. The midpoint test rejects a
    // segment that crosses no edge but runs outside the ring.
    return b.index != a.index && b.index != a.next->index && b.index != a.prev->index &&
           faceEachOther(a, b) && !crossesRing(a, b, limit) &&
           encloses(a, (a.point + b.point) / 2, limit);
}

}  // namespace

template <class T, class Index>
void EarClipperT<T, Index>::triangulate(std::vector<Index>& indices, std::span<const Point> points,
                                        std::span<const Index> ringSizes,
                                        ClippingAllowance& allowance) {
    // Cleared before the checks, so a rejected polygon leaves no triangles of an earlier run.
    indices.clear();
    if (points.empty() || ringSizes.empty() || ringSizes.front() == 0) {
        return;
    }
    const std::size_t pointCount =
        std::accumulate(ringSizes.begin(), ringSizes.end(), std::size_t{0});
    // Must come before the rings are cut out of `points`, which would read past its end. A sum
    // below the number of points is accepted.
    if (pointCount > points.size()) {
        throw std::out_of_range("vector");
    }
    // The first ring is not empty here, so the subtraction cannot wrap. With 16-bit indices 65,536
    // points still pass, as the last index is 65,535. One infinite or NaN coordinate rejects the
    // polygon.
    if (pointCount - 1 > std::numeric_limits<Index>::max() || !areFinite(points)) {
        return;
    }

    // Every hole brings two more corners, and every corner about one triangle.
    indices.reserve(3 * (pointCount + 2 * (ringSizes.size() - 1)));
    _indices = &indices;
    _limit = WorkLimit(allowance, pointCount);
    // Pointers left in the work vectors are stale from here on; both vectors are refilled before
    // they are read.
    _nodes.reset();
    _cutRings(points, ringSizes);
    // The payload is charged once, at the end, with the steps of the whole polygon.
    allowance.spend(_limit.steps(), _limit.isReached());
}

template <class T, class Index>
void EarClipperT<T, Index>::_cutRings(std::span<const Point> points,
                                      std::span<const Index> ringSizes) {
    Node* outer = _linkRing(points.first(ringSizes.front()), 0, Winding::CounterClockwise);
    outer = _eliminateHoles(outer, points, ringSizes);
    _hashing = points.size() >= kLeastHashedPointCount;
    if (_hashing) {
        // Fitted once, after the holes are joined. Later twins lie on existing corners and splits
        // add no points, so the box holds for the halves too.
        _fitCurve(outer);
    }

    _pendingRings.assign(1, outer);
    while (!_pendingRings.empty() && !_limit.isReached()) {
        Node* ring = _pendingRings.back();
        _pendingRings.pop_back();
        _cutRing(ring);
    }
}

template <class T, class Index>
auto EarClipperT<T, Index>::_createNode(const Point& point, std::size_t index) -> Node* {
    Node* node = _nodes.create();
    node->point = point;
    node->index = static_cast<Index>(index);
    return node;
}

template <class T, class Index>
auto EarClipperT<T, Index>::_linkRing(std::span<const Point> ring, std::size_t firstIndex,
                                      Winding winding) -> Node* {
    // Only the order of linking is reversed, while a node keeps its index in the input. A ring of
    // four from index 10, taken backwards, is linked as 13, 12, 11, 10.
    const bool inOrder = isCounterClockwise(ring) == (winding == Winding::CounterClockwise);
    const auto createNode = [&](std::size_t step) {
        const std::size_t offset = inOrder ? step : ring.size() - 1 - step;
        return _createNode(ring[offset], firstIndex + offset);
    };

    Node* const first = createNode(0);
    Node* last = first;
    for (std::size_t step = 1; step < ring.size(); ++step) {
        last->linkTo(createNode(step));
        last = last->next;
    }
    last->linkTo(first);

    // Drops a closing point that repeats the first one.
    if (coincide(last->point, first->point)) {
        last->unlink();
        return first;
    }
    return last;
}

template <class T, class Index>
auto EarClipperT<T, Index>::_eliminateHoles(Node* outer, std::span<const Point> points,
                                            std::span<const Index> ringSizes) -> Node* {
    _sorted.clear();
    std::size_t start = ringSizes.front();
    for (const Index size : ringSizes.subspan(1)) {
        if (size > 0) {
            Node* hole = _linkRing(points.subspan(start, size), start, Winding::Clockwise);
            // Also true of two equal points, since the closing one is gone by now.
            hole->steiner = hole->next == hole;
            _sorted.push_back(leftmostOf(hole));
        }
        start += size;
    }

    // Bridges go to the left, so from left to right none can cross a hole that is still loose.
    std::ranges::sort(_sorted, {},
                      [](const Node* hole) { return std::pair(hole->point.x, hole->index); });
    for (Node* hole : _sorted) {
        if (_limit.isReached()) {
            break;
        }
        if (Node* bridge = findHoleBridge(*hole, outer, _limit)) {
            // Filtering may remove the very node that `outer` points to. The walks that follow
            // must start on the living ring, so `outer` then moves to the survivor.
            Node* survivor = filterAt(_connect(bridge, hole), _limit);
            if (!outer->isLinked()) {
                outer = survivor;
            }
        }
        outer = filterAt(outer, _limit);
    }
    return outer;
}

template <class T, class Index>
auto EarClipperT<T, Index>::_connect(Node* a, Node* b) -> Node* {
    // The old neighbours must be read before `a->linkTo(b)` replaces them. Joining ring 0 1 2 3 to
    // hole 4 5 6 by 1 and 4 gives 0 1 4 5 6 4 1 2 3. Within one ring 0 1 2 3 4 5, the same links
    // leave 1 4 5 0 and 4 1 2 3.
    Node* twinA = _createNode(a->point, a->index);
    Node* twinB = _createNode(b->point, b->index);
    twinA->linkTo(a->next);
    b->prev->linkTo(twinB);
    twinB->linkTo(twinA);
    a->linkTo(b);
    return twinB;
}

template <class T, class Index>
void EarClipperT<T, Index>::_cutRing(Node* ring) {
    // Done again for each ring, as a split makes new twins and parts the corners of the old order.
    if (_hashing) {
        _sortAlongCurve(ring);
    }
    // At the limit the sort returns before it relinks the curve, so the z links must not be
    // followed.
    if (_limit.isReached()) {
        return;
    }

    // A sound ring is used up at once. For the others, each remedy is rougher than the last.
    Node* rest = _cutEars(ring);
    if (rest) {
        rest = _cutEars(filterRing(rest, _limit));
    }
    if (rest) {
        rest = _cutEars(_cutLoops(rest));
    }
    if (rest) {
        _splitRing(rest);
    }
}

template <class T, class Index>
auto EarClipperT<T, Index>::_cutEars(Node* ring) -> Node* {
    // In a ring of one or two nodes both neighbours are the same, and no triangle is left.
    while (ring->prev != ring->next) {
        Node* ear = ring->find([this](Node& node) { return _limit.isReached() || _isEar(node); });
        // The search also stops at a node when the limit is reached, so that is ruled out before
        // the node is taken for an ear.
        if (_limit.isReached()) {
            break;
        }
        if (!ear) {
            return ring;
        }
        _emit(*ear->prev, *ear, *ear->next);
        ear->unlink();

        // Going on at the very next corner would make a fan of slivers.
        ring = ear->next->next;
    }
    return nullptr;
}

template <class T, class Index>
bool EarClipperT<T, Index>::_isEar(Node& ear) {
    _limit.spend();
    // Written as a negation so that a NaN, from products that overflow, is no ear either.
    if (!(cornerArea(ear) < 0)) {
        return false;
    }
    const Point a = ear.prev->point;
    const Point b = ear.point;
    const Point c = ear.next->point;
    const auto intrudes = [&](const Node* node) {
        _limit.spend();
        // Convex corners are skipped: if the ring reaches into the triangle, some reflex or flat
        // corner lies in it.
        return node != ear.prev && node != ear.next && cornerArea(*node) >= 0 &&
               isInTriangle(a, b, c, node->point);
    };

    if (!_hashing) {
        for (const Node* node = ear.next->next; node != ear.prev; node = node->next) {
            if (intrudes(node)) {
                return false;
            }
        }
        return true;
    }

    // On the curve, everything in a box lies between the box's least and greatest corner.
    const std::uint32_t firstZ = _zOrder(Point(a).floor(b).floor(c));
    const std::uint32_t lastZ = _zOrder(Point(a).ceil(b).ceil(c));

    // A winding shape loses few ears in a round, so most corners fail as they did the last time.
    if (const Node* known = ear.intruder;
        known && known->isLinked() && known->z >= firstZ && known->z <= lastZ && intrudes(known)) {
        return false;
    }
    // The range may hold corners outside the box, so each is still tested. For cells (0,0) to
    // (1,2) it runs from 0 to 9, and cell (3,1), with 7, falls in it. The ear lies in the range
    // itself, so walking both ways from it covers the whole.
    for (const Node* node = ear.nextZ; node && node->z <= lastZ; node = node->nextZ) {
        if (intrudes(node)) {
            ear.intruder = node;
            return false;
        }
    }
    for (const Node* node = ear.prevZ; node && node->z >= firstZ; node = node->prevZ) {
        if (intrudes(node)) {
            ear.intruder = node;
            return false;
        }
    }
    return true;
}

template <class T, class Index>
auto EarClipperT<T, Index>::_cutLoops(Node* ring) -> Node* {
    Node* node = ring;
    do {
        _limit.spend();
        Node* before = node->prev;
        Node* after = node->next->next;
        // With corners (0,0), (2,2), (2,0), (0,2), the first and last edges cross at (1,1). If the
        // outer two face each other, the triangle (0,0), (2,2), (0,2) is written and the middle
        // two go.
        if (!coincide(before->point, after->point) &&
            segmentsCross(before->point, node->point, node->next->point, after->point) &&
            faceEachOther(*before, *after)) {
            _emit(*before, *node, *after);
            node->unlink();
            node->next->unlink();
            // Moving `ring` as well sets a new end for the round, as the old one may just have
            // been unlinked.
            node = ring = after;
        }
        node = node->next;
    } while (node != ring && !_limit.isReached());
    return ring;
}

template <class T, class Index>
void EarClipperT<T, Index>::_splitRing(Node* ring) {
    // Declared outside the search so that it still holds the partner when `find` returns the
    // start.
    Node* end = nullptr;
    Node* start = ring->find([&](Node& from) {
        for (end = from.next->next; end != from.prev && !_limit.isReached(); end = end->next) {
            if (isDiagonal(from, *end, _limit)) {
                return true;
            }
        }
        return false;
    });
    if (start) {
        // Each half shares the diagonal through twins, and its new corners may be flat, hence the
        // filter. If no diagonal exists, nothing is queued and the rest stays unfilled.
        _pendingRings.push_back(filterAt(_connect(start, end), _limit));
        _pendingRings.push_back(filterAt(start, _limit));
    }
}

template <class T, class Index>
void EarClipperT<T, Index>::_emit(const Node& a, const Node& b, const Node& c) {
    _indices->push_back(a.index);
    _indices->push_back(b.index);
    _indices->push_back(c.index);
}

template <class T, class Index>
void EarClipperT<T, Index>::_fitCurve(Node* ring) {
    math::primitive::AxisAlignedBox2T<T> bounds;
    ring->forEach([&](const Node& node) { bounds.expand(node.point); });
    const Point size = bounds.max - bounds.min;
    // The longer side scales both axes. In a box 64 wide and 32 high, the right edge is column
    // 32767 and the top edge row 16383. If all points coincide the inverse is infinite, and 0 puts
    // them in one cell.
    const T inverseSize = 1 / std::max(size.x, size.y);
    _curveOrigin = bounds.min;
    _inverseCurveSize = std::isfinite(inverseSize) ? inverseSize : 0;
}

template <class T, class Index>
void EarClipperT<T, Index>::_sortAlongCurve(Node* ring) {
    _sorted.clear();
    ring->forEach([this](Node& node) {
        node.z = _zOrder(node.point);
        node.intruder = nullptr;  // After a split, it may belong to the other half.
        _sorted.push_back(&node);
    });
    // The sort is paid for before it is done: 100 corners cost 100 * 7 = 700 steps.
    _limit.spend(_sorted.size() * std::bit_width(_sorted.size()));
    if (_limit.isReached()) {
        return;
    }
    std::ranges::sort(_sorted, {}, &Node::z);
    for (std::size_t i = 0; i < _sorted.size(); ++i) {
        // The null links at both ends stop the walks in `_isEar`.
        _sorted[i]->prevZ = i > 0 ? _sorted[i - 1] : nullptr;
        _sorted[i]->nextZ = i + 1 < _sorted.size() ? _sorted[i + 1] : nullptr;
    }
}

template <class T, class Index>
std::uint32_t EarClipperT<T, Index>::_zOrder(const Point& point) const {
    const auto cell = [this](double coordinate, double origin) {
        // Expects a point within the fitted box: a negative value could not be converted to
        // unsigned.
        return static_cast<std::uint32_t>(kCurveResolution * (coordinate - origin) *
                                          _inverseCurveSize);
    };
    const std::uint32_t column = cell(point.x, _curveOrigin.x);
    const std::uint32_t row = cell(point.y, _curveOrigin.y);
    // Columns take the even bits and rows the odd ones: column 3 and row 1 give 5 | 2 = 7.
    return spreadBits(column) | spreadBits(row) << 1;
}

// The templates are defined in this source file, so other argument types need a line of their own
// here.
template class EarClipperT<float, std::uint16_t>;

}  // namespace orvex::geometry::polygon::processing::detail
