#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/font/CffCharstring.h"

namespace orvex::geometry::font {

/// What one load of a glyph reaches: the glyph itself and every glyph that it is made of, at every
/// depth, each as often as it is used.
struct GlyphComponents {
    /// Saturates just past `FontCost::kMaxGlyphComponents`.
    std::uint32_t count = 1;
    /// How many levels of composites the glyph is, 0 for a simple glyph.
    std::uint32_t depth = 0;
};

/// What FreeType composes to draw a glyph in colour as it loads it: each layer over the glyph's
/// whole box, or a picture decoded whole.
struct ColorGlyphWork {
    bool isColor = false;
    /// Of the glyph's bitmap, in whole pixels.
    FT_BBox box{};
    /// Those of its layers that FreeType draws; 0 for a picture.
    std::uint64_t layers = 0;

    /// The layers' count times the box's pixels, or the picture's pixels; 0 if not in colour.
    std::uint64_t composed() const;
};

/// The size of the em square, in pixels.
struct FtGlyphScaleInfo {
    int width = 0;
    int height = 0;
};

/// What a font may cost: the bounds on what FreeType is asked to do for one face and one glyph,
/// and the judgements of a face's bytes against them, made before FreeType does the work. Bytes
/// from outside decide what a font holds; these decide what it may take to draw. A face from
/// outside runs no program of its own: it is loaded without hinting, so what FreeType does for it
/// follows from its outlines, which these bound. The glyph cache keeps one for each open face and
/// does the loads; this only reads what the font declares, and keeps what it has judged so that
/// each glyph is judged once. Guarded by the cache's lock.
class FontCost {
public:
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

    /// The most components that one glyph may have at all. Unhinted, FreeType still loads each of
    /// them, some 95 ns each in Release (`LoadAComposite` of bench/FontBench.cpp: 0.96 ms for one
    /// load of 10,000), and a chain of composites that each use the next twice has twice as many
    /// at each link: under the sanitizers a glyph of 32,767 took the font target 28 s, where one of
    /// 8,191 takes it 1.8 s and one of 10,000 2.8 s. The fixtures here reach 9,001, and real
    /// composites 45, the bundled emoji with their layers.
    static constexpr std::size_t kMaxGlyphComponents = 10000;
    /// How deeply composites may nest in one glyph: the fonts here reach 4. FreeType recurses once
    /// for each level, and a chain of 20,000 overflows its stack.
    static constexpr std::uint32_t kMaxComponentDepth = 16;

    /// The most work that FreeType may do to run a CFF glyph's charstring, as
    /// `CffCharstrings::walk` counts it: each operator run, and each stem mapped for a hint or
    /// counter mask, for the glyph and, in colour, its layers together, at some 18 ns each in
    /// Release, hinted or not (`WalkACffGlyph`: 1.8 ms for a glyph of 97,125), so about 2 ms a
    /// load. A few bytes of subroutines can have FreeType run 20 million
    /// operators and map 96 stems for each mask, for a minute. The real glyphs of CFF fonts here
    /// reach 1,185 (Latin Modern Math), 744 (the other Latin Modern faces) and 263 (Cantarell).
    /// One past it is refused before it is loaded at all, its judging load included, as is one
    /// whose walk FreeType might not follow; each with one error line.
    static constexpr std::uint64_t kMaxCharstringWork = 100'000;

    /// The most work that FreeType's smooth rasteriser may do to draw one glyph, as
    /// `rasterWorkOf` measures it: its fill and its outline, or all the layers of a colour glyph,
    /// together, at some 7 to 10 ns each in Release for an outline that is all edges
    /// (`RasteriseAZigzag`: 35 ms for 5.3 million, 167 ms for 16.9 million), so 0.17 s at most.
    /// What it does to fill the spans between the edges follows from the bitmap's area, which
    /// `kMaxGlyphSide` bounds: the bundled text font's U+C6B8 at 2048 pixels takes 38 ms for
    /// 55,700 (`RasteriseARealGlyph`). An outline of few points whose
    /// edges each run the glyph's whole height costs the square of its size: a zigzag of 63 points
    /// reaches 21 million at 40 pixels, 65 million with an outline. The real glyphs of the bundled
    /// fonts reach 4,800 at 40 pixels and 4.5 million at 2048, the largest size that the cache
    /// draws; with an outline of 4 pixels 58,000 and 12.6 million at 1536, but the most complex
    /// reaches 22 million at 2048, and is not drawn there. One past it is not drawn, with one error
    /// line, and fails as a glyph that FreeType cannot draw.
    static constexpr std::uint64_t kMaxGlyphRasterWork = std::uint64_t{1} << 24;

    /// The longest side that a colour glyph's bitmap may have, in pixels: a page of the label
    /// atlas, the most that a label can show. FreeType composes a colour glyph whole as it loads
    /// it, each of its layers over the glyph's box, and decodes a colour bitmap whole, so the
    /// work follows from the box's area, which text glyphs' `kMaxGlyphSide` would let reach 16
    /// million pixels a layer. A picture is bounded by it alone; the bundled emoji, of layers,
    /// meet `kMaxColorComposeWork` long before.
    static constexpr int kMaxColorGlyphSide = 1024;
    /// The most that FreeType may compose for one colour glyph: its layers' count times its box's
    /// pixels, or a colour bitmap's pixels, which it decodes. FreeType draws each layer and blends
    /// it into the glyph's bitmap at some 9 ns a unit in Release (`ComposeAColourGlyph` of
    /// bench/FontBench.cpp: 16 layers of a square, 153 ms at 1,020 pixels a side), so 10 ms at
    /// most. The bundled emoji, of up to 44 layers, reach 330,000 at 90 pixels and 660,000 at 128,
    /// and pass it from about 160. One past it is refused before it is loaded, with one error
    /// line, and fails as a glyph that FreeType cannot draw.
    static constexpr std::uint64_t kMaxColorComposeWork = std::uint64_t{1} << 20;

    /// The longest side of a bitmap that a glyph may be drawn into at `scale`, with an outline
    /// `stroke` pixels wide. A font of a few bytes can draw far beyond that: an em of a few units
    /// and points far outside it, or a picture whose header claims gigabytes.
    static int maxGlyphSide(FtGlyphScaleInfo scale, int stroke);

    /// Whether a bitmap over `box`, in whole pixels, has no side longer than `maxSide`.
    static bool fitsBitmap(const FT_BBox& box, int maxSide);
    /// The bytes of the pixels of a bitmap over `box`, which `fitsBitmap` has judged.
    static std::size_t pixelBytesOf(const FT_BBox& box, std::size_t bytesPerPixel);
    static std::size_t pointsOf(const FT_Outline& outline);
    /// Those of the glyph in `slot` if it is an outline, else none.
    static std::size_t pointsOf(const FT_GlyphSlotRec& slot);

    /// Whether every PNG picture of `face`, a face with colour bitmaps read from `bytes` and open
    /// under `name`, claims no more than the font holds, has no more image data than its rows
    /// need, and no more compressed texts and profile than a PNG may. The pictures are looked for
    /// in the tables as FreeType reads them, unpacked if the font is compressed. A face whose
    /// pictures do not fit has one error line.
    static bool picturesFit(FT_Face face, std::span<const std::uint8_t> bytes,
                            const std::string& name);

    /// Judges the colour glyph `index` of `face`, at its active size, before anything is drawn or
    /// decoded for it: FreeType draws each of its colour layers in turn into one bitmap, or its
    /// own outline if a layer fails, and decodes a bitmap glyph at the size that its header claims.
    /// A few bytes of layer records can have it draw one large outline thousands of times, so the
    /// layers together may cover no more than `kMaxLayerCover` times the bitmap, and have no more
    /// than `kMaxGlyphPoints` points. A bitmap with a side longer than `maxSide`, or layers past
    /// those bounds, give `FT_Err_Raster_Overflow`; `points` is set to the outline points drawn,
    /// and `bytes` to those of the bitmap that FreeType would draw: 4 a pixel in colour, and 1 for
    /// a glyph of a colour face that is drawn as coverage. The glyph and its layers are loaded with
    /// `hinting`, as FreeType will draw them.
    /// `rasterWork` is set to the rasteriser's work for the layers that FreeType draws, each over
    /// its own outline, or for the glyph's own outline if it has none, and `work` to what it
    /// composes, which `colorFits` judges.
    static FT_Error measureColorGlyph(FT_Face face, FT_UInt index, FT_Int32 hinting, int maxSide,
                                      std::size_t& points, std::size_t& bytes,
                                      std::uint64_t& rasterWork, ColorGlyphWork& work);
    /// Whether a glyph that FreeType composes as `color` says has a side no longer than
    /// `kMaxColorGlyphSide` and no more to compose than `kMaxColorComposeWork`. False with one
    /// error line. Always true for a glyph that is not drawn in colour.
    static bool colorFits(const ColorGlyphWork& color);

    /// How a glyph is loaded that runs no program of its font: FreeType neither interprets its
    /// instructions nor hints it itself. A few faces, that FreeType knows by name, are hinted
    /// whatever is asked unless the auto-hinter is refused too.
    static constexpr FT_Int32 kUnhinted = FT_LOAD_NO_HINTING | FT_LOAD_NO_AUTOHINT;

    /// Whether FreeType reads `face`, open under `name`, as OpenType: an sfnt, or a WOFF or WOFF2
    /// of one, with TrueType or CFF outlines. The other formats that it reads (Type 1, CID-keyed
    /// Type 1, Type 42, PFR and the bitmap formats) have it run a font's own PostScript or
    /// TrueType programs with no bound but its own caps, or are none that a map service sends.
    /// False with one error line.
    static bool isOpenType(FT_Face face, const std::string& name);

    /// Reads the charstrings of `face`, open under `name` from `bytes`, if FreeType draws it from
    /// CFF or CFF2 outlines, so that each glyph's charstring is walked before FreeType runs it.
    /// False, with one error line, for such a face whose charstrings can't be read: it is not
    /// opened. Read once, however often FreeType opens the face again.
    bool readCharstrings(FT_Face face, std::span<const std::uint8_t> bytes,
                         const std::string& name);

    /// Whether glyph `index` of `face`, open under `name`, may be loaded: judged once, by its
    /// components, its charstrings and, if the face draws in colour, those of its layers, before
    /// FreeType loads any of them. A glyph past a bound has one error line.
    bool mayLoad(FT_Face face, bool hasColor, FT_UInt index, const std::string& name);

private:
    /// Whether the charstrings of glyph `index`, and in colour of its layers, run within
    /// `kMaxCharstringWork` and can be followed; if not, with one error line.
    bool _charstringsFit(FT_Face face, bool hasColor, FT_UInt index, const std::string& name) const;

    bool _isCharstringsRead = false;
    bool _isCharstringsUnreadable = false;
    /// The font as FreeType has unpacked it, where it is packed, which `_charstrings` reads.
    std::vector<std::uint8_t> _unpacked;
    /// Of a face of CFF outlines.
    std::optional<CffCharstrings> _charstrings;
    /// Of the glyphs that the walks over composites have reached, by index.
    std::unordered_map<FT_UInt, GlyphComponents> _components;
    /// Whether each glyph that has been loaded to be drawn may be, judged once.
    std::unordered_map<FT_UInt, bool> _judgements;
};

}  // namespace orvex::geometry::font
