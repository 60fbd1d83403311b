#pragma once

#include <ft2build.h>
#include FT_CACHE_H
#include FT_STROKER_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "base/container/ByteArray.h"
#include "geometry/font/FontCacheOption.h"
#include "geometry/font/FontCost.h"
#include "geometry/font/FtMemory.h"
#include "geometry/font/GlyphCache.h"

namespace orvex::geometry::font {

class FtCacheContext;

/// Where the faces of a context come from, which decides what FreeType may do for them.
enum class FaceOrigin : std::uint8_t {
    /// The fonts that the framework ships, drawn as their makers hinted them.
    BuiltIn,
    /// Everything else: the font endpoint's downloads, their copies in the disk cache and the
    /// host's. Only OpenType opens, and no glyph of it is hinted in any load, so that no program
    /// of the font runs.
    Outside,
};

/// An open font. Its renderers share it, and it keeps its context alive; when the last of them
/// goes, it leaves FreeType's caches. Its address is its face id there.
struct FaceDescriptor {
    FaceDescriptor(std::shared_ptr<FtCacheContext> context, std::string name,
                   std::shared_ptr<const base::container::ByteArray> bytes);
    ~FaceDescriptor();

    const std::shared_ptr<FtCacheContext> context;
    const std::string name;
    /// The whole file. FreeType reads it in place, and may reopen it at any time.
    const std::shared_ptr<const base::container::ByteArray> bytes;
    /// Guarded by the context's lock.
    bool hasColor = false;
    /// What its glyphs may cost, as judged so far. Guarded as `hasColor`.
    FontCost cost;
    GlyphCache glyphs;
    DrawnGlyphCache drawn;
    /// What failed, for as long as the face is open, whatever the caches above let go.
    FailedGlyphs failed;
};

/// The faces in which one renderer composes colour glyphs: each open face of its own again, in a
/// library of its own, so that FreeType composes a glyph's layers or decodes its picture outside
/// the lock of the face's context, and a thread that waits for that lock, such as the frame
/// thread opening a font, waits for no glyph being drawn. What FreeType takes for them is counted
/// with the face's context. For one thread at a time, as its renderer is.
class ColorFaces {
public:
    ColorFaces() = default;
    ColorFaces(const ColorFaces&) = delete;
    ColorFaces& operator=(const ColorFaces&) = delete;
    ~ColorFaces();

    /// Loads glyph `index` of `face` at `scale` with `flags`, as the context's caches would, into
    /// `glyph`, which the caller then owns. The face is opened the first time.
    FT_Error load(FaceDescriptor& face, FtGlyphScaleInfo scale, FT_UInt index, FT_Int32 flags,
                  FT_Glyph& glyph);

private:
    struct Opened {
        /// Keeps the memory that the library counts in.
        std::shared_ptr<FtCacheContext> context;
        /// Those that the face reads, which also tell a face from another at the same address.
        std::shared_ptr<const base::container::ByteArray> bytes;
        FT_Library library = nullptr;
        FT_Face face = nullptr;
    };
    static void _close(Opened& opened);

    std::unordered_map<const FaceDescriptor*, Opened> _faces;
};

/// One FreeType library with its caches of faces, sizes, character maps and glyph outlines. Held by
/// shared ownership, and safe on any thread once initialized.
class FtCacheContext final : public std::enable_shared_from_this<FtCacheContext> {
public:
    using FaceDeleteFunction = std::function<void(std::string name)>;

    struct StrokerDeleter {
        void operator()(FT_Stroker stroker) const { destroyStroker(stroker); }
    };
    /// For one thread at a time. It must not outlive its context.
    using Stroker = std::unique_ptr<FT_StrokerRec_, StrokerDeleter>;

    /// A glyph on loan from the cache, until `returnGlyphToCache`.
    struct CachedGlyph {
        FT_Glyph glyph = nullptr;
        FTC_Node node = nullptr;
        FaceVerticalLimits limits;  ///< At this glyph's size.
        std::size_t points = 0;     ///< Of its outline, or of its colour layers together.
        /// Whether a colour glyph was not drawn because its bitmap would take more than the budget.
        bool isOverBudget = false;
        /// What the rasteriser did to draw a colour glyph's layers as it was loaded.
        std::uint64_t rasterised = 0;
        /// Whether a colour glyph was not drawn because the rasteriser would do more for its
        /// layers than was left.
        bool isOverRasterBudget = false;
        /// What FreeType composed or decoded for a colour glyph as it was loaded.
        std::uint64_t composed = 0;
        /// Whether a colour glyph was not drawn because FreeType would compose more for it than
        /// was left.
        bool isOverComposeBudget = false;
        /// Whether `glyph` is the caller's own, composed in its `ColorFaces`, rather than on loan.
        bool isOwned = false;
    };

    /// No bound on the bytes of a glyph's bitmaps but the longest side.
    static constexpr std::size_t kNoBudget = SIZE_MAX;

    /// As `FontCost`'s.
    static constexpr std::size_t kMaxGlyphComponents = FontCost::kMaxGlyphComponents;

    FtCacheContext() = default;
    FtCacheContext(const FtCacheContext&) = delete;
    FtCacheContext& operator=(const FtCacheContext&) = delete;
    ~FtCacheContext();

    /// After a failure, no face opens. `origin` is that of every face that it will open.
    bool initialize(const FontCacheOption& option, FaceOrigin origin = FaceOrigin::Outside);

    /// Frees the library, as the destructor does. No face or stroker of it may be left.
    void finalize();

    /// Empties FreeType's caches. Faces are opened again on demand.
    void resetCacheManager();

    /// Sets what runs when FreeType closes a face. It must not call the context.
    void setFuncFaceDelete(FaceDeleteFunction function);

    /// The face that is open under `name`, else a new one from `bytes`. Empty if those are no font,
    /// or one that has neither text nor emoji, or, from outside, no OpenType font.
    std::shared_ptr<FaceDescriptor> lookupFaceInCache(
        const std::string& name, std::shared_ptr<const base::container::ByteArray> bytes);

    /// Closes a face that is being destroyed.
    void removeFaceFromCache(FaceDescriptor& face);

    /// 0 if the face lacks the character.
    FT_UInt lookupCharIndexInCache(FaceDescriptor& face, wchar_t character);
    /// Has no glyph on failure. A colour glyph is drawn as it is loaded, so one whose bitmap would
    /// take more than `budget` bytes is measured but not drawn, as is one whose layers would have
    /// the rasteriser do more than `rasterable`, or FreeType compose more than `composable`. A
    /// glyph that failed at a size before fails again at once, with no points. With `own`, a colour
    /// glyph is judged under the lock and composed in `own` after it, and comes back `isOwned`;
    /// without, it is composed under the lock, in the context's caches.
    CachedGlyph lookupGlyphInCache(FaceDescriptor& face, FtGlyphScaleInfo scale, FT_UInt index,
                                   std::size_t budget = kNoBudget,
                                   std::uint64_t rasterable = kNoBudget,
                                   std::uint64_t composable = kNoBudget, ColorFaces* own = nullptr);
    void returnGlyphToCache(FTC_Node node);

    /// The finished bitmaps of a character, from the face's cache if they were made before. The
    /// outline is drawn with the caller's `stroker`, and no lock is held meanwhile. Bitmaps that
    /// would take more than `budget` bytes together are measured before they are drawn, and not
    /// drawn: the glyph comes back `isOverBudget`, and is not cached. One whose bitmaps would have
    /// the rasteriser do more than `rasterable` is measured and not drawn, `isOverRasterBudget`,
    /// and not cached; one past `FontCost::kMaxGlyphRasterWork` is a glyph that fails, with one
    /// error line. A glyph that fails is remembered for the face, its size and its outline, and
    /// not loaded or drawn again. One made before comes back whatever its bytes and work, since it
    /// costs nothing more. A colour glyph that FreeType would compose more for than `composable`
    /// is not drawn, `isOverComposeBudget`, and not cached. A renderer passes its `own` faces, in
    /// which colour glyphs are composed outside the lock.
    static RenderedGlyph renderGlyph(FaceDescriptor& face, const GlyphKey& key, FT_Stroker stroker,
                                     std::size_t budget = kNoBudget,
                                     std::uint64_t rasterable = kNoBudget,
                                     std::uint64_t composable = kNoBudget,
                                     ColorFaces* own = nullptr);

    /// What FreeType takes for this context's faces and glyphs.
    const FtMemory& memory() const { return _memory; }

    /// Empty on failure.
    Stroker createStroker();
    static void destroyStroker(FT_Stroker stroker);
    /// `radius` is in 64ths of a pixel.
    static void setStroke(FT_Stroker stroker, FT_Fixed radius);

private:
    friend class ColorFaces;

    /// Draws each glyph once, for every character that maps to it.
    RenderedGlyph _drawnGlyph(FaceDescriptor& face, const GlyphKey& key, FT_Stroker stroker,
                              std::size_t budget, std::uint64_t rasterable,
                              std::uint64_t composable, ColorFaces* own);
    RenderedGlyph _rasterise(FaceDescriptor& face, const DrawnGlyphKey& key, FT_Stroker stroker,
                             std::size_t budget, std::uint64_t rasterable, std::uint64_t composable,
                             ColorFaces* own);

    static FT_Error _requestFace(FTC_FaceID id, FT_Library library, FT_Pointer, FT_Face* result);
    static void _onFaceClosed(void* face);

    /// The library's, which FreeType uses from any thread, with or without the lock.
    FtMemory _memory;

    /// Guards all below, against the reader workers, which rasterise while the frame thread lays
    /// out. Colour glyphs are composed under it, so waiters sleep rather than spin.
    std::mutex _mutex;
    FT_Library _library = nullptr;
    FTC_Manager _manager = nullptr;
    FTC_ImageCache _imageCache = nullptr;
    FTC_CMapCache _cmapCache = nullptr;
    FaceDeleteFunction _funcFaceDelete;
    FaceOrigin _origin = FaceOrigin::Outside;
    std::unordered_map<std::string, std::weak_ptr<FaceDescriptor>> _faces;
};

}  // namespace orvex::geometry::font
