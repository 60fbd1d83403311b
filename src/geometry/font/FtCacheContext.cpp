#include "geometry/font/FtCacheContext.h"

#include FT_COLOR_H
#include FT_MODULE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/Log.h"
#include "geometry/font/RasterWork.h"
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
    // A face can do without a palette, but not with one that is broken.
    if (error && hasPalette) {
        log2Error(kCoreTag,
                  "[FT_Error 0x%x] font %s has a colour palette that can't be selected, "
                  "and is not opened",
                  error, name.c_str());
        return error;
    }
    if (error) {
        log2Debug(kCoreTag, "failed to get FT_Palette_Data error: %d, font: %s", error,
                  name.c_str());
    }
    return FT_Err_Ok;
}

FT_Error prepareFace(FT_Face face, FaceDescriptor& descriptor) {
    if (FT_HAS_COLOR(face)) {
        if (const FT_Error error = selectPalette(face, descriptor.name)) {
            return error;
        }
        descriptor.hasColor = true;
    }
    const FT_Error error = FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    if (error) {
        log2Error(kCoreTag,
                  "[FT_Error 0x%x] font %s has no Unicode character map, and is not opened", error,
                  descriptor.name.c_str());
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

/// What the rasteriser may still do for one glyph, and what it has been asked to.
struct RasterAllowance {
    std::uint64_t left = 0;
    /// For the bitmaps that it drew.
    std::uint64_t spent = 0;
    /// For those and the one that it did not draw, if it is past.
    std::uint64_t needed = 0;
    bool isPast = false;
};

/// Rasterises `source`, or its outline if there is a `stroker`. An outline is drawn from a copy,
/// which FreeType allows without a lock; a bitmap's pixels are copied straight from `source`, which
/// the caller holds on loan from the cache until this returns. Empty on failure, and for a bitmap
/// with a side longer than `maxSide`. A bitmap whose pixels would take more than `budget` bytes is
/// not drawn either, and sets `isOverBudget`; nor is an outline that would have the rasteriser do
/// more than `raster` has left, which is then past.
std::shared_ptr<const GlyphBitmap> makeGlyphBitmapCopy(FT_Glyph source, FT_Stroker stroker,
                                                       int maxSide, std::size_t budget,
                                                       bool& isOverBudget,
                                                       RasterAllowance& raster) {
    const auto fits = [&](FT_Glyph glyph) {
        FT_BBox box;
        FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_PIXELS, &box);
        if (!FontCost::fitsBitmap(box, maxSide)) {
            return false;
        }
        const bool isColor =
            glyph->format == FT_GLYPH_FORMAT_BITMAP &&
            reinterpret_cast<FT_BitmapGlyph>(glyph)->bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
        isOverBudget = FontCost::pixelBytesOf(box, isColor ? kBytesPerColorPixel : 1) > budget;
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
    // The outline as it will be rendered: scaled, hinted and stroked.
    const std::uint64_t work = glyph->format == FT_GLYPH_FORMAT_OUTLINE
                                   ? rasterWorkOf(reinterpret_cast<FT_OutlineGlyph>(glyph)->outline)
                                   : 0;
    const bool isDrawn = fits(glyph) && work <= raster.left;
    if (isDrawn) {
        raster.left -= work;
        raster.spent += work;
    } else if (!isOverBudget && work > raster.left) {
        raster.needed = raster.spent + work;
        raster.isPast = true;
    }
    const FT_Error error = isDrawn
                               ? FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, true)
                               : FT_Err_Raster_Overflow;
    const OwnedGlyph owner(glyph);
    if (error) {
        return nullptr;
    }
    return copyPixels(*reinterpret_cast<FT_BitmapGlyph>(glyph), pixelAdvance(*source));
}

/// The fill of `source`, and its outline if `stroke` is positive, in no more than `budget` bytes of
/// pixels together and the rasteriser's work that `raster` allows; past them neither is drawn, and
/// `isOverBudget` is set, or `raster` is past.
FT_GlyphPair makeGlyphPair(FT_Glyph source, FtGlyphScaleInfo scale, int stroke, FT_Stroker stroker,
                           std::size_t budget, bool& isOverBudget, RasterAllowance& raster) {
    FT_GlyphPair pair;
    pair.fill = makeGlyphBitmapCopy(source, nullptr, FontCost::maxGlyphSide(scale, 0), budget,
                                    isOverBudget, raster);
    if (!pair.fill || stroke <= 0) {
        return pair;
    }
    // An emoji is a bitmap already, and has no outline to follow.
    if (!stroker || source->format != FT_GLYPH_FORMAT_OUTLINE) {
        pair.outline = pair.fill;
        return pair;
    }
    FtCacheContext::setStroke(stroker, stroke * kUnitsPerPixel);
    pair.outline =
        makeGlyphBitmapCopy(source, stroker, FontCost::maxGlyphSide(scale, stroke),
                            leftOf(budget, pair.fill->pixels.size()), isOverBudget, raster);
    return pair.outline ? pair : FT_GlyphPair{};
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

FtCacheContext::~FtCacheContext() {
    finalize();
}

bool FtCacheContext::initialize(const FontCacheOption& option, FaceOrigin origin) {
    _origin = origin;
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
    if (!usable) {
        log2Error(kCoreTag, "font %s has a glyph for neither \".\" nor U+2705, and is not opened",
                  name.c_str());
        return nullptr;
    }
    return face;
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

FtCacheContext::CachedGlyph FtCacheContext::lookupGlyphInCache(
    FaceDescriptor& face, FtGlyphScaleInfo scale, FT_UInt index, std::size_t budget,
    std::uint64_t rasterable, std::uint64_t composable, ColorFaces* own) {
    FTC_ScalerRec scaler{.face_id = &face,
                         .width = static_cast<FT_UInt>(scale.width),
                         .height = static_cast<FT_UInt>(scale.height),
                         .pixel = true,
                         .x_res = 0,
                         .y_res = 0};

    std::unique_lock guard(_mutex);
    FT_Size size = nullptr;
    if (const FT_Error error = FTC_Manager_LookupSize(_manager, &scaler, &size)) {
        log2Debug(kCoreTag, "failed to get FT_Size error: %d, char index %d, font: %s, size: %d",
                  error, static_cast<int>(index), face.name.c_str(), scale.height);
        return {};
    }
    const FaceVerticalLimits limits = verticalLimitsOf(*size);
    if (!face.cost.mayLoad(size->face, face.hasColor, index, face.name)) {
        return {.points = kPointsOfAFailure};
    }
    CachedGlyph result;
    // A font from outside runs nothing of its own, in this load or any other.
    const FT_Int32 hinting = _origin == FaceOrigin::Outside ? FontCost::kUnhinted : 0;
    // A colour glyph is drawn as it is loaded, so its size is judged first. Text is always loaded
    // as outlines, so that it can be stroked.
    const FT_ULong flags =
        (face.hasColor ? FT_LOAD_COLOR | FT_LOAD_RENDER : FT_LOAD_NO_BITMAP) | hinting;
    std::size_t bytes = 0;
    std::uint64_t rasterWork = 0;
    ColorGlyphWork color;
    FT_Error error = face.hasColor
                         ? FontCost::measureColorGlyph(size->face, index, hinting,
                                                       FontCost::maxGlyphSide(scale, 0),
                                                       result.points, bytes, rasterWork, color)
                         : FT_Err_Ok;
    if (!error && rasterWork > FontCost::kMaxGlyphRasterWork) {
        log2Error(kCoreTag,
                  "glyph %u of font %s at size %d would have the rasteriser do %llu, more than "
                  "%llu, and is not drawn",
                  index, face.name.c_str(), scale.height,
                  static_cast<unsigned long long>(rasterWork),
                  static_cast<unsigned long long>(FontCost::kMaxGlyphRasterWork));
        error = FT_Err_Raster_Overflow;
    }
    // FreeType composes a colour glyph whole as it loads it, so what it composes is judged
    // before, and no colour glyph is larger than a label can show.
    if (!error && !FontCost::colorFits(color)) {
        error = FT_Err_Raster_Overflow;
    }
    const std::uint64_t composeWork = color.composed();
    if (!error && (bytes > budget || rasterWork > rasterable || composeWork > composable)) {
        result.isOverBudget = bytes > budget;
        result.isOverRasterBudget = !result.isOverBudget && rasterWork > rasterable;
        result.isOverComposeBudget = !result.isOverBudget && !result.isOverRasterBudget;
        result.limits = limits;
        return result;
    }
    result.rasterised = rasterWork;
    result.composed = composeWork;
    if (!error && face.hasColor && own) {
        // Judged: what is left is FreeType's composing, which waits for nobody else's lock.
        guard.unlock();
        error = own->load(face, scale, index, static_cast<FT_Int32>(flags), result.glyph);
        result.isOwned = !error;
        if (error) {
            result.points = std::max(result.points, kPointsOfAFailure);
        }
    } else if (!error) {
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
        return {.points = result.points};
    }
    result.limits = limits;
    if (result.glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        result.points =
            FontCost::pointsOf(reinterpret_cast<FT_OutlineGlyph>(result.glyph)->outline);
    }
    return result;
}

void FtCacheContext::returnGlyphToCache(FTC_Node node) {
    const std::lock_guard guard(_mutex);
    FTC_Node_Unref(node, _manager);
}

RenderedGlyph FtCacheContext::renderGlyph(FaceDescriptor& face, const GlyphKey& key,
                                          FT_Stroker stroker, std::size_t budget,
                                          std::uint64_t rasterable, std::uint64_t composable,
                                          ColorFaces* own) {
    const auto isSane = [](int size) { return size >= 0 && size <= kMaxGlyphSize; };
    if (!isSane(key.width) || !isSane(key.height) || key.stroke > kMaxStroke) {
        return {};
    }
    if (auto cached = face.glyphs.find(key)) {
        cached->rasterised = 0;
        cached->composed = 0;
        return *std::move(cached);
    }
    RenderedGlyph glyph =
        face.context->_drawnGlyph(face, key, stroker, budget, rasterable, composable, own);
    if (!glyph.isOverBudget && !glyph.isOverRasterBudget && !glyph.isOverComposeBudget) {
        face.glyphs.add(key, glyph);
    }
    return glyph;
}

RenderedGlyph FtCacheContext::_drawnGlyph(FaceDescriptor& face, const GlyphKey& key,
                                          FT_Stroker stroker, std::size_t budget,
                                          std::uint64_t rasterable, std::uint64_t composable,
                                          ColorFaces* own) {
    const FT_UInt index = lookupCharIndexInCache(face, key.character);
    if (index == 0) {
        return {};
    }
    const DrawnGlyphKey drawnKey{index, key.width, key.height, key.stroke};
    if (auto drawn = face.drawn.find(drawnKey)) {
        drawn->rasterised = 0;
        drawn->composed = 0;
        return *std::move(drawn);
    }
    const DrawnGlyphKey anyOutline{index, key.width, key.height, FailedGlyphs::kAnyStroke};
    if (auto failed = face.failed.find(anyOutline)) {
        return *std::move(failed);
    }
    if (auto failed = face.failed.find(drawnKey)) {
        return *std::move(failed);
    }
    // Two threads may both get here for one glyph. That is rare, and cheaper than waiting.
    RenderedGlyph glyph = _rasterise(face, drawnKey, stroker, budget, rasterable, composable, own);
    if (glyph.isOverBudget || glyph.isOverRasterBudget || glyph.isOverComposeBudget) {
        return glyph;
    }
    face.drawn.add(drawnKey, glyph);
    if (!glyph.pair.fill) {
        // A glyph that did not load fails with any outline; one that did, with this one.
        face.failed.add(glyph.exists ? drawnKey : anyOutline, glyph);
    }
    return glyph;
}

RenderedGlyph FtCacheContext::_rasterise(FaceDescriptor& face, const DrawnGlyphKey& key,
                                         FT_Stroker stroker, std::size_t budget,
                                         std::uint64_t rasterable, std::uint64_t composable,
                                         ColorFaces* own) {
    const FtGlyphScaleInfo scale{key.width, key.height};
    const std::uint64_t allowed = std::min(rasterable, FontCost::kMaxGlyphRasterWork);
    const CachedGlyph cached =
        lookupGlyphInCache(face, scale, key.glyph, budget, allowed, composable, own);
    if (!cached.glyph) {
        return {.exists =
                    cached.isOverBudget || cached.isOverRasterBudget || cached.isOverComposeBudget,
                .limits = cached.limits,
                .points = cached.points,
                .isOverBudget = cached.isOverBudget,
                .isOverRasterBudget = cached.isOverRasterBudget,
                .isOverComposeBudget = cached.isOverComposeBudget};
    }
    const auto giveBack = [this](FTC_Node node) { returnGlyphToCache(node); };
    const std::unique_ptr<FTC_NodeRec_, decltype(giveBack)> loan(cached.node, giveBack);
    const OwnedGlyph owned(cached.isOwned ? cached.glyph : nullptr);
    RenderedGlyph glyph{.exists = true,
                        .advance = pixelAdvance(*cached.glyph),
                        .limits = cached.limits,
                        .points = cached.points};
    RasterAllowance raster{.left = leftOf(allowed, cached.rasterised)};
    glyph.pair =
        makeGlyphPair(cached.glyph, scale, key.stroke, stroker, budget, glyph.isOverBudget, raster);
    glyph.rasterised = cached.rasterised + raster.spent;
    glyph.composed = cached.composed;
    if (raster.isPast && raster.needed > leftOf(FontCost::kMaxGlyphRasterWork, cached.rasterised)) {
        log2Error(kCoreTag,
                  "glyph %u of font %s at size %d with an outline of %d would have the rasteriser "
                  "do more than %llu, and is not drawn",
                  key.glyph, face.name.c_str(), key.height, key.stroke,
                  static_cast<unsigned long long>(FontCost::kMaxGlyphRasterWork));
    } else if (raster.isPast) {
        glyph.isOverRasterBudget = true;
    }
    return glyph;
}

ColorFaces::~ColorFaces() {
    for (auto& [descriptor, opened] : _faces) {
        _close(opened);
    }
}

void ColorFaces::_close(Opened& opened) {
    FT_Done_Face(std::exchange(opened.face, nullptr));
    FT_Done_Library(std::exchange(opened.library, nullptr));
}

FT_Error ColorFaces::load(FaceDescriptor& face, FtGlyphScaleInfo scale, FT_UInt index,
                          FT_Int32 flags, FT_Glyph& glyph) {
    glyph = nullptr;
    Opened& opened = _faces[&face];
    if (opened.bytes != face.bytes) {
        // Another face, at the address of one that has gone.
        _close(opened);
        opened = {.context = face.context, .bytes = face.bytes};
    }
    if (!opened.library) {
        opened.library = newLibrary(opened.context->_memory.handle());
        if (!opened.library) {
            return FT_Err_Out_Of_Memory;
        }
    }
    if (!opened.face) {
        const auto bytes = opened.bytes->asBytes();
        // The context has opened these bytes already, and chosen the same palette.
        if (const FT_Error error = FT_New_Memory_Face(opened.library, bytes.data(),
                                                      std::ssize(bytes), 0, &opened.face)) {
            opened.face = nullptr;
            return error;
        }
        FT_Palette_Data palettes;
        if (!FT_Palette_Data_Get(opened.face, &palettes) && palettes.num_palettes > 0) {
            FT_Palette_Select(opened.face, 0, nullptr);
        }
    }
    // As the context's caches size the face and load the glyph.
    if (const FT_Error error = FT_Set_Pixel_Sizes(opened.face, static_cast<FT_UInt>(scale.width),
                                                  static_cast<FT_UInt>(scale.height))) {
        return error;
    }
    if (const FT_Error error = FT_Load_Glyph(opened.face, index, flags)) {
        return error;
    }
    return FT_Get_Glyph(opened.face->glyph, &glyph);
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

    const bool isRefused = descriptor.context->_origin == FaceOrigin::Outside &&
                           !FontCost::isOpenType(face, descriptor.name);
    if (isRefused || !FontCost::picturesFit(face, bytes, descriptor.name) ||
        !descriptor.cost.readCharstrings(face, bytes, descriptor.name)) {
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
