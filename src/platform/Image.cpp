#include <orvex/platform/Image.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <stdexcept>

#include "base/container/ByteArray.h"
#include "common/Log.h"
#include "image/ImageData.h"
#include "image/ImageDecoder.h"
#include "image/ImageEncoder.h"
#include "image/PixelFormatConverter.h"

namespace orvex::platform {

using base::container::ByteArray;
using image::ImageData;
using image::ImageDecoder;
using image::ImageFormat;
using image::ImageHeader;
using image::PixelFormat;

namespace {

constexpr std::size_t kLargestEncoding = std::numeric_limits<std::int32_t>::max();

/// Null when the data is damaged.
std::unique_ptr<ImageData> DecodeToRgba(const ByteArray& bytes, const ImageHeader& header) {
    // JPEG has no alpha, and its decoder will not make one up.
    const bool isJpeg = header.imageFormat == ImageFormat::JPEG;
    auto bitmap = std::make_unique<ImageData>(header.width, header.height,
                                              isJpeg ? PixelFormat::RGB : PixelFormat::RGBA);
    if (!ImageDecoder::decode(bitmap.get(), bytes, header.imageFormat, bytes.getLength())) {
        return nullptr;
    }
    if (!isJpeg) {
        return bitmap;
    }
    auto rgba = std::make_unique<ImageData>(header.width, header.height, PixelFormat::RGBA);
    image::PixelFormatConverter::RGBtoRGBA(rgba.get(), *bitmap);
    return rgba;
}

bool IsPossibleSize(std::uint32_t width, std::uint32_t height) {
    return width > 0 && height > 0 && ImageData::IsAddressable(width, height, PixelFormat::RGBA);
}

/// What an image that memory is too short for gives, and says, rather than throw into the host.
ImagePtr NoRoomFor(const char* what, const std::bad_alloc& error) {
    common::log2Error(common::kApiTag, "an image could not be %s: %s", what, error.what());
    return nullptr;
}

}  // namespace

ImagePtr Image::FromFile(const std::string& path) {
    try {
        // The path's own copy, which the size is asked through, may find no memory either.
        std::error_code error;
        const std::uintmax_t length = std::filesystem::file_size(path, error);
        if (error || length > kLargestEncoding) {
            return nullptr;
        }
        std::vector<std::uint8_t> encoded(length);
        std::ifstream file(path, std::ios::binary);
        file.read(reinterpret_cast<char*>(encoded.data()), static_cast<std::streamsize>(length));
        return file ? FromData(encoded) : nullptr;
    } catch (const std::bad_alloc& error) {
        return NoRoomFor("read", error);
    }
}

ImagePtr Image::FromData(Bytes encoded) {
    if (encoded.empty() || encoded.size() > kLargestEncoding) {
        return nullptr;
    }
    try {
        return _decode(encoded);
    } catch (const std::bad_alloc& error) {
        return NoRoomFor("decoded", error);
    }
}

ImagePtr Image::_decode(Bytes encoded) {
    const auto bytes = ByteArray::CopyOf(encoded);
    const ImageHeader header = ImageDecoder::decodeHeader(*bytes, bytes->getLength());
    if (!IsPossibleSize(header.width, header.height)) {
        return nullptr;
    }
    const auto bitmap = DecodeToRgba(*bytes, header);
    if (!bitmap) {
        return nullptr;
    }
    const bool isOwnEncoding =
        header.imageFormat == ImageFormat::PNG && header.pixelFormat == PixelFormat::RGBA;
    return ImagePtr(new Image(header.width, header.height,
                              {bitmap->getBuffer(), bitmap->getBuffer() + bitmap->getLength()},
                              isOwnEncoding ? encoded : Bytes()));
}

ImagePtr Image::FromPixels(std::uint32_t width, std::uint32_t height,
                           std::vector<std::uint8_t> rgba) {
    if (!IsPossibleSize(width, height) || rgba.size() != kBytesPerPixel * width * height) {
        return nullptr;
    }
    try {
        return ImagePtr(new Image(width, height, std::move(rgba), {}));
    } catch (const std::bad_alloc& error) {
        return NoRoomFor("made", error);
    }
}

Image::Image(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels, Bytes png)
    : _width(width), _height(height), _pixels(std::move(pixels)), _png(png.begin(), png.end()) {}

Image::Bytes Image::pngData() const {
    try {
        return _encoded();
    } catch (const std::bad_alloc&) {
        // Whoever asked for the encoding says what it could not do without it.
        return {};
    }
}

Image::Bytes Image::_encoded() const {
    // The next call tries again: the flag is set only by a call that returns.
    std::call_once(_pngOnce, [this] {
        if (_png.empty()) {
            _png = _encode();
        }
    });
    return _png;
}

bool Image::writePng(const std::string& path) const {
    const Bytes png = pngData();
    if (png.empty()) {
        return false;
    }
    // Written without a stream, whose buffer would be allocated after the file was emptied: with
    // the encoding in hand, nothing here allocates, so memory that runs short leaves it as it was.
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) {
        return false;
    }
    bool whole = true;
    for (std::size_t done = 0; whole && done < png.size();) {
        const ssize_t count = ::write(file, png.data() + done, png.size() - done);
        if (count > 0) {
            done += static_cast<std::size_t>(count);
        } else if (count == 0 || errno != EINTR) {
            whole = false;
        }
    }
    return ::close(file) == 0 && whole;
}

const std::string& Image::assetId(const std::function<std::string(Bytes png)>& derive) const {
    // Never from the empty PNG of a short memory, which would name the image wrong for good.
    std::call_once(_assetIdOnce, [&] { _assetId = derive(_encoded()); });
    return _assetId;
}

std::vector<std::uint8_t> Image::_encode() const {
    ImageData bitmap(_width, _height, PixelFormat::RGBA);
    std::ranges::copy(_pixels, bitmap.getBuffer());
    // The encoding only carries the pixels within the framework, so its cost must not depend on
    // what they hold: a host's picture of 8192 x 8192 takes seconds either way.
    image::ImageEncoder encoder;
    encoder.setPngDeflate(image::PngDeflate::Runs);
    try {
        return encoder.encodePng(bitmap, false);
    } catch (const std::logic_error&) {
        return {};
    }
}

}  // namespace orvex::platform
