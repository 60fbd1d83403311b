#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

#include "base/container/ByteArray.h"
#include "image/ImageData.h"
#include "image/ImageHeader.h"

struct WebPDecBuffer;

namespace orvex::image {

/// The longest side of an image that is decoded. A header of a few bytes can claim gigabytes, and
/// no image that a map or its host shows comes near this.
inline constexpr std::uint32_t kMaxBitmapSide = 8192;

/// Reads PNG, JPEG and WebP, on any thread. The image is the `count` bytes at the array's cursor,
/// which does not move. Bad data never throws: it is logged, and gives false or the empty header.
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

/// Copies the rows of a decoder's own output buffer into a bitmap, as far as they fit.
void CopyWebpDecBufferToBitmap(ImageData* bitmap, const WebPDecBuffer& buffer);

/// The length of the first chunk of the PNG at the start of `data` whose data and checksum run past
/// the end of `data`, if there is one, among the chunks that begin in its first `walked` bytes.
/// libpng allocates what such a chunk claims once it has read its length and type, before a byte
/// of its data, so a chunk of a few bytes could have it take gigabytes; each is judged as soon as
/// those eight bytes are there. Image data, and the closing chunk, which claims nothing, it reads
/// in pieces, and fails where they run out. The walk ends at either.
std::optional<std::uint32_t> overlongPngChunk(
    std::span<const std::uint8_t> data,
    std::size_t walked = std::numeric_limits<std::size_t>::max());

/// Whether the image data of the PNG at the start of `data` inflates to no more than twice its
/// rows. libpng inflates and throws away whatever follows the last row, so a picture of one pixel
/// can keep it busy for a second from 261 kB of zeros; encoders write nothing there. Data that
/// could not inflate past the limit of all other inflation is not inflated to be judged. One error
/// past it.
bool pngImageDataFits(std::span<const std::uint8_t> data);

/// How many times the scans of a JPEG may pass over its image, each scan counted as the share of
/// the image's blocks that it codes. A scan is work over each of those blocks however few bytes it
/// holds, and an arithmetic-coded scan can take a dozen bytes, so a file of 60 kB could otherwise
/// have the decoder pass over an 8192 x 8192 image five thousand times. Real encoders pass a few
/// times: a sequential file codes each block once, in one scan or one for each component;
/// libjpeg's progressive script, which the encoder here writes too, passes six times over gray
/// (6 scans) and four-channel images (18 scans), four and two thirds over 4:4:4 colour and five
/// and a third over 4:2:0 colour (10 scans each).
inline constexpr std::uint32_t kMaxJpegPasses = 12;

/// The most groups of prefix codes that the lossless image of a WebP may use, as
/// `countWebpPrefixGroups` counts them. libwebp keeps the lookup tables of all the groups that an
/// image uses in one block, so a file of 295 kB that used 65,536 had it take 774 MB. Each of a
/// group's five codes has a table of 2^8 entries of 4 bytes for its first 8 bits, and a further
/// table for each of those entries that longer codes share, as large as the longest of them
/// needs. Codes are at most 15 bits long, so the most entries that a code can need are 630 for
/// red, blue or alpha (256 symbols), 410 for distances (40) and, for green (280 symbols, and one
/// more for each entry of the colour cache), 654 without a cache and 2,704 with the largest
/// (2,048 entries). The decoder reserves that much for every group, whatever its codes, so a
/// group takes 11,816 to 20,016 bytes, and the largest bitmap, 256 MiB, holds the tables of
/// 13,411 groups with the largest cache. Real encoders write far fewer: cwebp's lossless modes
/// wrote 1 to 4 groups for noise, 14 for a photograph, 30 for an 8192 x 8192 picture of soft
/// fractal noise and 38 for pictures of a few colours.
inline constexpr std::uint32_t kMaxWebpPrefixGroups = 13'411;

}  // namespace orvex::image
