#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "image/ImageData.h"
#include "image/ImageHeader.h"

struct WebPDecBuffer;

namespace orvex::image {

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

/// The size and natural pixel format of the WebP `data`, if libwebp reads its features: `RGBA` if
/// it has alpha, else `RGB`.
std::optional<ImageHeader> readWebpHeader(std::span<const std::uint8_t> data);

/// Decodes the WebP `data` into `bitmap`, which has its size, as `RGB` or `RGBA`. One whose
/// lossless image uses more than `kMaxWebpPrefixGroups` groups of prefix codes is refused before
/// it is decoded.
bool decodeWebp(ImageData& bitmap, std::span<const std::uint8_t> data);

/// Copies the rows of a decoder's own output buffer into a bitmap, as far as they fit.
void CopyWebpDecBufferToBitmap(ImageData* bitmap, const WebPDecBuffer& buffer);

}  // namespace orvex::image
