#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "image/ImageData.h"
#include "image/ImageHeader.h"

namespace orvex::image {

/// How many times the scans of a JPEG may pass over its image, each scan counted as the share of
/// the image's blocks that it codes. A scan is work over each of those blocks however few bytes it
/// holds, so a file of 60 kB could otherwise have the decoder pass over an 8192 x 8192 image
/// thousands of times. Real encoders pass a few
/// times: a sequential file codes each block once, in one scan or one for each component;
/// libjpeg's progressive script, which the encoder here writes too, passes six times over gray
/// (6 scans) and four-channel images (18 scans), four and two thirds over 4:4:4 colour and five
/// and a third over 4:2:0 colour (10 scans each).
inline constexpr std::uint32_t kMaxJpegPasses = 12;

/// The size and natural pixel format of the JPEG `data`, if its header reads; an error if not. A
/// colour space other than gray, RGB or YCbCr is `PixelFormat::None`, with an error. A JPEG coded
/// with arithmetic coding is refused with an error: its bytes do not bound the work of decoding
/// it, since a decision that the coder expects costs a fraction of a bit.
std::optional<ImageHeader> readJpegHeader(std::span<const std::uint8_t> data);

/// Decodes the JPEG `data` into `bitmap`, which has its size, as `Gray`, `Alpha` or `RGB`. One
/// coded with arithmetic coding, or whose scans pass over it more than `kMaxJpegPasses` times, is
/// refused before it is decoded.
bool decodeJpeg(ImageData& bitmap, std::span<const std::uint8_t> data);

}  // namespace orvex::image
