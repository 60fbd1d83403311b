#include <gtest/gtest.h>
#include <webp/decode.h>
#include <zlib.h>

#include <random>

#include "HeapWatch.h"
#include "image/ImageDecoder.h"
#include "image/ImageEncoder.h"
#include "image/PixelFormatConverter.h"
#include "support/Paths.h"
#include "support/base/LogCapture.h"
#include "support/base/TempDirectory.h"
#include "support/base/Throws.h"

namespace orvex::image {
namespace {

using namespace std::string_view_literals;
using base::container::ByteArray;
using Bytes = std::vector<std::uint8_t>;
using ImageFormat::JPEG, ImageFormat::PNG, ImageFormat::WEBP;
using enum PixelFormat;

/// The picture of tests/fixtures/image/make.sh. Its gray form is the green channel.
ImageData ramp(PixelFormat format) {
    ImageData bitmap(5, 3, format);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const Color color(40 + 40 * x, 30 + 80 * y, 200 - 20 * x - 30 * y, 255);
            bitmap.setColor({x, y}, color);
            bitmap.setColor({x, y}, color.getGreen());
        }
    }
    return bitmap;
}

int largestDifference(const ImageData& a, const ImageData& b, bool flipped = false) {
    int largest = 0;
    for (std::uint32_t y = 0; y < a.getHeight(); ++y) {
        const std::uint8_t* other = b.getPixel(0, flipped ? a.getHeight() - 1 - y : y);
        for (const auto* byte = a.getPixel(0, y); byte != a.getPixel(a.getWidth(), y); ++byte) {
            largest = std::max(largest, std::abs(*byte - *other++));
        }
    }
    return largest;
}

class ImageCodecTest : public testing::Test {
protected:
    static std::string fixture(const std::string& name) {
        return test::readFile(test::fixturePath("image/" + name));
    }

    static ImageHeader headerOf(std::string_view data) {
        return ImageDecoder::decodeHeader(*ByteArray::CopyOf(data), data.size());
    }

    static bool decodeInto(ImageData&& bitmap, std::string_view data, ImageFormat format) {
        return ImageDecoder::decode(&bitmap, *ByteArray::CopyOf(data), format, data.size());
    }

    /// Decodes an image that lies in the middle of an array, as it does in a tile.
    static ImageData decoded(std::string_view data, PixelFormat format) {
        const auto bytes = ByteArray::CopyOf("head" + std::string(data) + "tail");
        bytes->setPosition(4);
        const ImageHeader header = ImageDecoder::decodeHeader(*bytes, data.size());
        ImageData bitmap(header.width, header.height, format);
        std::fill_n(bitmap.getBuffer(), bitmap.getLength(), 0x55);
        EXPECT_TRUE(ImageDecoder::decode(&bitmap, *bytes, header.imageFormat, data.size()));
        return bitmap;
    }

    test::LogCapture log;
};

TEST_F(ImageCodecTest, PicturesFromOtherToolsDecodeWithoutShear) {
    const struct {
        const char* name;
        ImageFormat format;
        PixelFormat natural, wanted;
        int tolerance;
    } cases[] = {
        {"ramp.png", PNG, RGB, RGB, 0},         {"ramp.png", PNG, RGB, RGBA, 0},
        {"ramp-palette.png", PNG, RGB, RGB, 0}, {"gray.png", PNG, Gray, Alpha, 0},
        {"ramp.webp", WEBP, RGB, RGB, 0},       {"ramp.webp", WEBP, RGB, RGBA, 0},
        {"ramp.jpg", JPEG, RGB, RGB, 6},        {"gray.jpg", JPEG, Gray, Gray, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(headerOf(fixture(c.name)), (ImageHeader{5, 3, c.natural, c.format}));
        EXPECT_LE(largestDifference(decoded(fixture(c.name), c.wanted), ramp(c.wanted)),
                  c.tolerance);
    }
}

TEST_F(ImageCodecTest, TransparentPixelsHaveAKnownColour) {
    const struct {
        const char* name;
        PixelFormat wanted;
        Bytes pixel;
    } cases[] = {{"alpha.png", RGBA, {255, 255, 255, 0}},
                 {"alpha.png", RGB, {0, 0, 0}},
                 {"alpha.webp", RGBA, {40, 190, 140, 0}}};
    for (const auto& c : cases) {
        EXPECT_EQ(headerOf(fixture(c.name)).pixelFormat, RGBA);
        const ImageData bitmap = decoded(fixture(c.name), c.wanted);
        EXPECT_EQ(Bytes(bitmap.getPixel(0, 2), bitmap.getPixel(1, 2)), c.pixel) << c.name;
        EXPECT_EQ(*bitmap.getPixel(1, 2), 80) << c.name;
    }
}

TEST_F(ImageCodecTest, HeadersSayWhyTheyAreOfNoUse) {
    const auto enlarged = [](std::string jpeg,
                             std::string_view heightAndWidth = "\xFF\xDC\xFF\xDC") {
        // The frame header: marker, length, precision, then the height and the width.
        return jpeg.replace(jpeg.find("\xFF\xC0") + 5, 4, heightAndWidth);
    };
    const std::string huge = enlarged(fixture("ramp.jpg"));
    // After the signature and the header chunk, a text chunk that claims 0x7A545874 bytes.
    const std::string longText =
        std::string(fixture("ramp.png")).insert(33, "\x7A\x54\x58\x74iTXtab");
    const struct {
        std::string data;
        ImageHeader header;
        const char* line;
    } cases[] = {
        {"\x89PNG", {}, "unsupported image format."},
        {fixture("ramp.jpg") + ' ', {}, "unsupported image format."},
        {"\xFF\xD8junk\xFF\xD9", {}, "invalid jpeg header, "},
        {huge, {}, "65500 x 65500 is too large"},
        {enlarged(fixture("gray.jpg")), {}, "65500 x 65500 is too large"},
        {enlarged(fixture("ramp.jpg"), "\x00\x03\x20\x01"sv), {}, "8193 x 3 is too large"},
        {longText, {}, "a png chunk of 2052348020 bytes runs past the end of its image"},
        {fixture("ramp-16bit.png"), {5, 3, None, PNG}, "unsupport png pixel format: 6"},
        {fixture("ramp-cmyk.jpg"), {5, 3, None, JPEG}, "unsupport jpeg color space"},
    };
    for (const auto& c : cases) {
        log.clear();
        EXPECT_EQ(headerOf(c.data), c.header) << c.line;
        EXPECT_TRUE(log.contains(c.line)) << c.line;
    }
    EXPECT_FALSE(decodeInto({5, 3, RGB}, huge, JPEG));
    EXPECT_FALSE(decodeInto({5, 3, RGBA}, longText, PNG));
}

TEST_F(ImageCodecTest, AChunkCutShortIsRefusedOnceItsLengthAndTypeAreThere) {
    // libpng allocates what a chunk of these kinds claims on reading its length and type. The
    // lengths are small, so that a missing check costs little and shows as a missing line.
    const auto cut = [](std::uint32_t length, std::string_view type, std::string_view data) {
        std::string png = fixture("ramp.png").substr(0, 33);  // the signature and the header
        for (const int shift : {24, 16, 8, 0}) {
            png += static_cast<char>(length >> shift);
        }
        return png.append(type).append(data);
    };
    const struct {
        std::string data;
        const char* line;
    } cases[] = {
        {cut(65536, "iTXt", ""), "a png chunk of 65536 bytes runs past the end of its image"},
        {cut(65536, "tEXt", ""), "a png chunk of 65536 bytes runs past the end of its image"},
        {cut(65536, "zTXt", ""), "a png chunk of 65536 bytes runs past the end of its image"},
        {cut(65536, "eXIf", ""), "a png chunk of 65536 bytes runs past the end of its image"},
        {cut(16, "tEXt", "abc"), "a png chunk of 16 bytes runs past the end of its image"},
        // Its frame is longer than 32 bits can count.
        {cut(4294967295, "tEXt", ""),
         "a png chunk of 4294967295 bytes runs past the end of its image"},
    };
    for (const auto& c : cases) {
        log.clear();
        EXPECT_EQ(headerOf(c.data), ImageHeader()) << c.line;
        EXPECT_FALSE(decodeInto({5, 3, RGB}, c.data, PNG)) << c.line;
        EXPECT_EQ(log.count(c.line), 2u) << c.line;
    }
    // Image data is read in pieces, and libpng itself fails where it runs out.
    log.clear();
    EXPECT_FALSE(decodeInto({5, 3, RGB}, cut(65536, "IDAT", ""), PNG));
    EXPECT_FALSE(log.contains("runs past the end"));
    // Nor is the closing chunk judged: a file cut inside its checksum has all of its pixels.
    const std::string whole = fixture("ramp.png");
    for (const std::size_t missing : {1, 4}) {
        log.clear();
        const std::string data = whole.substr(0, whole.size() - missing);
        EXPECT_TRUE(decodeInto({5, 3, RGB}, data, PNG)) << missing;
        EXPECT_FALSE(log.contains("runs past the end")) << missing;
    }
}

TEST_F(ImageCodecTest, APictureAmongOtherBytesHasOnlyItsOwnChunksJudged) {
    // As inside a font: a picture's chunks may claim what the bytes after it hold, and the walk
    // stops where the next picture begins.
    const std::string head = fixture("ramp.png").substr(0, 33);  // the signature and the header
    // A text chunk that claims 16 bytes and holds 3.
    const std::string text = head + std::string("\0\0\0\x10tEXtabc", 11);
    const std::string tail(40, '\xff');
    const struct {
        std::string data;
        std::size_t walked;
        std::optional<std::uint32_t> overlong;
    } cases[] = {
        {text, text.size(), 16},
        {text + tail, text.size(), std::nullopt},  // held by the bytes after it
        {text, head.size(), std::nullopt},         // it begins where the next picture does
        {fixture("ramp.png") + "\xff\xff\xff\xff" + "tEXt", SIZE_MAX, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.data.data());
        EXPECT_EQ(overlongPngChunk({bytes, c.data.size()}, c.walked), c.overlong)
            << c.data.size() << ", " << c.walked;
    }
}

TEST_F(ImageCodecTest, ProgressiveJpegsOfRealEncodersDecode) {
    // libjpeg's scripts: 10 scans of 4:4:4 colour; 6 of gray, with restarts.
    const struct {
        const char* name;
        PixelFormat format;
    } cases[] = {{"ramp-progressive.jpg", RGB}, {"gray-progressive.jpg", Gray}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(headerOf(fixture(c.name)), (ImageHeader{5, 3, c.format, JPEG}));
        EXPECT_LE(largestDifference(decoded(fixture(c.name), c.format), ramp(c.format)), 6);
        EXPECT_FALSE(log.contains("passes over its image"));
    }
}

TEST_F(ImageCodecTest, AJpegCodedWithArithmeticCodingIsRefusedFromItsHeader) {
    const struct {
        const char* arithmetic;
        const char* huffman;  // the same picture and scans with Huffman codes
    } cases[] = {
        {"ramp-arithmetic.jpg", "ramp.jpg"},
        {"ramp-progressive-arithmetic.jpg", "ramp-progressive.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arithmetic);
        const std::string jpeg = fixture(c.arithmetic);
        EXPECT_EQ(headerOf(jpeg), ImageHeader{});
        EXPECT_EQ(log.count("a jpeg coded with arithmetic coding is not decoded"), 1u);
        EXPECT_FALSE(decodeInto({5, 3, RGB}, jpeg, JPEG));
        EXPECT_EQ(log.count("a jpeg coded with arithmetic coding is not decoded"), 2u);
        EXPECT_EQ(log.count("[E][ZelCore]"), 2u);
        log.clear();
        EXPECT_EQ(headerOf(fixture(c.huffman)), (ImageHeader{5, 3, RGB, JPEG}));
        EXPECT_TRUE(decodeInto({5, 3, RGB}, fixture(c.huffman), JPEG));
    }
}

TEST_F(ImageCodecTest, AJpegWhoseScansPassOverItsImageTooOftenIsRefused) {
    // Each fixture's last scan sets every coefficient that it holds at full precision, so libjpeg
    // takes it again and again, and each copy is one more pass over the blocks that it codes. Its
    // coded data holds stuffed bytes and restart markers.
    const auto repeated = [](std::string jpeg, std::uint32_t copies) {
        const std::size_t end = jpeg.size() - 2;  // the closing marker
        const std::size_t last = jpeg.rfind("\xFF\xDA");
        const std::string scan = jpeg.substr(last, end - last);
        for (std::uint32_t copy = 0; copy < copies; ++copy) {
            jpeg.insert(end, scan);
        }
        return jpeg;
    };
    const struct {
        const char* name;
        PixelFormat format;
        std::uint32_t allowed;  // the copies that bring the passes to the bound
    } cases[] = {
        // Two scans of one pass each; the last adds another.
        {"gray-noise-two-scans.jpg", Gray, kMaxJpegPasses - 2},
        // 4:2:0 colour: the scan of every component's first coefficient, then the others of each
        // component; the last, of luminance, codes four of every six blocks.
        {"noise-four-scans.jpg", RGB, (kMaxJpegPasses - 2) * 3 / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string jpeg = fixture(c.name);
        ASSERT_EQ(headerOf(jpeg), (ImageHeader{32, 32, c.format, JPEG}));
        ImageData plain(32, 32, c.format);
        ASSERT_TRUE(ImageDecoder::decode(&plain, *ByteArray::CopyOf(jpeg), JPEG, jpeg.size()));

        ImageData most(32, 32, c.format);
        const std::string bounded = repeated(jpeg, c.allowed);
        EXPECT_TRUE(ImageDecoder::decode(&most, *ByteArray::CopyOf(bounded), JPEG, bounded.size()));
        EXPECT_EQ(largestDifference(most, plain), 0);
        EXPECT_FALSE(log.contains("passes over its image"));

        const std::uint32_t scans = (c.format == RGB ? 4 : 2) + c.allowed + 1;
        const std::string line = "a jpeg of " + std::to_string(scans) +
                                 " scans passes over its image more than " +
                                 std::to_string(kMaxJpegPasses) + " times";
        // libjpeg reads on after the length of a comment or an application segment that claims
        // less than its own two bytes, so the scans after one count as well.
        for (const std::string_view segment :
             {std::string_view(), std::string_view("\xFF\xFE\x00\x00", 4),
              std::string_view("\xFF\xE1\x00\x01", 4)}) {
            SCOPED_TRACE(segment.size());
            const auto behind = [segment](std::string file) { return file.insert(2, segment); };
            EXPECT_TRUE(decodeInto({32, 32, c.format}, behind(repeated(jpeg, c.allowed)), JPEG));
            const std::string past = behind(repeated(jpeg, c.allowed + 1));
            EXPECT_EQ(headerOf(past), (ImageHeader{32, 32, c.format, JPEG}));
            EXPECT_FALSE(decodeInto({32, 32, c.format}, past, JPEG));
            EXPECT_EQ(log.count(line), 1u) << line;
            EXPECT_EQ(log.count("[E][ZelCore]"), 1u);
            log.clear();
        }
    }
}

TEST_F(ImageCodecTest, AWebpWhoseImageUsesTooManyGroupsOfPrefixCodesIsRefused) {
    // Each is 512 x 512 and gives each block of 4 x 4 pixels a group in turn, of as many groups as
    // its name says, and decodes to transparent black.
    const struct {
        const char* name;
        PixelFormat natural, wanted;
        bool decodes;
    } cases[] = {
        {"prefix-groups-13411.webp", RGB, RGBA, true},
        {"prefix-groups-16384.webp", RGB, RGBA, false},
        // The decoder decodes the alpha even where it is not wanted.
        {"lossy-alpha-prefix-groups-16384.webp", RGBA, RGB, false},
        {"lossy-alpha-prefix-groups-16384.webp", RGBA, RGBA, false},
    };
    ASSERT_EQ(kMaxWebpPrefixGroups, 13'411u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        const std::string webp = fixture(c.name);
        ASSERT_EQ(headerOf(webp), (ImageHeader{512, 512, c.natural, WEBP}));
        ImageData bitmap(512, 512, c.wanted);
        std::fill_n(bitmap.getBuffer(), bitmap.getLength(), 0x55);
        EXPECT_EQ(ImageDecoder::decode(&bitmap, *ByteArray::CopyOf(webp), WEBP, webp.size()),
                  c.decodes);
        if (c.decodes) {
            EXPECT_TRUE(std::all_of(bitmap.getBuffer(), bitmap.getBuffer() + bitmap.getLength(),
                                    [](std::uint8_t byte) { return byte == 0; }));
            EXPECT_TRUE(log.lines().empty());
        } else {
            EXPECT_EQ(log.lines(), std::vector<std::string>{
                                       "[E][ZelCore] a webp's lossless image uses 16384 groups of "
                                       "prefix codes, more than 13411"});
        }
    }
}

/// A PNG whose image data is `rows`, stored without compression in one chunk, so that it is long
/// enough to be inflated and judged. A palette image has every index in its palette.
std::string storedPng(std::uint32_t width, std::uint32_t height, std::uint8_t depth,
                      std::uint8_t colorType, bool interlaced, const std::string& rows) {
    const auto bigEndian = [](std::uint32_t value) {
        return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    };
    const auto chunk = [&bigEndian](std::string_view type, const std::string& data) {
        const std::string typed = std::string(type) + data;
        const auto* bytes = reinterpret_cast<const Bytef*>(typed.data());
        return bigEndian(static_cast<std::uint32_t>(data.size())) + typed +
               bigEndian(static_cast<std::uint32_t>(crc32(0, bytes, typed.size())));
    };
    std::string deflated(compressBound(rows.size()), '\0');
    uLongf deflatedSize = deflated.size();
    compress2(reinterpret_cast<Bytef*>(deflated.data()), &deflatedSize,
              reinterpret_cast<const Bytef*>(rows.data()), rows.size(), Z_NO_COMPRESSION);
    deflated.resize(deflatedSize);
    const std::string header = bigEndian(width) + bigEndian(height) +
                               std::string{static_cast<char>(depth), static_cast<char>(colorType),
                                           0, 0, static_cast<char>(interlaced)};
    std::string palette;
    for (int entry = 0; entry < 1 << depth && colorType == 3; ++entry) {
        palette += std::string(3, static_cast<char>(entry));
    }
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) +
           (palette.empty() ? "" : chunk("PLTE", palette)) + chunk("IDAT", deflated) +
           chunk("IEND", "");
}

TEST_F(ImageCodecTest, PngImageDataThatInflatesFarPastItsRowsIsRefused) {
    // libpng inflates what follows the last row and throws it away: twice the rows are allowed.
    // Rows of filter 0 and samples of noise, whose bytes are counted by hand.
    const struct {
        std::uint32_t width, height;
        std::uint8_t depth, colorType;
        bool interlaced;
        std::size_t rowBytes;
    } cases[] = {
        {300, 300, 8, 0, false, 300 * (1 + 300)},  // gray
        // RGBA, interlaced: passes of 19, 19, 38, 37, 75, 75 and 150 pixels, in 19, 19, 19, 38,
        // 37, 75 and 75 rows.
        {150, 150, 8, 6, true,
         19 * (1 + 76) * 2 + 19 * (1 + 152) + 38 * (1 + 148) + 37 * (1 + 300) + 75 * (1 + 300) +
             75 * (1 + 600)},
        // Gray of one bit, interlaced: passes of 125, 125, 250, 250, 500, 500 and 1000 pixels,
        // rows of 16, 16, 32, 32, 63, 63 and 125 bytes, in 125, 125, 125, 250, 250, 500 and 500
        // rows.
        {1000, 1000, 1, 0, true,
         125 * 17 * 2 + 125 * 33 + 250 * 33 + 250 * 64 + 500 * 64 + 500 * 126},
        {120, 100, 16, 2, false, 100 * (1 + 120 * 6)},  // RGB of 16 bits
        {300, 250, 8, 3, false, 250 * (1 + 300)},       // a palette
    };
    std::minstd_rand random;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        std::string rows(c.rowBytes, '\0');
        std::generate(rows.begin(), rows.end(), [&random] { return static_cast<char>(random()); });
        // Every byte below 4, so that the first of each row is a filter that libpng knows.
        std::transform(rows.begin(), rows.end(), rows.begin(),
                       [](char byte) { return static_cast<char>(byte & 0x03); });
        const ImageHeader header =
            headerOf(storedPng(c.width, c.height, c.depth, c.colorType, c.interlaced, rows));
        ASSERT_EQ(header.width, c.width);
        const ImageData bitmap(header.width, header.height, RGBA);
        for (const auto& [extra, decodes] :
             {std::pair{std::size_t{0}, true}, {c.rowBytes, true}, {c.rowBytes + 1, false}}) {
            log.clear();
            const std::string png = storedPng(c.width, c.height, c.depth, c.colorType, c.interlaced,
                                              rows + std::string(extra, '\0'));
            EXPECT_EQ(decodeInto(ImageData(bitmap), png, PNG), decodes) << extra;
            EXPECT_EQ(log.count("a png's image data inflates to more than " +
                                std::to_string(2 * c.rowBytes) + " bytes"),
                      decodes ? 0u : 1u)
                << extra;
        }
    }
}

/// A PNG chunk of `type` that holds `data`, with its checksum, as libpng wants an ancillary chunk.
std::string pngChunk(std::string_view type, const std::string& data) {
    const auto bigEndian = [](std::uint32_t value) {
        return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    };
    const std::string typed = std::string(type) + data;
    const auto* bytes = reinterpret_cast<const Bytef*>(typed.data());
    return bigEndian(static_cast<std::uint32_t>(data.size())) + typed +
           bigEndian(static_cast<std::uint32_t>(crc32(0, bytes, typed.size())));
}

std::string deflated(std::size_t zeros) {
    const std::string text(zeros, '\0');
    std::string result(compressBound(text.size()), '\0');
    uLongf size = result.size();
    compress2(reinterpret_cast<Bytef*>(result.data()), &size,
              reinterpret_cast<const Bytef*>(text.data()), text.size(), Z_BEST_COMPRESSION);
    result.resize(size);
    return result;
}

TEST_F(ImageCodecTest, PngTextsAndProfileBeforeTheImageThatInflateFarAreRefused) {
    // libpng inflates each compressed text and the profile before the image data as it reads the
    // header: together they may come to 8,000,000 bytes. Those after the image data it skips.
    using namespace std::string_literals;
    const std::string text = pngChunk("zTXt", "Comment\0\0"s + deflated(3'000'000));
    const std::string international =
        pngChunk("iTXt", "Comment\0\1\0en\0Note\0"s + deflated(3'000'000));
    const std::string profile = pngChunk("iCCP", "icc\0\0"s + deflated(2'000'000));
    const std::string plain = pngChunk("iTXt", "Comment\0\0\0\0\0"s + deflated(3'000'000));
    const std::string one = pngChunk("zTXt", "Comment\0\0"s + deflated(1));
    const std::string ramp = fixture("ramp.png");
    const std::size_t afterHeader = 33;
    const std::size_t beforeEnd = ramp.size() - 12;
    const struct {
        std::string png;
        bool decodes;
    } cases[] = {
        {std::string(ramp).insert(afterHeader, text + international + profile), true},
        {std::string(ramp).insert(afterHeader, text + international + profile + one), false},
        {std::string(ramp).insert(afterHeader, text + text + text), false},
        // Uncompressed, and after the image data: neither is inflated.
        {std::string(ramp).insert(afterHeader, text + plain + plain + profile), true},
        {std::string(ramp).insert(beforeEnd, text + text + text), true},
    };
    for (const auto& c : cases) {
        log.clear();
        EXPECT_EQ(headerOf(c.png).width, c.decodes ? 5u : 0u) << &c - cases;
        EXPECT_EQ(decodeInto({5, 3, RGB}, c.png, PNG), c.decodes) << &c - cases;
        EXPECT_EQ(log.count("a png's compressed texts and profile inflate to more than 8000000 "
                            "bytes"),
                  c.decodes ? 0u : 2u)
            << &c - cases;
    }
}

TEST_F(ImageCodecTest, DecodeRefusesABitmapThatDoesNotSuit) {
    const struct {
        const char* name;
        ImageHeader asked;
        const char* line;
    } cases[] = {
        {"ramp.png", {5, 3, RGB565, PNG}, "png decoder: unsupported pixel format: 5"},
        {"ramp.jpg", {5, 3, RGBA, JPEG}, "unsupported jpeg pixel format: 4"},
        {"ramp.webp", {5, 3, Gray, WEBP}, "webp error: unsupported pixel format: 1"},
        {"ramp.png", {5, 2, RGB, PNG}, "does not match"},
        {"ramp.jpg", {4, 3, RGB, JPEG}, "does not match"},
        {"ramp.webp", {6, 3, RGB, WEBP}, "does not match"},
        {"ramp.jpg", {5, 3, RGB, PNG}, "png_image_begin_read_from_memory error"},
        {"ramp.png", {5, 3, RGB, ImageFormat::None}, "unsupport image format: -1"},
    };
    for (const auto& c : cases) {
        log.clear();
        EXPECT_FALSE(decodeInto(ImageData(c.asked), fixture(c.name), c.asked.imageFormat));
        EXPECT_TRUE(log.contains(c.line)) << c.line;
    }
}

TEST_F(ImageCodecTest, ACountBeyondTheArrayIsRefused) {
    const auto bytes = ByteArray::CopyOf(fixture("ramp.png"));
    ImageData bitmap(5, 3, RGB);
    EXPECT_EQ(ImageDecoder::decodeHeader(*bytes, bytes->getLength() + 1), ImageHeader());
    EXPECT_FALSE(ImageDecoder::decode(&bitmap, *bytes, PNG, 4294967295));
    EXPECT_EQ(log.count("[E][ZelCore]"), 2u);
}

TEST_F(ImageCodecTest, CutFilesFailAndDamagedOnesDoNoHarm) {
    // A PNG's pixels are complete without its closing chunk.
    constexpr std::size_t kClosingChunkSize = 12;
    std::minstd_rand random;
    for (const auto& [name, format] :
         {std::pair{"ramp.png", PNG}, {"ramp.jpg", JPEG}, {"ramp.webp", WEBP}}) {
        const std::string whole = fixture(name);
        const std::size_t needed = whole.size() - (format == PNG ? kClosingChunkSize : 0);
        for (std::size_t size = 0; size < needed; ++size) {
            EXPECT_FALSE(decodeInto({5, 3, RGB}, whole.substr(0, size), format)) << name << size;
        }
        for (int round = 0; round < 1000; ++round) {
            std::string damaged = whole;
            damaged[random() % whole.size()] = static_cast<char>(random());
            EXPECT_NO_THROW(headerOf(damaged));
            EXPECT_NO_THROW(decodeInto({5, 3, RGB}, damaged, format));
        }
    }
}

TEST_F(ImageCodecTest, WebpRowsAreCopiedByBothStrides) {
    std::uint8_t rows[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    WebPDecBuffer buffer{};
    buffer.height = 3;
    buffer.u.RGBA = {rows, 3, sizeof rows};
    ImageData bitmap(1, 2, RGB);
    CopyWebpDecBufferToBitmap(&bitmap, buffer);
    EXPECT_EQ(Bytes(bitmap.getPixel(0, 1), bitmap.getPixel(1, 1)), (Bytes{4, 5, 6}));
}

TEST_F(ImageCodecTest, PngKeepsEveryPixelEitherWayUp) {
    for (const PixelFormat format : {Gray, Alpha, RGB, RGBA}) {
        for (const bool flip : {false, true}) {
            const auto png = ImageEncoder().encode(ramp(format), PNG, flip);
            EXPECT_EQ(png->getPosition(), png->getLength());
            EXPECT_EQ(largestDifference(decoded(png->asText(), format), ramp(format), flip), 0);
        }
    }
}

/// The rows of a PNG's image data, each with its filter byte first.
Bytes inflatedImageData(std::string_view png) {
    constexpr std::size_t kSignature = 8;
    std::string deflated;
    for (std::size_t at = kSignature; at + 12 <= png.size();) {
        const auto byte = [&](std::size_t i) { return std::uint32_t(std::uint8_t(png[at + i])); };
        const std::uint32_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        if (png.substr(at + 4, 4) == "IDAT") {
            deflated += png.substr(at + 8, length);
        }
        at += 12 + length;
    }
    Bytes rows(1 << 20);
    uLongf size = rows.size();
    EXPECT_EQ(uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(deflated.data()),
                         deflated.size()),
              Z_OK);
    rows.resize(size);
    return rows;
}

TEST_F(ImageCodecTest, PngOfRunsFiltersEveryRowByTheOneAboveAndLooksForNothingButRuns) {
    // Three colours in turn, a step further along each row: after any filter the rows repeat
    // every 12 bytes, and never a byte twice in a row.
    constexpr int kSide = 96;
    const Color colors[] = {{200, 17, 90, 255}, {33, 140, 251, 128}, {121, 64, 5, 7}};
    ImageData picture(kSide, kSide, RGBA);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            picture.setColor({x, y}, colors[(x + y) % 3]);
        }
    }
    ImageEncoder encoder;
    const auto smallest = encoder.encode(picture, PNG, false);
    encoder.setPngDeflate(PngDeflate::Runs);
    const auto runs = encoder.encode(picture, PNG, false);

    EXPECT_EQ(largestDifference(decoded(runs->asText(), RGBA), picture), 0);
    const Bytes rows = inflatedImageData(runs->asText());
    constexpr std::size_t kRow = 1 + 4 * kSide;
    constexpr std::uint8_t kUp = 2;
    ASSERT_EQ(rows.size(), kRow * kSide);
    for (std::size_t row = 0; row < kSide; ++row) {
        EXPECT_EQ(rows[row * kRow], kUp) << row;
    }
    // A search for repeats finds the period; runs alone find nothing to repeat.
    const std::size_t pixelBytes = picture.getLength();
    EXPECT_LT(smallest->getLength(), pixelBytes / 20);
    EXPECT_GT(runs->getLength(), pixelBytes / 4);
}

TEST_F(ImageCodecTest, APngIsWrittenStraightIntoOneBlockOfItsMostSize) {
    // Noise, which no filter shrinks: the output is a little longer than the pixels.
    constexpr std::uint32_t kSide = 1024;
    ImageData picture(kSide, kSide, RGBA);
    std::minstd_rand random(7);
    for (std::uint32_t pixel = 0; pixel < kSide * kSide; ++pixel) {
        const std::uint32_t noise = random();
        picture.getBuffer()[4 * pixel] = static_cast<std::uint8_t>(noise);
        picture.getBuffer()[4 * pixel + 1] = static_cast<std::uint8_t>(noise >> 8);
        picture.getBuffer()[4 * pixel + 2] = static_cast<std::uint8_t>(noise >> 16);
        picture.getBuffer()[4 * pixel + 3] = static_cast<std::uint8_t>(noise >> 24 | 1);
    }
    ImageEncoder encoder;
    encoder.setPngDeflate(PngDeflate::Runs);
    // The rows with their filter bytes, what zlib adds to data that it cannot shrink (a thousandth
    // and a little), and the chunks of 8,192 bytes that frame the data, 12 bytes each.
    constexpr std::size_t kRows = (1 + 4 * kSide) * kSide;
    constexpr std::size_t kMost = kRows + kRows / 1000 + kRows / 8192 * 12 + 2048;
    // What libpng and zlib hold as they write.
    constexpr std::size_t kWorkings = std::size_t{1} << 20;

    std::vector<std::uint8_t> bytes;
    {
        const test::HeapWatch heap;
        bytes = encoder.encodePng(picture, false);
        EXPECT_LE(heap.largestBlock(), kMost);
        EXPECT_LE(heap.mostHeld(), heap.largestBlock() + kWorkings);
    }
    std::shared_ptr<ByteArray> array;
    {
        const test::HeapWatch heap;
        array = encoder.encode(picture, PNG, false);
        EXPECT_EQ(array->getPosition(), array->getLength());
        EXPECT_LE(heap.largestBlock(), kMost);
        EXPECT_LE(heap.mostHeld(), heap.largestBlock() + kWorkings);
    }
    ASSERT_GT(bytes.size(), kRows);
    EXPECT_EQ(array->asText(),
              std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    EXPECT_EQ(largestDifference(decoded(array->asText(), RGBA), picture), 0);
}

TEST_F(ImageCodecTest, PngStoresTwoBytePixelsAsTheyAre) {
    constexpr std::size_t kDepthAndTypeOffset = 24;
    std::uint8_t pixels[] = {1, 2, 3, 4};
    for (const auto& [format, depthAndType] :
         {std::pair{RGB565, "\x10\0"sv}, {RGBA5551, "\x10\0"sv}, {GrayAlpha, "\x08\x04"sv}}) {
        const auto png = ImageEncoder().encode({2, 1, format, pixels, true}, PNG, false);
        EXPECT_EQ(png->asText().substr(kDepthAndTypeOffset, 2), depthAndType);
    }
}

TEST_F(ImageCodecTest, JpegIsProgressiveAndFollowsItsQuality) {
    // Without colour, because JPEG halves the chroma and would blur so steep a ramp.
    ImageData picture(5, 3, RGB);
    PixelFormatConverter::GrayToRGB(&picture, ramp(Gray));
    ImageEncoder encoder;
    const auto usual = encoder.encode(picture, JPEG, true);
    encoder.setJpegQuality(100);
    const auto best = encoder.encode(picture, JPEG, true);
    EXPECT_THAT(std::string(usual->asText()), testing::HasSubstr("\xFF\xC2"));
    EXPECT_GT(best->getLength(), usual->getLength());
    EXPECT_LE(largestDifference(decoded(best->asText(), RGB), picture), 6);
}

TEST_F(ImageCodecTest, EncodingFailuresThrow) {
    const ImageEncoder encoder;
    EXPECT_THAT([&] { encoder.encode(ramp(RGB), WEBP, false); },
                test::ThrowsText<std::logic_error>("Doesn't support image format"));
    EXPECT_THAT(
        [&] {
            encoder.encode({0, 0, RGB}, PNG, false);
        },
        test::ThrowsText<std::logic_error>("png_create_info_struct_failed"));
    EXPECT_THROW(encoder.encode(ramp(Gray), JPEG, false), std::logic_error);
    EXPECT_THROW(encoder.encode({0, 0, RGB}, JPEG, false), std::logic_error);
    EXPECT_THROW(encoder.encode({70000, 1, RGB}, JPEG, false), std::logic_error);
}

TEST_F(ImageCodecTest, FilesReplaceLongerOnes) {
    const test::TempDirectory temp;
    const std::string path = temp.write("picture", std::string(10000, 'x'));
    ImageEncoder::WriteJpegFile(ramp(RGB), 90, path);
    EXPECT_EQ(headerOf(test::readFile(path)), (ImageHeader{5, 3, RGB, JPEG}));

    ImageEncoder::WritePngFile(ramp(RGB), path);
    EXPECT_EQ(test::readFile(path), ImageEncoder().encode(ramp(RGB), PNG, true)->asText());
}

}  // namespace
}  // namespace orvex::image
