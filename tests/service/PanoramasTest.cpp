#include "service/panorama/Panoramas.h"

#include <gmock/gmock.h>

#include "base/container/ByteArray.h"
#include "image/ImageDecoder.h"
#include "service/panorama/PanoramaPictures.h"

namespace orvex::service {
namespace {

using testing::ElementsAre;

const GridPoint kOrigin{198000, 452000};
constexpr int kSide = 32;

std::vector<std::string> idsOf(const Json::Value& list) {
    std::vector<std::string> ids;
    for (const Json::Value& record : list) {
        ids.push_back(record["id"].asString());
    }
    return ids;
}

/// Decodes into `format`, or fails the test.
image::ImageData decode(const std::optional<std::string>& body, image::PixelFormat format) {
    EXPECT_TRUE(body.has_value());
    std::string bytes = body.value_or("");
    base::container::ByteArray array(reinterpret_cast<std::uint8_t*>(bytes.data()),
                                     static_cast<std::uint32_t>(bytes.size()), true);
    const image::ImageHeader header = image::ImageDecoder::decodeHeader(array, array.getLength());
    image::ImageData bitmap(header.width, header.height, format);
    EXPECT_TRUE(image::ImageDecoder::decode(&bitmap, array, header.imageFormat, array.getLength()));
    return bitmap;
}

std::uint32_t codeAt(const image::ImageData& bitmap, int x, int y) {
    const std::uint8_t* pixel = bitmap.getPixel(x, y);
    return pixel[0] << 16 | pixel[1] << 8 | pixel[2];
}

TEST(Panoramas, ARecordNamesItsNeighboursAndItsPasts) {
    const Panoramas panoramas(kOrigin);
    const Json::Value answer = panoramas.info("101")["street_view"];
    EXPECT_EQ(answer["cnt"].asInt(), 1);
    const Json::Value& record = answer["street"];
    EXPECT_EQ(record["img_path"].asString(), "/2021/07/P101");
    EXPECT_EQ(std::stod(record["wtmx"].asString()), kOrigin.x);
    EXPECT_THAT(idsOf(record["spot"]), ElementsAre("102"));
    EXPECT_NEAR(record["spot"][0]["pan"].asDouble(), 90, 1e-9);  // due east
    EXPECT_THAT(idsOf(record["past"]), ElementsAre("91", "92"));

    const Json::Value middle = panoramas.info("102")["street_view"]["street"];
    EXPECT_THAT(idsOf(middle["spot"]), ElementsAre("101", "103"));
    EXPECT_NEAR(middle["spot"][0]["pan"].asDouble(), 270, 1e-9);

    EXPECT_EQ(panoramas.info("92")["street_view"]["street"]["img_path"].asString(), "/2020/11/P92");
    const Json::Value none = panoramas.info("7")["street_view"];
    EXPECT_EQ(none["cnt"].asInt(), 0);
    EXPECT_TRUE(none["street"].isNull());
}

TEST(Panoramas, ASearchGivesTheNearestWithinItsRadiusFirst) {
    const Panoramas panoramas(kOrigin);
    const struct {
        GridPoint centre;
        double radius;
        int pageSize;
        std::vector<std::string> ids;
    } cases[] = {
        {{kOrigin.x + 19, kOrigin.y}, 100, 5, {"103", "102", "101"}},
        {{kOrigin.x + 19, kOrigin.y}, 100, 1, {"103"}},
        {{kOrigin.x - 200, kOrigin.y}, 100, 1, {}},
        {{kOrigin.x - 200, kOrigin.y}, 400, 1, {"101"}},
        {{kOrigin.x, kOrigin.y + 1000}, 400, 1, {}},
    };
    for (const auto& c : cases) {
        const Json::Value answer = panoramas.search(c.centre, c.radius, c.pageSize)["street_view"];
        EXPECT_EQ(answer["cnt"].asInt(), static_cast<int>(c.ids.size()));
        EXPECT_EQ(idsOf(answer["streetList"]), c.ids) << c.centre.x << ", " << c.centre.y;
    }
}

TEST(PanoramaPictures, EachPixelTellsItsBearingItsPanoramaAndItsLevel) {
    const Panoramas panoramas(kOrigin);
    const PanoramaPictures pictures(panoramas, kSide);
    const struct {
        const char* path;
        int width;
        int level;
        double bearingAtLeftEdge;  ///< Of the picture, in degrees.
        double span;               ///< Degrees across.
        int shade;
    } cases[] = {
        {"2021/07/P101.jpg", 2 * kSide, 0, 0, 360, 60},
        {"2021/07/P102.jpg", 2 * kSide, 0, 45, 360, 120},
        {"2021/07/P101/P101_01.jpg", kSide, 1, 0, 45, 60},
        {"2021/07/P103/P103_11.jpg", kSide, 1, 200 + 2 * 45, 45, 180},  // row 1, column 2
        {"2021/07/P102_HD1/P102_HD1_128.jpg", kSide, 2, 45 + 15 * 22.5, 22.5, 120},
        {"2019/05/P91/P91_32.jpg", kSide, 1, 30 + 7 * 45, 45, 210},
    };
    for (const auto& c : cases) {
        const image::ImageData bitmap = decode(pictures.make(c.path), image::PixelFormat::RGB);
        ASSERT_EQ(bitmap.getWidth(), static_cast<std::uint32_t>(c.width)) << c.path;
        EXPECT_EQ(bitmap.getHeight(), static_cast<std::uint32_t>(kSide)) << c.path;
        const int x = c.width / 4;
        const double bearing = std::fmod(c.bearingAtLeftEdge + c.span * (x + 0.5) / c.width, 360);
        const std::uint8_t* pixel = bitmap.getPixel(x, kSide / 2);
        EXPECT_NEAR(pixel[0], bearing / 360 * 255, 3) << c.path;
        EXPECT_NEAR(pixel[1], c.shade, 3) << c.path;
        EXPECT_NEAR(pixel[2], PanoramaPictures::BlueOfLevel(c.level), 3) << c.path;
    }
    for (const char* unknown : {"2021/07/P101/P101_33.jpg", "2021/07/P104.jpg", "2019/05/P91_W.png",
                                "WsBottom_1_0.png", "2021/07/P101_HD1/P101_HD1_01.jpg"}) {
        EXPECT_FALSE(pictures.knows(unknown)) << unknown;
        EXPECT_EQ(pictures.make(unknown), std::nullopt) << unknown;
    }
    const image::ImageData mask =
        decode(pictures.make("WsBottom_3_7.png"), image::PixelFormat::RGBA);
    EXPECT_EQ(mask.getPixel(0, 0)[3], 0);
    EXPECT_EQ(mask.getPixel(0, kSide - 1)[3], 255);
}

TEST(PanoramaPictures, TheDepthMapHoldsAFlatWorldBelowItsHeader) {
    const Panoramas panoramas(kOrigin);
    const PanoramaPictures pictures(panoramas, kSide);
    const image::ImageData map =
        decode(pictures.make("2021/07/P102_W.png"), image::PixelFormat::RGB);
    ASSERT_EQ(map.getWidth(), 512u);
    ASSERT_EQ(map.getHeight(), 256u);
    const std::uint32_t header[] = {0, 0, 0, 0, 1, 12, 4, 0, 300, 0};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(codeAt(map, i, 255), header[i]) << i;
    }
    constexpr std::uint32_t kUp = 7 << 20;
    // d = round(4095 ln(distance + 1) / ln 301), the distance being 2.5 / sin(-elevation).
    const struct {
        int row;
        std::uint32_t code;
    } rows[] = {{0, 0}, {128, 0}, {129, kUp | 3818}, {192, kUp | 1085}, {254, kUp | 899}};
    for (const auto& r : rows) {
        EXPECT_EQ(codeAt(map, 0, r.row), r.code) << r.row;
        EXPECT_EQ(codeAt(map, 377, r.row), r.code) << r.row;
    }
}

}  // namespace
}  // namespace orvex::service
