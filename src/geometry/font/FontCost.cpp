#include "geometry/font/FontCost.h"

#include FT_COLOR_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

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
        std::min<std::size_t>(std::size_t{a} + b, FontCost::kMaxGlyphComponents + 1));
}

/// What a composite is past the deepest nesting allowed, from where it was reached.
constexpr GlyphComponents kTooDeep{.count = FontCost::kMaxGlyphComponents + 1,
                                   .depth = FontCost::kMaxComponentDepth + 1,
                                   .programs = FontCost::kMaxGlyphComponents + 1};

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
    // leaves the glyph unscaled and unhinted, except in a face that FreeType hints whatever it is
    // asked.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_RECURSE | FontCost::kUnhinted) ||
        face->glyph->format != FT_GLYPH_FORMAT_COMPOSITE) {
        return known[index] = GlyphComponents{.programs = hasInstructions(face, index) ? 1u : 0u};
    }
    if (level >= FontCost::kMaxComponentDepth) {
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
        if (result.depth > FontCost::kMaxComponentDepth) {
            return kTooDeep;
        }
        result.count = addComponents(result.count, below.count);
        result.programs = addComponents(result.programs, below.programs);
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

/// What FreeType may do with one program of a TrueType face, as its bytes say.
struct ProgramShape {
    std::uint64_t opcodes = 0;
    std::uint64_t bytes = 0;
    /// The most opcodes that one condition or definition of it passes over when it is skipped.
    std::uint64_t longestSkip = 0;
    /// Whether it jumps or calls, so that an opcode may run more than once.
    bool repeats = false;
    /// Whether it defines opcodes of its own, which then call it wherever they stand.
    bool definesOpcodes = false;
};

// TrueType opcodes, as far as the shape of a program needs them.
constexpr std::uint8_t kPushBytes = 0x40;
constexpr std::uint8_t kPushWords = 0x41;
constexpr std::uint8_t kPushOneToEightBytes = 0xB0;
constexpr std::uint8_t kPushOneToEightWords = 0xB8;
constexpr std::uint8_t kJumpRelative = 0x1C;
constexpr std::uint8_t kJumpIfTrue = 0x78;
constexpr std::uint8_t kJumpIfFalse = 0x79;
constexpr std::uint8_t kCall = 0x2B;
constexpr std::uint8_t kLoopCall = 0x2A;
constexpr std::uint8_t kIf = 0x58;
constexpr std::uint8_t kElse = 0x1B;
constexpr std::uint8_t kEndIf = 0x59;
constexpr std::uint8_t kFunctionDefinition = 0x2C;
constexpr std::uint8_t kInstructionDefinition = 0x89;
constexpr std::uint8_t kEndFunction = 0x2D;

/// Walks `code` an opcode at a time, passing over the bytes that pushes carry. A push that runs
/// past the end ends it, as it ends FreeType's run.
ProgramShape shapeOf(std::span<const std::uint8_t> code) {
    ProgramShape shape{.bytes = code.size()};
    // Where each open condition, its last else, or definition began, in opcodes.
    std::vector<std::uint64_t> open;
    const auto close = [&shape, &open] {
        if (!open.empty()) {
            shape.longestSkip = std::max(shape.longestSkip, shape.opcodes - open.back());
            open.pop_back();
        }
    };
    for (std::size_t at = 0; at < code.size();) {
        const std::uint8_t opcode = code[at++];
        ++shape.opcodes;
        std::size_t inline_ = 0;
        if (opcode == kPushBytes || opcode == kPushWords) {
            const std::size_t count = at < code.size() ? code[at] : code.size();
            inline_ = 1 + count * (opcode == kPushWords ? 2 : 1);
        } else if (opcode >= kPushOneToEightBytes && opcode < kPushOneToEightWords) {
            inline_ = 1u + opcode - kPushOneToEightBytes;
        } else if (opcode >= kPushOneToEightWords && opcode <= kPushOneToEightWords + 7) {
            inline_ = 2u * (1u + opcode - kPushOneToEightWords);
        }
        at += std::min(inline_, code.size() - at);
        switch (opcode) {
            case kJumpRelative:
            case kJumpIfTrue:
            case kJumpIfFalse:
            case kCall:
            case kLoopCall:
                shape.repeats = true;
                break;
            case kInstructionDefinition:
                shape.definesOpcodes = true;
                open.push_back(shape.opcodes);
                break;
            case kIf:
            case kFunctionDefinition:
                open.push_back(shape.opcodes);
                break;
            case kElse:
                close();
                open.push_back(shape.opcodes);
                break;
            case kEndIf:
            case kEndFunction:
                close();
                break;
            default:
                break;
        }
    }
    while (!open.empty()) {
        close();
    }
    return shape;
}

std::vector<std::uint8_t> tableOf(FT_Face face, FT_ULong tag) {
    FT_ULong length = 0;
    std::vector<std::uint8_t> table;
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == FT_Err_Ok && length > 0) {
        table.resize(length);
        if (FT_Load_Sfnt_Table(face, tag, 0, table.data(), &length) != FT_Err_Ok) {
            table.clear();
        }
    }
    return table;
}

/// Big-endian numbers of a table, 0 past its end.
struct TableReader {
    std::span<const std::uint8_t> bytes;

    std::uint32_t u16(std::size_t at) const {
        return at + 2 <= bytes.size() ? std::uint32_t{bytes[at]} << 8 | bytes[at + 1] : 0;
    }
    std::uint32_t u32(std::size_t at) const { return u16(at) << 16 | u16(at + 2); }
};

/// The programs of the glyphs of a TrueType face, and the points that each may move: those of its
/// glyph, and for a composite those of all its components.
class GlyphPrograms {
public:
    GlyphPrograms(FT_Face face, bool isLongLoca)
        : _glyf(tableOf(face, TTAG_glyf)),
          _loca(tableOf(face, TTAG_loca)),
          _isLongLoca(isLongLoca),
          _points(static_cast<std::size_t>(std::max<FT_Long>(face->num_glyphs, 0)), kUnknown) {}

    std::size_t count() const { return _points.size(); }

    /// Calls `visit(program, points)` for the program of glyph `index`, if it has one.
    template <typename Visit>
    void visitProgram(std::size_t index, Visit&& visit) {
        const auto [start, end] = bounds(index);
        if (end <= start) {
            return;
        }
        const TableReader glyph{std::span(_glyf).subspan(start, end - start)};
        const auto contours = static_cast<std::int16_t>(glyph.u16(0));
        constexpr std::size_t kHeader = 10;
        if (contours >= 0) {
            const std::size_t lengthAt = kHeader + 2 * static_cast<std::size_t>(contours);
            const std::size_t codeAt = std::min(lengthAt + 2, glyph.bytes.size());
            const std::size_t length =
                std::min<std::size_t>(glyph.u16(lengthAt), glyph.bytes.size() - codeAt);
            visit(glyph.bytes.subspan(codeAt, length), pointsOf(index, 0));
            return;
        }
        std::size_t at = kHeader;
        bool hasInstructions = false;
        for (bool isMore = true; isMore && at < glyph.bytes.size();) {
            const std::uint32_t flags = glyph.u16(at);
            at += componentLength(flags);
            hasInstructions = hasInstructions || (flags & kComponentHasInstructions) != 0;
            isMore = (flags & kMoreComponents) != 0;
        }
        if (hasInstructions && at + 2 <= glyph.bytes.size()) {
            const std::size_t length =
                std::min<std::size_t>(glyph.u16(at), glyph.bytes.size() - at - 2);
            visit(glyph.bytes.subspan(at + 2, length), pointsOf(index, 0));
        }
    }

private:
    static constexpr std::uint32_t kUnknown = UINT32_MAX;
    static constexpr std::uint32_t kMostPoints = 0xFFFF;
    static constexpr std::uint32_t kArgumentsAreWords = 0x0001;
    static constexpr std::uint32_t kHasScale = 0x0008;
    static constexpr std::uint32_t kMoreComponents = 0x0020;
    static constexpr std::uint32_t kHasXYScale = 0x0040;
    static constexpr std::uint32_t kHasTwoByTwo = 0x0080;

    /// The bytes of one component's record.
    static std::size_t componentLength(std::uint32_t flags) {
        std::size_t length = 4 + ((flags & kArgumentsAreWords) != 0 ? 4 : 2);
        if ((flags & kHasScale) != 0) {
            length += 2;
        } else if ((flags & kHasXYScale) != 0) {
            length += 4;
        } else if ((flags & kHasTwoByTwo) != 0) {
            length += 8;
        }
        return length;
    }

    std::pair<std::size_t, std::size_t> bounds(std::size_t index) const {
        const TableReader loca{_loca};
        std::size_t start =
            _isLongLoca ? loca.u32(4 * index) : 2 * std::size_t{loca.u16(2 * index)};
        std::size_t end =
            _isLongLoca ? loca.u32(4 * (index + 1)) : 2 * std::size_t{loca.u16(2 * (index + 1))};
        end = std::min(end, _glyf.size());
        return {std::min(start, end), end};
    }

    /// The points of glyph `index`, with its components', at most `kMostPoints`. A composite
    /// nested past the deepest allowed, or that uses itself, counts as many.
    std::uint32_t pointsOf(std::size_t index, std::uint32_t level) {
        if (index >= _points.size()) {
            return 0;
        }
        if (_points[index] != kUnknown) {
            return _points[index];
        }
        if (level > FontCost::kMaxComponentDepth) {
            return kMostPoints;
        }
        _points[index] = kMostPoints;  // while it is walked
        const auto [start, end] = bounds(index);
        const TableReader glyph{std::span(_glyf).subspan(start, end - start)};
        const auto contours = static_cast<std::int16_t>(glyph.u16(0));
        constexpr std::size_t kHeader = 10;
        std::uint32_t points = 0;
        if (end > start && contours > 0) {
            points = std::min(kMostPoints, glyph.u16(kHeader + 2 * (contours - 1)) + 1);
        } else if (end > start && contours < 0) {
            std::size_t at = kHeader;
            for (bool isMore = true; isMore && at < glyph.bytes.size() && points < kMostPoints;) {
                const std::uint32_t flags = glyph.u16(at);
                points = std::min(kMostPoints, points + pointsOf(glyph.u16(at + 2), level + 1));
                at += componentLength(flags);
                isMore = (flags & kMoreComponents) != 0;
            }
        }
        return _points[index] = points;
    }

    const std::vector<std::uint8_t> _glyf;
    const std::vector<std::uint8_t> _loca;
    const bool _isLongLoca;
    std::vector<std::uint32_t> _points;
};

std::uint64_t saturatingProduct(std::uint64_t a, std::uint64_t b) {
    return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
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
                                     std::uint64_t& rasterWork) {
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
    const std::int64_t largestCover = kMaxLayerCover * maxSide * maxSide;
    std::int64_t cover = 0;
    FT_LayerIterator layers{};
    FT_UInt layer = 0;
    FT_UInt color = 0;
    // FreeType draws the layers in turn and stops at the first that fails. Each is loaded as it
    // will be drawn, hinted as the glyph is: a layer's program can move its points anywhere, to
    // outlines that cost far more than the font's own.
    while (FT_Get_Color_Glyph_Layer(face, index, &layer, &color, &layers)) {
        hasLayers = true;
        if (FT_Load_Glyph(face, layer, kSizeOnly | hinting)) {
            isLayerMissing = true;
            break;
        }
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
    bytes = pixelBytesOf(box, isColor ? kBytesPerColorPixel : 1);
    // FreeType draws the layers up to one that fails, and then the glyph's own outline.
    rasterWork = hasLayers ? layersWork + (isLayerMissing ? ownWork : 0) : ownWork;
    return FT_Err_Ok;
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

void FontCost::judgeFace(FT_Face face, const std::string& name) {
    // FreeType's cache may close the face and open it again, which changes nothing.
    if (std::exchange(_isJudged, true)) {
        return;
    }
    judgeGlyphPrograms(face);
    if (!_runsGlyphPrograms) {
        return;
    }
    // What each program may cost: the font program, the control value program, and each glyph's.
    const auto* profile = static_cast<const TT_MaxProfile*>(FT_Get_Sfnt_Table(face, FT_SFNT_MAXP));
    const auto* header = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    const std::vector<std::uint8_t> fontProgram = tableOf(face, TTAG_fpgm);
    const std::vector<std::uint8_t> controlValueProgram = tableOf(face, TTAG_prep);
    const ProgramShape functions = shapeOf(fontProgram);
    const ProgramShape control = shapeOf(controlValueProgram);
    // Functions may be defined in both, and defined opcodes call them from anywhere.
    const bool hasDefinedOpcodes = functions.definesOpcodes || control.definesOpcodes;
    const std::uint64_t longestCalledSkip = std::max(functions.longestSkip, control.longestSkip);
    constexpr std::uint64_t kPhantomPoints = 4;
    const std::uint64_t twilight = std::uint64_t{profile->maxTwilightPoints} + kPhantomPoints;
    // Moves that an opcode repeats for each value on the stack take one value a point, and one
    // opcode pushes at most 255, and no more than the stack holds.
    constexpr std::uint64_t kMostValuesPushed = 255;
    constexpr std::uint64_t kStackMargin = 32;
    const std::uint64_t looped =
        std::min(kMostValuesPushed, std::uint64_t{profile->maxStackElements} + kStackMargin);
    const auto workOf = [&](const ProgramShape& program, std::uint64_t zone) -> std::uint64_t {
        if (program.opcodes == 0) {
            return 0;
        }
        if (!program.repeats && !hasDefinedOpcodes) {
            // Each opcode once, each value pushed moved at most once, each byte skipped once.
            return saturatingProduct(program.opcodes, 1 + zone) + program.bytes;
        }
        const std::uint64_t skip = std::max(program.longestSkip, longestCalledSkip);
        return saturatingProduct(kMaxOpcodesARun, 1 + std::max({zone, looped, skip}));
    };
    _programWork = std::max(workOf(functions, twilight), workOf(control, twilight));
    GlyphPrograms glyphs(face, header && header->Index_To_Loc_Format != 0);
    for (std::size_t index = 0; index < glyphs.count() && _programWork <= kMaxProgramWork;
         ++index) {
        glyphs.visitProgram(index, [&](std::span<const std::uint8_t> code, std::uint32_t points) {
            const std::uint64_t zone = std::max<std::uint64_t>(points + kPhantomPoints, twilight);
            _programWork = std::max(_programWork, workOf(shapeOf(code), zone));
        });
    }
    if (_programWork > kMaxProgramWork) {
        log2Error(kCoreTag,
                  "a program of font %s may have FreeType do more than %llu steps of work, and its "
                  "glyphs are drawn without hinting",
                  name.c_str(), static_cast<unsigned long long>(kMaxProgramWork));
        _areProgramsRefused = true;
        _runsGlyphPrograms = false;
    }
}

void FontCost::judgeGlyphPrograms(FT_Face face) {
    // FreeType hints the glyphs of a TrueType face by running their programs unless it has none
    // at all: no font program, no control value program and no glyph that claims instructions. It
    // hints the others itself, at a cost that follows from their points. Whatever else the face
    // lacks, it runs the programs that it has: a face without outlines runs its font and control
    // value programs for each size all the same, and a 'maxp' of the short version, which claims
    // no instructions, stops none of them.
    const char* format = FT_Get_Font_Format(face);
    const auto* profile = static_cast<const TT_MaxProfile*>(FT_Get_Sfnt_Table(face, FT_SFNT_MAXP));
    if (!format || std::string_view(format) != "TrueType" || !profile) {
        _runsGlyphPrograms = false;
        return;
    }
    const auto hasTable = [face](FT_ULong tag) {
        FT_ULong length = 0;
        return FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == FT_Err_Ok && length > 0;
    };
    // FreeType reads the limits of a short 'maxp' as 0.
    const bool claimsInstructions =
        profile->version >= 0x00010000 && profile->maxSizeOfInstructions > 0;
    _runsGlyphPrograms = claimsInstructions || hasTable(TTAG_fpgm) || hasTable(TTAG_prep);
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

GlyphJudgement FontCost::judgeGlyph(FT_Face face, bool hasColor, FT_UInt index,
                                    const std::string& name) {
    if (const auto found = _judgements.find(index); found != _judgements.end()) {
        return found->second;
    }
    if (_charstrings && !_charstringsFit(face, hasColor, index, name)) {
        return _judgements[index] = {.hinting = GlyphHinting::Refused};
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
        total.programs = addComponents(total.programs, part.programs);
        total.depth = std::max(total.depth, part.depth);
    }

    GlyphHinting hinting = GlyphHinting::Hinted;
    if (total.count > kMaxGlyphComponents || total.depth > kMaxComponentDepth) {
        log2Error(kCoreTag,
                  "glyph %u of font %s has more than %zu components or nests them more than %u "
                  "deep, and is not drawn",
                  index, name.c_str(), kMaxGlyphComponents, kMaxComponentDepth);
        hinting = GlyphHinting::Refused;
    } else if (_runsGlyphPrograms && total.programs > kMaxHintedComponents) {
        log2Error(kCoreTag,
                  "glyph %u of font %s runs %u glyph programs, more than the %zu that are hinted, "
                  "and is drawn without hinting",
                  index, name.c_str(), total.programs, kMaxHintedComponents);
        hinting = GlyphHinting::Unhinted;
    }
    const GlyphJudgement judgement{hinting, _runsGlyphPrograms ? total.programs : 0};
    _judgements.emplace(index, judgement);
    return judgement;
}

}  // namespace orvex::geometry::font
