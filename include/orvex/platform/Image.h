#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace orvex::platform {

class Image;

/// How images are held and passed. Null is "no image".
using ImagePtr = std::shared_ptr<const Image>;

/// A picture that never changes, so it may be shared freely and used on any thread.
///
/// Make an icon once and use that object for every item that shows it: what is worked out from its
/// pixels is then worked out only once. A map draws the image of a style or of a GUI component at
/// one half-point for each of its pixels, and a half-point is half a pixel on a screen of scale 1,
/// one pixel on a screen of scale 2.
class Image {
public:
    using Bytes = std::span<const std::uint8_t>;

    /// Red, green, blue and alpha, a byte each, not premultiplied.
    static constexpr std::size_t kBytesPerPixel = 4;

    /// Reads a PNG, JPEG or WebP file. Null if it cannot be read, or where `FromData` gives null.
    static ImagePtr FromFile(const std::string& path);

    /// Decodes PNG, JPEG or WebP bytes. Null if they are damaged, or claim a side of more than 8192
    /// pixels, or memory is too short for them; each is logged as an error.
    static ImagePtr FromData(Bytes encoded);

    /// Takes `width` x `height` pixels, top row first, without padding. Null if the image would be
    /// empty or `rgba` is of another length, or, logged as an error, where memory is too short. A
    /// map takes an image with a side of more than 8192 pixels, however it was made, as no image,
    /// and logs that as an error.
    static ImagePtr FromPixels(std::uint32_t width, std::uint32_t height,
                               std::vector<std::uint8_t> rgba);

    /// In pixels.
    std::uint32_t width() const { return _width; }
    std::uint32_t height() const { return _height; }

    /// Laid out as for `FromPixels`.
    Bytes pixels() const { return _pixels; }

    /// The image as a PNG file's bytes: those it was read from if they were a PNG of red, green,
    /// blue and alpha, else encoded on first use, at a cost of a few tens of nanoseconds a pixel
    /// whatever the pixels hold. Empty if it cannot be encoded, or, until a call finds the memory
    /// for it, where memory is too short.
    Bytes pngData() const;

    /// Writes `pngData` to a file, replacing it, and says whether all of it was written. Where
    /// memory is too short for the encoding, it answers false, and the file is as it was.
    [[nodiscard]] bool writePng(const std::string& path) const;

    /// The name under which maps keep their copy of this image. The first call has `derive` work it
    /// out from `pngData`; later calls give that answer. Where memory is too short for the PNG or
    /// for `derive`, it throws `std::bad_alloc`, and the next call works it out.
    const std::string& assetId(const std::function<std::string(Bytes png)>& derive) const;

private:
    Image(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels, Bytes png);

    /// `FromData`'s work, which may throw `std::bad_alloc`.
    static ImagePtr _decode(Bytes encoded);

    std::vector<std::uint8_t> _encode() const;

    const std::uint32_t _width;
    const std::uint32_t _height;
    const std::vector<std::uint8_t> _pixels;

    /// `pngData`, letting `std::bad_alloc` out.
    Bytes _encoded() const;

    mutable std::once_flag _pngOnce;
    mutable std::vector<std::uint8_t> _png;
    mutable std::once_flag _assetIdOnce;
    mutable std::string _assetId;
};

}  // namespace orvex::platform
