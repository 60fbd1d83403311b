#include "geometry/font/FtCacheContext.h"

#include FT_COLOR_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/Log.h"
#include "image/ImageDecoder.h"
#include "math/Truncate.h"

namespace orvex::geometry::font {
namespace {

using common::kCoreTag;
using common::log2Debug;
using common::log2Error;

constexpr FT_UInt kMaxFaces = 128;
/// What a glyph that FreeType failed to load counts as: as many points as one outline may hold.
constexpr std::size_t kPointsOfAFailure = FT_OUTLINE_POINTS_MAX;
/// Sizes come from style files. Beyond these a glyph would fit no texture, and cost gigabytes.
constexpr int kMaxGlyphSize = 2048;
constexpr int kMaxStroke = 256;

/// Every text font has a full stop, and every emoji font a check mark.
constexpr wchar_t kTextProbe = L'.';
constexpr wchar_t kEmojiProbe = L'\u2705';

/// The character map that the face has selected.
constexpr FT_Int kSelectedCharmap = -1;
constexpr FT_Fixed kUnitsPerPixel = 64;
constexpr int kBytesPerColorPixel = 4;

struct GlyphDeleter {
    void operator()(FT_Glyph glyph) const { FT_Done_Glyph(glyph); }
};
using OwnedGlyph = std::unique_ptr<FT_GlyphRec, GlyphDeleter>;

/// From 16.16 fixed point to whole pixels.
int pixelAdvance(const FT_GlyphRec& glyph) {
    constexpr int kBits26Dot6To16Dot16 = 10;
    return static_cast<int>((glyph.advance.x / kUnitsPerPixel) >> kBits26Dot6To16Dot16);
}

FaceVerticalLimits verticalLimitsOf(const FT_SizeRec& size) {
    const FT_FaceRec& face = *size.face;
    const double scale = static_cast<double>(size.metrics.y_ppem) / face.units_per_EM;
    return {math::truncateTo<int>(std::ceil(face.ascender * scale)),
            math::truncateTo<int>(std::floor(face.descender * scale))};
}

FT_Error selectPalette(FT_Face face, const std::string& name) {
    FT_Palette_Data palettes;
    FT_Error error = FT_Palette_Data_Get(face, &palettes);
    const bool hasPalette = !error && palettes.num_palettes > 0;
    if (hasPalette) {
        error = FT_Palette_Select(face, 0, nullptr);
    }
    if (error) {
        log2Debug(kCoreTag, "failed to get FT_Palette_Data error: %d, font: %s", error,
                  name.c_str());
    }
    // A face can do without a palette, but not with one that is broken.
    return hasPalette ? error : FT_Err_Ok;
}

/// Whether FreeType hints the glyphs of `face` by running their programs, as it does a TrueType
/// face unless it has none at all: no font program, no control value program and no glyph that
/// claims instructions. It hints the others itself, at a cost that follows from their points.
bool runsGlyphPrograms(FT_Face face) {
    const auto* profile = static_cast<const TT_MaxProfile*>(FT_Get_Sfnt_Table(face, FT_SFNT_MAXP));
    if (!FT_IS_SFNT(face) || !profile || profile->version < 0x00010000) {
        return false;
    }
    const auto hasTable = [face](FT_ULong tag) {
        FT_ULong length = 0;
        return FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == FT_Err_Ok && length > 0;
    };
    return hasTable(TTAG_glyf) &&
           (profile->maxSizeOfInstructions > 0 || hasTable(TTAG_fpgm) || hasTable(TTAG_prep));
}

FT_Error prepareFace(FT_Face face, FaceDescriptor& descriptor) {
    descriptor.runsGlyphPrograms = runsGlyphPrograms(face);
    if (FT_HAS_COLOR(face)) {
        if (const FT_Error error = selectPalette(face, descriptor.name)) {
            return error;
        }
        descriptor.hasColor = true;
    }
    const FT_Error error = FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    if (error) {
        log2Debug(kCoreTag, "FT_Select_Charmap error");
    }
    return error;
}

std::shared_ptr<const GlyphBitmap> copyPixels(const FT_BitmapGlyphRec& glyph, int advance) {
    const FT_Bitmap& source = glyph.bitmap;
    const bool isColor = source.pixel_mode == FT_PIXEL_MODE_BGRA;
    const std::size_t rowBytes = source.width * (isColor ? kBytesPerColorPixel : 1);
    const bool isReadable =
        (isColor || source.pixel_mode == FT_PIXEL_MODE_GRAY) && source.pitch >= 0 && source.buffer;
    if (rowBytes * source.rows > 0 && !isReadable) {
        return nullptr;
    }

    auto bitmap = std::make_shared<GlyphBitmap>();
    bitmap->left = glyph.left;
    bitmap->top = glyph.top;
    bitmap->width = static_cast<int>(source.width);
    bitmap->rows = static_cast<int>(source.rows);
    bitmap->advance = advance;
    bitmap->isColor = isColor;
    bitmap->pixels.resize(rowBytes * source.rows);
    for (std::size_t row = 0; row < source.rows && rowBytes > 0; ++row) {
        std::copy_n(source.buffer + row * source.pitch, rowBytes, &bitmap->pixels[row * rowBytes]);
    }
    return bitmap;
}

/// Whether a bitmap over `box`, in whole pixels, has no side longer than `maxSide`.
bool fitsBitmap(const FT_BBox& box, int maxSide) {
    const FT_Pos width = box.xMax - box.xMin;
    const FT_Pos height = box.yMax - box.yMin;
    if (std::max(width, height) > FT_Pos{maxSide}) {
        log2Error(kCoreTag, "a glyph of %ld x %ld pixels is too large", width, height);
        return false;
    }
    return true;
}

/// The bytes of the pixels of a bitmap over `box`, which `fitsBitmap` has judged.
std::size_t pixelBytesOf(const FT_BBox& box, std::size_t bytesPerPixel) {
    const auto side = [](FT_Pos from, FT_Pos to) {
        return static_cast<std::size_t>(std::max<FT_Pos>(to - from, 0));
    };
    return side(box.xMin, box.xMax) * side(box.yMin, box.yMax) * bytesPerPixel;
}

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

std::size_t pointsOf(const FT_Outline& outline) {
    return static_cast<std::size_t>(std::max<int>(outline.n_points, 0));
}

std::size_t pointsOf(const FT_GlyphSlotRec& slot) {
    return slot.format == FT_GLYPH_FORMAT_OUTLINE ? pointsOf(slot.outline) : 0;
}

using ComponentTable = std::unordered_map<FT_UInt, GlyphComponents>;

/// The flag of a composite's component after which the composite has instructions of its own.
constexpr FT_UInt kComponentHasInstructions = 0x0100;

/// Whether the simple glyph `index` of the TrueType face `face` has instructions, as its record in
/// the font says; also, if it cannot be read. A glyph program runs only if it has.
bool hasInstructions(FT_Face face, FT_UInt index) {
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    if (!head) {
        return true;
    }
    const auto read = [face](FT_ULong tag, FT_ULong at,
                             FT_ULong length) -> std::optional<FT_ULong> {
        std::uint8_t bytes[4] = {};
        if (length > sizeof bytes || FT_Load_Sfnt_Table(face, tag, at, bytes, &length)) {
            return std::nullopt;
        }
        FT_ULong value = 0;
        for (FT_ULong byte = 0; byte < length; ++byte) {
            value = value << 8 | bytes[byte];
        }
        return value;
    };
    // Offsets in 'loca' are of 32 bits, or of 16 bits that count pairs of bytes.
    const bool isLong = head->Index_To_Loc_Format != 0;
    const FT_ULong entry = isLong ? 4 : 2;
    const FT_ULong scale = isLong ? 1 : 2;
    const auto start = read(TTAG_loca, index * entry, entry);
    const auto end = read(TTAG_loca, (index + 1) * entry, entry);
    if (!start || !end) {
        return true;
    }
    if (*end <= *start) {
        return false;  // empty
    }
    // The number of contours, the box, the last point of each contour, the instructions' length.
    constexpr FT_ULong kHeaderLength = 10;
    const auto contours = read(TTAG_glyf, *start * scale, 2);
    if (!contours) {
        return true;
    }
    const auto length = read(TTAG_glyf, *start * scale + kHeaderLength + 2 * *contours, 2);
    return !length || *length > 0;
}

/// `a` + `b`, at most one past the most components that a glyph may have.
std::uint32_t addComponents(std::uint32_t a, std::uint32_t b) {
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(std::size_t{a} + b, FtCacheContext::kMaxGlyphComponents + 1));
}

/// What a composite is past the deepest nesting allowed, from where it was reached.
constexpr GlyphComponents kTooDeep{.count = FtCacheContext::kMaxGlyphComponents + 1,
                                   .depth = FtCacheContext::kMaxComponentDepth + 1,
                                   .programs = FtCacheContext::kMaxGlyphComponents + 1};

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
    // A glyph that fails to load is left to FreeType's own load to fail.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_RECURSE) ||
        face->glyph->format != FT_GLYPH_FORMAT_COMPOSITE) {
        return known[index] = GlyphComponents{.programs = hasInstructions(face, index) ? 1u : 0u};
    }
    if (level >= FtCacheContext::kMaxComponentDepth) {
        return kTooDeep;
    }
    // The slot holds the parts only until the next load.
    std::vector<FT_UInt> parts;
    parts.reserve(face->glyph->num_subglyphs);
    bool hasOwnInstructions = false;
    for (FT_UInt part = 0; part < face->glyph->num_subglyphs; ++part) {
        FT_Int glyph = 0;
        FT_UInt flags = 0;
        FT_Int x = 0;
        FT_Int y = 0;
        FT_Matrix transform;
        if (!FT_Get_SubGlyph_Info(face->glyph, part, &glyph, &flags, &x, &y, &transform)) {
            parts.push_back(static_cast<FT_UInt>(glyph));
            hasOwnInstructions = hasOwnInstructions || (flags & kComponentHasInstructions) != 0;
        }
    }
    GlyphComponents result{.count = 1, .depth = 1, .programs = hasOwnInstructions ? 1u : 0u};
    for (const FT_UInt part : parts) {
        const GlyphComponents below = componentsOf(face, part, level + 1, known);
        result.depth = std::max(result.depth, below.depth + 1);
        if (result.depth > FtCacheContext::kMaxComponentDepth) {
            return kTooDeep;
        }
        result.count = addComponents(result.count, below.count);
        result.programs = addComponents(result.programs, below.programs);
        if (result.count > FtCacheContext::kMaxGlyphComponents) {
            break;
        }
    }
    return known[index] = result;
}

/// Judges the colour glyph `index` of `face`, at its active size, before anything is drawn or
/// decoded for it: FreeType draws each of its colour layers in turn into one bitmap, or its own
/// outline if a layer fails, and decodes a bitmap glyph at the size that its header claims. A few
/// bytes of layer records can have it draw one large outline thousands of times, so the layers
/// together may cover no more than `kMaxLayerCover` times the bitmap, and have no more than
/// `FtCacheContext::kMaxGlyphPoints` points. A bitmap with a side longer than `maxSide`, or layers
/// past those bounds, give `FT_Err_Raster_Overflow`; `points` is set to the outline points drawn,
/// and `bytes` to those of the bitmap that FreeType would draw: 4 a pixel in colour, and 1 for a
/// glyph of a colour face that is drawn as coverage. The glyph itself is loaded with `hinting`, as
/// it will be drawn.
FT_Error measureColorGlyph(FT_Face face, FT_UInt index, FT_Int32 hinting, int maxSide,
                           std::size_t& points, std::size_t& bytes) {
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
    // A glyph is drawn in colour if it is a colour bitmap, or if all its layers load; else its own
    // outline is drawn as coverage, as in a face without colour.
    const bool isColorBitmap = face->glyph->format == FT_GLYPH_FORMAT_BITMAP &&
                               face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
    bool hasLayers = false;
    bool isLayerMissing = false;
    const std::int64_t largestCover = kMaxLayerCover * maxSide * maxSide;
    std::int64_t cover = 0;
    FT_LayerIterator layers{};
    FT_UInt layer = 0;
    FT_UInt color = 0;
    // FreeType draws the layers in turn and stops at the first that fails. They are measured
    // without hinting, which costs as much as drawing them, and moves an edge by a pixel at most.
    while (FT_Get_Color_Glyph_Layer(face, index, &layer, &color, &layers)) {
        hasLayers = true;
        if (FT_Load_Glyph(face, layer, kSizeOnly | FT_LOAD_NO_HINTING)) {
            isLayerMissing = true;
            break;
        }
        const FT_BBox part = pixelBoxOf(*face->glyph);
        unite(box, part, isEmpty);
        cover += areaOf(part);
        points += pointsOf(*face->glyph);
        if (cover > largestCover || points > FtCacheContext::kMaxGlyphPoints) {
            break;
        }
    }
    if (!fitsBitmap(box, maxSide)) {
        return FT_Err_Raster_Overflow;
    }
    if (cover > kMaxLayerCover * std::max<std::int64_t>(areaOf(box), 1) ||
        points > FtCacheContext::kMaxGlyphPoints) {
        log2Error(kCoreTag,
                  "a colour glyph of %ld x %ld pixels has layers of more than %lld pixels or %zu "
                  "points",
                  box.xMax - box.xMin, box.yMax - box.yMin,
                  static_cast<long long>(kMaxLayerCover * areaOf(box)),
                  FtCacheContext::kMaxGlyphPoints);
        return FT_Err_Raster_Overflow;
    }
    const bool isColor = isColorBitmap || (hasLayers && !isLayerMissing);
    bytes = pixelBytesOf(box, isColor ? kBytesPerColorPixel : 1);
    return FT_Err_Ok;
}

/// Rasterises `source`, or its outline if there is a `stroker`. An outline is drawn from a copy,
/// which FreeType allows without a lock; a bitmap's pixels are copied straight from `source`, which
/// the caller holds on loan from the cache until this returns. Empty on failure, and for a bitmap
/// with a side longer than `maxSide`. A bitmap whose pixels would take more than `budget` bytes is
/// not drawn either, and sets `isOverBudget`.
std::shared_ptr<const GlyphBitmap> makeGlyphBitmapCopy(FT_Glyph source, FT_Stroker stroker,
                                                       int maxSide, std::size_t budget,
                                                       bool& isOverBudget) {
    const auto fits = [&](FT_Glyph glyph) {
        FT_BBox box;
        FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_PIXELS, &box);
        if (!fitsBitmap(box, maxSide)) {
            return false;
        }
        const bool isColor =
            glyph->format == FT_GLYPH_FORMAT_BITMAP &&
            reinterpret_cast<FT_BitmapGlyph>(glyph)->bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
        isOverBudget = pixelBytesOf(box, isColor ? kBytesPerColorPixel : 1) > budget;
        return !isOverBudget;
    };
    if (source->format == FT_GLYPH_FORMAT_BITMAP && !stroker) {
        return fits(source)
                   ? copyPixels(*reinterpret_cast<FT_BitmapGlyph>(source), pixelAdvance(*source))
                   : nullptr;
    }
    FT_Glyph glyph = nullptr;
    if (FT_Glyph_Copy(source, &glyph)) {
        return nullptr;
    }
    // Both steps replace the glyph if they succeed, and leave it alone if they do not.
    if (stroker) {
        FT_Glyph_Stroke(&glyph, stroker, true);
    }
    const FT_Error error = fits(glyph)
                               ? FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, true)
                               : FT_Err_Raster_Overflow;
    const OwnedGlyph owner(glyph);
    if (error) {
        return nullptr;
    }
    return copyPixels(*reinterpret_cast<FT_BitmapGlyph>(glyph), pixelAdvance(*source));
}

/// The fill of `source`, and its outline if `stroke` is positive, in no more than `budget` bytes of
/// pixels together; past them neither is drawn, and `isOverBudget` is set.
FT_GlyphPair makeGlyphPair(FT_Glyph source, FtGlyphScaleInfo scale, int stroke, FT_Stroker stroker,
                           std::size_t budget, bool& isOverBudget) {
    FT_GlyphPair pair;
    pair.fill = makeGlyphBitmapCopy(source, nullptr, FtCacheContext::maxGlyphSide(scale, 0), budget,
                                    isOverBudget);
    if (!pair.fill || stroke <= 0) {
        return pair;
    }
    // An emoji is a bitmap already, and has no outline to follow.
    if (!stroker || source->format != FT_GLYPH_FORMAT_OUTLINE) {
        pair.outline = pair.fill;
        return pair;
    }
    FtCacheContext::setStroke(stroker, stroke * kUnitsPerPixel);
    pair.outline = makeGlyphBitmapCopy(source, stroker, FtCacheContext::maxGlyphSide(scale, stroke),
                                       leftOf(budget, pair.fill->pixels.size()), isOverBudget);
    return pair.outline ? pair : FT_GlyphPair{};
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

/// Whether every PNG picture of a face with colour bitmaps claims no more than the font holds, has
/// no more image data than its rows need, and no more compressed texts and profile than a PNG may.
/// The pictures are looked for in the tables as FreeType reads them, unpacked if the font is
/// compressed.
bool pngChunksFit(FT_Face face, const FaceDescriptor& descriptor) {
    if (!FT_HAS_COLOR(face) || !FT_HAS_FIXED_SIZES(face)) {
        return true;
    }
    std::span<const std::uint8_t> bytes = descriptor.bytes->asBytes();
    std::vector<std::uint8_t> unpacked;
    constexpr std::string_view kSfntVersions[] = {{"\0\1\0\0", 4}, "true", "OTTO", "ttcf"};
    const std::string_view version(reinterpret_cast<const char*>(bytes.data()),
                                   std::min<std::size_t>(bytes.size(), 4));
    if (std::ranges::find(kSfntVersions, version) == std::end(kSfntVersions)) {
        // The whole font, as FreeType has unpacked it.
        FT_ULong length = 0;
        if (FT_Load_Sfnt_Table(face, 0, 0, nullptr, &length) == FT_Err_Ok) {
            unpacked.resize(length);
            if (FT_Load_Sfnt_Table(face, 0, 0, unpacked.data(), &length) != FT_Err_Ok) {
                unpacked.clear();
            }
        }
        bytes = unpacked;
    }
    const char* inflatesTooFar = nullptr;
    if (const auto length = overlongChunkOfAnyPicture(bytes, inflatesTooFar)) {
        log2Error(kCoreTag, "a picture of font %s has a PNG chunk of %u bytes, more than it holds",
                  descriptor.name.c_str(), *length);
        return false;
    }
    if (inflatesTooFar) {
        log2Error(kCoreTag, "a picture of font %s has %s", descriptor.name.c_str(), inflatesTooFar);
    }
    return !inflatesTooFar;
}

/// A library with every module and the default properties, as FT_Init_FreeType makes, but in
/// `memory`. Null on failure.
FT_Library newLibrary(FT_Memory memory) {
    FT_Library library = nullptr;
    if (FT_New_Library(memory, &library)) {
        return nullptr;
    }
    FT_Add_Default_Modules(library);
    FT_Set_Default_Properties(library);
    return library;
}

}  // namespace

FaceDescriptor::FaceDescriptor(std::shared_ptr<FtCacheContext> context, std::string name,
                               std::shared_ptr<const base::container::ByteArray> bytes)
    : context(std::move(context)), name(std::move(name)), bytes(std::move(bytes)) {}

FaceDescriptor::~FaceDescriptor() {
    context->removeFaceFromCache(*this);
}

int FtCacheContext::maxGlyphSide(FtGlyphScaleInfo scale, int stroke) {
    const std::int64_t em = std::max(scale.width, scale.height);
    const std::int64_t outline = 2 * std::int64_t{std::max(stroke, 0)};
    return static_cast<int>(
        std::clamp<std::int64_t>(kMaxGlyphEms * em + outline, 0, kMaxGlyphSide));
}

FtCacheContext::~FtCacheContext() {
    finalize();
}

bool FtCacheContext::initialize(const FontCacheOption& option) {
    const char* failure = nullptr;
    _library = newLibrary(_memory.handle());
    if (!_library) {
        failure = "failed to error initialize FreeType";
    } else if (FTC_Manager_New(_library, kMaxFaces, option.maxSizes, option.maxBytes, _requestFace,
                               this, &_manager)) {
        failure = "failed to init FTC_Manager";
    } else if (FTC_CMapCache_New(_manager, &_cmapCache)) {
        failure = "failed to init FTC_CMapCache";
    } else if (FTC_ImageCache_New(_manager, &_imageCache)) {
        failure = "failed to init FTC_ImageCache";
    } else {
        return true;
    }
    log2Error(kCoreTag, "%s", failure);
    finalize();
    return false;
}

void FtCacheContext::finalize() {
    _imageCache = nullptr;
    _cmapCache = nullptr;
    FTC_Manager_Done(std::exchange(_manager, nullptr));
    // Not FT_Done_FreeType, which would also free the memory record: that is `_memory`'s own.
    FT_Done_Library(std::exchange(_library, nullptr));
}

void FtCacheContext::resetCacheManager() {
    const std::lock_guard guard(_mutex);
    FTC_Manager_Reset(_manager);
}

void FtCacheContext::setFuncFaceDelete(FaceDeleteFunction function) {
    const std::lock_guard guard(_mutex);
    _funcFaceDelete = std::move(function);
}

std::shared_ptr<FaceDescriptor> FtCacheContext::lookupFaceInCache(
    const std::string& name, std::shared_ptr<const base::container::ByteArray> bytes) {
    if (!_manager || !bytes) {
        return nullptr;
    }
    std::shared_ptr<FaceDescriptor> face;
    {
        const std::lock_guard guard(_mutex);
        auto& registered = _faces[name];
        face = registered.lock();
        if (!face) {
            face = std::make_shared<FaceDescriptor>(shared_from_this(), name, std::move(bytes));
            registered = face;
        }
    }
    // A face that does not open is tried once, with its one error, not again for each probe.
    {
        const std::lock_guard guard(_mutex);
        FT_Face opened = nullptr;
        if (FTC_Manager_LookupFace(_manager, face.get(), &opened)) {
            return nullptr;
        }
    }
    const bool usable =
        lookupCharIndexInCache(*face, kTextProbe) || lookupCharIndexInCache(*face, kEmojiProbe);
    return usable ? face : nullptr;
}

void FtCacheContext::removeFaceFromCache(FaceDescriptor& face) {
    const std::lock_guard guard(_mutex);
    FTC_Manager_RemoveFaceID(_manager, &face);
    // The name may already belong to a successor.
    if (const auto found = _faces.find(face.name);
        found != _faces.end() && found->second.expired()) {
        _faces.erase(found);
    }
}

FT_UInt FtCacheContext::lookupCharIndexInCache(FaceDescriptor& face, wchar_t character) {
    const std::lock_guard guard(_mutex);
    return FTC_CMapCache_Lookup(_cmapCache, &face, kSelectedCharmap,
                                static_cast<FT_UInt32>(character));
}

FtCacheContext::CachedGlyph FtCacheContext::lookupGlyphInCache(FaceDescriptor& face,
                                                               FtGlyphScaleInfo scale,
                                                               FT_UInt index, std::size_t budget,
                                                               std::size_t hintable) {
    FTC_ScalerRec scaler{.face_id = &face,
                         .width = static_cast<FT_UInt>(scale.width),
                         .height = static_cast<FT_UInt>(scale.height),
                         .pixel = true,
                         .x_res = 0,
                         .y_res = 0};

    const std::lock_guard guard(_mutex);
    FT_Size size = nullptr;
    if (const FT_Error error = FTC_Manager_LookupSize(_manager, &scaler, &size)) {
        log2Debug(kCoreTag, "failed to get FT_Size error: %d, char index %d, font: %s, size: %d",
                  error, static_cast<int>(index), face.name.c_str(), scale.height);
        return {};
    }
    const FaceVerticalLimits limits = verticalLimitsOf(*size);
    const GlyphJudgement judged = _hintingOf(face, size->face, index);
    if (judged.hinting == GlyphHinting::Refused) {
        return {.points = kPointsOfAFailure};
    }
    CachedGlyph result;
    const bool isHinted = judged.hinting == GlyphHinting::Hinted && judged.programs <= hintable;
    result.isUnhinted = judged.hinting == GlyphHinting::Hinted && !isHinted;
    result.hinted = isHinted ? judged.programs : 0;
    const FT_Int32 hinting = isHinted ? 0 : FT_LOAD_NO_HINTING;
    // A colour glyph is drawn as it is loaded, so its size is judged first. Text is always loaded
    // as outlines, so that it can be stroked.
    const FT_ULong flags =
        (face.hasColor ? FT_LOAD_COLOR | FT_LOAD_RENDER : FT_LOAD_NO_BITMAP) | hinting;
    std::size_t bytes = 0;
    FT_Error error = face.hasColor ? measureColorGlyph(size->face, index, hinting,
                                                       maxGlyphSide(scale, 0), result.points, bytes)
                                   : FT_Err_Ok;
    if (!error && bytes > budget) {
        result.isOverBudget = true;
        result.limits = limits;
        return result;
    }
    if (!error) {
        error = FTC_ImageCache_LookupScaler(_imageCache, &scaler, flags, index, &result.glyph,
                                            &result.node);
        if (error) {
            result.points = std::max(result.points, kPointsOfAFailure);
        }
    }
    // What FreeType is refused is more than a glyph may take; the rest is a damaged glyph.
    if (error == FT_Err_Out_Of_Memory) {
        log2Error(kCoreTag, "[FT_Error 0x%x] glyph %d of font %s is too large at size %d", error,
                  static_cast<int>(index), face.name.c_str(), scale.height);
    }
    if (error) {
        log2Debug(kCoreTag, "failed to FTC_ImageCache_LookupScaler index %d",
                  static_cast<int>(index));
        return {.points = result.points, .hinted = result.hinted};
    }
    result.limits = limits;
    if (result.glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        result.points = pointsOf(reinterpret_cast<FT_OutlineGlyph>(result.glyph)->outline);
    }
    return result;
}

GlyphJudgement FtCacheContext::_hintingOf(FaceDescriptor& face, FT_Face ftFace, FT_UInt index) {
    if (const auto found = face.hinting.find(index); found != face.hinting.end()) {
        return found->second;
    }
    GlyphComponents total = componentsOf(ftFace, index, 0, face.components);
    // FreeType draws a colour glyph's layers, which may be composites too, as it loads the glyph.
    FT_LayerIterator layers{};
    FT_UInt layer = 0;
    FT_UInt color = 0;
    while (face.hasColor && total.count <= kMaxGlyphComponents &&
           total.depth <= kMaxComponentDepth &&
           FT_Get_Color_Glyph_Layer(ftFace, index, &layer, &color, &layers)) {
        const GlyphComponents part = componentsOf(ftFace, layer, 0, face.components);
        total.count = addComponents(total.count, part.count);
        total.programs = addComponents(total.programs, part.programs);
        total.depth = std::max(total.depth, part.depth);
    }

    GlyphHinting hinting = GlyphHinting::Hinted;
    if (total.count > kMaxGlyphComponents || total.depth > kMaxComponentDepth) {
        log2Error(kCoreTag,
                  "glyph %u of font %s has more than %zu components or nests them more than %u "
                  "deep, and is not drawn",
                  index, face.name.c_str(), kMaxGlyphComponents, kMaxComponentDepth);
        hinting = GlyphHinting::Refused;
    } else if (face.runsGlyphPrograms && total.programs > kMaxHintedComponents) {
        log2Error(kCoreTag,
                  "glyph %u of font %s runs %u glyph programs, more than the %zu that are hinted, "
                  "and is drawn without hinting",
                  index, face.name.c_str(), total.programs, kMaxHintedComponents);
        hinting = GlyphHinting::Unhinted;
    }
    const GlyphJudgement judgement{hinting, face.runsGlyphPrograms ? total.programs : 0};
    face.hinting.emplace(index, judgement);
    return judgement;
}

void FtCacheContext::returnGlyphToCache(FTC_Node node) {
    const std::lock_guard guard(_mutex);
    FTC_Node_Unref(node, _manager);
}

RenderedGlyph FtCacheContext::renderGlyph(FaceDescriptor& face, const GlyphKey& key,
                                          FT_Stroker stroker, std::size_t budget,
                                          std::size_t hintable) {
    const auto isSane = [](int size) { return size >= 0 && size <= kMaxGlyphSize; };
    if (!isSane(key.width) || !isSane(key.height) || key.stroke > kMaxStroke) {
        return {};
    }
    if (auto cached = face.glyphs.find(key)) {
        cached->hinted = 0;
        return *std::move(cached);
    }
    RenderedGlyph glyph = face.context->_drawnGlyph(face, key, stroker, budget, hintable);
    if (!glyph.isOverBudget && !glyph.isUnhinted) {
        face.glyphs.add(key, glyph);
    }
    return glyph;
}

RenderedGlyph FtCacheContext::_drawnGlyph(FaceDescriptor& face, const GlyphKey& key,
                                          FT_Stroker stroker, std::size_t budget,
                                          std::size_t hintable) {
    const FT_UInt index = lookupCharIndexInCache(face, key.character);
    if (index == 0) {
        return {};
    }
    const DrawnGlyphKey drawnKey{index, key.width, key.height, key.stroke};
    if (auto drawn = face.drawn.find(drawnKey)) {
        drawn->hinted = 0;
        return *std::move(drawn);
    }
    // Two threads may both get here for one glyph. That is rare, and cheaper than waiting.
    RenderedGlyph glyph = _rasterise(face, drawnKey, stroker, budget, hintable);
    if (!glyph.isOverBudget && !glyph.isUnhinted) {
        face.drawn.add(drawnKey, glyph);
    }
    return glyph;
}

RenderedGlyph FtCacheContext::_rasterise(FaceDescriptor& face, const DrawnGlyphKey& key,
                                         FT_Stroker stroker, std::size_t budget,
                                         std::size_t hintable) {
    const FtGlyphScaleInfo scale{key.width, key.height};
    const CachedGlyph cached = lookupGlyphInCache(face, scale, key.glyph, budget, hintable);
    if (!cached.glyph) {
        return {.exists = cached.isOverBudget,
                .limits = cached.limits,
                .points = cached.points,
                .isOverBudget = cached.isOverBudget,
                .hinted = cached.hinted,
                .isUnhinted = cached.isUnhinted};
    }
    const auto giveBack = [this](FTC_Node node) { returnGlyphToCache(node); };
    const std::unique_ptr<FTC_NodeRec_, decltype(giveBack)> loan(cached.node, giveBack);
    RenderedGlyph glyph{.exists = true,
                        .advance = pixelAdvance(*cached.glyph),
                        .limits = cached.limits,
                        .points = cached.points,
                        .hinted = cached.hinted,
                        .isUnhinted = cached.isUnhinted};
    glyph.pair =
        makeGlyphPair(cached.glyph, scale, key.stroke, stroker, budget, glyph.isOverBudget);
    return glyph;
}

FtCacheContext::Stroker FtCacheContext::createStroker() {
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(_library, &stroker)) {
        log2Error(kCoreTag, "failed to error initialize Stroker");
        return nullptr;
    }
    return Stroker(stroker);
}

void FtCacheContext::destroyStroker(FT_Stroker stroker) {
    FT_Stroker_Done(stroker);
}

void FtCacheContext::setStroke(FT_Stroker stroker, FT_Fixed radius) {
    FT_Stroker_Set(stroker, radius, FT_STROKER_LINECAP_BUTT, FT_STROKER_LINEJOIN_ROUND, 0);
}

// FreeType calls the two functions below from within calls that hold the lock.

FT_Error FtCacheContext::_requestFace(FTC_FaceID id, FT_Library library, FT_Pointer,
                                      FT_Face* result) {
    auto& descriptor = *static_cast<FaceDescriptor*>(id);
    const auto bytes = descriptor.bytes->asBytes();

    FT_Face face = nullptr;
    if (const FT_Error error =
            FT_New_Memory_Face(library, bytes.data(), std::ssize(bytes), 0, &face)) {
        log2Error(kCoreTag, "[FT_Error 0x%x] failed to load font from memory: %s, len[%d]", error,
                  descriptor.name.c_str(), static_cast<int>(bytes.size()));
        return error;
    }
    face->generic = {&descriptor, _onFaceClosed};

    if (!pngChunksFit(face, descriptor)) {
        FT_Done_Face(face);
        return FT_Err_Invalid_File_Format;
    }
    if (const FT_Error error = prepareFace(face, descriptor)) {
        FT_Done_Face(face);
        return error;
    }
    *result = face;
    return FT_Err_Ok;
}

void FtCacheContext::_onFaceClosed(void* face) {
    const auto& descriptor =
        *static_cast<FaceDescriptor*>(static_cast<FT_Face>(face)->generic.data);
    if (const auto& function = descriptor.context->_funcFaceDelete) {
        function(descriptor.name);
    }
}

}  // namespace orvex::geometry::font
