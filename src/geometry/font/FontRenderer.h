#pragma once

#include <cstddef>
#include <map>
#include <tuple>

#include "base/object/ObjectBase.h"
#include "geometry/font/FtCacheContext.h"
#include "geometry/font/IFontRenderer.h"

namespace orvex::geometry::font {

/// Lays text out from FreeType's glyphs. Set its context, and its emoji font if it has one, before
/// loading.
class FontRenderer final : public base::object::ObjectBase<IFontRenderer> {
public:
    /// The most that the glyphs of one run may take, in bytes: each glyph's bitmaps (its fill, and
    /// its outline if it has one) and its place in the run, counted at every place where it stands,
    /// for that is what painting reads. As much as a run of colour as large as anything can show
    /// (`FontCost::kMaxGlyphSide` a side, 4 bytes a pixel). A longer run is cut before the
    /// glyph that passes the bound, with one error; its first glyph is always kept. Each glyph
    /// after the first is measured against what is left before it is drawn, and one that would
    /// pass the bound is not drawn at all.
    static constexpr std::size_t kMaxRunBytes =
        std::size_t{FontCost::kMaxGlyphSide} * FontCost::kMaxGlyphSide * 4;
    /// The most outline points that the glyphs of one run may have, counted at every place as its
    /// bytes are, and for glyphs that are refused too: each is loaded at a cost that
    /// follows from its points, which composite glyphs repeat from a few bytes. The longest run
    /// that anything shows, 4096 pixels of Hangul at 10 to the em, is about 410 glyphs: 196,000
    /// points even if each were the bundled text font's most complex (479; 74 on average). A
    /// longer run is cut as for its bytes.
    static constexpr std::size_t kMaxRunPoints = std::size_t{1} << 18;
    /// The most work that FreeType's rasteriser may do for the glyphs that one run draws anew,
    /// counted for each glyph as `FontCost::kMaxGlyphRasterWork` counts it: twice what one glyph
    /// may take, some 0.2 to 0.4 s. The font target lays its text out in three sizes, and a
    /// character at a time, and a font of zigzags had it take seconds for each glyph. A run of real
    /// glyphs stays far within: the bundled fonts' glyphs reach a few thousand at the map's sizes.
    /// A glyph past what is left is not drawn, as a glyph that fails, with one error for the run,
    /// and is not kept, so that a later run draws it. A text that is laid out a character at a
    /// time, as a road's name is, is bounded the same way for all its characters.
    static constexpr std::uint64_t kMaxRunRasterWork = 2 * FontCost::kMaxGlyphRasterWork;
    /// The most that FreeType may compose for the colour glyphs that one run draws anew, counted
    /// for each as `FontCost::kMaxColorComposeWork` counts it: as much as one glyph may take, some
    /// 10 ms. Each glyph of a colour font may be a glyph of its own, so that every label draws
    /// anew; the bundled emoji reach 64,000 on average at 90 pixels, so a run of real emoji holds
    /// 16 new ones there. A glyph past what is left is not drawn, with one error for the run, and
    /// is not kept, so that a later run draws it; a text laid out a character at a time is bounded
    /// the same way.
    static constexpr std::uint64_t kMaxRunComposeWork = FontCost::kMaxColorComposeWork;
    /// The most that FreeType may compose for the colour glyphs that one work on a worker draws
    /// anew in all its runs, such as the labels of a tile (`base::command::WorkTally`): four runs'
    /// worth, some 40 ms. A run's bound alone lets a tile of a thousand labels, each with a glyph
    /// of its own at the bound of a glyph, take seconds. A glyph past what is left is not drawn,
    /// with one error for the work, and is not kept, so that a later reading draws it.
    static constexpr std::uint64_t kMaxWorkComposeWork = 4 * FontCost::kMaxColorComposeWork;

    void setFtCacheContext(std::shared_ptr<FtCacheContext> context);
    /// Takes the font that `renderer` has loaded as the fallback, if it is a `FontRenderer`.
    void setEmojiRenderer(const std::shared_ptr<IFontRenderer>& renderer);

    void release() override {}
    bool isLoaded() const override { return _face != nullptr; }
    bool loadFontFromMemory(const std::string& name,
                            std::shared_ptr<base::container::ByteArray> bytes) override;
    int getFaceMaxAscender() const override { return _limits.maxAscender; }
    int getFaceMinDescender() const override { return _limits.minDescender; }

    void renderTextGlyphs(TextGlyphsInfo* info, std::wstring_view text,
                          const RenderGlyphOption& option) override;
    bool renderCharGlyph(GlyphInfo* info, wchar_t character, const RenderGlyphOption& option,
                         const GlyphInfo* previous) override;
    bool renderCharGlyph(GlyphInfo* info, wchar_t character, const RenderGlyphOption& option,
                         const GlyphInfo* previous, TextWork& text) override;
    void glyphToBitmap(image::ImageData* image, const base::toolkit::PointI& origin,
                       const TextGlyphsInfo& info, const RenderBitmapOption& option) const override;
    void glyphToBitmapWithStroke(image::ImageData* image, const base::toolkit::PointI& origin,
                                 const TextGlyphsInfo& info,
                                 const RenderBitmapOption& option) const override;

    std::shared_ptr<IFontRenderer> copyRenderer() const override;
    void returnTextGlyphsInfo(TextGlyphsInfo* info) const override;

private:
    /// From this face alone, drawn in no more than `budget` bytes, `rasterable` of the
    /// rasteriser's work and `composable` of composing. Updates `_limits`.
    RenderedGlyph _ownGlyph(wchar_t character, const RenderGlyphOption& option,
                            std::size_t budget = FtCacheContext::kNoBudget,
                            std::uint64_t rasterable = FtCacheContext::kNoBudget,
                            std::uint64_t composable = FtCacheContext::kNoBudget);
    /// From this face, the emoji face, or else the replacement, with the work of all that it
    /// tried.
    RenderedGlyph _anyGlyph(wchar_t character, const RenderGlyphOption& option,
                            std::size_t budget = FtCacheContext::kNoBudget,
                            std::uint64_t rasterable = FtCacheContext::kNoBudget,
                            std::uint64_t composable = FtCacheContext::kNoBudget);

    /// Counts what `glyph` had FreeType rasterise and compose for `text` and for the work on this
    /// thread, with one error for the first glyph left out for the rasteriser's bound, and one for
    /// the first left out for composing's: the run's, or once for the whole work, the work's.
    static void _countWork(TextWork& text, const RenderedGlyph& glyph);
    /// What is left to compose for `text`, within its run's bound and its work's.
    static std::uint64_t _composable(const TextWork& text);

    /// `reserve` is the room that an ellipsis would take at the end of `option.maxWidth`.
    void _layOut(TextGlyphsInfo& info, std::wstring_view text, const RenderGlyphOption& option,
                 int reserve);
    void _appendEllipsis(TextGlyphsInfo& info, const RenderGlyphOption& option);
    int _ellipsisWidth(const RenderGlyphOption& option);

    /// First, so that it outlives the stroker.
    std::shared_ptr<FtCacheContext> _cacheContext;
    FtCacheContext::Stroker _stroker;
    /// Where this renderer's colour glyphs are composed, outside the lock of their contexts.
    ColorFaces _colorFaces;
    std::shared_ptr<FaceDescriptor> _face;
    std::shared_ptr<FaceDescriptor> _emojiFace;
    /// By height, character space, width and stroke.
    std::map<std::tuple<int, int, int, int>, int> _ellipseWidths;
    FaceVerticalLimits _limits;
};

}  // namespace orvex::geometry::font
