#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/container/ByteArray.h"
#include "image/ImageData.h"
#include "image/ImageHeader.h"

namespace orvex::image {

/// Writes any bitmap as PNG, and an `RGB` one as progressive JPEG. Throws `std::logic_error` when
/// it cannot.
class ImageEncoder {
public:
    static constexpr std::int32_t kDefaultJpegQuality = 75;

    void setJpegQuality(std::int32_t quality) { _jpegQuality = quality; }

    /// The result's cursor is at its end. `flip` turns a PNG upside down; JPEG ignores it.
    std::shared_ptr<base::container::ByteArray> encode(const ImageData& bitmap, ImageFormat format,
                                                       bool flip) const;

    /// Writes the rows bottom first, which suits pixels read back from the screen. Both replace the
    /// file, and let the exceptions of `File` through.
    static void WritePngFile(const ImageData& bitmap, const std::string& path);
    static void WriteJpegFile(const ImageData& bitmap, std::int32_t quality,
                              const std::string& path);

private:
    std::int32_t _jpegQuality = kDefaultJpegQuality;
};

}  // namespace orvex::image
