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
#include "geometry/font/FtMemory.h"
#include "geometry/font/GlyphCache.h"

namespace orvex::geometry::font {

class FtCacheContext;

/// What one load of a glyph reaches: the glyph itself and every glyph that it is made of, at every
/// depth, each as often as it is used.
struct GlyphComponents {
    /// Saturates just past `FtCacheContext::kMaxGlyphComponents`.
    std::uint32_t count = 1;
    /// How many levels of composites the glyph is, 0 for a simple glyph.
    std::uint32_t depth = 0;
    /// How many of them have instructions, whose programs hinting runs. Saturates as `count`.
    std::uint32_t programs = 0;
};

/// How a glyph is loaded, by what it is made of.
enum class GlyphHinting : std::uint8_t { Hinted, Unhinted, Refused };

/// What a glyph is judged to be, once.
struct GlyphJudgement {
    GlyphHinting hinting = GlyphHinting::Hinted;
    /// How many glyph programs hinting it runs, in a face that has programs: one for each of it,
    /// its components and, in colour, its layers and theirs that has instructions; else none.
    std::uint32_t programs = 0;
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
    /// Whether FreeType hints its glyphs by running their programs. Guarded as `hasColor`.
    bool runsGlyphPrograms = false;
    /// Of the glyphs that the walks over composites have reached, by index. Guarded by the
    /// context's lock.
    std::unordered_map<FT_UInt, GlyphComponents> components;
    /// Of the glyphs that have been loaded to be drawn, each judged once. Guarded by the context's
    /// lock.
    std::unordered_map<FT_UInt, GlyphJudgement> hinting;
    GlyphCache glyphs;
    DrawnGlyphCache drawn;
};

/// The size of the em square, in pixels.
struct FtGlyphScaleInfo {
    int width = 0;
    int height = 0;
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
        /// How many glyph programs FreeType ran to hint it.
        std::size_t hinted = 0;
        /// Whether it was loaded without hinting because it has more components than were left.
        bool isUnhinted = false;
    };

    /// No bound on the bytes of a glyph's bitmaps but the longest side.
    static constexpr std::size_t kNoBudget = SIZE_MAX;

    /// The longest side that a glyph's bitmap may have, in pixels: what anything can show. A
    /// label's text must fit a page of the label atlas, 1024 pixels a side, and is refused past
    /// it. A GUI's text is drawn whole into an image of its own size, and packed into the GUI's one
    /// texture, which grows to hold it with no bound of its own; what bounds it is the longest side
    /// that the device takes, which Vulkan guarantees up to 4096, GLES 3 only up to 2048 and Metal
    /// up to 8192. The label atlas's 1024 alone would refuse what a face with an em of few units
    /// draws far outside it, such as a g of about 1250 x 1970 pixels at 20.
    static constexpr int kMaxGlyphSide = 4096;
    /// How many times its em a glyph may reach. A face may declare an em as small as 16 units,
    /// the least that the format allows, for drawings made on the usual grid of 2048.
    static constexpr int kMaxGlyphEms = 2048 / 16;
    /// The most outline points that FreeType may draw for one glyph, its colour layers together.
    /// FreeType holds at most 32767 in one outline; the glyphs of the bundled fonts have at most
    /// 1314.
    static constexpr std::size_t kMaxGlyphPoints = 1 << 16;

    /// The most glyph programs that FreeType may run to hint one glyph: one for each of the
    /// glyph, its components and theirs, and for a colour glyph its layers and theirs, that has
    /// instructions, each as often as it is used. FreeType runs each program for up to a million
    /// instructions, not each load, some 10 ms in Release and 23 ms under the sanitizers, so a
    /// glyph of a few bytes that uses one looping glyph thousands of times would take minutes, and
    /// one of 16 takes 0.16 s. The fonts here run 6 at most, for accented letters of up to 11
    /// glyphs four composites deep; the Hangul of a CJK font is made of three glyphs and runs one,
    /// the bundled emoji of up to 45 with their layers and run one, and the bundled text font runs
    /// none. A glyph of more is drawn without hinting, at a few microseconds a component. In a
    /// face without programs at all FreeType hints every glyph itself, at a cost that follows from
    /// its points, and nothing is counted.
    static constexpr std::size_t kMaxHintedComponents = 16;
    /// The most components that one glyph may have at all. Unhinted, FreeType still loads each of
    /// them, and a chain of composites that each use the next twice has twice as many at each
    /// link: under the sanitizers a glyph of 32,767 took the font target 28 s, where one of 8,191
    /// takes it 1.8 s and one of 10,000 2.8 s (0.02 s in Release). The fixtures here reach 9,001,
    /// and real composites 45, the bundled emoji with their layers.
    static constexpr std::size_t kMaxGlyphComponents = 10000;
    /// How deeply composites may nest in one glyph: the fonts here reach 4. FreeType recurses once
    /// for each level, and a chain of 20,000 overflows its stack.
    static constexpr std::uint32_t kMaxComponentDepth = 16;

    /// The longest side of a bitmap that a glyph may be drawn into at `scale`, with an outline
    /// `stroke` pixels wide. A font of a few bytes can draw far beyond that: an em of a few units
    /// and points far outside it, or a picture whose header claims gigabytes.
    static int maxGlyphSide(FtGlyphScaleInfo scale, int stroke);

    FtCacheContext() = default;
    FtCacheContext(const FtCacheContext&) = delete;
    FtCacheContext& operator=(const FtCacheContext&) = delete;
    ~FtCacheContext();

    /// After a failure, no face opens.
    bool initialize(const FontCacheOption& option);

    /// Frees the library, as the destructor does. No face or stroker of it may be left.
    void finalize();

    /// Empties FreeType's caches. Faces are opened again on demand.
    void resetCacheManager();

    /// Sets what runs when FreeType closes a face. It must not call the context.
    void setFuncFaceDelete(FaceDeleteFunction function);

    /// The face that is open under `name`, else a new one from `bytes`. Empty if those are no font,
    /// or one that has neither text nor emoji.
    std::shared_ptr<FaceDescriptor> lookupFaceInCache(
        const std::string& name, std::shared_ptr<const base::container::ByteArray> bytes);

    /// Closes a face that is being destroyed.
    void removeFaceFromCache(FaceDescriptor& face);

    /// 0 if the face lacks the character.
    FT_UInt lookupCharIndexInCache(FaceDescriptor& face, wchar_t character);
    /// Has no glyph on failure. A colour glyph is drawn as it is loaded, so one whose bitmap would
    /// take more than `budget` bytes is measured but not drawn. One that would run more than
    /// `hintable` glyph programs is loaded without hinting.
    CachedGlyph lookupGlyphInCache(FaceDescriptor& face, FtGlyphScaleInfo scale, FT_UInt index,
                                   std::size_t budget = kNoBudget,
                                   std::size_t hintable = kNoBudget);
    void returnGlyphToCache(FTC_Node node);

    /// The finished bitmaps of a character, from the face's cache if they were made before. The
    /// outline is drawn with the caller's `stroker`, and no lock is held meanwhile. Bitmaps that
    /// would take more than `budget` bytes together are measured before they are drawn, and not
    /// drawn: the glyph comes back `isOverBudget`, and is not cached. One that would have FreeType
    /// run more than `hintable` glyph programs is drawn without hinting, and not cached either.
    /// One made before comes back whatever its bytes and programs, since it costs nothing more.
    static RenderedGlyph renderGlyph(FaceDescriptor& face, const GlyphKey& key, FT_Stroker stroker,
                                     std::size_t budget = kNoBudget,
                                     std::size_t hintable = kNoBudget);

    /// What FreeType takes for this context's faces and glyphs.
    const FtMemory& memory() const { return _memory; }

    /// Empty on failure.
    Stroker createStroker();
    static void destroyStroker(FT_Stroker stroker);
    /// `radius` is in 64ths of a pixel.
    static void setStroke(FT_Stroker stroker, FT_Fixed radius);

private:
    /// Draws each glyph once, for every character that maps to it.
    RenderedGlyph _drawnGlyph(FaceDescriptor& face, const GlyphKey& key, FT_Stroker stroker,
                              std::size_t budget, std::size_t hintable);
    RenderedGlyph _rasterise(FaceDescriptor& face, const DrawnGlyphKey& key, FT_Stroker stroker,
                             std::size_t budget, std::size_t hintable);

    /// How glyph `index` of `face`, open as `ftFace`, is to be loaded: judged once, by its
    /// components and, in colour, those of its layers, before FreeType hints any of them. A glyph
    /// past a bound has one error line.
    static GlyphJudgement _hintingOf(FaceDescriptor& face, FT_Face ftFace, FT_UInt index);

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
    std::unordered_map<std::string, std::weak_ptr<FaceDescriptor>> _faces;
};

}  // namespace orvex::geometry::font
