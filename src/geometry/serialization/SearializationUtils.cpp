/*
 * Takes raw bytes, tagged values and pictures out of a payload, and keeps the budgets that bound
 * what one payload may draw, make or keep. Every read of a length-prefixed text goes through
 * takeBytes, which moves the cursor and returns a view into the payload instead of a copy. The
 * budgets share one pattern: take either counts a part and answers true or records the refusal,
 * and report later writes a single line if something was refused. DrawBudget, VertexBudget and
 * FillBudget go on accepting smaller parts after a refusal, while LabelAllowance stays closed
 * after its first.
 */
#include "geometry/serialization/SearializationUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "common/Log.h"
#include "common/StringUtils.h"
#include "content/Bitmaps.h"
#include "math/Truncate.h"
#include "scene/node/camera/ICamera.h"

namespace orvex::geometry::serialization {
namespace {

using common::StringUtils;

// The text is a 16-bit length and then that many bytes, without a terminator. The view points into
// the payload, so it must not outlive the payload's buffer.
std::string_view takeText(ByteArray& bytes) {
    const Bytes text = takeBytes(bytes, bytes.readUint16());
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

/// Calls `visit` with the value in the type that it is stored in, if there is one.
template <class Visit>
void visitValue(ValueType type, ByteArray& bytes, Visit visit) {
    // There is no default on purpose of the contract: an unlisted code reads no bytes and never
    // calls visit, so the cursor stays where it was.
    switch (type) {
        case ValueType::Int8:
            return visit(bytes.readInt8());
        case ValueType::Int16:
            return visit(bytes.readInt16());
        case ValueType::Int32:
            return visit(bytes.readInt32());
        case ValueType::Int64:
            return visit(bytes.readInt64());
        case ValueType::Float32:
            return visit(bytes.readFloat32());
        case ValueType::Float64:
            return visit(bytes.readFloat64());
        case ValueType::UInt8:
            return visit(bytes.readUint8());
        case ValueType::UInt16:
            return visit(bytes.readUint16());
        case ValueType::UInt32:
            return visit(bytes.readUint32());
        case ValueType::UInt64:
            return visit(bytes.readUint64());
        case ValueType::String:
            return visit(takeText(bytes));
    }
}

template <class To, class From>
To convert(From value) {
    constexpr bool fromText = std::is_same_v<From, std::string_view>;
    constexpr bool toText = std::is_same_v<To, std::string>;
    if constexpr (fromText && toText) {
        return To(value);
    } else if constexpr (fromText) {
        // Text becomes a number by way of double, and this second call then picks the branch for a
        // double, so text and stored floating-point values are converted to int alike.
        return convert<To>(StringUtils::ToDouble(std::string(value)));
    } else if constexpr (toText) {
        return StringUtils::ToString(value);
    } else if constexpr (std::is_integral_v<To> && std::is_floating_point_v<From>) {
        // A plain cast of a floating-point value that the integer type cannot hold is undefined
        // behaviour, hence the helper.
        return math::truncateTo<To>(value);
    } else {
        // Wider integers are narrowed without a range check: a UInt32 of 4294967295 read as int
        // gives -1.
        return static_cast<To>(value);
    }
}

}  // namespace

Bytes takeBytes(ByteArray& bytes, std::uint64_t count) {
    // An end beyond 32 bits must stay beyond the array, and not wrap round into it.
    constexpr std::uint64_t kFarthest = std::numeric_limits<std::uint32_t>::max();
    // Fetched before the cursor moves, because the span must start at the old position.
    const std::uint8_t* first = bytes.getConstBuffer();
    // Moving the cursor is also the length check, so it has to come before the span is returned.
    // At position 100, a count of 4294967295 would wrap to 99 in 32 bits; clamped, it asks for
    // position 4294967295 instead.
    bytes.setPosition(static_cast<std::uint32_t>(std::min(bytes.getPosition() + count, kFarthest)));
    return {first, count};
}

ByteArray viewOf(Bytes bytes) {
    // The const is cast away only to construct the array. Writing through the result would change
    // the payload itself, and the payload's bytes must outlive it.
    return ByteArray(const_cast<std::uint8_t*>(bytes.data()),
                     static_cast<std::uint32_t>(bytes.size()), /*external=*/true);
}

std::shared_ptr<image::ImageData> decodeTextureImage(Bytes file, image::BitmapBudget& budget,
                                                     content::PictureKind kind, PictureRoom* room) {
    const ByteArray bytes = viewOf(file);
    const auto header = content::readImageHeader(bytes);
    if (!header) {
        return nullptr;
    }
    if (std::string refusal = content::sideRefusal(*header, kind); !refusal.empty()) {
        throw std::length_error(std::move(refusal));
    }
    // What is taken here is not given back if the reservation or the decoding below fails.
    if (!budget.take(*header)) {
        throw pastImageBudget(budget);
    }
    auto share = content::reservePicture(*header, /*packed=*/true);
    // Filled in before either refusal below, so the caller learns the size even when the answer is
    // null. An unreadable header or an earlier throw leaves it untouched.
    if (room) {
        *room = {.bytes = content::pictureBytes(*header, /*packed=*/true), .lacked = !share};
    }
    if (!share && room) {
        common::log2Error(common::kCoreTag, "%s", content::budgetRefusal(*header, kind).c_str());
        return nullptr;
    }
    if (!share) {
        throw std::length_error(content::budgetRefusal(*header, kind));
    }
    const auto bitmap = content::decodeBitmap(bytes, *header);
    const auto packed = bitmap ? content::packBitmap(*bitmap) : nullptr;
    // The share travels with the bitmap that is returned, the packed one if there is one and the
    // decoded one otherwise.
    return content::keepingShare(packed ? packed : bitmap, std::move(*share));
}

std::length_error pastImageBudget(const image::BitmapBudget& budget) {
    return std::length_error(StringUtils::StringWithUtf8Format(
        "the images of a payload take %llu bytes or more, past the %llu that one may take",
        static_cast<unsigned long long>(budget.taken()),
        static_cast<unsigned long long>(budget.limit())));
}

bool DrawBudget::take(std::uint64_t count) {
    // The units must be held before parts are taken, since the limit grows with them. With 300
    // held the limit is 1200: after 1000 drawn, a part of 300 is refused, yet a later one of 200
    // still fits exactly.
    if (_drawn + count > _held * kMaxDrawOverlap) {
        ++_refused;
        _refusedUnits += count;
        return false;
    }
    _drawn += count;
    return true;
}

void DrawBudget::report(const char* kind) const {
    if (_refused > 0) {
        common::log2Error(common::kCoreTag,
                          "a %s draws its %llu %s at most %llu times: %llu %s of %llu %s are left "
                          "out, and the rest draw %llu",
                          kind, static_cast<unsigned long long>(_held), _units,
                          static_cast<unsigned long long>(kMaxDrawOverlap),
                          static_cast<unsigned long long>(_refused), _parts,
                          static_cast<unsigned long long>(_refusedUnits), _units,
                          static_cast<unsigned long long>(_drawn));
    }
}

bool VertexBudget::take(std::uint64_t count) {
    // A payload of 1000 bytes may make 4000 vertices. With a length of 0 nothing is refused, but
    // the vertices are still counted for taken.
    if (_payloadBytes > 0 && _taken + count > _payloadBytes * kMaxVerticesPerByte) {
        ++_refused;
        _refusedVertices += count;
        return false;
    }
    _taken += count;
    return true;
}

void VertexBudget::report(const char* kind) const {
    if (_refused > 0) {
        common::log2Error(common::kCoreTag,
                          "the lines, polygons and walls of a %s may make %llu vertices for each "
                          "of its %llu bytes: %llu that would make %llu are left out, and the "
                          "rest make %llu",
                          kind, static_cast<unsigned long long>(kMaxVerticesPerByte),
                          static_cast<unsigned long long>(_payloadBytes),
                          static_cast<unsigned long long>(_refused),
                          static_cast<unsigned long long>(_refusedVertices),
                          static_cast<unsigned long long>(_taken));
    }
}

std::uint64_t LabelAllowance::_lackedWith(std::uint64_t bytes) const {
    const std::uint64_t found = _taken + bytes;
    const std::uint64_t most = std::max(_limit, found);
    const std::uint64_t after = _expected > _judged ? _expected - _judged : 0;
    // Each label after as those kept took on average, or its record where none was kept: the one
    // that found no room may be far larger than the rest. Counted so that it cannot wrap round.
    const std::uint64_t each =
        _kept > 0 ? std::max<std::uint64_t>(1, _taken / _kept) : kLabelRecordBytes;
    // With 40000 bytes taken by 4 labels, a label of 50000 that found no room and 5 still to come,
    // this gives 90000 + 5 * 10000 = 140000. The division caps the estimate at the payload's
    // limit.
    return found + std::min(after, (most - found) / each) * each;
}

bool LabelAllowance::take(std::uint64_t bytes) {
    // Counted before any test, so that _lackedWith does not include this label among those still
    // to come.
    ++_judged;
    // The payload's own limit is judged before the room of the process, so a label too large for
    // the payload is never reported as a lack of room.
    if (isSpent() || bytes > _limit - std::min(_taken, _limit)) {
        _countRefused();
        return false;
    }
    if (_room && !_room->hasRoomFor(_taken + bytes)) {
        // From here on isSpent is true, so _lacked keeps the estimate of this first failure and
        // later labels count as unbuilt.
        _lackedRoom = true;
        _lacked = _lackedWith(bytes);
        ++_unbuilt;
        return false;
    }
    _taken += bytes;
    ++_kept;
    return true;
}

void LabelAllowance::expectKept(std::uint64_t count, std::uint64_t imageBytes) {
    if (!_room || isSpent()) {
        return;
    }
    // Dividing first keeps the product from overflowing. With 2 MiB left, 512 records fit: 600
    // labels are judged as all that is left, 100 as 409600 bytes. Nothing is added to _taken here.
    const std::uint64_t records =
        count > left() / kLabelRecordBytes ? left() : count * kLabelRecordBytes;
    const std::uint64_t least = std::min(left(), records + imageBytes);
    if (least > 0 && !_room->hasRoomFor(_taken + least)) {
        _lackedRoom = true;
        _lacked = _taken + least;
    }
}

std::uint64_t LabelAllowance::leftInRoom() const {
    if (!_room) {
        return left();
    }
    // What the thread's room, the view that the payload is read for, has free.
    const std::uint64_t free = _room->freeFor(base::concurrency::MemoryBudget::currentRoom());
    // The room does not yet know of _taken, so it is subtracted here: 500000 free with 200000
    // taken leaves 300000. The comparison prevents an unsigned wrap.
    return std::min(left(), free > _taken ? free - _taken : 0);
}

std::optional<std::uint64_t> LabelAllowance::takeShared(const base::container::SharedText& text) {
    if (text.empty()) {
        // Zero is a success that costs nothing, even once the allowance is spent; only nullopt
        // means refusal.
        return 0;
    }
    // The string and the counts that share it are one block.
    const std::uint64_t bytes =
        blockOf(sizeof(std::string) + 2 * sizeof(std::uint32_t) + sizeof(void*)) +
        heapOf(text.str());
    if (isSpent() || bytes > left()) {
        // Blames the payload's limit only if the room was not already lacking, which keeps report
        // silent about labels lost for want of room.
        _refusedShared = !_lackedRoom;
        return std::nullopt;
    }
    if (_room && !_room->hasRoomFor(_taken + bytes)) {
        _lackedRoom = true;
        _lacked = _taken + bytes;
        return std::nullopt;
    }
    _taken += bytes;
    return bytes;
}

void LabelAllowance::report(const char* kind) const {
    if (_refused > 0 || _refusedShared) {
        common::log2Error(common::kCoreTag,
                          "the labels of a %s may take %llu bytes: %llu labels are left out, and "
                          "the %llu kept take %llu",
                          kind, static_cast<unsigned long long>(_limit),
                          static_cast<unsigned long long>(_refused),
                          static_cast<unsigned long long>(_kept),
                          static_cast<unsigned long long>(_taken));
    }
}

// _limit is computed from _tileArea, so _tileArea must stay declared before it. A side of 4096
// with a cover of 12 allows 201326592 square units; a zero or non-finite area allows everything.
FillBudget::FillBudget(double tileSide, double maxCover, const char* parts)
    : _tileArea(tileSide * tileSide),
      _maxCover(maxCover),
      _parts(parts),
      _limit(std::isfinite(_tileArea) && _tileArea > 0 ? _tileArea * maxCover
                                                       : std::numeric_limits<double>::infinity()) {}

// Stores how far, in units of the points, the ground hidden behind a wall reaches per metre of
// height. If the tangent were 2 at 1.5 units a metre, the reach would be 3, and a wall 10 units
// long and 4 m high would cover 120.
void FillBudget::countWalls(double unitsPerMetre) {
    const double reach = std::tan(scene::node::camera::kSteepestMapTilt) * unitsPerMetre;
    _wallReach = std::isfinite(reach) && reach > 0 ? reach : 0;
}

bool FillBudget::take(double area) {
    // Unbounded fills are not counted either, so covered stays 0 for them.
    if (std::isinf(_limit)) {
        return true;
    }
    // Not a number, from points that are not, is refused with the rest.
    if (!(_taken + area <= _limit)) {
        ++_refused;
        _refusedArea += area;
        return false;
    }
    _taken += area;
    return true;
}

double FillBudget::covered() const {
    return _tileArea > 0 ? _taken / _tileArea : 0;
}

void FillBudget::report(const char* kind) const {
    // A refusal needs a finite limit, which in turn needs a positive tile area, so the division
    // below never meets zero.
    if (_refused > 0) {
        common::log2Error(
            common::kCoreTag,
            "a %s's %s may cover it %.0f times over: %llu %s that cover it %.1f times are left "
            "out, and the rest cover it %.1f times",
            kind, _parts, _maxCover, static_cast<unsigned long long>(_refused), _parts,
            _refusedArea / _tileArea, covered());
    }
}

template <class T>
T SearializationUtils::readValue(ValueType type, ByteArray& bytes) {
    // Stays the answer when the code has no value, since the visitor is then never called.
    T result{};
    visitValue(type, bytes, [&](auto value) { result = convert<T>(value); });
    return result;
}

// The template's body is visible only in this source file, so another result type needs its own
// line here or it will not link.
template float SearializationUtils::readValue<float>(ValueType, ByteArray&);
template int SearializationUtils::readValue<int>(ValueType, ByteArray&);
template std::string SearializationUtils::readValue<std::string>(ValueType, ByteArray&);

// Shares visitValue with readValue, so both move the cursor by the same number of bytes, a text's
// length prefix included.
void SearializationUtils::skipValue(ValueType type, ByteArray& bytes) {
    visitValue(type, bytes, [](auto) {});
}

}  // namespace orvex::geometry::serialization
