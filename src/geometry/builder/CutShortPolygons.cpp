/*
 * Remembers clipping results in a least-recently-used cache: a list in order of use owns the
 * entries, and a map leads from a key's digest to its place in that list. Looking up and storing
 * build the same byte key, outside the lock, and then take the one mutex. List, map and byte count
 * change together under it, so they agree whenever it is free.
 */
#include "geometry/builder/CutShortPolygons.h"

#include <algorithm>
#include <cstring>

namespace orvex::geometry::polygon::processing {

namespace {

template <class T>
void appendBytes(std::vector<std::byte>& bytes, std::span<const T> values) {
    const auto* first = reinterpret_cast<const std::byte*>(values.data());
    bytes.insert(bytes.end(), first, first + values.size_bytes());
}

}  // namespace

CutShortPolygons& CutShortPolygons::process() {
    static CutShortPolygons polygons;
    return polygons;
}

// Counts contents, not spare capacity or map nodes. A stored entry is not changed, so its removal
// takes off what its arrival added.
std::size_t CutShortPolygons::Entry::bytes() const {
    return sizeof(Entry) + key.size() + indices.size() * sizeof(std::uint16_t);
}

std::vector<std::byte> CutShortPolygons::_keyOf(
    std::span<const math::algebra::Vector2T<float>> points,
    std::span<const std::uint16_t> ringSizes, std::uint64_t allowed) {
    std::vector<std::byte> key;
    // One ring of four points makes 8 + 2 + 32 = 42 bytes.
    key.reserve(sizeof(allowed) + ringSizes.size_bytes() + 2 * sizeof(float) * points.size());
    appendBytes(key, std::span<const std::uint64_t>(&allowed, 1));
    appendBytes(key, ringSizes);
    // Copying x and y singly keeps the key free of whatever layout the vector type has.
    for (const auto& point : points) {
        const float xy[] = {point.x, point.y};
        appendBytes(key, std::span<const float>(xy));
    }
    return key;
}

std::uint64_t CutShortPolygons::_digestOf(std::span<const std::byte> key) {
    // FNV-1a, 64 bits. A digest only finds the entry: the key itself is compared.
    std::uint64_t digest = 0xCBF29CE484222325u;
    for (const std::byte byte : key) {
        digest = (digest ^ static_cast<std::uint8_t>(byte)) * 0x100000001B3u;
    }
    return digest;
}

bool CutShortPolygons::find(std::span<const math::algebra::Vector2T<float>> points,
                            std::span<const std::uint16_t> ringSizes, std::uint64_t allowed,
                            std::vector<std::uint16_t>& indices, std::uint64_t& steps) {
    const std::vector<std::byte> key = _keyOf(points, ringSizes, allowed);
    const std::uint64_t digest = _digestOf(key);
    const std::lock_guard lock(_mutex);
    const auto found = _byDigest.find(digest);
    // Another polygon with the same digest counts as a miss, so a collision costs time but gives
    // no wrong triangles.
    if (found == _byDigest.end() || found->second->key != key) {
        return false;
    }
    // Splicing moves the list node itself, so the iterator held in the map stays valid.
    _entries.splice(_entries.begin(), _entries, found->second);
    indices.assign(found->second->indices.begin(), found->second->indices.end());
    steps = found->second->steps;
    ++_reused;
    return true;
}

void CutShortPolygons::keep(std::span<const math::algebra::Vector2T<float>> points,
                            std::span<const std::uint16_t> ringSizes, std::uint64_t allowed,
                            std::span<const std::uint16_t> indices, std::uint64_t steps) {
    Entry entry{.key = _keyOf(points, ringSizes, allowed),
                .indices = {indices.begin(), indices.end()},
                .steps = steps};
    entry.digest = _digestOf(entry.key);
    const std::size_t bytes = entry.bytes();
    // Checked before the eviction below, which would otherwise empty the cache for an entry that
    // cannot fit.
    if (bytes > _heldBytes) {
        return;
    }
    const std::lock_guard lock(_mutex);
    // The old entry must go first, because `emplace` would leave its iterator in place.
    if (const auto old = _byDigest.find(entry.digest); old != _byDigest.end()) {
        // The same polygon, kept by another worker meanwhile, or another of the same digest.
        _held -= old->second->bytes();
        _entries.erase(old->second);
        _byDigest.erase(old);
    }
    while (!_entries.empty() && _held + bytes > _heldBytes) {
        _held -= _entries.back().bytes();
        // The digest is read from the entry, so this comes before the entry is destroyed.
        _byDigest.erase(_entries.back().digest);
        _entries.pop_back();
    }
    _entries.push_front(std::move(entry));
    _byDigest.emplace(_entries.front().digest, _entries.begin());
    _held += bytes;
}

std::uint64_t CutShortPolygons::reused() const {
    const std::lock_guard lock(_mutex);
    return _reused;
}

std::size_t CutShortPolygons::size() const {
    const std::lock_guard lock(_mutex);
    return _entries.size();
}

}  // namespace orvex::geometry::polygon::processing
