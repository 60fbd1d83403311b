/*
 * Turns text into runs of glyph bitmaps with pen advances, measures single characters, and hands
 * finished runs to the painter. A run goes through `_layOut`, which fetches glyph after glyph with
 * `_anyGlyph` and, when the text is too wide, cuts it back and adds an ellipsis whose room was
 * measured beforehand. Both paths charge what FreeType did to a `TextWork` and to the thread's
 * tally, and ask for the next glyph with what is left. `_limits` follows the last glyph found in
 * this renderer's own face, so it belongs to the size drawn last. The context must be set before a
 * font is loaded, or no face is found.
 */
#include "geometry/font/FontRenderer.h"

#include <algorithm>
#include <limits>

#include "base/command/WorkStop.h"
#include "common/Log.h"
#include "geometry/font/GlyphPainter.h"
#include "math/Truncate.h"

namespace orvex::geometry::font {
namespace {

using common::kCoreTag;
using common::log2Error;
using math::truncateTo;

constexpr std::wstring_view kEllipseText = L"...";
constexpr wchar_t kReplacement = L'?';
/// Wider text is drawn all the same, but crowds the label atlas.
constexpr int kExpectedMaxWidth = 512;
/// The glyphs that an ellipsis' room is expected to hold at most: more are kept all the same, with
/// one error for the run, since combining marks can pile up there without moving the pen.
constexpr std::size_t kMaxGlyphsOnEllipseSpace = 40;

/// The zero-width joiner and the variation selectors, which only modify their neighbours.
bool isInvisible(wchar_t character) {
    return character == L'\u200D' || (character >= L'\uFE00' && character <= L'\uFE0F');
}

// The width is the height scaled by the aspect ratio: size 20 at 1.5 gives 30 by 20. A negative
// stroke becomes 0, so that it shares the entries of plain glyphs.
GlyphKey keyOf(wchar_t character, const RenderGlyphOption& option) {
    return {.character = character,
            .width = truncateTo<int>(static_cast<float>(option.size) * option.aspectRatio),
            .height = option.size,
            .stroke = std::max(option.stroke, 0)};
}

/// Widens `rect` vertically to hold the glyph. It starts empty, so it always holds the baseline.
void includeGlyph(base::toolkit::RectangleI& rect, const FT_GlyphPair& pair) {
    // An outline surrounds its fill, so it alone decides the extent when there is one.
    const GlyphBitmap& bitmap = pair.outline ? *pair.outline : *pair.fill;
    // The old top edge has to be read before `rect.y` moves. From an empty rect, a bitmap with top
    // 12 and 15 rows gives y = -3 and height 15; one with top 9 and 9 rows then changes nothing.
    const int top = std::max(rect.y + rect.height, bitmap.top);
    rect.y = std::min(rect.y, bitmap.top - bitmap.rows);
    rect.height = top - rect.y;
}

/// What a glyph's place in a run costs, beside its bitmaps.
constexpr std::size_t kPlaceBytes = sizeof(FT_GlyphPair) + sizeof(std::uint16_t);

std::size_t runBytesOf(const FT_GlyphPair& pair) {
    return kPlaceBytes + bytesOf(pair);
}

void appendGlyph(TextGlyphsInfo& info, FT_GlyphPair pair, std::int64_t advance) {
    // The pair is measured before it is moved away. Glyphs and advances are pushed together, so
    // that one index serves both.
    includeGlyph(info.rect, pair);
    info.glyphs.push_back(std::move(pair));
    info.advances.push_back(static_cast<std::uint16_t>(advance));
}

}  // namespace

void FontRenderer::setFtCacheContext(std::shared_ptr<FtCacheContext> context) {
    // `context` must not be null. The new stroker replaces the old one while the old context is
    // still held, and is made before `context` is moved from. Without a stroker, glyphs are still
    // drawn, with the fill standing in for the outline.
    _stroker = context->createStroker();
    _cacheContext = std::move(context);
    if (!_stroker) {
        log2Error(kCoreTag, "failed to error initialize Stroker");
    }
}

void FontRenderer::setEmojiRenderer(const std::shared_ptr<IFontRenderer>& renderer) {
    // Null, or a renderer of another type, leaves the present fallback alone. The face is taken as
    // it is now, so the emoji font must be loaded first, and a later load there is not followed.
    if (const auto* emoji = dynamic_cast<const FontRenderer*>(renderer.get())) {
        _emojiFace = emoji->_face;
    }
}

bool FontRenderer::loadFontFromMemory(const std::string& name,
                                      std::shared_ptr<base::container::ByteArray> bytes) {
    // A failed load drops the previous face too.
    _face = _cacheContext ? _cacheContext->lookupFaceInCache(name, std::move(bytes)) : nullptr;
    // These widths were measured with the face that has just been replaced.
    _ellipseWidths.clear();
    return isLoaded();
}

void FontRenderer::renderTextGlyphs(TextGlyphsInfo* info, std::wstring_view text,
                                    const RenderGlyphOption& option) {
    *info = {};
    if (option.maxWidth == RenderGlyphOption::kNoLimit) {
        _layOut(*info, text, option, 0);
        return;
    }

    // The ellipsis and the space before it: 18 pixels and a spacing of 2 reserve 20. The sum is
    // made in double, where two ints can't overflow.
    const int reserve =
        truncateTo<int>(static_cast<double>(_ellipsisWidth(option)) + option.characterSpace);
    // At least one pixel must be left for the text itself; otherwise `info` stays empty.
    if (option.maxWidth <= reserve) {
        log2Error(kCoreTag, "max width is too short to render glyphs, %d, %d, %d, %d", option.size,
                  option.characterSpace, option.stroke, reserve);
        return;
    }
    _layOut(*info, text, option, reserve);
    // Kept glyphs end within `maxWidth - reserve`, so this happens only if none was kept and the
    // stroke's own room is larger than that: a stroke of 5, a reserve of 25 and a maximum of 30
    // give 10 + 25 = 35.
    if (info->rect.width > option.maxWidth) {
        log2Error(kCoreTag, "error occured while making ellipse glyphs, %d, %d, %d, %d",
                  option.size, option.characterSpace, option.stroke,
                  truncateTo<int>(option.aspectRatio));
    }
}

void FontRenderer::_layOut(TextGlyphsInfo& info, std::wstring_view text,
                           const RenderGlyphOption& option, int reserve) {
    const bool isLimited = option.maxWidth != RenderGlyphOption::kNoLimit;
    // Positions are 64-bit, so that the pen can pass the largest int and be seen to do so, even in
    // a run without a limit.
    const std::int64_t cap = isLimited ? option.maxWidth : std::numeric_limits<int>::max();
    const std::int64_t limit = std::max<std::int64_t>(cap - reserve, 1);

    // The outline's two sides are counted once for the whole run, not for each glyph.
    std::int64_t pen = 2 * std::int64_t{std::max(option.stroke, 0)};
    std::int64_t width = 0;
    // The glyphs that stay even if the run is cut short, and where they end. Those after them lie
    // in the ellipsis' room, and stay only if the whole text turns out to fit.
    std::size_t keptCount = 0;
    std::int64_t keptPen = pen;
    std::size_t bytes = 0;
    std::size_t points = 0;
    TextWork work{.characters = text.size()};

    // A run cut at its width holds no more glyphs than the pixels of that width and what its
    // ellipsis' room holds, whatever the length of the text.
    const std::size_t expected =
        isLimited ? std::min(text.size(), static_cast<std::size_t>(cap) + kMaxGlyphsOnEllipseSpace)
                  : text.size();
    info.glyphs.reserve(expected);
    info.advances.reserve(expected);
    for (const wchar_t character : text) {
        if (isInvisible(character)) {
            continue;
        }
        // The work that wants the text has been given up: it waits for no more glyphs.
        if (base::command::isWorkStopped()) {
            // The run keeps what it has so far, without an ellipsis, as it does at the two cuts
            // below.
            break;
        }
        // A run always holds its first glyph, which `FontCost::kMaxGlyphSide` bounds. The
        // others are drawn only into what is left after their place in the run.
        std::size_t budget = FtCacheContext::kNoBudget;
        if (!info.glyphs.empty()) {
            budget = leftOf(kMaxRunBytes, bytes + kPlaceBytes);
        }
        // Set before the glyph is fetched, so that an error in `_countWork` names the glyphs that
        // precede it.
        work.glyphs = info.glyphs.size();
        RenderedGlyph glyph =
            _anyGlyph(character, option, budget, leftOf(kMaxRunRasterWork, work.rasterised),
                      _composable(work));
        bytes += glyph.pair.fill ? runBytesOf(glyph.pair) : 0;
        points += glyph.points;
        // Counted before any of the cuts below, since the work was done even if the glyph is then
        // dropped.
        _countWork(work, glyph);
        // Both tests are needed. A glyph refused for its size comes back without bitmaps and adds
        // no bytes, while one found in the face's cache comes back whole, whatever the budget was.
        if ((glyph.isOverBudget || bytes > kMaxRunBytes) && !info.glyphs.empty()) {
            log2Error(kCoreTag,
                      "a text of %zu characters needs more than %zu bytes of glyphs, and "
                      "is cut after %zu glyphs",
                      text.size(), kMaxRunBytes, info.glyphs.size());
            break;
        }
        // Unlike the bound on bytes, this one makes no exception for the first glyph.
        if (points > kMaxRunPoints) {
            log2Error(kCoreTag,
                      "a text of %zu characters needs more than %zu outline points, and is cut "
                      "after %zu glyphs",
                      text.size(), kMaxRunPoints, info.glyphs.size());
            break;
        }
        // A glyph without a bitmap still moves the pen, but takes no place in the run and no
        // spacing after it.
        pen += glyph.advance;
        if (!glyph.pair.fill) {
            continue;
        }
        const bool isKept = pen <= limit;
        // Tested for equality, so that the 41st glyph in the room reports and the 42nd does not.
        if (!isKept && info.glyphs.size() - keptCount == kMaxGlyphsOnEllipseSpace) {
            log2Error(kCoreTag, "-----------idxGlyphsOnEllipseSpace > maxGlyphsOnEllipseSpace");
        }
        // The advance of a kept glyph runs from the end of the last kept one, so it includes the
        // spacing before it: ends at 30 and 62 with a spacing of 2 give 32.
        appendGlyph(info, std::move(glyph.pair), isKept ? pen - keptPen : 0);
        if (isKept) {
            keptCount = info.glyphs.size();
            keptPen = pen;
        }
        // With a cap of 100, a reserve of 20 and advances of 30, the ends 30 and 60 are kept, 90
        // lies in the ellipsis' room, and 120 cuts the run back to two glyphs and a width of 60 +
        // 20 = 80. Had the text ended at 90, all three would stay. The glyph that passed the cap
        // is already in the run, and the resize removes it as well.
        if (pen > cap) {
            info.glyphs.resize(keptCount);
            info.advances.resize(keptCount);
            _appendEllipsis(info, option);
            width = keptPen + reserve;
            break;
        }
        // Taken before the spacing is added, so that none is counted after the last glyph.
        width = pen;
        pen += option.characterSpace;
    }

    // A negative spacing can bring the width below zero. A run without glyphs has width 0,
    // although its pen starts at twice the stroke.
    info.rect.width =
        static_cast<int>(std::clamp<std::int64_t>(width, 0, std::numeric_limits<int>::max()));
    if (width > kExpectedMaxWidth) {
        log2Error(kCoreTag, "result.width > 512");
    }
}

// Draws from this face alone, and stops at the first character without a bitmap. The run's width
// is left to `_layOut`, which counts the ellipsis as `reserve`.
void FontRenderer::_appendEllipsis(TextGlyphsInfo& info, const RenderGlyphOption& option) {
    for (const wchar_t character : kEllipseText) {
        RenderedGlyph glyph = _ownGlyph(character, option);
        if (!glyph.pair.fill) {
            break;
        }
        appendGlyph(info, std::move(glyph.pair), glyph.advance);
    }
}

int FontRenderer::_ellipsisWidth(const RenderGlyphOption& option) {
    // Only the scale and stroke are wanted, so the character doesn't matter.
    const GlyphKey scale = keyOf(0, option);
    const auto [entry, isNew] = _ellipseWidths.try_emplace(
        {scale.height, option.characterSpace, scale.width, scale.stroke});
    if (isNew) {
        RenderGlyphOption unlimited = option;
        unlimited.maxWidth = RenderGlyphOption::kNoLimit;
        TextGlyphsInfo ellipsis;
        // Laid out without a limit and with no reserve, so measuring the ellipsis never asks for
        // its width again.
        _layOut(ellipsis, kEllipseText, unlimited, 0);
        entry->second = ellipsis.rect.width;
    }
    return entry->second;
}

void FontRenderer::_countWork(TextWork& text, const RenderedGlyph& glyph) {
    text.rasterised += glyph.rasterised;
    if (glyph.isOverRasterBudget && !text.isRasterCut) {
        log2Error(kCoreTag,
                  "a text of %zu characters would have the rasteriser do more than %llu for its "
                  "glyphs, and leaves out glyphs after %zu",
                  text.characters, static_cast<unsigned long long>(kMaxRunRasterWork), text.glyphs);
        text.isRasterCut = true;
    }
    text.composed += glyph.composed;
    // Null when this thread has no tally; then only the run's own bounds count.
    base::command::WorkTally* const work = base::command::workTally();
    if (work) {
        work->composed += glyph.composed;
    }
    // The bound with less left is the one that refused the glyph: with 5 left for the work and 8
    // for the run, it was the work's. A tie goes to the run.
    const bool isWorkBound = work && leftOf(kMaxWorkComposeWork, work->composed) <
                                         leftOf(kMaxRunComposeWork, text.composed);
    if (glyph.isOverComposeBudget && isWorkBound) {
        if (!work->isComposeCut) {
            log2Error(kCoreTag,
                      "the texts of one reading would have FreeType compose more than %llu pixels "
                      "of colour glyphs, and leave out those past it",
                      static_cast<unsigned long long>(kMaxWorkComposeWork));
            work->isComposeCut = true;
        }
        // Set even if the work has reported already, so that the run's error below stays silent
        // for a glyph that the work's bound left out.
        text.isComposeCut = true;
    }
    if (glyph.isOverComposeBudget && !text.isComposeCut) {
        log2Error(kCoreTag,
                  "a text of %zu characters would have FreeType compose more than %llu pixels of "
                  "colour glyphs, and leaves out glyphs after %zu",
                  text.characters, static_cast<unsigned long long>(kMaxRunComposeWork),
                  text.glyphs);
        text.isComposeCut = true;
    }
}

std::uint64_t FontRenderer::_composable(const TextWork& text) {
    // A glyph has to fit what is left of both bounds, so the smaller one counts.
    const std::uint64_t run = leftOf(kMaxRunComposeWork, text.composed);
    const base::command::WorkTally* const work = base::command::workTally();
    return work ? std::min(run, leftOf(kMaxWorkComposeWork, work->composed)) : run;
}

bool FontRenderer::renderCharGlyph(GlyphInfo* info, wchar_t character,
                                   const RenderGlyphOption& option, const GlyphInfo* previous) {
    // A character on its own gets a whole run's allowance. Characters of one text should share a
    // `TextWork` through the other overload, or the run's bounds would start afresh for each.
    TextWork alone{.characters = 1};
    return renderCharGlyph(info, character, option, previous, alone);
}

bool FontRenderer::renderCharGlyph(GlyphInfo* info, wchar_t character,
                                   const RenderGlyphOption& option, const GlyphInfo* /*previous*/,
                                   TextWork& text) {
    // Whenever the result is false, `info` has not been written.
    if (isInvisible(character) || base::command::isWorkStopped()) {
        return false;
    }
    // Functions rather than values, because each attempt below must see what the one before it has
    // spent.
    const auto rasterable = [&text] { return leftOf(kMaxRunRasterWork, text.rasterised); };
    const auto composable = [&text] { return _composable(text); };
    RenderedGlyph glyph =
        _ownGlyph(character, option, FtCacheContext::kNoBudget, rasterable(), composable());
    _countWork(text, glyph);
    if (!glyph.exists) {
        // An emoji stands in this face's line too, so the limits must be those of this size.
        _countWork(text, _ownGlyph(kReplacement, option, FtCacheContext::kNoBudget, rasterable(),
                                   composable()));
        // This tries the own face once more, then the emoji face, then the replacement. The emoji
        // face never changes `_limits`, so those of the replacement stand.
        glyph = _anyGlyph(character, option, FtCacheContext::kNoBudget, rasterable(), composable());
        _countWork(text, glyph);
    }
    if (!glyph.pair.fill) {
        return false;
    }
    ++text.glyphs;

    info->glyphs = std::move(glyph.pair);
    const GlyphBitmap& fill = *info->glyphs.fill;
    const GlyphBitmap& outer = info->glyphs.outline ? *info->glyphs.outline : fill;
    // With a fill of 10 rows and an outline of 14, `extra` is 4. Limits of 12 and -4 then give a
    // box from -8 with a height of 20: its top stays at the ascender, and the added rows go below.
    const int extra = outer.rows - fill.rows;
    info->rows = outer.rows;
    // Stroking moves the bitmap's left edge outwards by the stroke, which is added back here.
    info->left = outer.left + std::max(option.stroke, 0);
    info->top = fill.top;
    info->box = {0, _limits.minDescender - extra, info->left + outer.width,
                 _limits.maxAscender - _limits.minDescender + extra};
    if (character == L' ') {
        // A space has no bitmap to measure: it is half an em wide.
        const float halfEm = static_cast<float>(option.size) * option.aspectRatio * 0.5f;
        // At size 24 and an aspect ratio of 1, this adds 12 pixels.
        info->box.width = truncateTo<int>(halfEm + static_cast<float>(info->box.width));
    }
    return true;
}

void FontRenderer::glyphToBitmap(image::ImageData* image, const base::toolkit::PointI& origin,
                                 const TextGlyphsInfo& info,
                                 const RenderBitmapOption& option) const {
    paintGlyphs(*image, origin, info, option);
}

void FontRenderer::glyphToBitmapWithStroke(image::ImageData* image,
                                           const base::toolkit::PointI& origin,
                                           const TextGlyphsInfo& info,
                                           const RenderBitmapOption& option) const {
    paintOutlinedGlyphs(*image, origin, info, option);
}

std::shared_ptr<IFontRenderer> FontRenderer::copyRenderer() const {
    auto copy = std::make_shared<FontRenderer>();
    if (_cacheContext) {
        // Gives the copy a stroker of its own: a stroker holds the radius set for the glyph in
        // hand, so two threads can't share one. The faces below are shared, with their cached
        // glyphs, while the ellipsis widths and limits start empty.
        copy->setFtCacheContext(_cacheContext);
    }
    copy->_face = _face;
    copy->_emojiFace = _emojiFace;
    return copy;
}

void FontRenderer::returnTextGlyphsInfo(TextGlyphsInfo* info) const {
    // Lets go of the run's bitmaps; its advances and rect stay as they are.
    info->glyphs.clear();
}

RenderedGlyph FontRenderer::_ownGlyph(wchar_t character, const RenderGlyphOption& option,
                                      std::size_t budget, std::uint64_t rasterable,
                                      std::uint64_t composable) {
    // An empty result says that the glyph doesn't exist, which sends `_anyGlyph` on to its
    // fallbacks.
    if (!_face) {
        return {};
    }
    RenderedGlyph glyph =
        FtCacheContext::renderGlyph(*_face, keyOf(character, option), _stroker.get(), budget,
                                    rasterable, composable, &_colorFaces);
    // A missing glyph carries empty limits, which must not replace those of the last one found.
    // One refused for a budget exists and has real limits.
    if (glyph.exists) {
        _limits = glyph.limits;
    }
    return glyph;
}

RenderedGlyph FontRenderer::_anyGlyph(wchar_t character, const RenderGlyphOption& option,
                                      std::size_t budget, std::uint64_t rasterable,
                                      std::uint64_t composable) {
    RenderedGlyph glyph = _ownGlyph(character, option, budget, rasterable, composable);
    std::size_t points = glyph.points;
    std::uint64_t rasterised = glyph.rasterised;
    std::uint64_t composed = glyph.composed;
    bool isOverRasterBudget = glyph.isOverRasterBudget;
    bool isOverComposeBudget = glyph.isOverComposeBudget;
    // Moving `next` into `glyph` overwrites the counts of the attempt before, so the totals are
    // kept outside it.
    const auto tried = [&](RenderedGlyph next) {
        points += next.points;
        rasterised += next.rasterised;
        composed += next.composed;
        isOverRasterBudget = isOverRasterBudget || next.isOverRasterBudget;
        isOverComposeBudget = isOverComposeBudget || next.isOverComposeBudget;
        glyph = std::move(next);
    };
    // A glyph refused for a budget counts as existing, so it is left out rather than replaced by
    // another.
    if (!glyph.exists && _emojiFace) {
        // All attempts share one allowance: of 100, after 30 spent, the next may use 70. The byte
        // budget is passed on whole, since a glyph that doesn't exist has taken none of it.
        tried(FtCacheContext::renderGlyph(*_emojiFace, keyOf(character, option), _stroker.get(),
                                          budget, leftOf(rasterable, rasterised),
                                          leftOf(composable, composed), &_colorFaces));
    }
    if (!glyph.exists) {
        tried(_ownGlyph(kReplacement, option, budget, leftOf(rasterable, rasterised),
                        leftOf(composable, composed)));
    }
    // The caller charges these totals, while the bitmaps, the advance and `isOverBudget` are those
    // of the last attempt.
    glyph.points = points;
    glyph.rasterised = rasterised;
    glyph.composed = composed;
    glyph.isOverRasterBudget = isOverRasterBudget;
    glyph.isOverComposeBudget = isOverComposeBudget;
    return glyph;
}

}  // namespace orvex::geometry::font
