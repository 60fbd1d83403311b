#pragma once

#include <cstddef>
#include <optional>
#include <unordered_map>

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
};

/// What a face makes of a `GlyphKey`.
struct RenderedGlyph {
    bool exists = false;  ///< Whether the face has the character at all.
    int advance = 0;
    FaceVerticalLimits limits;
    FT_GlyphPair pair;  ///< Empty if the character could not be rasterised.
};

/// The finished glyphs of one face. A map repeats a few hundred characters in a few sizes, so
/// nearly all text is laid out from here without touching FreeType. Safe on any thread.
///
/// It holds two generations. When the young one is full the old one is dropped whole, and a glyph
/// that is used in between moves up; so it approximates least-recently-used without a list.
class GlyphCache {
public:
    static constexpr std::size_t kDefaultGenerationBytes = 4 * 1024 * 1024;

    explicit GlyphCache(std::size_t generationBytes = kDefaultGenerationBytes)
        : _generationBytes(generationBytes) {}

    std::optional<RenderedGlyph> find(const GlyphKey& key);
    void add(const GlyphKey& key, const RenderedGlyph& glyph);

private:
    struct Hash {
        std::size_t operator()(const GlyphKey& key) const noexcept;
    };
    using Generation = std::unordered_map<GlyphKey, RenderedGlyph, Hash>;

    const std::size_t _generationBytes;
    /// Against the reader workers, which lay out label text while the frame thread does too.
    base::concurrency::Spinlock _lock;
    Generation _young;
    Generation _old;
    std::size_t _youngBytes = 0;
};

}  // namespace orvex::geometry::font
