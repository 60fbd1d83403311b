#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/container/ByteArray.h"
#include "image/ImageData.h"
#include "image/ImageHeader.h"

namespace orvex::image {

/// How a PNG's rows are filtered and deflated.
enum class PngDeflate : std::uint8_t {
    /// Each row by whichever filter suits it, and zlib's default search for repeats: the smallest
    /// file, at a cost that grows with how the pixels happen to repeat, up to about 10 MB of
    /// pixels a second.
    Smallest,
    /// Each row less the row above, then runs of one byte alone: a cost bounded a pixel whatever
    /// the pixels hold, about 80 MB of pixels a second, for a file of a photograph about a third
    /// larger and of noise about a tenth.
    Runs,
};

/// Writes any bitmap as PNG, and an `RGB` one as progressive JPEG. Throws `std::logic_error` when
/// it cannot.
class ImageEncoder {
public:
    static constexpr std::int32_t kDefaultJpegQuality = 75;

    void setJpegQuality(std::int32_t quality) { _jpegQuality = quality; }
    void setPngDeflate(PngDeflate deflate) { _pngDeflate = deflate; }

    /// The result's cursor is at its end. `flip` turns a PNG upside down; JPEG ignores it.
    std::shared_ptr<base::container::ByteArray> encode(const ImageData& bitmap, ImageFormat format,
                                                       bool flip) const;

    /// The bitmap as PNG, `flip` as for `encode`. Both write the PNG straight into one block of the
    /// most that it may take (its rows, what zlib may add to data that it cannot shrink, and the
    /// chunks around them), which it fills no further than it needs, so that the output is held
    /// once and never copied.
    std::vector<std::uint8_t> encodePng(const ImageData& bitmap, bool flip) const;

    /// Writes the rows bottom first, which suits pixels read back from the screen. Both replace the
    /// file, and let the exceptions of `File` through.
    static void WritePngFile(const ImageData& bitmap, const std::string& path);
    static void WriteJpegFile(const ImageData& bitmap, std::int32_t quality,
                              const std::string& path);

private:
    std::int32_t _jpegQuality = kDefaultJpegQuality;
    PngDeflate _pngDeflate = PngDeflate::Smallest;
};

}  // namespace orvex::image
