/*
 * Hashes the keys of the glyph caches, counts the memory of their bitmaps and keeps the glyphs
 * that failed. The failures lie in one map behind a lock, which each lookup and each addition
 * takes for its whole length.
 */
#include "geometry/font/GlyphCache.h"

namespace orvex::geometry::font {
namespace {

std::size_t hashOf(std::initializer_list<std::size_t> parts) {
    constexpr std::size_t kMultiplier = 1000003;
    std::size_t hash = 0;
    for (const std::size_t part : parts) {
        // The multiplier makes order count: {1, 2} gives 1000005, {2, 1} gives 2000007. Overflow
        // wraps harmlessly.
        hash = hash * kMultiplier + part;
    }
    return hash;
}

std::size_t bytesOf(const std::shared_ptr<const GlyphBitmap>& bitmap) {
    return bitmap ? sizeof(GlyphBitmap) + bitmap->pixels.size() : 0;
}

}  // namespace

std::size_t GlyphKey::hash() const noexcept {
    return hashOf({static_cast<std::size_t>(stroke), static_cast<std::size_t>(width),
                   static_cast<std::size_t>(height), static_cast<std::size_t>(character)});
}

std::size_t DrawnGlyphKey::hash() const noexcept {
    return hashOf({static_cast<std::size_t>(stroke), static_cast<std::size_t>(width),
                   static_cast<std::size_t>(height), glyph});
}

std::size_t bytesOf(const FT_GlyphPair& pair) {
    const std::size_t fill = bytesOf(pair.fill);
    // One bitmap may serve as both; two empty pointers are equal too, and give 0.
    return pair.outline == pair.fill ? fill : fill + bytesOf(pair.outline);
}

std::optional<RenderedGlyph> FailedGlyphs::find(const DrawnGlyphKey& key) const {
    const std::lock_guard guard(_lock);
    const auto found = _glyphs.find(key);
    if (found == _glyphs.end()) {
        return std::nullopt;
    }
    RenderedGlyph glyph = found->second;
    // Only the copy is cleared.
    glyph.points = 0;
    glyph.rasterised = 0;
    glyph.composed = 0;
    return glyph;
}

void FailedGlyphs::add(const DrawnGlyphKey& key, const RenderedGlyph& glyph) {
    const std::lock_guard guard(_lock);
    // The first failure stays if two threads add the same key.
    _glyphs.try_emplace(key, glyph);
}

}  // namespace orvex::geometry::font
