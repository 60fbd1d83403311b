/*
 * Takes a picture from encoded bytes to a bitmap in steps that can each refuse it before the next
 * one costs anything: read the header, hold its sides against the limit of its kind, reserve its
 * memory, decode, and pack to 16 bits a pixel. The steps are free functions, and the caller
 * carries the header from one to the next. The one state behind them is the process's
 * `PictureMemory`: `reservePicture` takes a share of it, which `keepingShare` then ties to the
 * life of the bitmap.
 */
#include "content/Bitmaps.h"

#include <cstring>

#include "common/Log.h"
#include "common/StringUtils.h"
#include "image/ImageDecoder.h"
#include "image/PixelFormatConverter.h"

namespace orvex::content {

using image::ImageData;
using image::PixelFormat;

std::shared_ptr<ImageData> makePlaceholderBitmap(PixelFormat format) {
    auto bitmap = std::make_shared<ImageData>(1, 1, format);
    // All zeroes is transparent where the format has alpha, and black in plain RGB.
    std::memset(bitmap->getBuffer(), 0, bitmap->getLength());
    return bitmap;
}

std::optional<image::ImageHeader> readImageHeader(const base::container::ByteArray& bytes) {
    const auto header = image::ImageDecoder::decodeHeader(bytes, bytes.getAvailLength());
    // Both have to be known: the decoder is later told the image format, and `pictureBytes` sizes
    // the bitmap by the pixel format.
    if (header.imageFormat == image::ImageFormat::None || header.pixelFormat == PixelFormat::None) {
        return std::nullopt;
    }
    return header;
}

namespace {

const char* nameOf(PictureKind kind) {
    switch (kind) {
        case PictureKind::RasterTile:
            return "raster tile";
        case PictureKind::MeshTexture:
            return "raster mesh's texture";
        case PictureKind::ModelTexture:
            return "model's texture";
        case PictureKind::PanoramaTile:
            return "panorama tile";
        case PictureKind::PanoramaPicture:
            return "panorama picture";
        case PictureKind::DepthMap:
            return "depth map";
    }
    // Reached only by a value that is none of the enumerators. The switch has no `default`, so
    // that a compiler which checks enum switches can point out a kind that is missing here.
    return "picture";
}

}  // namespace

std::uint32_t largestSideOf(PictureKind kind) {
    switch (kind) {
        case PictureKind::RasterTile:
            return kMaxRasterTileSide;
        case PictureKind::MeshTexture:
            return kMaxMeshTextureSide;
        case PictureKind::ModelTexture:
            return kMaxModelTextureSide;
        case PictureKind::PanoramaTile:
            return kMaxPanoramaTileSide;
        case PictureKind::PanoramaPicture:
            return kMaxPanoramaPictureSide;
        case PictureKind::DepthMap:
            return kMaxDepthMapSide;
    }
    // For a value outside the enumerators, the smallest of the limits applies.
    return kMaxRasterTileSide;
}

std::string sideRefusal(const image::ImageHeader& header, PictureKind kind) {
    const std::uint32_t side = largestSideOf(kind);
    // The limit itself still fits, and each side is checked alone: a raster tile of 1536 x 1536
    // passes, while one of 1537 x 1 is refused.
    if (header.width <= side && header.height <= side) {
        return {};
    }
    return common::StringUtils::StringWithUtf8Format(
        "a %s of %u x %u is longer than the %u a side that it may be", nameOf(kind), header.width,
        header.height, side);
}

std::optional<image::ImageHeader> readPictureHeader(const base::container::ByteArray& bytes,
                                                    PictureKind kind) {
    const auto header = readImageHeader(bytes);
    if (!header) {
        return std::nullopt;
    }
    if (const std::string refusal = sideRefusal(*header, kind); !refusal.empty()) {
        common::log2Error(common::kCoreTag, "%s", refusal.c_str());
        return std::nullopt;
    }
    return header;
}

std::uint64_t pictureBytes(const image::ImageHeader& header, bool packed) {
    constexpr std::uint64_t kPackedPixel = 2;
    // One factor is widened first, so that the product is worked out in 64 bits: sides of 65,536
    // each would give 0 in 32 bits.
    const std::uint64_t pixels = std::uint64_t{header.width} * header.height;
    const std::uint64_t bitmap = pixels * image::GetPixelSize(header.pixelFormat);
    const std::uint64_t copy = packed ? pixels * kPackedPixel : 0;
    // The texture is counted at the size of what it is made from. For 256 x 256 at 3 bytes a
    // pixel, unpacked is 196,608 twice, or 393,216; packed is 196,608 and 131,072 twice, or
    // 458,752.
    const std::uint64_t texture = packed ? copy : bitmap;
    return bitmap + copy + texture;
}

std::optional<image::PictureMemory::Share> reservePicture(const image::ImageHeader& header,
                                                          bool packed) {
    return image::PictureMemory::process().reserve(pictureBytes(header, packed));
}

std::string budgetRefusal(const image::ImageHeader& header, PictureKind kind) {
    return common::StringUtils::StringWithUtf8Format(
        "a %s of %u x %u would take the pictures past the %llu bytes that they may take together, "
        "and is not decoded",
        nameOf(kind), header.width, header.height,
        static_cast<unsigned long long>(image::PictureMemory::process().budget()));
}

std::shared_ptr<ImageData> keepingShare(std::shared_ptr<ImageData> bitmap,
                                        image::PictureMemory::Share share) {
    // With no bitmap to hold it, the share ends with this call, as it was taken by value.
    if (!bitmap) {
        return nullptr;
    }
    struct Held {
        std::shared_ptr<ImageData> bitmap;
        image::PictureMemory::Share share;
    };
    auto held = std::make_shared<Held>(Held{std::move(bitmap), std::move(share)});
    // Read before `held` is moved from in the next line.
    ImageData* const pixels = held->bitmap.get();
    // The pointer returned shows the bitmap but owns the whole `Held`, so bitmap and share both
    // last until its last copy goes.
    return {std::move(held), pixels};
}

std::shared_ptr<ImageData> decodeBitmap(const base::container::ByteArray& bytes,
                                        const image::ImageHeader& header) {
    // The header has to come from these same bytes, since it sets the size and format of the
    // buffer that the decoder fills.
    auto bitmap = std::make_shared<ImageData>(header);
    const bool decoded = image::ImageDecoder::decode(bitmap.get(), bytes, header.imageFormat,
                                                     bytes.getAvailLength());
    return decoded ? bitmap : nullptr;
}

std::shared_ptr<ImageData> packBitmap(const ImageData& bitmap) {
    // Stays null for a format that neither branch takes, so callers have to check it.
    std::shared_ptr<ImageData> packed;
    if (bitmap.getPixelFormat() == PixelFormat::RGB) {
        packed = std::make_shared<ImageData>(bitmap.getSize(), PixelFormat::RGB565);
        image::PixelFormatConverter::RGBtoRGB565(packed.get(), bitmap);
    } else if (bitmap.getPixelFormat() == PixelFormat::RGBA) {
        packed = std::make_shared<ImageData>(bitmap.getSize(), PixelFormat::RGBA4444);
        image::PixelFormatConverter::RGBAtoRGBA4444(packed.get(), bitmap);
    }
    return packed;
}

}  // namespace orvex::content
