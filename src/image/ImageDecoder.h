#pragma once

#include <cstdint>

#include "base/container/ByteArray.h"
#include "image/ImageData.h"
#include "image/ImageHeader.h"
#include "image/JpegDecoder.h"
#include "image/PngDecoder.h"
#include "image/WebpDecoder.h"

namespace orvex::image {

/// The longest side of an image that is decoded. A header of a few bytes can claim gigabytes, and
/// no image that a map or its host shows comes near this.
inline constexpr std::uint32_t kMaxBitmapSide = 8192;

/// Reads PNG, JPEG and WebP, on any thread, each through its format's decoder, which holds the
/// bounds that the format's data is judged by before the library decodes it. The image is the
/// `count` bytes at the array's cursor, which does not move. Bad data never throws: it is logged,
/// and gives false or the empty header.
class ImageDecoder {
public:
    /// Recognises the format and reads the size and the natural pixel format. That is
    /// `PixelFormat::None` for an image that has none, such as a 16-bit PNG. An image with a side
    /// longer than `kMaxBitmapSide` gives the empty header, and an error that names its size.
    static ImageHeader decodeHeader(const base::container::ByteArray& bytes, std::uint32_t count);

    /// Decodes into a bitmap of the image's size, converting to the bitmap's pixel format:
    ///  - PNG to any but `RGB565` and `RGBA4444`; in `RGBA`, transparent pixels come out white;
    ///  - JPEG to `Gray`, `Alpha` or `RGB`;
    ///  - WebP to `RGB` or `RGBA`.
    static bool decode(ImageData* bitmap, const base::container::ByteArray& bytes,
                       ImageFormat format, std::uint32_t count);

    /// Each fills in the header if the data is of its format, and leaves it alone otherwise.
    static void GetPngImageInfo(ImageHeader* header, const std::uint8_t* data, std::uint32_t count);
    static void GetJpegImageInfo(ImageHeader* header, const std::uint8_t* data,
                                 std::uint32_t count);
    static void GetWebpImageInfo(ImageHeader* header, const std::uint8_t* data,
                                 std::uint32_t count);
};

}  // namespace orvex::image
