/*
 * Turns a bitmap into PNG or JPEG bytes in memory, and for the static methods puts those bytes
 * into a file. A call makes a writer for one image, which owns the library's structs, feeds them
 * rows and collects the output: libpng hands bytes to a callback, while libjpeg fills a block that
 * it grows itself. A library error jumps back into _tryWrite, which returns false; its caller then
 * throws, and the writer's destructor releases what was made. A file is opened only once encoding
 * has succeeded.
 */
#include "image/ImageEncoder.h"

// jpeglib.h uses FILE and size_t without declaring them.
#include <cstdio>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <exception>
#include <functional>
#include <span>
#include <stdexcept>
#include <vector>

#include "base/io/file/File.h"

namespace orvex::image {
namespace {

using base::container::ByteArray;

// Both libraries report an error by a long jump. Each writer keeps whatever must be released in its
// members, so that a jump skips no destructor.

std::shared_ptr<ByteArray> toResult(std::span<const std::uint8_t> encoded) {
    // The encoded bytes lie in a block that JpegWriter's destructor frees, so the result needs its
    // own copy.
    auto result = ByteArray::CopyOf(encoded);
    result->setPosition(result->getLength());
    return result;
}

struct PngLayout {
    int colorType;
    int bitDepth;
};

// Channels times bit depth must equal the bits of a bitmap pixel, as rows go to libpng
// unconverted: RGB is 3 x 8 = 24 bits, RGB565 is 1 x 16. Alpha is stored as gray, so the file does
// not tell the two apart.
PngLayout pngLayoutOf(PixelFormat format) {
    constexpr int kByteSamples = 8;
    constexpr int kWordSamples = 16;
    switch (format) {
        case PixelFormat::Gray:
        case PixelFormat::Alpha:
            return {PNG_COLOR_TYPE_GRAY, kByteSamples};
        case PixelFormat::GrayAlpha:
            return {PNG_COLOR_TYPE_GRAY_ALPHA, kByteSamples};
        case PixelFormat::RGB:
            return {PNG_COLOR_TYPE_RGB, kByteSamples};
        case PixelFormat::RGBA:
            return {PNG_COLOR_TYPE_RGB_ALPHA, kByteSamples};
        case PixelFormat::RGB565:
        case PixelFormat::RGBA4444:
        case PixelFormat::RGBA5551:
            // PNG has no such layouts; the two bytes travel as one gray sample.
            return {PNG_COLOR_TYPE_GRAY, kWordSamples};
        default:
            throw std::logic_error("unknown png pixel format");
    }
}

// Good for one image: a second _write would overwrite _png and _info without destroying the first
// pair.
class PngWriter {
public:
    explicit PngWriter(PngDeflate deflate = PngDeflate::Smallest) : _deflate(deflate) {}
    // libpng accepts null structs here, so this also holds when creating either one failed.
    ~PngWriter() { png_destroy_write_struct(&_png, &_info); }

    std::shared_ptr<ByteArray> write(const ImageData& bitmap, bool flip) {
        // The length is 32-bit, and a larger bound would wrap in the cast: 2^32 + 10 would become
        // 10.
        const std::size_t most = std::min<std::size_t>(boundOf(bitmap), UINT32_MAX);
        auto result = std::make_shared<ByteArray>(static_cast<std::uint32_t>(most));
        // The callback refers to a local, so it may run only until _write returns.
        _write(bitmap, flip, [&result](const png_byte* data, std::size_t size) {
            const auto count = static_cast<std::uint32_t>(size);
            result->invalidateBufferSize(count);
            result->writeBuffer(data, count);
        });
        return result;
    }

    std::vector<std::uint8_t> writeBytes(const ImageData& bitmap, bool flip) {
        std::vector<std::uint8_t> result;
        // Reserving adds no elements, so the vector's size counts just the bytes that libpng
        // delivers.
        result.reserve(boundOf(bitmap));
        _write(bitmap, flip, [&result](const png_byte* data, std::size_t size) {
            result.insert(result.end(), data, data + size);
        });
        return result;
    }

private:
    using Output = std::function<void(const png_byte* data, std::size_t size)>;

    /// The most that the PNG of `bitmap` may take: its rows with their filter bytes, as much again
    /// as zlib may add to data that it cannot shrink, and the chunks around them. The output is
    /// written straight into a block of that size, which it fills no further than it needs.
    static std::size_t boundOf(const ImageData& bitmap) {
        constexpr std::size_t kFilterByte = 1;
        constexpr std::size_t kChunkFrame = 12;        // length, type and checksum
        constexpr std::size_t kImageDataChunk = 8192;  // libpng's share of the data a chunk
        constexpr std::size_t kOtherChunks = 1024;     // signature, header, end
        // A row of the PNG holds the bitmap's packed row as it is.
        const std::size_t row =
            kFilterByte + std::size_t{bitmap.getWidth()} * GetPixelSize(bitmap.getPixelFormat());
        const std::size_t rows = row * bitmap.getHeight();
        const std::size_t deflated = compressBound(static_cast<uLong>(rows));
        // The division rounds down, so one more chunk covers the remainder: 20,000 deflated bytes
        // count as 2 + 1 chunks, 36 bytes of framing.
        return deflated + (deflated / kImageDataChunk + 1) * kChunkFrame + kOtherChunks;
    }

    void _write(const ImageData& bitmap, bool flip, Output output) {
        // Must be set before _tryWrite, since png_write_info already sends bytes through it.
        _output = std::move(output);
        const PngLayout layout = pngLayoutOf(bitmap.getPixelFormat());
        _png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, _onError, _onWarning);
        if (!_png) {
            throw std::logic_error("png_create_write_struct_failed");
        }
        _info = png_create_info_struct(_png);
        // Throwing is left to this frame, which no jump crosses; unwinding then destroys the
        // writer and its structs.
        if (!_info || !_tryWrite(bitmap, layout, flip)) {
            throw std::logic_error("png_create_info_struct_failed");
        }
    }

    bool _tryWrite(const ImageData& bitmap, const PngLayout& layout, bool flip) {
        // The jump target lasts only while this method runs, so the calls that may report an error
        // through it belong below. No local changed after this point is read once a jump lands.
        if (setjmp(png_jmpbuf(_png))) {
            return false;
        }
        const std::uint32_t height = bitmap.getHeight();
        png_set_write_fn(_png, this, my_png_write_data, my_png_flush);
        // libpng refuses a zero width or height here, which ends in the false return.
        png_set_IHDR(_png, _info, bitmap.getWidth(), height, layout.bitDepth, layout.colorType,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // Both settings must precede the first row, when libpng prepares its row buffers and zlib.
        // A row equal to the one above filters to zeros, which Z_RLE codes as one run.
        if (_deflate == PngDeflate::Runs) {
            png_set_filter(_png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
            png_set_compression_strategy(_png, Z_RLE);
        }
        png_write_info(_png, _info);
        for (std::uint32_t y = 0; y < height; ++y) {
            // With flip and a height of 3, rows go out as 2, 1, 0.
            png_write_row(_png, bitmap.getPixel(0, flip ? height - 1 - y : y));
        }
        png_write_end(_png, _info);
        return true;
    }

    // An exception, such as a failed allocation while the output grows, must not pass through
    // libpng's C frames, so it becomes false. The caller raises png_error after the handler has
    // ended.
    bool _tryStage(const png_byte* data, std::size_t size) try {
        _output(data, size);
        return true;
    } catch (const std::exception&) {
        return false;
    }

    static void my_png_write_data(png_struct* png, png_byte* data, std::size_t size) {
        if (!static_cast<PngWriter*>(png_get_io_ptr(png))->_tryStage(data, size)) {
            png_error(png, "Write Error");
        }
    }
    // Given a null flush, libpng would use its stdio default, which takes the io pointer for a
    // FILE.
    static void my_png_flush(png_struct*) {}

    /// The library's own handlers would print to standard error.
    static void _onError(png_struct* png, const char*) { png_longjmp(png, 1); }
    static void _onWarning(png_struct*, const char*) {}

    const PngDeflate _deflate;
    png_struct* _png = nullptr;
    png_info* _info = nullptr;
    Output _output;
};

// The compressor points at _errors and at this object, so a writer must not be copied or moved.
class JpegWriter {
public:
    JpegWriter() {
        // Set before jpeg_create_compress, which can itself fail and keeps both err and
        // client_data.
        _compressor.err = jpeg_std_error(&_errors);
        _compressor.client_data = this;
        // The library's own handler would end the process.
        _errors.error_exit = [](j_common_ptr common) {
            std::longjmp(static_cast<JpegWriter*>(common->client_data)->_onError, 1);
        };
    }

    ~JpegWriter() {
        // The destination is null if the pixel format was refused. It lives in the compressor's
        // memory, so it must be asked before the compressor is destroyed, and the block freed
        // last.
        if (_compressor.dest) {
            // After an error this is the only way to learn where the grown output has moved to.
            _compressor.dest->term_destination(&_compressor);
        }
        jpeg_destroy_compress(&_compressor);
        std::free(_output);
    }

    std::shared_ptr<ByteArray> write(const ImageData& bitmap, int quality) {
        if (bitmap.getPixelFormat() != PixelFormat::RGB) {
            throw std::logic_error("jpeg encoder: unsupported pixel format");
        }
        if (!_tryWrite(bitmap, quality)) {
            char message[JMSG_LENGTH_MAX];
            // The compressor is still alive here, and _errors still holds the code and parameters
            // of the failure.
            _errors.format_message(reinterpret_cast<j_common_ptr>(&_compressor), message);
            throw std::logic_error(std::string("jpeg encoder: ") + message);
        }
        return toResult({_output, _outputSize});
    }

private:
    bool _tryWrite(const ImageData& bitmap, int quality) {
        if (setjmp(_onError)) {
            return false;
        }
        jpeg_create_compress(&_compressor);
        // Starting from null and 0 makes libjpeg allocate the block with malloc, hence the free in
        // the destructor.
        jpeg_mem_dest(&_compressor, &_output, &_outputSize);
        _compressor.image_width = bitmap.getWidth();
        _compressor.image_height = bitmap.getHeight();
        _compressor.input_components = GetPixelSize(PixelFormat::RGB);
        // The order matters: jpeg_set_defaults derives its settings from the input colour space
        // and would overwrite a quality or scan script set earlier.
        _compressor.in_color_space = JCS_RGB;
        jpeg_set_defaults(&_compressor);
        // libjpeg clamps the quality to 1 to 100, so 0 acts as 1; force_baseline caps quantization
        // entries at 255.
        jpeg_set_quality(&_compressor, quality, /*force_baseline=*/TRUE);
        jpeg_simple_progression(&_compressor);

        jpeg_start_compress(&_compressor, /*write_all_tables=*/TRUE);
        // The library advances next_scanline itself, so no local counter has to survive a jump.
        while (_compressor.next_scanline < _compressor.image_height) {
            auto* row = const_cast<JSAMPLE*>(bitmap.getPixel(0, _compressor.next_scanline));
            jpeg_write_scanlines(&_compressor, &row, 1);
        }
        // Completes the progressive scans and stores the final block and size in _output and
        // _outputSize, which write then reads.
        jpeg_finish_compress(&_compressor);
        return true;
    }

    // Zeroed so that the destructor can run even if jpeg_create_compress was never reached.
    jpeg_compress_struct _compressor{};
    jpeg_error_mgr _errors{};
    std::jmp_buf _onError;
    unsigned char* _output = nullptr;
    unsigned long _outputSize = 0;
};

void replaceFile(const std::string& path, const ByteArray& bytes) {
    base::io::file::File file;
    file.open(path, base::io::file::FileMode::Binary, /*readOnly=*/false, /*truncate=*/true);
    file.write(bytes);
    file.close();
    if (!file.isOK()) {
        throw std::runtime_error("Can't write a file: " + path);
    }
}

}  // namespace

std::shared_ptr<ByteArray> ImageEncoder::encode(const ImageData& bitmap, ImageFormat format,
                                                bool flip) const {
    switch (format) {
        case ImageFormat::PNG:
            return PngWriter(_pngDeflate).write(bitmap, flip);
        case ImageFormat::JPEG:
            return JpegWriter().write(bitmap, _jpegQuality);
        // None and WEBP end here.
        default:
            throw std::logic_error("Doesn't support image format");
    }
}

std::vector<std::uint8_t> ImageEncoder::encodePng(const ImageData& bitmap, bool flip) const {
    return PngWriter(_pngDeflate).writeBytes(bitmap, flip);
}

void ImageEncoder::WritePngFile(const ImageData& bitmap, const std::string& path) {
    // The argument is encoded before replaceFile runs, so an encoding error leaves an existing
    // file untouched.
    replaceFile(path, *PngWriter().write(bitmap, /*flip=*/true));
}

void ImageEncoder::WriteJpegFile(const ImageData& bitmap, std::int32_t quality,
                                 const std::string& path) {
    replaceFile(path, *JpegWriter().write(bitmap, quality));
}

}  // namespace orvex::image
