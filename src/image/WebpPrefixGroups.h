#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace orvex::image {

/// The groups of prefix codes that the lossless image of the WebP file `data` uses, counted as its
/// entropy image names them, before anything of it is decoded: of its lossless picture, or of the
/// alpha of its lossy one where that is compressed losslessly. One image without an entropy image
/// uses one group. The decoder keeps lookup tables for each group that the image uses, so this is
/// what its prefix codes make the decoder hold.
///
/// The walk reads the stream as far as the end of the entropy image: the header, each transform
/// with its sub-image, the colour cache's size and the entropy image, each sub-image decoded in
/// full (prefix codes, back-references and colour cache). It takes time in proportion to those
/// bytes and pixels, and memory for one sub-image, which is at most a quarter of the image's width
/// by a quarter of its height. It gives nothing for a file that has no lossless image, or whose
/// stream it finds broken or larger than any decoded image before the end of the entropy image:
/// that is left to the decoder, which refuses it. It keeps nothing between calls, so it runs on any
/// thread.
std::optional<std::uint32_t> countWebpPrefixGroups(std::span<const std::uint8_t> data);

}  // namespace orvex::image
