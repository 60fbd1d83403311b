#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

#include "image/ImageData.h"
#include "image/ImageHeader.h"

namespace orvex::image {

/// The size and natural pixel format of the PNG `data`, if libpng reads its header. A pixel format
/// that a bitmap cannot have, such as 16 bits a sample, is `PixelFormat::None`, with an error.
std::optional<ImageHeader> readPngHeader(std::span<const std::uint8_t> data);

/// Decodes the PNG `data` into `bitmap`, which has its size, in the bitmap's pixel format: any but
/// `RGB565` and `RGBA4444`. In `RGBA`, transparent pixels come out white.
bool decodePng(ImageData& bitmap, std::span<const std::uint8_t> data);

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
/// could not inflate past the limit of all other inflation is not inflated to be judged. Quiet:
/// the caller, who knows whose picture it is, names what it refuses.
bool pngImageDataFits(std::span<const std::uint8_t> data);

/// Whether the compressed texts and colour profile before the image data of the PNG at the start
/// of `data` inflate to no more than 8,000,000 bytes together, what libpng lets one of them take.
/// libpng inflates each of them whenever it reads the header, and an image needs none of them.
/// Quiet, as `pngImageDataFits` is.
bool pngMetadataFits(std::span<const std::uint8_t> data);

}  // namespace orvex::image
