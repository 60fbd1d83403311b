#include "geometry/font/FontCost.h"

#include FT_COLOR_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "common/Log.h"
#include "geometry/font/RasterWork.h"
#include "image/ImageDecoder.h"

namespace orvex::geometry::font {
namespace {

using common::kCoreTag;
using common::log2Error;

constexpr FT_Fixed kUnitsPerPixel = 64;
constexpr int kBytesPerColorPixel = 4;

/// The whole pixels that the glyph in `slot` covers: its outline's, grown to the pixel grid, or its
/// bitmap's. Empty if it has neither.
FT_BBox pixelBoxOf(const FT_GlyphSlotRec& slot) {
    if (slot.format == FT_GLYPH_FORMAT_BITMAP) {
        const auto width = static_cast<FT_Pos>(slot.bitmap.width);
        const auto rows = static_cast<FT_Pos>(slot.bitmap.rows);
        return {slot.bitmap_left, slot.bitmap_top - rows, slot.bitmap_left + width,
                slot.bitmap_top};
    }
    FT_BBox box{};
    if (slot.format == FT_GLYPH_FORMAT_OUTLINE) {
        constexpr int kFractionBits = 6;
        FT_Outline_Get_CBox(&slot.outline, &box);
        box = {box.xMin >> kFractionBits, box.yMin >> kFractionBits,
               (box.xMax + kUnitsPerPixel - 1) >> kFractionBits,
               (box.yMax + kUnitsPerPixel - 1) >> kFractionBits};
    }
    return box;
}

/// `whole` grown to hold `part`. An empty part adds nothing.
void unite(FT_BBox& whole, const FT_BBox& part, bool& isEmpty) {
    if (part.xMax <= part.xMin || part.yMax <= part.yMin) {
        return;
    }
    whole = isEmpty ? part
                    : FT_BBox{std::min(whole.xMin, part.xMin), std::min(whole.yMin, part.yMin),
                              std::max(whole.xMax, part.xMax), std::max(whole.yMax, part.yMax)};
    isEmpty = false;
}

std::int64_t areaOf(const FT_BBox& box) {
    return std::int64_t{box.xMax - box.xMin} * (box.yMax - box.yMin);
}

/// The font in `bytes` as FreeType reads its tables: `bytes` itself, or the whole font as FreeType
/// has unpacked it into `unpacked` if it is packed. Empty if that fails.
std::span<const std::uint8_t> unpackedFont(FT_Face face, std::span<const std::uint8_t> bytes,
                                           std::vector<std::uint8_t>& unpacked) {
    constexpr std::string_view kSfntVersions[] = {{"\0\1\0\0", 4}, "true", "OTTO", "ttcf"};
    const std::string_view version(reinterpret_cast<const char*>(bytes.data()),
                                   std::min<std::size_t>(bytes.size(), 4));
    if (std::ranges::find(kSfntVersions, version) != std::end(kSfntVersions) || !FT_IS_SFNT(face)) {
        return bytes;
    }
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, 0, 0, nullptr, &length) == FT_Err_Ok) {
        unpacked.resize(length);
        if (FT_Load_Sfnt_Table(face, 0, 0, unpacked.data(), &length) != FT_Err_Ok) {
            unpacked.clear();
        }
    }
    return unpacked;
}

/// What the rasteriser does for the glyph in `slot`, if it is an outline.
std::uint64_t slotRasterWork(const FT_GlyphSlotRec& slot) {
    return slot.format == FT_GLYPH_FORMAT_OUTLINE ? rasterWorkOf(slot.outline) : 0;
}

using ComponentTable = std::unordered_map<FT_UInt, GlyphComponents>;

/// `a` + `b`, at most one past the most components that a glyph may have.
std::uint32_t addComponents(std::uint32_t a, std::uint32_t b) {
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(std::size_t{a} + b, FontCost::kMaxGlyphComponents + 1));
}

/// What a composite is past the deepest nesting allowed, from where it was reached.
constexpr GlyphComponents kTooDeep{.count = FontCost::kMaxGlyphComponents + 1,
                                   .depth = FontCost::kMaxComponentDepth + 1};

/// The components of glyph `index` of `face`, reached `level` composites deep, from `known` or
/// else walked and kept there. Each glyph is loaded once, without its components and so without
/// hinting; the walk stops at the first composite past the deepest nesting allowed, and counts no
/// further once the count is past its bound. What is too deep from one place may not be from
/// another, so that is not kept.
GlyphComponents componentsOf(FT_Face face, FT_UInt index, std::uint32_t level,
                             ComponentTable& known) {
    if (const auto found = known.find(index); found != known.end()) {
        return found->second;
    }
    // A glyph that fails to load is left to FreeType's own load to fail. Not loading the parts
    // leaves the glyph unscaled and unhinted, even in a face that FreeType hints whatever it is
    // asked.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_RECURSE | FontCost::kUnhinted) ||
        face->glyph->format != FT_GLYPH_FORMAT_COMPOSITE) {
        return known[index] = GlyphComponents{};
    }
    if (level >= FontCost::kMaxComponentDepth) {
        return kTooDeep;
    }
    // The slot holds the parts only until the next load.
    std::vector<FT_UInt> parts;
    parts.reserve(face->glyph->num_subglyphs);
    for (FT_UInt part = 0; part < face->glyph->num_subglyphs; ++part) {
        FT_Int glyph = 0;
        FT_UInt flags = 0;
        FT_Int x = 0;
        FT_Int y = 0;
        FT_Matrix transform;
        if (!FT_Get_SubGlyph_Info(face->glyph, part, &glyph, &flags, &x, &y, &transform)) {
            parts.push_back(static_cast<FT_UInt>(glyph));
        }
    }
    GlyphComponents result{.count = 1, .depth = 1};
    for (const FT_UInt part : parts) {
        const GlyphComponents below = componentsOf(face, part, level + 1, known);
        result.depth = std::max(result.depth, below.depth + 1);
        if (result.depth > FontCost::kMaxComponentDepth) {
            return kTooDeep;
        }
        result.count = addComponents(result.count, below.count);
        if (result.count > FontCost::kMaxGlyphComponents) {
            break;
        }
    }
    return known[index] = result;
}

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};

/// The length of the first chunk, among all the PNG pictures in `bytes`, that claims more bytes
/// than are left, if there is one; or else, with `inflatesTooFar` set to what does, none at the
/// first picture whose image data inflates to more than twice its rows, or whose compressed texts
/// and profile inflate past what a PNG's may. A colour bitmap glyph is such a picture, which
/// FreeType hands to libpng: libpng takes what a chunk claims, outside FreeType's memory, before
/// it reads it, inflates the texts and profile as it reads the header, and inflates whatever image
/// data follows the last row. Each chunk is walked once: a picture ends, at the latest, where the
/// next begins.
std::optional<std::uint32_t> overlongChunkOfAnyPicture(std::span<const std::uint8_t> bytes,
                                                       const char*& inflatesTooFar) {
    const auto next = [bytes](std::size_t from) {
        const auto found =
            std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                        kPngSignature.begin(), kPngSignature.end(),
                        [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
        return static_cast<std::size_t>(found - bytes.begin());
    };
    for (std::size_t start = next(0); start < bytes.size();) {
        const std::size_t end = next(start + kPngSignature.size());
        if (const auto length = image::overlongPngChunk(bytes.subspan(start), end - start)) {
            return length;
        }
        const auto picture = bytes.subspan(start, end - start);
        if (!image::pngMetadataFits(picture)) {
            inflatesTooFar = "compressed texts and a profile that inflate too far";
            return std::nullopt;
        }
        if (!image::pngImageDataFits(picture)) {
            inflatesTooFar = "image data past its last row";
            return std::nullopt;
        }
        start = end;
    }
    return std::nullopt;
}

}  // namespace

int FontCost::maxGlyphSide(FtGlyphScaleInfo scale, int stroke) {
    const std::int64_t em = std::max(scale.width, scale.height);
    const std::int64_t outline = 2 * std::int64_t{std::max(stroke, 0)};
    return static_cast<int>(
        std::clamp<std::int64_t>(kMaxGlyphEms * em + outline, 0, kMaxGlyphSide));
}

bool FontCost::fitsBitmap(const FT_BBox& box, int maxSide) {
    const FT_Pos width = box.xMax - box.xMin;
    const FT_Pos height = box.yMax - box.yMin;
    if (std::max(width, height) > FT_Pos{maxSide}) {
        log2Error(kCoreTag, "a glyph of %ld x %ld pixels is too large", width, height);
        return false;
    }
    return true;
}

std::size_t FontCost::pixelBytesOf(const FT_BBox& box, std::size_t bytesPerPixel) {
    const auto side = [](FT_Pos from, FT_Pos to) {
        return static_cast<std::size_t>(std::max<FT_Pos>(to - from, 0));
    };
    return side(box.xMin, box.xMax) * side(box.yMin, box.yMax) * bytesPerPixel;
}

std::size_t FontCost::pointsOf(const FT_Outline& outline) {
    return static_cast<std::size_t>(std::max<int>(outline.n_points, 0));
}

std::size_t FontCost::pointsOf(const FT_GlyphSlotRec& slot) {
    return slot.format == FT_GLYPH_FORMAT_OUTLINE ? pointsOf(slot.outline) : 0;
}

FT_Error FontCost::measureColorGlyph(FT_Face face, FT_UInt index, FT_Int32 hinting, int maxSide,
                                     std::size_t& points, std::size_t& bytes,
                                     std::uint64_t& rasterWork, ColorGlyphWork& work) {
    /// The layers of the bundled emoji cover at most 5.6 times their glyph's bitmap.
    constexpr std::int64_t kMaxLayerCover = 16;
    constexpr FT_Int32 kSizeOnly = FT_LOAD_BITMAP_METRICS_ONLY;
    if (const FT_Error error = FT_Load_Glyph(face, index, FT_LOAD_COLOR | kSizeOnly | hinting)) {
        return error;
    }
    FT_BBox box{};
    bool isEmpty = true;
    unite(box, pixelBoxOf(*face->glyph), isEmpty);
    points = pointsOf(*face->glyph);
    const std::uint64_t ownWork = slotRasterWork(*face->glyph);
    std::uint64_t layersWork = 0;
    // A glyph is drawn in colour if it is a colour bitmap, or if all its layers load; else its own
    // outline is drawn as coverage, as in a face without colour.
    const bool isColorBitmap = face->glyph->format == FT_GLYPH_FORMAT_BITMAP &&
                               face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
    bool hasLayers = false;
    bool isLayerMissing = false;
    std::uint64_t layerCount = 0;
    const std::int64_t largestCover = kMaxLayerCover * maxSide * maxSide;
    std::int64_t cover = 0;
    FT_LayerIterator layers{};
    FT_UInt layer = 0;
    FT_UInt color = 0;
    // FreeType draws the layers in turn and stops at the first that fails. Each is loaded as it
    // will be drawn, hinted as the glyph is in a font that the framework ships: a layer's program
    // can move its points anywhere, to outlines that cost far more than the font's own.
    while (FT_Get_Color_Glyph_Layer(face, index, &layer, &color, &layers)) {
        hasLayers = true;
        if (FT_Load_Glyph(face, layer, kSizeOnly | hinting)) {
            isLayerMissing = true;
            break;
        }
        ++layerCount;
        const FT_BBox part = pixelBoxOf(*face->glyph);
        unite(box, part, isEmpty);
        cover += areaOf(part);
        points += pointsOf(*face->glyph);
        layersWork += slotRasterWork(*face->glyph);
        if (cover > largestCover || points > kMaxGlyphPoints) {
            break;
        }
    }
    if (!fitsBitmap(box, maxSide)) {
        return FT_Err_Raster_Overflow;
    }
    if (cover > kMaxLayerCover * std::max<std::int64_t>(areaOf(box), 1) ||
        points > kMaxGlyphPoints) {
        log2Error(kCoreTag,
                  "a colour glyph of %ld x %ld pixels has layers of more than %lld pixels or %zu "
                  "points",
                  box.xMax - box.xMin, box.yMax - box.yMin,
                  static_cast<long long>(kMaxLayerCover * areaOf(box)), kMaxGlyphPoints);
        return FT_Err_Raster_Overflow;
    }
    const bool isColor = isColorBitmap || (hasLayers && !isLayerMissing);
    work = {.isColor = isColor, .box = box, .layers = hasLayers ? layerCount : 0};
    bytes = pixelBytesOf(box, isColor ? kBytesPerColorPixel : 1);
    // FreeType draws the layers up to one that fails, and then the glyph's own outline.
    rasterWork = hasLayers ? layersWork + (isLayerMissing ? ownWork : 0) : ownWork;
    return FT_Err_Ok;
}

std::uint64_t ColorGlyphWork::composed() const {
    if (!isColor) {
        return 0;
    }
    // Every layer is drawn and blended over the glyph's box; a picture is decoded whole.
    const auto area = static_cast<std::uint64_t>(std::max<std::int64_t>(areaOf(box), 0));
    return std::max<std::uint64_t>(layers, 1) * area;
}

bool FontCost::colorFits(const ColorGlyphWork& color) {
    if (!color.isColor) {
        return true;
    }
    if (!fitsBitmap(color.box, kMaxColorGlyphSide)) {
        return false;
    }
    const std::uint64_t composed = color.composed();
    if (composed > kMaxColorComposeWork) {
        log2Error(kCoreTag,
                  "a colour glyph of %ld x %ld pixels and %llu layers would have FreeType compose "
                  "%llu pixels, more than %llu, and is not drawn",
                  color.box.xMax - color.box.xMin, color.box.yMax - color.box.yMin,
                  static_cast<unsigned long long>(color.layers),
                  static_cast<unsigned long long>(composed),
                  static_cast<unsigned long long>(kMaxColorComposeWork));
        return false;
    }
    return true;
}

bool FontCost::picturesFit(FT_Face face, std::span<const std::uint8_t> bytes,
                           const std::string& name) {
    if (!FT_HAS_COLOR(face) || !FT_HAS_FIXED_SIZES(face)) {
        return true;
    }
    std::vector<std::uint8_t> unpacked;
    bytes = unpackedFont(face, bytes, unpacked);
    const char* inflatesTooFar = nullptr;
    if (const auto length = overlongChunkOfAnyPicture(bytes, inflatesTooFar)) {
        log2Error(kCoreTag, "a picture of font %s has a PNG chunk of %u bytes, more than it holds",
                  name.c_str(), *length);
        return false;
    }
    if (inflatesTooFar) {
        log2Error(kCoreTag, "a picture of font %s has %s", name.c_str(), inflatesTooFar);
    }
    return !inflatesTooFar;
}

bool FontCost::_charstringsFit(FT_Face face, bool hasColor, FT_UInt index,
                               const std::string& name) const {
    // FreeType runs a colour glyph's layers' charstrings as it loads the glyph.
    std::vector<FT_UInt> glyphs{index};
    FT_LayerIterator layers{};
    FT_UInt layer = 0;
    FT_UInt color = 0;
    while (hasColor && glyphs.size() <= kMaxGlyphComponents &&
           FT_Get_Color_Glyph_Layer(face, index, &layer, &color, &layers)) {
        glyphs.push_back(layer);
    }
    CharstringWork total;
    for (const FT_UInt glyph : glyphs) {
        const CharstringWork work = _charstrings->walk(glyph, kMaxCharstringWork - total.total());
        total.operators += work.operators;
        total.maskedStems += work.maskedStems;
        total.unknown = work.unknown;
        if (total.unknown || total.total() > kMaxCharstringWork) {
            break;
        }
    }
    if (total.unknown) {
        log2Error(kCoreTag, "glyph %u of font %s has a charstring with %s, and is not drawn", index,
                  name.c_str(), total.unknown);
        return false;
    }
    if (total.total() > kMaxCharstringWork) {
        log2Error(kCoreTag,
                  "glyph %u of font %s runs more than %llu charstring operators and mapped stems, "
                  "and is not drawn",
                  index, name.c_str(), static_cast<unsigned long long>(kMaxCharstringWork));
        return false;
    }
    return true;
}

bool FontCost::isOpenType(FT_Face face, const std::string& name) {
    const char* format = FT_Get_Font_Format(face);
    const std::string_view kind = format ? format : "unknown";
    if (FT_IS_SFNT(face) && (kind == "TrueType" || kind == "CFF")) {
        return true;
    }
    log2Error(kCoreTag, "font %s is of the format %s, not OpenType, and is not opened",
              name.c_str(), kind.data());
    return false;
}

bool FontCost::readCharstrings(FT_Face face, std::span<const std::uint8_t> bytes,
                               const std::string& name) {
    if (std::exchange(_isCharstringsRead, true)) {
        return !_isCharstringsUnreadable;
    }
    const char* format = FT_Get_Font_Format(face);
    if (!format || std::string_view(format) != "CFF") {
        return true;
    }
    bool isCff2 = false;
    const auto table = cffTableOf(unpackedFont(face, bytes, _unpacked), isCff2);
    _charstrings = table ? CffCharstrings::read(*table, isCff2) : std::nullopt;
    if (!_charstrings) {
        log2Error(kCoreTag, "the charstrings of font %s can't be read, and it is not opened",
                  name.c_str());
        _isCharstringsUnreadable = true;
    }
    return !_isCharstringsUnreadable;
}

bool FontCost::mayLoad(FT_Face face, bool hasColor, FT_UInt index, const std::string& name) {
    if (const auto found = _judgements.find(index); found != _judgements.end()) {
        return found->second;
    }
    if (_charstrings && !_charstringsFit(face, hasColor, index, name)) {
        return _judgements[index] = false;
    }
    GlyphComponents total = componentsOf(face, index, 0, _components);
    // FreeType draws a colour glyph's layers, which may be composites too, as it loads the glyph.
    FT_LayerIterator layers{};
    FT_UInt layer = 0;
    FT_UInt color = 0;
    while (hasColor && total.count <= kMaxGlyphComponents && total.depth <= kMaxComponentDepth &&
           FT_Get_Color_Glyph_Layer(face, index, &layer, &color, &layers)) {
        const GlyphComponents part = componentsOf(face, layer, 0, _components);
        total.count = addComponents(total.count, part.count);
        total.depth = std::max(total.depth, part.depth);
    }
    const bool fits = total.count <= kMaxGlyphComponents && total.depth <= kMaxComponentDepth;
    if (!fits) {
        log2Error(kCoreTag,
                  "glyph %u of font %s has more than %zu components or nests them more than %u "
                  "deep, and is not drawn",
                  index, name.c_str(), kMaxGlyphComponents, kMaxComponentDepth);
    }
    return _judgements[index] = fits;
}

}  // namespace orvex::geometry::font
