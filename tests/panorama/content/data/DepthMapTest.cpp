/*
 * Checks how a DepthMap decodes distances and normals from the pixels of an image, and which
 * images it refuses. Most tests build a synthetic image with blankMap, which also writes the
 * header into the last row, then overwrite single samples with put and hand the result to mapOf.
 * The decoded values are read back through getDepthInfo, either by a position given as fractions
 * of the image or by a direction relative to north. One test instead decodes a PNG made by
 * PanoramaPictures, so that the encoder and the decoder are held to the same layout.
 */
#include "panorama/content/data/DepthMap.h"

#include <gmock/gmock.h>

#include <limits>
#include <numbers>

#include "content/Bitmaps.h"
#include "image/ImageData.h"
#include "service/panorama/PanoramaPictures.h"

namespace orvex::content::data {
namespace {

using image::ImageData;
using image::PixelFormat;

constexpr double kDegree = std::numbers::pi / 180;

// Stores the low 24 bits of the code with the highest byte first, so 0x700800 becomes 70, 08, 00.
// A fourth byte of the pixel, if there is one, keeps its value.
void put(ImageData& image, int x, int y, std::uint32_t code) {
    std::uint8_t* pixel = image.getPixel(x, y);
    pixel[0] = static_cast<std::uint8_t>(code >> 16);
    pixel[1] = static_cast<std::uint8_t>(code >> 8);
    pixel[2] = static_cast<std::uint8_t>(code);
}

// The defaults form a valid header: one depth field of 12 bits and three normal components of 4
// bits fill a 24-bit code exactly. Tests override one field at a time to break a single rule.
struct Header {
    std::uint32_t rowsBelow = 1, depthBits = 12, normalBits = 4, maxDistance = 1000;
};

/// A map of `width` x `height` pixels of zeros with as much of this header as fits in its last
/// row.
std::shared_ptr<ImageData> blankMap(int width, int height, Header header = {}) {
    auto image = std::make_shared<ImageData>(width, height, PixelFormat::RGB);
    // Code 0 means "no data", so each sample that a test does not put falls back to the values for
    // missing data.
    std::fill_n(image->getBuffer(), image->getLength(), 0);
    const std::pair<int, std::uint32_t> values[] = {{4, header.rowsBelow},
                                                    {5, header.depthBits},
                                                    {6, header.normalBits},
                                                    {8, header.maxDistance}};
    for (const auto& [index, value] : values) {
        // Narrow images are built on purpose; without this check, a 2 x 2 map would be written
        // past the end of its row.
        if (index < width) {
            put(*image, index, height - 1, value);
        }
    }
    return image;
}

DepthMap mapOf(const std::shared_ptr<ImageData>& image) {
    DepthMap map;
    map.initialize(image, "7");
    return map;
}

TEST(DepthMap, DecodesDistancesLogarithmicallyAndNormalsAsSignedComponents) {
    const auto image = blankMap(512, 256);
    // d | x << 12 | y << 16 | z << 20, 4-bit two's complement
    const struct {
        std::uint32_t code;
        double distance;  ///< 1001^(d / 4095) - 1, truncated
        double nx, ny, nz;
    } cases[] = {
        {4095 | 0x7u << 20, 1000, 0, 0, 1},
        {2048 | 0xFu << 12, 30, -1, 0, 0},
        {1 | 0x8u << 16, 0, 0, -1, 0},
        {100 | 0x3u << 12 | 0x4u << 16, 0, 0.6, 0.8, 0},
    };
    for (int i = 0; i < std::ssize(cases); ++i) {
        put(*image, 10 * i, 10, cases[i].code);
    }
    const DepthMap map = mapOf(image);
    ASSERT_TRUE(map.isValid());
    EXPECT_EQ(map.getMaxDistance(), 1000u);
    EXPECT_EQ(map.getDepthHeight(), 256u);
    for (int i = 0; i < std::ssize(cases); ++i) {
        DepthInfo info;
        // Dividing by 512 and 256 is exact in a float, so the position falls on precisely the
        // column and row that were put.
        ASSERT_TRUE(map.getDepthInfo(&info, (10.0f * i) / 512, 10.0f / 256));
        EXPECT_EQ(info.distance, cases[i].distance) << i;
        EXPECT_NEAR(info.normal.x, cases[i].nx, 1e-9) << i;
        EXPECT_NEAR(info.normal.y, cases[i].ny, 1e-9) << i;
        EXPECT_NEAR(info.normal.z, cases[i].nz, 1e-9) << i;
    }
    // A sample without data counts as far away high up, and as the ground low down.
    DepthInfo high, low;
    ASSERT_TRUE(map.getDepthInfo(&high, 0.5f, 0.5f));
    ASSERT_TRUE(map.getDepthInfo(&low, 0.5f, 0.9f));
    EXPECT_EQ(high.distance, 1000);
    EXPECT_EQ(low.distance, 0);
    EXPECT_EQ(low.normal.z, 1);
}

TEST(DepthMap, ThePositionLookupWrapsAFullTurnAndStaysInsideTheImage) {
    const auto image = blankMap(512, 256);
    put(*image, 0, 0, 4095);
    put(*image, 511, 0, 2048);
    put(*image, 511, 254, 1);
    const DepthMap map = mapOf(image);
    const struct {
        float u, v;
        double distance;
    } cases[] = {{1.0f, 0, 1000}, {0.999f, 0, 30}, {0, -5, 1000}, {-3, 0, 1000}, {5, 5, 0}};
    for (const auto& c : cases) {
        DepthInfo info;
        ASSERT_TRUE(map.getDepthInfo(&info, c.u, c.v)) << c.u << ", " << c.v;
        EXPECT_EQ(info.distance, c.distance) << c.u << ", " << c.v;
    }
    // A small map is clamped to its own last column and row above the header.
    const auto small = blankMap(16, 9, {.rowsBelow = 1});
    put(*small, 15, 7, 4095);
    DepthInfo info;
    ASSERT_TRUE(mapOf(small).getDepthInfo(&info, 0.99f, 0.99f));
    EXPECT_EQ(info.distance, 1000);
    // A position that is not a number has no sample.
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    for (const auto& [u, v] : {std::pair(kNaN, 0.5f), std::pair(0.5f, kNaN)}) {
        DepthInfo untouched;
        // A distance that no lookup yields, which shows that a failed call leaves the output as it
        // was.
        untouched.distance = -1;
        EXPECT_FALSE(map.getDepthInfo(&untouched, u, v));
        EXPECT_EQ(untouched.distance, -1);
    }
}

TEST(DepthMap, AHeaderThatCannotDescribeTheImageMakesItInvalid) {
    const struct {
        const char* what;
        std::shared_ptr<ImageData> image;
    } cases[] = {
        {"one pixel", makePlaceholderBitmap(PixelFormat::RGBA)},
        {"2 x 2", blankMap(2, 2)},
        {"a row of 27 bytes", blankMap(9, 4)},
        {"two bytes a pixel", std::make_shared<ImageData>(64, 4, PixelFormat::GrayAlpha)},
        {"no depth bits", blankMap(64, 4, {.depthBits = 0})},
        {"no normal bits", blankMap(64, 4, {.normalBits = 0})},
        {"more bits than a code", blankMap(64, 4, {.depthBits = 13, .normalBits = 4})},
        {"as many rows below as the image", blankMap(64, 4, {.rowsBelow = 4})},
        {"more rows below than the image", blankMap(64, 4, {.rowsBelow = 5})},
        {"the most rows below", blankMap(64, 4, {.rowsBelow = 0xFFFFFF})},
    };
    for (const auto& c : cases) {
        const DepthMap map = mapOf(c.image);
        EXPECT_FALSE(map.isValid()) << c.what;
        DepthInfo info;
        info.distance = 5;
        EXPECT_FALSE(map.getDepthInfo(&info, 0.5f, 0.5f)) << c.what;
        EXPECT_FALSE(map.getDepthInfo(0.0, &info, {0, 0})) << c.what;
        EXPECT_EQ(info.distance, 5) << c.what;
    }
    EXPECT_FALSE(DepthMap().isValid());
    // With four bytes a pixel, the header is still read as a run of three-byte values.
    const auto rgba = std::make_shared<ImageData>(64, 4, PixelFormat::RGBA);
    std::fill_n(rgba->getBuffer(), rgba->getLength(), 0);
    std::uint8_t* header = rgba->getPixel(0, 3);
    // Value i starts at byte 3 * i whatever the pixel size, and its low byte is the third, hence
    // the + 2. Samples, in contrast, are found by whole pixels of four bytes.
    header[3 * 4 + 2] = 1;
    header[3 * 5 + 2] = 12;
    header[3 * 6 + 2] = 4;
    header[3 * 8 + 2] = 200;
    rgba->getPixel(5, 0)[0] = 0x70;  // z = 7, d = 2048
    rgba->getPixel(5, 0)[1] = 0x08;
    rgba->getPixel(5, 0)[3] = 99;  // the fourth byte is not read
    const DepthMap map = mapOf(rgba);
    ASSERT_TRUE(map.isValid());
    EXPECT_EQ(map.getMaxDistance(), 200u);
    DepthInfo info;
    ASSERT_TRUE(map.getDepthInfo(&info, 5.0f / 64, 0));
    EXPECT_EQ(info.distance, 13) << "201^(2048 / 4095) - 1 is 13.2";
}

TEST(DepthMap, TheServedMapHoldsTheGroundBelowTheCamera) {
    const service::Panoramas panoramas({200000, 500000});
    const service::PanoramaPictures pictures(panoramas, 16);
    const std::string png = pictures.make("2021/07/P101_W.png").value();
    const auto bytes = base::container::ByteArray::CopyOf(png);
    const auto header = readImageHeader(*bytes);
    // The header is dereferenced on the next line, so the test has to stop here if it could not be
    // read.
    ASSERT_TRUE(header);
    const DepthMap map = mapOf(decodeBitmap(*bytes, *header));
    ASSERT_TRUE(map.isValid());
    EXPECT_EQ(map.getMaxDistance(), 300u);

    const double north = 30 * kDegree;
    // The direction lookup takes the nearest row, and the distance belongs to that row rather than
    // to the exact tilt. A tilt of -0.5 gives 90.5 / 180 * 256 = 128.7, so row 129, which lies
    // 0.70 degrees down: 2.5 / sin(0.70) is about 203.7, not the 286 of half a degree. A tilt of
    // -89 gives 254.6, so row 255; unlike the position lookup, this one reports failure there
    // instead of clamping.
    const struct {
        double pan, tilt;  ///< Degrees.
        double distance;   ///< 2.5 / sin(-tilt), as the codes round it: 301^(d / 4095) - 1
        bool found;
    } cases[] = {
        {0, -45, 3, true},     // d = 1085: 3.536
        {123, -45, 3, true},   // a flat world looks the same every way
        {0, 30, 300, true},    // the sky: no data, far away
        {0, -0.5, 203, true},  // row 129, d = 3818: 203.6
        {0, -89, 0, false},    // row 255 is the header
        {0, -90, 0, false},
    };
    for (const auto& c : cases) {
        DepthInfo info;
        EXPECT_EQ(map.getDepthInfo(north, &info, {c.pan * kDegree, c.tilt * kDegree}), c.found)
            << c.pan << ", " << c.tilt;
        if (c.found) {
            EXPECT_EQ(info.distance, c.distance) << c.pan << ", " << c.tilt;
            EXPECT_NEAR(info.normal.z, 1, 1e-9);
        }
    }
}

TEST(DepthMap, ADirectionAtNorthSamplesTheFirstColumnFromEitherSide) {
    const auto image = blankMap(512, 256);
    // Row 255 is left out because it holds the header.
    for (int row = 0; row < 255; ++row) {
        put(*image, 0, row, 4095);
    }
    const DepthMap map = mapOf(image);
    const double north = 1.0;
    // A column spans 2 * pi / 512, so 0.9 of this value is 0.45 of a column, still nearer to
    // column 0 than to either neighbour.
    const double halfColumn = std::numbers::pi / 512;
    for (const double pan : {north, north + 0.9 * halfColumn, north - 0.9 * halfColumn}) {
        DepthInfo info;
        ASSERT_TRUE(map.getDepthInfo(north, &info, {pan, 0.3}));
        EXPECT_EQ(info.distance, 1000) << pan - north;
    }
}

}  // namespace
}  // namespace orvex::content::data
