#include "geometry/font/GlyphCache.h"

#include <mutex>
#include <utility>

namespace orvex::geometry::font {
namespace {

std::size_t bytesOf(const std::shared_ptr<const GlyphBitmap>& bitmap) {
    return bitmap ? sizeof(GlyphBitmap) + bitmap->pixels.size() : 0;
}

std::size_t bytesOf(const RenderedGlyph& glyph) {
    return sizeof(GlyphKey) + sizeof glyph + bytesOf(glyph.pair.fill) + bytesOf(glyph.pair.outline);
}

}  // namespace

std::size_t GlyphCache::Hash::operator()(const GlyphKey& key) const noexcept {
    constexpr std::size_t kMultiplier = 1000003;
    std::size_t hash = 0;
    for (const int part : {key.stroke, key.width, key.height, static_cast<int>(key.character)}) {
        hash = hash * kMultiplier + static_cast<std::size_t>(part);
    }
    return hash;
}

std::optional<RenderedGlyph> GlyphCache::find(const GlyphKey& key) {
    const std::lock_guard guard(_lock);
    if (const auto found = _young.find(key); found != _young.end()) {
        return found->second;
    }
    if (auto node = _old.extract(key)) {
        _youngBytes += bytesOf(node.mapped());
        return _young.insert(std::move(node)).position->second;
    }
    return std::nullopt;
}

void GlyphCache::add(const GlyphKey& key, const RenderedGlyph& glyph) {
    Generation dropped;  // Freed after the lock is released.
    const std::lock_guard guard(_lock);
    if (_youngBytes >= _generationBytes) {
        dropped = std::exchange(_old, std::exchange(_young, {}));
        _youngBytes = 0;
    }
    if (_young.try_emplace(key, glyph).second) {
        _youngBytes += bytesOf(glyph);
    }
}

}  // namespace orvex::geometry::font
