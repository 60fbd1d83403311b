#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "base/concurrency/MemoryBudget.h"
#include "base/container/ByteArray.h"
#include "base/container/SharedText.h"
#include "content/Bitmaps.h"
#include "geometry/serialization/SerializationFwd.h"
#include "image/BitmapBudget.h"
#include "math/algebra/Vector4.h"

// Ways to read a payload. Each checks a length against the bytes that are left before it allocates
// or reads anything, and throws the byte array's "buffer overflow" if they are too few.

namespace orvex::geometry::serialization {

using Bytes = std::span<const std::uint8_t>;

/// Steps over `count` bytes and returns them.
Bytes takeBytes(ByteArray& bytes, std::uint64_t count);

/// A cursor of its own over `bytes`, for reading only.
ByteArray viewOf(Bytes bytes);

/// Values of one type as they lie in a payload, which aligns nothing.
template <class T>
class PackedArray {
public:
    static_assert(std::is_trivially_copyable_v<T>);

    /// A part of a value at the end of `bytes` is not counted.
    explicit PackedArray(Bytes bytes) : _bytes(bytes) {}

    /// Takes `count` values from the cursor.
    PackedArray(ByteArray& bytes, std::uint64_t count)
        : _bytes(takeBytes(bytes, count * sizeof(T))) {}

    std::size_t size() const { return _bytes.size() / sizeof(T); }

    T operator[](std::size_t i) const {
        T value;
        std::memcpy(static_cast<void*>(&value), _bytes.data() + i * sizeof(T), sizeof(T));
        return value;
    }

    PackedArray slice(std::size_t first, std::size_t count) const {
        return PackedArray(_bytes.subspan(first * sizeof(T), count * sizeof(T)));
    }

    /// Replaces the content of `values`.
    void copyTo(std::vector<T>* values) const {
        values->resize(size());
        for (std::size_t i = 0; i < size(); ++i) {
            (*values)[i] = (*this)[i];
        }
    }

private:
    Bytes _bytes;
};

/// Reads a record that has no padding, such as a vector.
template <class T>
T readRecord(ByteArray& bytes) {
    return PackedArray<T>(bytes, 1)[0];
}

/// The position of a ready-made vertex. Every layout in a payload begins with four i16.
inline math::Vector4f positionOf(Bytes vertices, std::size_t stride, std::size_t vertex) {
    using Position = std::array<std::int16_t, 4>;
    const auto [x, y, z, w] = PackedArray<Position>(vertices.subspan(vertex * stride))[0];
    return math::Vector4f(x, y, z, w);
}

/// Whether every one of `indices`, a vector or a packed array, is below `vertexCount`.
template <class Indices>
bool indicesFit(const Indices& indices, std::size_t vertexCount) {
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] >= vertexCount) {
            return false;
        }
    }
    return true;
}

/// Whether a range of a mesh's indices lies within the `total` that it has.
constexpr bool rangeFits(std::uint32_t offset, std::uint32_t count, std::size_t total) {
    return std::uint64_t{offset} + count <= total;
}

/// How many times over the parts of one payload that draw a range of what it holds may draw it
/// together: its renderables the indices of its meshes, and its outlines, stroked or walled, the
/// points of its polygons. A part costs a few bytes and draws its whole range again, in every
/// frame, so without this a payload of one mesh could have it filled thousands of times. The models
/// and raster-mesh tiles that the map service's writers make draw their indices once, or four times
/// where one square is shown under each of four textures, and the outlines of its tiles name each
/// point of a polygon once at most.
inline constexpr std::uint64_t kMaxDrawOverlap = 4;

/// Counts what the parts of one payload draw against `kMaxDrawOverlap`. Any thread.
class DrawBudget {
public:
    /// What is counted, in the plural, for the error line: "renderables" of "indices".
    DrawBudget(const char* parts, const char* units) : _parts(parts), _units(units) {}

    /// `count` more units that the payload holds let it draw more.
    void hold(std::size_t count) { _held += count; }

    /// Whether a part of `count` units may still be drawn: if so, they are counted. A part that is
    /// refused leaves what is left to the ones after it.
    bool take(std::uint64_t count);

    /// One error line if any part was refused, which names the payload's `kind`.
    void report(const char* kind) const;

private:
    const char* _parts;
    const char* _units;
    std::uint64_t _held = 0;
    std::uint64_t _drawn = 0;
    std::uint64_t _refused = 0;
    std::uint64_t _refusedUnits = 0;
};

/// How many times over the fills of one payload (its flat polygons, the roofs of its buildings and
/// its polygon meshes) may cover its tile together, each counted by the area of its own triangles
/// seen from above, and a building's walls and a mesh's upright faces by the ground that they hide
/// behind them from the steepest camera. A fill costs a few bytes and has every pixel under it
/// drawn again, in every frame, so that without this a payload of 2.7 kB, 100 squares stacked over
/// the tile, had a tile cost a hundred times what it shows, and 1,393 slivers 5,000 m tall had a
/// tilted view draw for seconds. About twice what the densest honest map needs: the dense city's
/// tiles (a downtown of 4,400 buildings a square kilometre and every street named) cover theirs
/// 5.92 times at most (at levels 15 to 17), Astana's 3.0 (at levels 14 to 16), the local service's
/// town's base tiles 4.0 (at levels 19 and 20, where a tile lies in a park with water, over land,
/// over the ground), 2.5 at level 15, 1.3 at level 12 and 1.0 up to level 9. Buildings alone cover
/// little: the town's, roofs and walls, 1.34 (at level 20), Astana's 1.16, their footprints 1.0. So
/// a hostile tile has its ground drawn 12 times over at most by its fills, and the view's cover and
/// indices bound what its layers stack.
inline constexpr double kMaxFillCover = 12;

/// How many times over the lines of one payload may cover its tile together, where the tile is
/// drawn `kLineCoverResolution` pixels a side: each line by its length times the width that its
/// style draws at the tile's level, its casing's and its body's. Like the fills' cover, it is the
/// payload's with its style, whatever the view. A line costs a few bytes a point and has every
/// pixel under it drawn again, casing and body, in every frame, so that a payload of 64 kB, 8 cased
/// roads of 2,000 points that turn at each, covered its tile 25 times at level 16. Twice what a
/// downtown of 72 m blocks with every street drawn needs where it fills a tile, rounded up: a city
/// of 100 such blocks a side (7.2 km) covers its base tiles 4.3 times at level 13, the densest;
/// the dense city of 30 blocks 2.7 (at levels 15 and 16), Astana's tiles at every level from 10 to
/// 20 1.8 at most (at level 17), and the local service's town, seen at 1280 by 800 points round its
/// middle, 1.6 times at most (at level 13), 1.3 at levels 15 and 20, 0.8 at 17 and 0.3 at 12.
inline constexpr double kMaxLineCover = 9;

/// The side of a tile in pixels against which its lines' widths are judged: the service's views
/// draw their tiles at 256.
inline constexpr double kLineCoverResolution = 256;

/// Counts what the fills (or the lines) of one payload cover of its tile against `kMaxFillCover`
/// (or `kMaxLineCover`). One thread at a time.
class FillBudget {
public:
    /// `tileSide` is in the units of the payload's points; a tile of no known size, 0, leaves its
    /// fills unbounded. `parts` names what is counted in the error line.
    explicit FillBudget(double tileSide, double maxCover = kMaxFillCover,
                        const char* parts = "fills");

    /// Whether a fill whose triangles cover `area`, in square units of the points, may still be
    /// drawn: if so, it is counted. A fill that is refused leaves what is left to the ones after
    /// it.
    bool take(double area);

    /// Has the walls of buildings count, by the ground that they hide from the steepest camera
    /// (`kSteepestMapTilt`) behind them: `unitsPerMetre` turns their heights, in metres, into the
    /// units of the points. Until then, or with 0, walls count nothing.
    void countWalls(double unitsPerMetre);

    /// What walls of that length along the ground, in units of the points, and of that height, in
    /// metres, cover: the area to add to their roof's before `take`.
    double wallsCover(double length, double height) const {
        return _wallReach * length * std::abs(height);
    }

    /// What a solid's triangles cover: each by its area seen from above and, as walls do, by the
    /// ground that it hides from the steepest camera, its heights in metres. The area to `take`.
    template <class Points>
    double solidCover(const Points& points, std::span<const std::uint16_t> indices) const;

    /// The tiles that the fills drawn so far cover together.
    double covered() const;

    /// One error line if any fill was refused, which names the payload's `kind`.
    void report(const char* kind) const;

private:
    double _tileArea;
    double _maxCover;
    const char* _parts;
    double _limit;
    double _wallReach = 0;
    double _taken = 0;
    double _refusedArea = 0;
    std::uint64_t _refused = 0;
};

/// How many vertices the lines, polygons and walls of one payload may make for each of its bytes.
/// Stroking makes a pair of vertices for each point of a line and two more pairs at each corner,
/// and a casing draws the line twice, so that a payload of roads that turn at every point makes
/// three vertices a byte of 16-bit points, 9 MiB of meshes from 64 kB, and six of 8-bit points;
/// outlines stroked four times round a polygon make more. About twice what a real city needs, and
/// past what honest streets can make: Astana's tiles, at every level from 10 to 20, make 1.66 at
/// most (at levels 14 to 16), the dense city's 1.04, the local service's town's base, footprint
/// and building tiles, seven a side round its middle at every level, 1.2; a tile of nothing but
/// cased streets that turn at every point, of 16-bit points, makes 2.7 and never three. So a
/// hostile payload makes at most 176 bytes of vertices for each of its bytes, and its meshes'
/// budget and its tile's covers bound the rest. A mesh chunk's own vertices come from its bytes and
/// are not counted.
inline constexpr std::uint64_t kMaxVerticesPerByte = 4;

/// Counts the vertices that the lines, polygons and walls of one payload make against
/// `kMaxVerticesPerByte` times its length. One thread at a time.
class VertexBudget {
public:
    /// A payload of no known length, 0, leaves its features unbounded.
    explicit VertexBudget(std::uint64_t payloadBytes) : _payloadBytes(payloadBytes) {}

    /// Whether a feature that made `count` vertices may keep them: if so, they are counted. A
    /// feature that is refused leaves what is left to the ones after it.
    bool take(std::uint64_t count);

    std::uint64_t taken() const { return _taken; }

    /// One error line if any feature was refused, which names the payload's `kind`.
    void report(const char* kind) const;

private:
    std::uint64_t _payloadBytes;
    std::uint64_t _taken = 0;
    std::uint64_t _refused = 0;
    std::uint64_t _refusedVertices = 0;
};

/// What the labels of one payload may take together, their records and what they keep of the
/// images drawn for their texts and names: 2 MiB. A label costs a few bytes of its payload and has
/// its name drawn twice, as a row and as a column, so that a payload of 56 kB, 500 names of 24
/// letters along lines, drew 73 MB of them as bitmaps. A name keeps its strips compact, a fifth
/// to a tenth of their bitmaps, and of a line that never stacks its glyphs only the row, and counts
/// that. A tile's labels do not grow with the screen: the densest honest tiles are those of a
/// downtown with every street named in 29 to 38 letters, 4,400 buildings a square kilometre and a
/// point of interest on each block, 1.26 MB at level 15 (32 names), 0.64 MB at level 16; the local
/// service's town takes 0.2 MB. A label document's labels count the same: the town's take 118 kB
/// at most (six POIs at level 17).
inline constexpr std::uint64_t kMaxPayloadLabelBytes = std::uint64_t{2} << 20;

/// What a label of a tile is counted for besides the images drawn for it and the texts, points and
/// cells that it keeps (`keptBytesOf`): the label and the copy that its exit animates, about a
/// kilobyte each, with their parts and chunks.
inline constexpr std::uint64_t kLabelRecordBytes = 4096;

/// What the allocator takes for a block of `bytes`: a word of its own besides, all rounded up to
/// 16.
constexpr std::uint64_t blockOf(std::uint64_t bytes) {
    return bytes == 0 ? 0 : (bytes + sizeof(void*) + 15) / 16 * 16;
}

/// What a text takes besides its own object: nothing while it fits within that.
inline std::uint64_t heapOf(const std::string& text) {
    static const std::size_t inPlace = std::string().capacity();
    return text.capacity() > inPlace ? blockOf(text.capacity() + 1) : 0;
}

/// What a copy of a text takes besides its own object, which has room for the text alone.
inline std::uint64_t heapOfCopy(const std::string& text) {
    static const std::size_t inPlace = std::string().capacity();
    return text.size() > inPlace ? blockOf(text.size() + 1) : 0;
}

/// What an array takes besides its own object.
template <class T>
std::uint64_t heapOf(const std::vector<T>& items) {
    return blockOf(items.capacity() * sizeof(T));
}

/// Counts what the labels of one payload take against `kMaxPayloadLabelBytes`. Once a label does
/// not fit, it and every label after it are left out, and those after it are not built at all.
/// Where `room`, the labels of the process, has no room for what the labels take so far, the
/// labels after are not built either, since the payload's labels are then to be left out as a
/// whole (`lackedRoom`). One thread at a time.
class LabelAllowance {
public:
    explicit LabelAllowance(std::uint64_t limit = kMaxPayloadLabelBytes,
                            const base::concurrency::MemoryBudget* room = nullptr)
        : _limit(limit), _room(room) {}

    /// Whether a label was refused already, so that the next is to be left out unbuilt.
    bool isSpent() const { return _refused > 0 || _refusedShared || _lackedRoom; }

    /// Whether a label that takes `bytes` may be kept: if so, they are counted.
    bool take(std::uint64_t bytes);

    /// Whether a text that the labels after share may be kept, counted once for all of them: if
    /// so, it is counted, and what it takes is returned; if not, no label after is built.
    std::optional<std::uint64_t> takeShared(const base::container::SharedText& text);

    /// Whether the room of the process lacked what the labels took, so that some were not built.
    bool lackedRoom() const { return _lackedRoom; }

    /// Announces `count` labels to come, of a chunk or a group, by which `lacked` judges what those
    /// not built would take.
    void expect(std::uint64_t count) { _expected += count; }

    /// Says that `count` labels to come are to be built, each of which keeps its record at least,
    /// and whose images take `imageBytes` together, as laid out before any is drawn. Where the room
    /// of the process lacks that much for them, within what the payload's labels may still take,
    /// it lacks room already, and none of them is built.
    void expectKept(std::uint64_t count, std::uint64_t imageBytes = 0);

    /// The room that the payload's labels lack, found when the room of the process could not take
    /// one of them: what those before took, the label that found none, and for each label announced
    /// after it, which were not built, what those kept before took on average (its record where
    /// none was), up to what the payload's labels may take.
    /// A payload asked for again once that room is free finds, if it lacks more, how much more;
    /// judged by the one label alone, a tile of many labels was asked for again each time a label's
    /// worth of room came, and lacked it again.
    std::uint64_t lacked() const { return _lacked; }

    /// How many labels go once the room of the process lacked what they took: those kept before,
    /// which go with the rest, the label that found none and those left out after it unbuilt.
    std::uint64_t leftOutForRoom() const { return _kept + _unbuilt; }

    /// Counts a label left out without being built, for the payload's bound unless for want of
    /// room.
    void leaveOut() { _countRefused(); }

    std::uint64_t taken() const { return _taken; }

    /// Counts that the label to be taken next asked the room of the process, while it was built,
    /// for `bytes` beyond what those before took: its images as they were laid out, before they
    /// were kept compact.
    void ask(std::uint64_t bytes) { _asked = std::max(_asked, _taken + std::min(bytes, _limit)); }
    /// The most that the labels asked of the room of the process at once while they were built,
    /// at least what they take: what reading them again takes of it.
    std::uint64_t asked() const { return std::max(_asked, _taken); }

    /// What the labels after may still take.
    std::uint64_t left() const { return _limit - std::min(_taken, _limit); }
    /// The same, and within the room that the labels of the process have left for them.
    std::uint64_t leftInRoom() const;

    /// One error line if any label was left out, which names the payload's `kind`.
    void report(const char* kind) const;

private:
    /// What `lacked` is where a label of `bytes` found no room.
    std::uint64_t _lackedWith(std::uint64_t bytes) const;
    /// Counts a label refused, for want of room once the room lacked, else for the payload's bound.
    void _countRefused() { ++(_lackedRoom ? _unbuilt : _refused); }

    std::uint64_t _limit;
    const base::concurrency::MemoryBudget* _room;
    std::uint64_t _taken = 0;
    std::uint64_t _kept = 0;
    std::uint64_t _refused = 0;
    std::uint64_t _unbuilt = 0;
    std::uint64_t _lacked = 0;
    std::uint64_t _asked = 0;
    std::uint64_t _expected = 0;
    std::uint64_t _judged = 0;
    bool _refusedShared = false;
    bool _lackedRoom = false;
};

/// Calls `visit` with the corners of each triangle of `indices`, a triangle list over `points`, as
/// doubles relative to its first corner: the second's and the third's offsets, x, y and z. Every
/// index is below the count of the points.
template <class Points, class Visit>
void forEachTriangle(const Points& points, std::span<const std::uint16_t> indices, Visit visit) {
    constexpr std::size_t kCorners = 3;
    for (std::size_t i = 0; i + kCorners <= indices.size(); i += kCorners) {
        const auto& a = points[indices[i]];
        const auto& b = points[indices[i + 1]];
        const auto& c = points[indices[i + 2]];
        visit(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y,
              static_cast<double>(c.x) - a.x, static_cast<double>(c.y) - a.y, a, b, c);
    }
}

/// What the triangles of `indices`, a triangle list over `points`, cover together seen from above,
/// each counted whole however they overlap. Every index is below the count of the points.
template <class Points>
double areaOf(const Points& points, std::span<const std::uint16_t> indices) {
    double twice = 0;
    forEachTriangle(points, indices,
                    [&twice](double ux, double uy, double vx, double vy, const auto&, const auto&,
                             const auto&) { twice += std::abs(ux * vy - vx * uy); });
    return twice / 2;
}

template <class Points>
double FillBudget::solidCover(const Points& points, std::span<const std::uint16_t> indices) const {
    double twice = 0;
    forEachTriangle(points, indices,
                    [this, &twice](double ux, double uy, double vx, double vy, const auto& a,
                                   const auto& b, const auto& c) {
                        const double uz = static_cast<double>(b.z) - a.z;
                        const double vz = static_cast<double>(c.z) - a.z;
                        // Twice the triangle's area seen from above, and twice its area seen from
                        // the side.
                        const double above = std::abs(ux * vy - vx * uy);
                        const double side = std::hypot(uy * vz - uz * vy, uz * vx - ux * vz);
                        twice += above + _wallReach * side;
                    });
    return twice / 2;
}

/// What the decoded images of one payload (a model's textures, a raster-mesh tile's) and the images
/// drawn for its labels' texts may take together: the one largest bitmap that any image may decode
/// to, 256 MiB, so that a payload of many images costs no more than one image at that bound. Its
/// count of textures and of labels is all that limits a payload otherwise (a tile's ids are bytes,
/// a model's chunks have no number, and labels come in chunks of up to 65,535). The models and
/// raster-mesh tiles that the map service and the tests write take a few kilobytes, and the
/// densest of its vector tiles draws its road names in a quarter of a megabyte.
inline constexpr std::uint64_t kPayloadImageBudget = image::kMaxBitmapBytes;

/// What a payload's picture takes among the pictures of the process, and whether it found no room
/// there.
struct PictureRoom {
    std::uint64_t bytes = 0;
    bool lacked = false;
};

/// Decodes the image file inside a payload, a picture of `kind`, at 16 bits a pixel if it has
/// colours. Null if it cannot be decoded. Before anything is decoded, it throws
/// `std::length_error` for a side longer than its kind's (`content::sideRefusal`); then the size
/// that its header claims is taken from `budget`, and past what is left it throws
/// `pastImageBudget`; then it is reserved among the pictures of the process, which it holds for as
/// long as its bitmap lives, and past what they may take it throws `content::budgetRefusal`; or,
/// given `room`, logs that line and answers null, so that the picture alone is left out of its
/// payload. `room` learns what the picture takes among the pictures, and whether it lacked it.
std::shared_ptr<image::ImageData> decodeTextureImage(Bytes file, image::BitmapBudget& budget,
                                                     content::PictureKind kind,
                                                     PictureRoom* room = nullptr);

/// What refuses a payload whose images, its textures and its labels' texts, have passed `budget`:
/// a `std::length_error` that names all that it took.
std::length_error pastImageBudget(const image::BitmapBudget& budget);

/// How the value of a tag is stored. Any other code has no value.
enum class ValueType : std::uint16_t {
    Int8 = 1,
    Int16 = 2,
    Int32 = 3,
    Int64 = 4,
    Float32 = 5,
    Float64 = 6,
    UInt8 = 7,
    UInt16 = 8,
    UInt32 = 9,
    UInt64 = 10,
    String = 11,
};

/// Reads the values of tags.
struct SearializationUtils {
    /// Converts to `T`, which is `float`, `int` or `std::string`. No value gives `T()`.
    template <class T>
    static T readValue(ValueType type, ByteArray& bytes);

    static void skipValue(ValueType type, ByteArray& bytes);
};

}  // namespace orvex::geometry::serialization
