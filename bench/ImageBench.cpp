#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <jpeglib.h>
#include <webp/encode.h>

#include "base/container/ByteArray.h"
#include "image/ImageDecoder.h"
#include "image/ImageEncoder.h"
#include "image/PixelFormatConverter.h"
#include "image/WebpPrefixGroups.h"

namespace orvex {
namespace {

using base::container::ByteArray;
using image::ImageData;
using image::PixelFormat;

/// The largest image that is decoded, in colour, where a pass over the blocks costs the most.
constexpr std::uint32_t kSide = image::kMaxBitmapSide;

/// A flat picture, or one of soft noise over a ramp, whose coded data costs what a photograph's
/// does.
ImageData picture(bool noisy) {
    ImageData picture(kSide, kSide, PixelFormat::RGB);
    std::minstd_rand random;
    std::uint8_t* at = picture.getBuffer();
    for (std::uint32_t y = 0; y < kSide; ++y) {
        for (std::uint32_t x = 0; x < kSide; ++x) {
            const std::uint32_t noise = noisy ? random() : 0;
            *at++ = static_cast<std::uint8_t>(noisy ? x * 255 / kSide + (noise & 0x1F) : 128);
            *at++ = static_cast<std::uint8_t>(noisy ? y * 255 / kSide + (noise >> 8 & 0x1F) : 100);
            *at++ = static_cast<std::uint8_t>(noisy ? noise >> 16 & 0xFF : 60);
        }
    }
    return picture;
}

enum class Scans {
    One,          // one interleaved, Huffman-coded scan
    Progressive,  // libjpeg's script of 10 scans, Huffman-coded
    /// One progressive scan of every block's first coefficient at its full precision, which leaves
    /// the others zero.
    FirstCoefficients,
};

/// Writes `picture` with libjpeg in 4:4:4.
std::string jpegOf(const ImageData& picture, Scans scans) {
    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    jpeg_mem_dest(&compressor, &output, &outputSize);
    compressor.image_width = picture.getWidth();
    compressor.image_height = picture.getHeight();
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compressor);
    for (int component = 0; component < 3; ++component) {
        compressor.comp_info[component].h_samp_factor = 1;
        compressor.comp_info[component].v_samp_factor = 1;
    }
    const jpeg_scan_info firstCoefficients{3, {0, 1, 2}, 0, 0, 0, 0};
    if (scans == Scans::Progressive) {
        jpeg_simple_progression(&compressor);
    } else if (scans == Scans::FirstCoefficients) {
        compressor.scan_info = &firstCoefficients;
        compressor.num_scans = 1;
    }
    jpeg_start_compress(&compressor, TRUE);
    while (compressor.next_scanline < compressor.image_height) {
        JSAMPROW row = const_cast<std::uint8_t*>(picture.getPixel(0, compressor.next_scanline));
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    std::string jpeg(reinterpret_cast<const char*>(output), outputSize);
    std::free(output);
    return jpeg;
}

/// The most that the decoder takes: the one scan repeated until its passes reach the bound. Each
/// copy of it is taken again, as it leaves the coefficients at their full precision.
std::string jpegOfTheMostPasses() {
    std::string jpeg = jpegOf(picture(false), Scans::FirstCoefficients);
    const std::size_t end = jpeg.size() - 2;  // the closing marker
    const std::size_t scan = jpeg.rfind("\xFF\xDA");
    const std::string copy = jpeg.substr(scan, end - scan);
    for (std::uint32_t pass = 1; pass < image::kMaxJpegPasses; ++pass) {
        jpeg.insert(end, copy);
    }
    return jpeg;
}

void decode(benchmark::State& state, const std::string& jpeg) {
    const auto bytes = ByteArray::CopyOf(jpeg);
    ImageData bitmap(kSide, kSide, PixelFormat::RGB);
    for (auto _ : state) {
        if (!image::ImageDecoder::decode(&bitmap, *bytes, image::ImageFormat::JPEG,
                                         bytes->getLength())) {
            state.SkipWithError("the jpeg does not decode");
        }
    }
    state.counters["bytes"] = static_cast<double>(jpeg.size());
}

/// A plain JPEG of the largest size, of a flat picture (0) and of a noisy one (1).
void DecodeJpegOfOneScan(benchmark::State& state) {
    static const std::string flat = jpegOf(picture(false), Scans::One);
    static const std::string noisy = jpegOf(picture(true), Scans::One);
    decode(state, state.range(0) ? noisy : flat);
}
BENCHMARK(DecodeJpegOfOneScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// The noisy picture as libjpeg writes it progressively.
void DecodeProgressiveJpeg(benchmark::State& state) {
    static const std::string jpeg = jpegOf(picture(true), Scans::Progressive);
    decode(state, jpeg);
}
BENCHMARK(DecodeProgressiveJpeg)->Unit(benchmark::kMillisecond);

/// The slowest JPEG of the largest size that is decoded: as many passes over it as are allowed,
/// each a scan of a few bytes.
void DecodeJpegOfTheMostPasses(benchmark::State& state) {
    static const std::string jpeg = jpegOfTheMostPasses();
    decode(state, jpeg);
}
BENCHMARK(DecodeJpegOfTheMostPasses)->Unit(benchmark::kMillisecond);

/// A tile of 512 x 512 in RGBA, of soft noise over a ramp, as a map's raster layer serves it.
void DecodePngTile(benchmark::State& state) {
    constexpr std::uint32_t kTileSide = 512;
    ImageData tile(kTileSide, kTileSide, PixelFormat::RGBA);
    std::minstd_rand random;
    std::uint8_t* at = tile.getBuffer();
    for (std::uint32_t y = 0; y < kTileSide; ++y) {
        for (std::uint32_t x = 0; x < kTileSide; ++x) {
            const std::uint32_t noise = random();
            *at++ = static_cast<std::uint8_t>(x / 2 + (noise & 0x7));
            *at++ = static_cast<std::uint8_t>(y / 2 + (noise >> 8 & 0x7));
            *at++ = static_cast<std::uint8_t>(128);
            *at++ = static_cast<std::uint8_t>(255);
        }
    }
    const auto png = image::ImageEncoder().encode(tile, image::ImageFormat::PNG, false);
    png->setPosition(0);
    for (auto _ : state) {
        if (!image::ImageDecoder::decode(&tile, *png, image::ImageFormat::PNG, png->getLength())) {
            state.SkipWithError("the png does not decode");
        }
    }
    state.counters["bytes"] = static_cast<double>(png->getLength());
}
BENCHMARK(DecodePngTile)->Unit(benchmark::kMillisecond);

/// The noisy picture of the largest size as libwebp's fastest lossless mode writes it, which still
/// has a predictor and a colour transform and an entropy image of several groups of prefix codes.
std::string losslessWebpOf(const ImageData& picture) {
    WebPConfig config;
    WebPConfigInit(&config);
    WebPConfigLosslessPreset(&config, 0);
    WebPPicture input;
    WebPPictureInit(&input);
    input.use_argb = 1;
    input.width = static_cast<int>(picture.getWidth());
    input.height = static_cast<int>(picture.getHeight());
    WebPPictureImportRGB(&input, picture.getBuffer(),
                         static_cast<int>(picture.getLineByteLength()));
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    input.writer = WebPMemoryWrite;
    input.custom_ptr = &writer;
    WebPEncode(&config, &input);
    std::string webp(reinterpret_cast<const char*>(writer.mem), writer.size);
    WebPMemoryWriterClear(&writer);
    WebPPictureFree(&input);
    return webp;
}

const std::string& losslessWebp() {
    static const std::string webp = losslessWebpOf(picture(true));
    return webp;
}

/// The whole decode of the lossless WebP, which counts its groups of prefix codes first.
void DecodeLosslessWebp(benchmark::State& state) {
    const auto bytes = ByteArray::CopyOf(losslessWebp());
    ImageData bitmap(kSide, kSide, PixelFormat::RGB);
    for (auto _ : state) {
        if (!image::ImageDecoder::decode(&bitmap, *bytes, image::ImageFormat::WEBP,
                                         bytes->getLength())) {
            state.SkipWithError("the webp does not decode");
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes->getLength());
}
BENCHMARK(DecodeLosslessWebp)->Unit(benchmark::kMillisecond);

/// The count alone: the walk over the transforms and the entropy image.
void CountPrefixGroupsOfLosslessWebp(benchmark::State& state) {
    const std::string& webp = losslessWebp();
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(webp.data()),
                                              webp.size());
    for (auto _ : state) {
        const auto groups = image::countWebpPrefixGroups(bytes);
        if (!groups) {
            state.SkipWithError("the webp is not walked");
        } else {
            state.counters["groups"] = *groups;
        }
    }
}
BENCHMARK(CountPrefixGroupsOfLosslessWebp)->Unit(benchmark::kMillisecond);

/// A host's picture of the largest side as the platform encodes it: soft noise over a ramp, as a
/// photograph, or noise in every byte.
const ImageData& hostPicture(bool isNoise) {
    static const ImageData* pictures[2] = {};
    if (!pictures[isNoise]) {
        auto* made = new ImageData(kSide, kSide, PixelFormat::RGBA);
        if (isNoise) {
            std::mt19937 random;
            std::generate_n(made->getBuffer(), made->getLength(), [&] { return random(); });
        } else {
            image::PixelFormatConverter::RGBtoRGBA(made, picture(true));
        }
        pictures[isNoise] = made;
    }
    return *pictures[isNoise];
}

/// Encodes the picture of argument 0 (0 a photograph, 1 noise) as PNG the smallest way (argument 1
/// 0) or by runs (1), which the platform uses for a host's images.
void EncodePngOfAHostPicture(benchmark::State& state) {
    const ImageData& bitmap = hostPicture(state.range(0) != 0);
    image::ImageEncoder encoder;
    encoder.setPngDeflate(state.range(1) != 0 ? image::PngDeflate::Runs
                                              : image::PngDeflate::Smallest);
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = encoder.encode(bitmap, image::ImageFormat::PNG, false)->getLength();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bitmap.getLength()));
}
BENCHMARK(EncodePngOfAHostPicture)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace orvex
