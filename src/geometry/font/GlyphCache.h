#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "base/concurrency/Spinlock.h"
#include "geometry/font/Glyph.h"

namespace orvex::geometry::font {

/// All that decides how a character of one face looks.
struct GlyphKey {
    wchar_t character = 0;
    int width = 0;
    int height = 0;
    int stroke = 0;

    bool operator==(const GlyphKey&) const = default;
    std::size_t hash() const noexcept;
};

/// All that decides how a glyph of one face is drawn. Several characters may share a glyph.
struct DrawnGlyphKey {
    std::uint32_t glyph = 0;  ///< Its index in the face.
    int width = 0;
    int height = 0;
    int stroke = 0;

    bool operator==(const DrawnGlyphKey&) const = default;
    std::size_t hash() const noexcept;
};

/// What a face makes of a `GlyphKey`.
struct RenderedGlyph {
    bool exists = false;  ///< Whether the face has the character at all.
    int advance = 0;
    FaceVerticalLimits limits;
    /// What FreeType loaded and drew for it: the points of its outline or of its colour layers.
    std::size_t points = 0;
    FT_GlyphPair pair;  ///< Empty if the character could not be rasterised.
    /// Whether it was not drawn because its bitmaps would take more than the run had left. That
    /// depends on the run, so such a glyph is never cached.
    bool isOverBudget = false;
    /// What FreeType's rasteriser did to draw it now, as `rasterWorkOf` measures it; 0 for one that
    /// was drawn before.
    std::uint64_t rasterised = 0;
    /// Whether it was not drawn because the rasteriser would do more for it than the run had left.
    /// That depends on the run too, so it is not cached either.
    bool isOverRasterBudget = false;
    /// What FreeType composed or decoded to draw it now in colour, as
    /// `FontCost::kMaxColorComposeWork` counts it; 0 for one that was drawn before.
    std::uint64_t composed = 0;
    /// Whether it was not drawn because FreeType would compose more for it than the run had left.
    /// Not cached either.
    bool isOverComposeBudget = false;
};

/// The bytes that a glyph's bitmaps take, each counted once.
std::size_t bytesOf(const FT_GlyphPair& pair);

/// What `budget` has left after `spent`, which may be more: never less than 0.
constexpr std::size_t leftOf(std::size_t budget, std::size_t spent) {
    return budget - std::min(budget, spent);
}

/// The finished glyphs of one face, by `Key`. A map repeats a few hundred characters in a few
/// sizes, so nearly all text is laid out from here without touching FreeType. Safe on any thread.
///
/// It holds two generations. When the young one is full the old one is dropped whole, and a glyph
/// that is used in between moves up; so it approximates least-recently-used without a list.
template <class Key>
class GlyphCacheOf {
public:
    static constexpr std::size_t kDefaultGenerationBytes = 4 * 1024 * 1024;

    explicit GlyphCacheOf(std::size_t generationBytes = kDefaultGenerationBytes)
        : _generationBytes(generationBytes) {}

    std::optional<RenderedGlyph> find(const Key& key) {
        const std::lock_guard guard(_lock);
        if (const auto found = _young.find(key); found != _young.end()) {
            return found->second;
        }
        if (auto node = _old.extract(key)) {
            _youngBytes += _bytesOf(node.mapped());
            return _young.insert(std::move(node)).position->second;
        }
        return std::nullopt;
    }

    void add(const Key& key, const RenderedGlyph& glyph) {
        Generation dropped;  // Freed after the lock is released.
        const std::lock_guard guard(_lock);
        if (_youngBytes >= _generationBytes) {
            dropped = std::exchange(_old, std::exchange(_young, {}));
            _youngBytes = 0;
        }
        if (_young.try_emplace(key, glyph).second) {
            _youngBytes += _bytesOf(glyph);
        }
    }

private:
    struct Hash {
        std::size_t operator()(const Key& key) const noexcept { return key.hash(); }
    };
    using Generation = std::unordered_map<Key, RenderedGlyph, Hash>;

    static std::size_t _bytesOf(const RenderedGlyph& glyph) {
        return sizeof(Key) + sizeof glyph + bytesOf(glyph.pair);
    }

    const std::size_t _generationBytes;
    /// Against the reader workers, which lay out label text while the frame thread does too.
    base::concurrency::Spinlock _lock;
    Generation _young;
    Generation _old;
    std::size_t _youngBytes = 0;
};

/// The glyphs of one face that FreeType failed to load or draw, or that a bound refused, each at
/// the size and outline at which it failed, with what the failure gave. A failure may have cost all
/// that the bounds allow, so none is tried again, for as long as the face is open: unlike the
/// caches, this drops nothing. It holds no bitmaps, and grows only by what was tried once. Safe on
/// any thread.
class FailedGlyphs {
public:
    /// Stands for every outline of a glyph that failed to load, which does not depend on it.
    static constexpr int kAnyStroke = -1;

    /// What the glyph gave when it failed, with nothing counted: it costs nothing more.
    std::optional<RenderedGlyph> find(const DrawnGlyphKey& key) const;
    void add(const DrawnGlyphKey& key, const RenderedGlyph& glyph);

private:
    struct Hash {
        std::size_t operator()(const DrawnGlyphKey& key) const noexcept { return key.hash(); }
    };

    mutable base::concurrency::Spinlock _lock;
    std::unordered_map<DrawnGlyphKey, RenderedGlyph, Hash> _glyphs;
};

/// By character: what text asks for.
using GlyphCache = GlyphCacheOf<GlyphKey>;
/// By glyph: what is drawn, once for all the characters that share it.
using DrawnGlyphCache = GlyphCacheOf<DrawnGlyphKey>;

}  // namespace orvex::geometry::font
