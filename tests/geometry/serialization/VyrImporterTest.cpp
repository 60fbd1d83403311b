#include <cmath>
#include <numbers>
#include <sstream>
#include <thread>

#include "base/concurrency/MemoryBudget.h"
#include "geometry/IGeometryManager.h"
#include "geometry/buffer/DFVertex.h"
#include "geometry/buffer/VectorMeshBuffer.h"
#include "geometry/builder/PointLabelBuilder.h"
#include "geometry/builder/PolylineLabelBuilder.h"
#include "geometry/label/IIcon.h"
#include "geometry/label/ILabel.h"
#include "geometry/label/ILabelsContainer.h"
#include "geometry/label/IText.h"
#include "geometry/label/LabelFactory.h"
#include "geometry/serialization/IImporter.h"
#include "geometry/serialization/MeshParts.h"
#include "geometry/serialization/SearializationUtils.h"
#include "geometry/serialization/SerializationFactory.h"
#include "geometry/serialization/TileLabels.h"
#include "geometry/serialization/vyr/Tags.h"
#include "geometry/serialization/vyr/TileShapeData.h"
#include "geometry/style/ILabelStyleManager.h"
#include "geometry/style/IStyleManager.h"
#include "geometry/style/LabelStyleFactory.h"
#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/buffer/IVertexBuffer.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/IRenderable.h"
#include "image/BitmapBudget.h"
#include "image/CompactImage.h"
#include "image/ImageData.h"
#include "image/LabelMemory.h"
#include "physics/IPhysicsModel.h"
#include "physics/bound/IBoundingVolume.h"
#include "physics/chunk/IChunk.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "scene/terrain/ITileSystem.h"
#include "support/Paths.h"
#include "support/base/FailingAllocation.h"
#include "support/base/LogCapture.h"
#include "support/base/TempDirectory.h"
#include "support/image/Texels.h"
#include "support/math/Matchers.h"
#include "support/readers/CountedRequest.h"
#include "support/readers/Payloads.h"
#include "support/readers/ReadingView.h"

// The listings in this file are written by hand, so that the importer and the service's writer
// cannot agree on a mistake.

namespace orvex::geometry::serialization::vyr {
namespace {

using namespace testing;
using namespace orvex::test;
using service::payload::Coordinates;
using service::payload::TileKind;
using service::payload::TileWriter;

const std::string kZeroVector(24, '0');

std::string chunk(std::uint16_t type, const std::string& listing) {
    return tileChunk(type, fromListing(listing));
}

/// A triangle of i16 coordinates.
const std::string kTriangle =
    chunk(2040, "0600'shapes' 02 00 0100  0100 01 0300 00 0000 0000 0a00 0000 0000 0a00 00");

/// At (100, 2, 0), scaled by (2, 2, 1) and turned by half a turn.
const std::string kRasterPlacement =
    "0000000000005940 0000000000000040 0000000000000000 "
    "0000000000000040 0000000000000040 000000000000f03f "
    "00000000 00000000 0000803f 00000000";
const std::string kRasterHeader = chunk(2001, kRasterPlacement + "02");

class Importing : public Test {
protected:
    template <class Data>
    std::shared_ptr<Data> import(const std::string& payload) {
        auto data = std::dynamic_pointer_cast<Data>(map.import(payload));
        if (!data) {
            throw std::logic_error("the payload gave another kind of data");
        }
        return data;
    }

    std::shared_ptr<label::Labels> importLabels(int coordinateType, const std::string& listing) {
        return import <VectorShapeData>(tilePayload(10, coordinateType, {chunk(2050, listing)}))
            ->labels.at("names");
    }

    std::shared_ptr<RasterMeshShapeData> importRaster(const service::payload::RasterMesh& mesh) {
        service::payload::TileWriter tile(service::payload::Placement{});
        tile.addRasterMesh("m", mesh);
        return import <RasterMeshShapeData>(tile.finish());
    }

    /// Gives each of `names` a style of large letters, so that each label draws images of tens of
    /// kilobytes.
    void addLargeLetterStyles(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const auto styles = factory::LabelStyleFactory::CreateStyles(name);
            styles->addStyle(1, factory::LabelStyleFactory::CreateStyle(largeLetters));
            map.view()
                .getGeometryManager()
                ->getLabelStyleManager()
                ->getStylesSet(kLayerId)
                ->addStyles(styles);
        }
    }

    /// What a label of `text` at a point, in large letters, takes of what a payload's labels may.
    std::uint64_t pointLabelBytes(const std::string& text) {
        const auto point = builder::PointLabelBuilder::MakeLabelStyle(
            map.view(), {}, {.lines = {{text}}}, largeLetters, /*premultiplied=*/true);
        return std::uint64_t{point.iconImage->getWidth()} * point.iconImage->getHeight() * 4 +
               serialization::kLabelRecordBytes;
    }

    const style::LabelStyleData largeLetters = [] {
        style::LabelStyleData look;
        look.text.formats = {{.size = 100}};
        return look;
    }();
    ReadingView map{{.size = 64}};
    LogCapture log;
};

// A tile whose labels found no room is asked for again once the room that they lacked is free:
// the labels not built are judged by those kept, not by the one that found none.
TEST(LabelAllowances, WhatTheLabelsNotBuiltLackIsJudgedByThoseKept) {
    constexpr std::uint64_t kLarge = 200'000;
    constexpr std::uint64_t kSmall = 10'000;
    const struct {
        const char* kind;
        int keptBefore;
        std::uint64_t lacked;
    } cases[] = {
        {"none kept before", 0, kLarge + 20 * kLabelRecordBytes},
        {"two kept before", 2, 2 * kSmall + kLarge + 18 * kSmall},
    };
    for (const auto& c : cases) {
        base::concurrency::MemoryBudget room(kLarge - 1 + c.keptBefore * kSmall);
        LabelAllowance allowance(kMaxPayloadLabelBytes, &room);
        allowance.expect(21);
        for (int i = 0; i < c.keptBefore; ++i) {
            EXPECT_TRUE(allowance.take(kSmall)) << c.kind;
        }
        EXPECT_FALSE(allowance.take(kLarge)) << c.kind;
        EXPECT_TRUE(allowance.lackedRoom()) << c.kind;
        EXPECT_EQ(allowance.lacked(), c.lacked) << c.kind;
    }
}

TEST(Tags, ValuesConvertToWhatIsAskedFor) {
    const struct {
        int type;
        const char* listing;
        float real;
        int integer;
        const char* text;
    } cases[] = {
        {1, "fe", -2, -2, "-2"},
        {2, "feff", -2, -2, "-2"},
        {3, "feffffff", -2, -2, "-2"},
        {4, "0500000001000000", 4294967296.0f, 5, "4294967301"},
        {5, "000020c0", -2.5f, -2, "-2.5"},
        {5, "0000807f", INFINITY, INT32_MAX, "inf"},
        {6, "0000000000000440", 2.5f, 2, "2.5"},
        {7, "fe", 254, 254, "254"},
        {8, "feff", 65534, 65534, "65534"},
        {9, "00000080", 2147483648.0f, INT32_MIN, "2147483648"},
        {10, "0000000000000080", 9223372036854775808.0f, 0, "9223372036854775808"},
        {11, "0400'12.5'", 12.5f, 12, "12.5"},
        {12, "", 0, 0, ""},
    };
    for (const auto& c : cases) {
        const std::string value = fromListing(c.listing);
        const auto bytes = ByteArray::CopyOf(value + value + value + value + "!");
        const auto type = static_cast<ValueType>(c.type);
        EXPECT_EQ(SearializationUtils::readValue<float>(type, *bytes), c.real) << c.type;
        EXPECT_EQ(SearializationUtils::readValue<int>(type, *bytes), c.integer) << c.type;
        EXPECT_EQ(SearializationUtils::readValue<std::string>(type, *bytes), c.text) << c.type;
        SearializationUtils::skipValue(type, *bytes);
        EXPECT_EQ(bytes->getAvailLength(), 1u) << c.type;
    }
}

TEST(Tags, TheLastEntryOfAKeyCountsAndUnknownKeysArePassedOver) {
    const auto bytes =
        ByteArray::CopyOf(fromListing("05 020b0100'a' 09050000c07f 040c 020707 050b0100'z'"));
    VectorTag tag;
    tag.fromByteArray(*bytes);
    EXPECT_THAT(tag, FieldsAre("", "7", 0, "z"));
    EXPECT_EQ(bytes->getAvailLength(), 0u);
}

TEST_F(Importing, LinesAndZonesAreReadAndPlaced) {
    const auto data = import <VectorShapeData>(
        fromListing("'VY' 00 0a 00 01 0200"
                    "da07 21000000  0600'shapes' 02 00 0100"
                    "    0300 00 0000000000005940 0200 f600 0a00 01 040703"
                    "f807 32000000  0300'lot' 02 00 0100"
                    "    0000 01 0300 00 0000 0a00 000a 03 010b0400'zone' 02022a00 050b0200'1F'"
                    "    'bytes left'"
                    "'and padding'"));

    const double unit = 40075016.685578488 / 32768 / 200;
    EXPECT_THAT(data->getScale(), IsNear(unit, unit, 1, 1e-9));
    EXPECT_THAT(data->getPosition(), IsNear(14134735.2705, 4517122.6235, 0, 1e-3));
    EXPECT_EQ(data->tile, ReadingView::kTile);

    const auto line =
        elementsOf<buffer::DFVertexT<float>>(*data->meshes.at("shapes").at(0).buffers.vertices);
    ASSERT_EQ(line.size(), 4u);
    EXPECT_THAT(line[0].position, ElementsAre(-10, 0, 0, 0));
    EXPECT_EQ(line[0].line.value, 3);
    EXPECT_NEAR(line[3].line.distance, 100 + 20 * unit, 1e-3);

    EXPECT_THAT(data->meshes.at("lot").at(0).buffers.entities.at(0).tags,
                ElementsAre(Pair("id", "42"), Pair("type", "zone"), Pair("zone_info", "1F")));
    EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(Importing, SolidsAreRead) {
    const auto data = import <VectorMeshShapeData>(tilePayload(
        20, 1,
        {chunk(2210, "0100'b' 02 00 0100  0100 00000040 00002041 01 0300 00 0000 0a00 000a 00"),
         chunk(2220, "0100'm' 04 0000003f" + kZeroVector + kZeroVector + "00 0100  0100" +
                         kZeroVector + kZeroVector +
                         "0300 0300 0200 0200  01020408 05000000 00050000  7f0000 008100 00007f"
                         "0000 0100 0200  00000000 01010202  0100 0000  00")}));

    using Vertex = buffer::VectorMeshVertexT<float>;
    const auto block = elementsOf<Vertex>(*data->meshes.at("b").at(0).buffers.vertices);
    ASSERT_EQ(block.size(), 3u + 2 * 4);  // Without ranges, the open ring gets two walls.
    EXPECT_EQ(block[1].position, math::Vector4f(10, 0, 12, 0));
    EXPECT_EQ(block[3].position, math::Vector4f(0, 0, 2, 0));

    const VectorMeshData& mesh = data->meshes.at("m").at(0);
    const auto vertices = elementsOf<Vertex>(*mesh.buffers.vertices);
    EXPECT_EQ(vertices.at(0).position, math::Vector4f(1, 2, 2, 4));
    EXPECT_THAT(vertices.at(1).normal, ElementsAre(0, -127, 0, 0));
    EXPECT_EQ(
        elementsOf<buffer::VectorMeshEdgeVertexT<float>>(*mesh.edgeBuffers.vertices).at(1).position,
        math::Vector4f(1, 1, 1, 1));
    EXPECT_THAT(elementsOf<std::uint16_t>(*mesh.edgeBuffers.indices), ElementsAre(1, 0));

    EXPECT_THAT(meshNamesOf(*toShape(*data, map.view())),
                ElementsAre("b", "b_outline", "m", "m_outline"));
}

TEST_F(Importing, AllCoordinateTypesGiveTheSameGeometry) {
    const auto geometryOf = [&](Coordinates coordinates) {
        const auto flat = import <VectorShapeData>(makeVectorSample(coordinates));
        const auto solid = import <VectorMeshShapeData>(makeBuildingSample(coordinates));
        const VectorMeshData& solids = solid->meshes.at("shapes").at(0);
        std::string bytes;
        for (const BufferSet& buffers :
             {flat->meshes.at("shapes").at(0).buffers, solids.buffers, solids.edgeBuffers}) {
            (bytes += buffers.vertices->asText()) += buffers.indices->asText();
        }
        return std::pair(bytes, flat->labels.at("names")->labels.at(0)->getPosition());
    };
    EXPECT_TRUE(geometryOf(Coordinates::Int8) == geometryOf(Coordinates::Float32));
    EXPECT_TRUE(geometryOf(Coordinates::Int16) == geometryOf(Coordinates::Float32));
}

TEST_F(Importing, LabelsTakeTheirPlaceIdentityAndTurn) {
    const auto labels = importLabels(
        5,
        "0500'names' 03 01 01 010b0300'poi' 0900"  // Packed, and it claims nine labels.
        "0200 0700 01 01 0100'A' 0100 f6ff 1400 0500  03 020b0100'a' 010b0300'bus' 030500008743"
        "0100 0000 01 00 0100'B' 0100 0000 0000 0000  01 020b0100'0'"
        "0100 0000 01 00 0100'C' 0200 0000 0000 0000 5000 0000 0000  00"
        "0100 0100 01 00 0100'D' 0000  00"
        "0100 0100 01 00 0100 ff 0100 0000 0000 0000  00");

    ASSERT_EQ(labels->labels.size(), 3u);
    EXPECT_THAT(labels->ranges, ElementsAre(FieldsAre("names", 0, 3)));

    label::ILabel& turned = *labels->labels[0];
    EXPECT_THAT(turned.getPosition(), IsNear(map.toWorld(-10, 20).xy()));
    EXPECT_EQ(turned.getHeight(), 5);
    EXPECT_EQ(turned.getData().id, "a");
    EXPECT_EQ(turned.getData().layerName, "bus");
    EXPECT_EQ(turned.getData().score, 7);
    EXPECT_TRUE(turned.getData().dimmed);
    EXPECT_TRUE(turned.getIcon()->getDecal());
    const label::TransformData& transform = turned.getIcon()->getTransformData();
    EXPECT_THAT(transform.info,
                FieldsAre(label::TransformType::R, label::OrientationMethod::Upright));
    EXPECT_THAT(transform.rotation * math::Vector2f(1, 0), IsNear(0, 1, 1e-6));

    const label::LabelData& point = labels->labels[1]->getData();
    const label::LabelData& line = labels->labels[2]->getData();
    EXPECT_FALSE(labels->labels[1]->getIcon()->getDecal());
    EXPECT_TRUE(std::dynamic_pointer_cast<label::IPolylineLabel>(labels->labels[2]));
    EXPECT_EQ(point.layerName, "poi");
    EXPECT_EQ(std::stoi(line.id), std::stoi(point.id) + 1);
    EXPECT_GT(point.score, 0);
    EXPECT_EQ(line.score, point.score + 1);
}

TEST_F(Importing, AFaultyNameCostsAtMostItsOwnLabel) {
    const auto labelOf = [](const std::string& style, const std::string& lines,
                            const std::string& points, const std::string& id) {
        return style + "0100" + lines + points + "01 020b0100'" + id + "'";
    };
    const std::string point = "0100 0000 0000";
    const std::string line = "0200 0000 0000 5000 0000";
    const struct {
        const char* name;
        const char* lines;
        bool isKept;
    } cases[] = {
        {"a byte that starts no character", "01 00 0200'A'ff", false},
        {"a character that is cut short", "01 00 0200 ea b0", false},
        {"an empty name", "01 00 0000", true},
        {"an empty name among others", "03 000100 0000 0100'A' 0000", true},
        {"no name", "00", true},
        {"a format that the style lacks", "01 ff 0100'A'", true},
    };
    for (const auto& c : cases) {
        for (const char* style : {"0100", "0200"}) {  // Without an icon, and with one.
            for (const std::string& points : {point, line}) {
                SCOPED_TRACE(std::string(c.name) + ", style " + style + ", points " + points);
                const std::string names = "0500'names' 02 01 00 0300" +
                                          labelOf(style, "01 00 0100'A'", points, "a") +
                                          labelOf(style, c.lines, points, "x") +
                                          labelOf(style, "01 00 0100'B'", points, "b");
                const auto data =
                    import <VectorShapeData>(tilePayload(10, 2, {chunk(2050, names), kTriangle}));

                const label::Labels& labels = *data->labels.at("names");
                std::string ids;
                for (const auto& label : labels.labels) {
                    ids += label->getData().id;
                }
                EXPECT_EQ(ids, c.isKept ? "axb" : "ab");
                EXPECT_THAT(labels.ranges, ElementsAre(FieldsAre("names", 0, ids.size())));
                EXPECT_THAT(meshNamesOf(*toShape(*data, map.view())),
                            ElementsAre("shapes", "names"));
            }
        }
    }
}

TEST_F(Importing,
       LabelsPastWhatOnePayloadMayTakeAreThoseOfTheLowestScoresWhicheverChunkTheyCameIn) {
    addLargeLetterStyles({"low", "high"});
    const std::string text = "WWWW";
    const std::uint64_t fit = serialization::kMaxPayloadLabelBytes / pointLabelBytes(text);
    ASSERT_GE(fit, 8u);
    // A chunk that fills what the payload's labels may take with labels of a low score, and after
    // it one of three labels that placement would place first.
    service::payload::TileWriter tile(service::payload::Placement{});
    tile.addLabels("low", std::vector(fit, service::payload::TileLabel{
                                               .score = 1, .lines = {text}, .points = {{0, 0}}}));
    tile.addLabels("high", std::vector(3, service::payload::TileLabel{
                                              .score = 9, .lines = {text}, .points = {{0, 0}}}));

    test::LogCapture log;
    const auto kept = import <RasterMeshShapeData>(tile.finish());
    EXPECT_THAT(kept->labels.at("high")->labels, SizeIs(3));
    EXPECT_THAT(kept->labels.at("low")->labels, SizeIs(fit - 3));
    EXPECT_THAT(kept->labels.at("low")->ranges,
                ElementsAre(FieldsAre("low", 0, static_cast<int>(fit) - 3)));
    EXPECT_THAT(kept->labels.at("high")->ranges, ElementsAre(FieldsAre("high", 0, 3)));
    EXPECT_EQ(log.count("the labels of a tile may take 2097152 bytes: 3 labels are left out"), 1u);
}

TEST_F(Importing, ManyLabelChunksTakeMemoryInProportionToTheirBytesWhateverLabelCountTheyGive) {
    // Chunks that say that they hold the most labels and hold none, and more that say none: the
    // labels of a payload are built once all its chunks are read, and what its chunks keep until
    // then follows what they hold, not what they say, nor how many came before them. An honest
    // chunk asks for about 18 times its bytes here.
    const auto payloadOf = [](int chunks, const std::string& count) {
        std::vector<std::string> all(static_cast<std::size_t>(chunks),
                                     chunk(2050, "0100'n' 02 00 00" + count));
        all.insert(all.begin(), kRasterHeader);
        std::string payload = tilePayload(30, 2, all);
        // The count of chunks, which the helper writes as one byte.
        payload[6] = static_cast<char>(all.size() & 0xff);
        payload[7] = static_cast<char>(all.size() >> 8);
        return payload;
    };
    const auto askedFor = [&](const std::string& payload) {
        const std::uint64_t before = FailingAllocation::asked();
        import <RasterMeshShapeData>(payload);
        return FailingAllocation::asked() - before;
    };
    const std::uint64_t none = askedFor(payloadOf(0, ""));
    ASSERT_GT(none, 0U) << "this program counts what goes through its operator new";
    for (const auto& [chunks, count] : {std::pair(300, "ffff"), std::pair(20000, "0000")}) {
        const std::string payload = payloadOf(chunks, count);
        const std::uint64_t asked = askedFor(payload) - none;
        EXPECT_LT(asked, 64 * payload.size()) << chunks << " chunks of " << count << " labels";
    }
}

TEST_F(Importing, LabelsWithoutAScorePastWhatOnePayloadMayTakeAreTheEarliestWhichArePlacedLast) {
    addLargeLetterStyles({"unranked"});
    const std::string text = "WWWW";
    const std::uint64_t fit = serialization::kMaxPayloadLabelBytes / pointLabelBytes(text);
    ASSERT_GE(fit, 4u);
    // Three more than fit, none with a score: each takes the next number as it comes, and the
    // later are placed first.
    std::vector<service::payload::TileLabel> labels;
    for (std::uint64_t i = 0; i < fit + 3; ++i) {
        labels.push_back({.lines = {text}, .points = {{0, 0}}, .id = "n" + std::to_string(i)});
    }
    service::payload::TileWriter tile(service::payload::Placement{});
    tile.addLabels("unranked", labels);

    test::LogCapture log;
    const auto kept = import <RasterMeshShapeData>(tile.finish())->labels.at("unranked");
    ASSERT_THAT(kept->labels, SizeIs(fit));
    for (std::uint64_t i = 0; i < fit; ++i) {
        const label::LabelData& data = kept->labels[i]->getData();
        EXPECT_EQ(data.id, "n" + std::to_string(i + 3));
        if (i > 0) {
            EXPECT_EQ(data.score, kept->labels[i - 1]->getData().score + 1);
        }
    }
    EXPECT_EQ(log.count("the labels of a tile may take 2097152 bytes: 3 labels are left out"), 1u);
}

TEST_F(Importing, LabelChunksOfOneNameAddUpAndUseTheRasterHeadersPlace) {
    const std::string labels = chunk(2050,
                                     "0500'names' 02 00 00 0200"
                                     "0100 0100 00 0100 00002041 0000803f 00"
                                     "0100 0100 00 0100 0000c07f 0000803f 00");  // NaN
    const auto set =
        import <RasterMeshShapeData>(tilePayload(30, 2, {kRasterHeader, labels, labels}))
            ->labels.at("names");
    EXPECT_THAT(set->ranges, ElementsAre(FieldsAre("names", 0, 2)));
    EXPECT_THAT(set->labels.at(1)->getPosition(), IsNear(120, 4, 1e-9));
}

TEST_F(Importing, RasterMeshesAndTexturesAreRead) {
    const std::string png = makeQuarteredPng();
    const auto texture = [](const std::string& head, const std::string& file) {
        return tileChunk(2110, fromListing(head) + tileChunk(0, file).substr(2));
    };
    // The header declares no length at all.
    const std::string header = fromListing("d107 00000000" + kRasterPlacement + "02");
    const std::string mesh = chunk(
        2100, "0100'm' 0c 0300 0600" + kZeroVector +
                  "00002041 00002041 00000040"
                  "0000 0000 0000 0000 0000 0000  0a00 0000 0000 0000 0040 0000"
                  "f6ff 0a00 0200 0100 0000 0040  0000 0100 0200 0200 0100 0000  00"
                  "0100  0300 0300" +
                  kZeroVector + kZeroVector +
                  "00"
                  "0100  09 0000 0600 01 07 00000000 00000000 00000000 0000803f 04 03 02 01 05");
    for (const int coordinateType : {2, 5}) {
        const auto data = import <RasterMeshShapeData>(tilePayload(
            30, coordinateType,
            {header, mesh, texture("01 02 00000000 00", "replaced"),
             texture("01 01 01020304 00", png), texture("02 02 00000000 00", png),
             texture("03 01 00000000 00", "not an image"),
             texture("05 01 00000000 00", makePng(2, 2, image::PixelFormat::Gray, 0))}));

        EXPECT_EQ(data->getPosition(), math::Vector3d(100, 2, 0));
        EXPECT_EQ(data->getScale(), math::Vector3d(2, 2, 1));
        EXPECT_EQ(data->getOrientation(), math::Quaterniond(0, 0, 1, 0));
        const RasterMeshData& read = data->meshes.at("m").at(0);
        EXPECT_EQ(read.max, math::Vector3f(10, 10, 2));
        EXPECT_THAT(read.buffers.entities.at(0).indices, ElementsAre(2, 1, 0));
        EXPECT_EQ(read.buffers.entities[0].points->at(2), math::Vector4f(-10, 10, 2, 1));
        EXPECT_THAT(data->textures.at(1).options, ElementsAre(1, 2, 3, 4));
        EXPECT_EQ(data->textures.at(1).image->getPixelFormat(), image::PixelFormat::RGBA4444);
        EXPECT_EQ(data->textures.at(5).image->getPixelFormat(), image::PixelFormat::Gray);

        // Texture 3 has no image and 2 is of another kind, so 1 is the first, and 5 comes too late.
        const auto shape = toShape(*data, map.view());
        const scene::IMesh& made = *shape->getMeshes().at(0);
        EXPECT_EQ(diffuseOf(made, 0)->getWidth(), 32u);
        EXPECT_EQ(made.getVertices(graphics::buffer::VertexSemantic::Position)->getCount(), 4u);
        EXPECT_EQ(made.getIndices()->getCount(), 8u);
    }
}

TEST_F(Importing, UnsafeRasterMeshesAndRangesAreLeftOut) {
    EXPECT_THAT(importRaster({squareVertices(), {0, 1, 4}, {}, {}})->meshes, IsEmpty());
    const std::string wrongStride = chunk(2100, "0100'm' 08 0300 0000" + kZeroVector + kZeroVector +
                                                    kZeroVector + kZeroVector + "00 0000 0000");
    EXPECT_THAT(
        import <RasterMeshShapeData>(tilePayload(30, 2, {kRasterHeader, wrongStride}))->meshes,
        IsEmpty());

    const auto data = importRaster({squareVertices(),
                                    squareIndices(),
                                    {{4, 3}, {65535, 2}, {3, 3}},
                                    {{0, 7, {}}, {65535, 3, {}}, {3, 3, {}}}});
    const BufferSet& buffers = data->meshes.at("m").at(0).buffers;
    EXPECT_THAT(buffers.entities, ElementsAre(Field(&EntityData::indexOffset, 3)));
    EXPECT_THAT(buffers.renderables, ElementsAre(Field(&RenderableData::indexOffset, 3)));

    const std::vector<service::payload::Entity> copies(1000, {0, 6});
    const auto flood = importRaster({squareVertices(), squareIndices(), copies, {}});
    EXPECT_EQ(flood->meshes.at("m").at(0).buffers.entities.size(), 16u);
}

TEST_F(Importing, EntitiesPastWhatTheirMeshMayCopyAreLeftOutWithOneLineForTheTile) {
    using service::payload::Entity;
    // Each mesh's entities may copy its 6 indices 16 times over, which 16 whole squares fill.
    const service::payload::RasterMesh flooded{
        squareVertices(), squareIndices(), std::vector<Entity>(19, {0, 6}), {}};
    const service::payload::RasterMesh full{
        squareVertices(), squareIndices(), std::vector<Entity>(16, {0, 6}), {}};
    service::payload::TileWriter tile(service::payload::Placement{});
    tile.addRasterMesh("a", flooded);
    tile.addRasterMesh("b", full);
    tile.addRasterMesh("c", flooded);
    const auto data = import <RasterMeshShapeData>(tile.finish());

    for (const char* name : {"a", "b", "c"}) {
        EXPECT_EQ(data->meshes.at(name).at(0).buffers.entities.size(), 16u) << name;
    }
    EXPECT_THAT(log.lines(), ElementsAre("[E][ZelCore] the entities of a raster-mesh tile copy the "
                                         "indices of their mesh at most 16 times: 6 entities of 36 "
                                         "indices are left out"));
}

TEST_F(Importing, TheRenderablesOfATileDrawAllItsIndicesFourTimesAtMost) {
    using Range = service::payload::RasterMesh::Range;
    // The first mesh may draw what the second brings; past it a renderable is left out, and an
    // empty one after it is kept.
    service::payload::RasterMesh first{squareVertices(), squareIndices(), {}, {}};
    first.ranges.assign(8, Range{0, 6, {}});
    first.ranges.push_back({0, 4, {}});
    service::payload::RasterMesh second{squareVertices(), squareIndices(), {}, {}};
    second.ranges = {{0, 6, {}}, {0, 0, {}}};
    service::payload::TileWriter tile(service::payload::Placement{});
    tile.addRasterMesh("a", first);
    tile.addRasterMesh("b", second);
    const auto data = import <RasterMeshShapeData>(tile.finish());

    const auto countsOf = [&](const char* name) {
        std::vector<int> counts;
        for (const RenderableData& range : data->meshes.at(name).at(0).buffers.renderables) {
            counts.push_back(range.indexCount);
        }
        return counts;
    };
    EXPECT_THAT(countsOf("a"), ElementsAre(6, 6, 6, 6, 6, 6, 6, 6));
    EXPECT_THAT(countsOf("b"), ElementsAre(0));
    EXPECT_THAT(log.lines(), ElementsAre("[E][ZelCore] a raster-mesh tile draws its 12 indices at "
                                         "most 4 times: 2 renderables of 10 indices are left "
                                         "out, and the rest draw 48"));
}

TEST_F(Importing, TheOutlinesOfATileNameThePointsReadSoFarFourTimesAtMost) {
    using namespace service::payload;
    // Of six outlines over the five points of the first square only four are drawn, as if it had
    // four: the second square's points come too late for them.
    const auto tileOf = [](TileKind kind, std::size_t outlines) {
        Polygon first{.style = kRedFill, .rings = {ringAround(-60, -60, 0, 0)}};
        first.outlines.assign(outlines, {0, 5});
        const Polygon second{.style = kRedFill, .rings = {ringAround(10, 10, 60, 60)}};
        TileWriter tile(kind);
        if (kind == TileKind::Vector) {
            tile.addPolygons("shapes", {first, second});
        } else {
            tile.addExtrusions("shapes", {{first, 0, 200}, {second, 0, 200}});
        }
        return tile.finish();
    };
    const auto indicesOf = [&](TileKind kind, std::size_t outlines) -> std::uint32_t {
        const auto data = map.import(tileOf(kind, outlines));
        if (const auto flat = std::dynamic_pointer_cast<VectorShapeData>(data)) {
            return flat->meshes.at("shapes").at(0).buffers.indexCount;
        }
        return std::dynamic_pointer_cast<VectorMeshShapeData>(data)
            ->meshes.at("shapes")
            .at(0)
            .buffers.indexCount;
    };
    // Without outlines, the second square is stroked not at all, and walled all round.
    for (const auto& [kind, drawn] :
         {std::pair{TileKind::Vector, 20}, {TileKind::VectorMesh, 25}}) {
        const std::uint32_t four = indicesOf(kind, 4);
        EXPECT_THAT(log.lines(), IsEmpty());
        EXPECT_EQ(indicesOf(kind, 6), four);
        EXPECT_THAT(log.lines(), ElementsAre("[E][ZelCore] a tile draws its 10 points at most 4 "
                                             "times: 2 outlines of 10 points are left out, and "
                                             "the rest draw " +
                                             std::to_string(drawn)));
        log.clear();
    }
}

std::uint32_t indicesOf(const IShapeData& data) {
    std::uint32_t count = 0;
    if (const auto* flat = dynamic_cast<const VectorShapeData*>(&data)) {
        for (const auto& [name, batches] : flat->meshes) {
            for (const VectorData& batch : batches) {
                count += batch.buffers.indexCount;
            }
        }
    }
    if (const auto* solid = dynamic_cast<const VectorMeshShapeData*>(&data)) {
        for (const auto& [name, batches] : solid->meshes) {
            for (const VectorMeshData& batch : batches) {
                count += batch.buffers.indexCount;
            }
        }
    }
    return count;
}

TEST_F(Importing, TheFillsOfATileCoverItTwelveTimesAtMost) {
    using namespace service::payload;
    enum class Fill { Polygon, Roof, Mesh };
    // The test tile is 200 units a side. A hundred squares over it, the hostile tile, draw twelve;
    // twenty-four halves of it, more than the densest honest tile covers, draw whole. The roofs are
    // of buildings with no height, whose walls hide nothing.
    const auto tileOf = [](Fill fill, int count, double top) {
        const Polygon square{.style = kRedFill, .rings = {ringAround(-100, -100, 100, top)}};
        const auto y = static_cast<float>(top);
        const PolygonMesh mesh{
            .style = kRedFill,
            .vertices = {{-100, -100, 0}, {100, -100, 0}, {100, y, 0}, {-100, y, 0}},
            .normals = std::vector<std::array<std::int8_t, 3>>(4, {0, 0, 127}),
            .indices = {0, 1, 2, 0, 2, 3}};
        TileWriter tile(fill == Fill::Polygon ? TileKind::Vector : TileKind::VectorMesh);
        if (fill == Fill::Polygon) {
            tile.addPolygons("shapes", std::vector<Polygon>(count, square));
        } else if (fill == Fill::Roof) {
            tile.addExtrusions("shapes", std::vector<Extrusion>(count, {square, 0, 0}));
        } else {
            tile.addMeshes("shapes", std::vector<PolygonMesh>(count, mesh));
        }
        return tile.finish();
    };
    for (const Fill fill : {Fill::Polygon, Fill::Roof, Fill::Mesh}) {
        const std::uint32_t one = indicesOf(*map.import(tileOf(fill, 1, 100)));
        const std::uint32_t half = indicesOf(*map.import(tileOf(fill, 1, 0)));
        ASSERT_GT(one, 0u);
        EXPECT_EQ(indicesOf(*map.import(tileOf(fill, 24, 0))), 24 * half);
        EXPECT_THAT(log.lines(), IsEmpty());
        EXPECT_EQ(indicesOf(*map.import(tileOf(fill, 100, 100))), 12 * one);
        EXPECT_THAT(log.lines(),
                    ElementsAre("[E][ZelCore] a tile's fills may cover it 12 times over: 88 fills "
                                "that cover it 88.0 times are left out, and the rest cover it 12.0 "
                                "times"));
        log.clear();
    }
}

TEST_F(Importing, ABuildingsWallsCountInItsTilesCoverByTheGroundThatTheyHideFromTheSteepestCamera) {
    using namespace service::payload;
    // A footprint of 20 units a side takes a hundredth of the tile's 200 x 200. Walls 80 units
    // long and h metres tall hide 80 * (h / unit) * tan(54 degrees) square units behind them, where
    // a unit is a metre times the level's scale: so tall that each building covers 1.4 times the
    // tile, roof and walls, eight are drawn of ten; as tall as a tower of the town, all are.
    const double unit = map.tileSystem().getTileInfoPerLevel(ReadingView::kTile.level)->scale;
    const double tan54 = std::tan(54 * std::numbers::pi / 180);
    const auto heightCovering = [&](double tiles) {
        return (tiles * 200 * 200 - 20 * 20) / (80 * tan54) * unit;
    };
    const auto tileOf = [](double height) {
        const Polygon square{.style = kRedFill, .rings = {ringAround(-10, -10, 10, 10)}};
        TileWriter tile(TileKind::VectorMesh);
        tile.addExtrusions("shapes",
                           std::vector<Extrusion>(10, {square, 0, static_cast<float>(height)}));
        return tile.finish();
    };
    const std::uint32_t one = indicesOf(*map.import(tileOf(60))) / 10;
    ASSERT_GT(one, 0u);
    EXPECT_THAT(log.lines(), IsEmpty());
    EXPECT_EQ(indicesOf(*map.import(tileOf(heightCovering(1.4)))), 8 * one);
    EXPECT_THAT(log.lines(),
                ElementsAre("[E][ZelCore] a tile's fills may cover it 12 times over: 2 fills that "
                            "cover it 2.8 times are left out, and the rest cover it 11.2 times"));
}

TEST_F(Importing, ASolidsUprightFacesCountInItsTilesCoverAsABuildingsWallsDo) {
    using namespace service::payload;
    // A wall of a mesh, 80 units long and h metres tall, hides what the walls of the building
    // above hide: so tall that it covers 1.4 times the tile, eight are drawn of ten; as tall as a
    // tower of the town, all are.
    const double unit = map.tileSystem().getTileInfoPerLevel(ReadingView::kTile.level)->scale;
    const double tan54 = std::tan(54 * std::numbers::pi / 180);
    const auto tileOf = [](double height) {
        const auto top = static_cast<float>(height);
        const PolygonMesh wall{.style = kRedFill,
                               .vertices = {{-40, 0, 0}, {40, 0, 0}, {40, 0, top}, {-40, 0, top}},
                               .normals = std::vector<std::array<std::int8_t, 3>>(4, {0, 127, 0}),
                               .indices = {0, 1, 2, 0, 2, 3}};
        TileWriter tile(TileKind::VectorMesh);
        tile.addMeshes("shapes", std::vector<PolygonMesh>(10, wall));
        return tile.finish();
    };
    const std::uint32_t one = indicesOf(*map.import(tileOf(60))) / 10;
    ASSERT_GT(one, 0u);
    EXPECT_THAT(log.lines(), IsEmpty());
    EXPECT_EQ(indicesOf(*map.import(tileOf(1.4 * 200 * 200 / (80 * tan54) * unit))), 8 * one);
    EXPECT_THAT(log.lines(),
                ElementsAre("[E][ZelCore] a tile's fills may cover it 12 times over: 2 fills that "
                            "cover it 2.8 times are left out, and the rest cover it 11.2 times"));
}

TEST_F(Importing, TheLinesOfATileCoverItNineTimesAtMost) {
    using namespace service::payload;
    // Judged at 256 pixels a side, a line straight across the tile covers it 6 / 256 = 0.0234
    // times in green, so that 384 cover it 9.0 times; as a cased road, casing and body,
    // (20 + 28) / 256 = 0.1875 times, so that 48 cover it 9.0 times.
    const auto tileOf = [](std::uint16_t style, int count) {
        TileWriter tile(TileKind::Vector);
        tile.addPolylines("shapes", std::vector<Polyline>(count, {style, {{-100, 0}, {100, 0}}}));
        return tile.finish();
    };
    const struct {
        std::uint16_t style;
        int drawn;  // Of as many as there can be in a tile.
        const char* line;
    } cases[] = {
        {kGreenLine, 384,
         "[E][ZelCore] a tile's lines may cover it 9 times over: 1616 lines that cover it 37.9 "
         "times are left out, and the rest cover it 9.0 times"},
        {kCasedRoad, 48,
         "[E][ZelCore] a tile's lines may cover it 9 times over: 1952 lines that cover it 366.0 "
         "times are left out, and the rest cover it 9.0 times"},
    };
    for (const auto& c : cases) {
        const std::uint32_t one = indicesOf(*map.import(tileOf(c.style, 1)));
        ASSERT_GT(one, 0u);
        EXPECT_EQ(indicesOf(*map.import(tileOf(c.style, c.drawn))), c.drawn * one);
        EXPECT_THAT(log.lines(), IsEmpty());
        EXPECT_EQ(indicesOf(*map.import(tileOf(c.style, 2000))), c.drawn * one);
        EXPECT_THAT(log.lines(), ElementsAre(c.line));
        log.clear();
    }
}

/// The vertices that the buffers of `data` hold.
std::uint64_t verticesOf(TileShapeData& data) {
    std::uint64_t vertices = 0;
    for (const BufferSet& buffers : data.takeBuffers()) {
        vertices += buffers.vertexCount;
    }
    return vertices;
}

/// `count` cased roads of `points` points, each turning at every point: `step` units along and
/// `swing` units to either side, one road every `spacing` units from `first` upwards.
std::vector<service::payload::Polyline> windingRoads(int count, int points, double step,
                                                     double swing, double first, double spacing) {
    std::vector<service::payload::Polyline> roads(count);
    for (int road = 0; road < count; ++road) {
        roads[road].style = kCasedRoad;
        for (int i = 0; i < points; ++i) {
            roads[road].points.push_back(
                {(i - points / 2) * step, first + road * spacing + (i % 2 ? swing : -swing)});
        }
    }
    return roads;
}

TEST_F(Importing, TheLinesPolygonsAndWallsOfATileMakeFourVerticesForEachOfItsBytesAtMost) {
    using namespace service::payload;
    // Of 8-bit points, roads that turn at every point make six vertices a byte, rows of diamonds
    // outlined four times round eleven, and walled four times round nine. The roads are read in a
    // tile wide enough that they cover it less than their bound, and the buildings are a metre
    // tall, so that what their walls hide keeps within what their tile may cover.
    ReadingView wide{{.size = 64, .unitsPerTile = 1 << 17}};
    log.clear();
    Polygon diamonds = touchingDiamonds(20, kRedFill);
    diamonds.outlines.assign(4, {0, static_cast<std::uint16_t>(diamonds.rings[0].size())});
    TileWriter roads(TileKind::Vector, Coordinates::Int8);
    roads.addPolylines("shapes", windingRoads(16, 250, 1, 100, 0, 0));
    TileWriter outlines(TileKind::Vector, Coordinates::Int8);
    outlines.addPolygons("shapes", std::vector<Polygon>(100, diamonds));
    TileWriter buildings(TileKind::VectorMesh, Coordinates::Int8);
    buildings.addExtrusions("shapes", std::vector<Extrusion>(100, {diamonds, 0, 1}));

    for (TileWriter* tile : {&roads, &outlines, &buildings}) {
        const std::string payload = tile->finish();
        const auto data =
            std::dynamic_pointer_cast<TileShapeData>((tile == &roads ? wide : map).import(payload));
        ASSERT_TRUE(data);
        const std::uint64_t vertices = verticesOf(*data);
        // Each feature is left out whole, and the rest drawn.
        EXPECT_LE(vertices, 4 * payload.size());
        EXPECT_GT(vertices, 3 * payload.size());
        ASSERT_THAT(log.lines(), SizeIs(1));
        EXPECT_THAT(log.lines()[0],
                    MatchesRegex("\\[E\\]\\[ZelCore\\] the lines, polygons and walls of a tile may "
                                 "make 4 vertices for each of its " +
                                 std::to_string(payload.size()) +
                                 " bytes: [0-9]+ that would make [0-9]+ are left out, and the "
                                 "rest make " +
                                 std::to_string(vertices)));
        log.clear();
    }
}

TEST_F(Importing, CasedStreetsThatTurnAtEveryPointAreKeptWhole) {
    // A tile of nothing but a real city's winding streets, cased, of 16-bit points: each turns a
    // little at every point, so that the tile makes more than two vertices a byte. Read in a tile
    // wide enough that they cover it less than the lines' bound, as streets do.
    ReadingView wide{{.size = 64, .unitsPerTile = 1 << 17}};
    log.clear();
    const auto tileOf = [](int streets) {
        TileWriter tile(TileKind::Vector);
        tile.addPolylines("shapes", windingRoads(streets, 40, 100, 15, -30000, 600));
        return tile.finish();
    };
    const auto one = std::dynamic_pointer_cast<TileShapeData>(wide.import(tileOf(1)));
    ASSERT_TRUE(one);
    const std::uint64_t each = verticesOf(*one);
    const std::string payload = tileOf(100);
    const auto data = std::dynamic_pointer_cast<TileShapeData>(wide.import(payload));
    ASSERT_TRUE(data);
    const std::uint64_t vertices = verticesOf(*data);
    EXPECT_EQ(vertices, 100 * each);
    EXPECT_GT(vertices, 2 * payload.size());
    EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(Importing, ThePolygonsOfATileShareOneAllowanceOfClipping) {
    // The diamonds' ring takes all that a tile may spend, and the house after it is left nothing.
    const service::payload::Polygon diamonds = touchingDiamonds(1500, kRedFill);
    service::payload::Polygon house;
    house.style = kRedFill;
    house.rings = {ringAround(0, 0, 10, 10)};
    TileWriter flat(TileKind::Vector);
    flat.addPolygons("shapes", {diamonds, house});
    TileWriter solid(TileKind::VectorMesh);
    solid.addExtrusions("shapes", {{diamonds, 0, 10}, {house, 0, 10}});
    TileWriter houseAlone(TileKind::Vector);
    houseAlone.addPolygons("shapes", {house});
    ASSERT_EQ(indicesOf(*map.import(houseAlone.finish())), 6u);

    // The building's 6,000 walls have two triangles each. Whole, the diamonds would have as many.
    for (const auto& [payload, walls] : {std::pair{flat.finish(), 0u}, {solid.finish(), 36000u}}) {
        const std::uint32_t indices = indicesOf(*map.import(payload));
        EXPECT_GT(indices, walls);
        EXPECT_LT(indices, walls + 3u * 2 * 1500 / 2);
        ASSERT_THAT(log.lines(), SizeIs(1));
        EXPECT_THAT(log.lines()[0],
                    MatchesRegex("\\[E\\]\\[ZelCore\\] the polygons of a tile took [0-9]+ steps "
                                 "of clipping, past what one may take \\(1024 a point, the 4194304 "
                                 "of a tile together\\): 2 are drawn only in part"));
        log.clear();
    }
}

TEST_F(Importing, AnImportLooksAtItsRequestBeforeEachFeatureAndStopsOnceItIsCancelled) {
    // Eight roads that cover the tile 2.3 times, within the bound of lines.
    const auto roads = zigzagRoads(8, 20, kGreenLine);
    const auto payloadOf = [&](std::size_t roadCount) {
        TileWriter tile(TileKind::Vector);
        tile.addPolylines("shapes", {roads.begin(), roads.begin() + roadCount});
        tile.addPolygons("shapes", {touchingDiamonds(20, kRedFill)});
        tile.addLabels("names", {{kPlainName, 4, {"Main"}, {{-80, -50}, {80, -50}}, "main"}});
        return tile.finish();
    };
    const auto importFor = [&](const std::shared_ptr<CountedRequest>& request) {
        const auto importer = factory::SerializationFactory::CreateVyrImporter(
            map.view(), ReadingView::kTile, kLayerId, request);
        importer->import(ByteArray::CopyOf(payloadOf(roads.size())), nullptr);
        return importer->getShapeData();
    };

    const auto whole = std::make_shared<CountedRequest>();
    const auto all = importFor(whole);
    // Three chunks, eight roads, one polygon and one label.
    EXPECT_GE(whole->asked(), 3 + 8 + 1 + 1);
    EXPECT_THAT(std::static_pointer_cast<VectorShapeData>(all)->labels.at("names")->labels,
                SizeIs(1));

    // Asked before the first chunk, then before each of the first three roads.
    const auto twoRoads = importFor(std::make_shared<CountedRequest>(4));
    TileWriter firstTwo(TileKind::Vector);
    firstTwo.addPolylines("shapes", {roads.begin(), roads.begin() + 2});
    EXPECT_EQ(indicesOf(*twoRoads), indicesOf(*map.import(firstTwo.finish())));
    EXPECT_THAT(std::static_pointer_cast<VectorShapeData>(twoRoads)->labels, IsEmpty());

    const auto cancelled = std::make_shared<CountedRequest>();
    cancelled->cancel();
    EXPECT_EQ(indicesOf(*importFor(cancelled)), 0u);
    EXPECT_LE(cancelled->asked(), 2);
    EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(Importing, ForeignBytesGiveNothingAndUnknownFormsGiveEmptyData) {
    for (const char* listing : {"'VX' 00 0a 00 02 0000", "'VY' 00", "'VY' 00 0a"}) {
        EXPECT_EQ(map.import(fromListing(listing)), nullptr) << listing;
    }
    for (const auto& [kind, coordinateType] : {std::pair{40, 2}, {10, 3}, {20, 0}, {30, 1}}) {
        const auto data = import <VectorShapeData>(tilePayload(kind, coordinateType, {kTriangle}));
        EXPECT_THAT(data->meshes, IsEmpty());
        EXPECT_EQ(data->getScale(), math::Vector3d());
    }
    for (const std::string& first : {kTriangle, chunk(2001, kRasterPlacement + "03")}) {
        const auto data = import <RasterMeshShapeData>(tilePayload(30, 2, {first, "cut"}));
        EXPECT_EQ(data->getScale(), math::Vector3d());
    }
    EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(Importing, AChunkOfAnotherKindIsLoggedAndPassedOver) {
    const auto data = import <VectorShapeData>(tilePayload(10, 2, {chunk(2100, "ff"), kTriangle}));
    EXPECT_EQ(data->meshes.at("shapes").size(), 1u);
    map.import(tilePayload(20, 2, {kTriangle}));
    map.import(tilePayload(30, 2, {kRasterHeader, kTriangle}));
    EXPECT_THAT(log.lines(),
                ElementsAre("[E][ZelCore] layer, vyr chunk error. L:15, R:12690, C:27941",
                            "[E][ZelCore] Not supported", "[E][ZelCore] Not supported"));
}

TEST_F(Importing, RecordsWithoutPointsAreSkipped) {
    const auto data = import <VectorShapeData>(
        tilePayload(10, 2,
                    {chunk(2010, "0600'shapes' 02 00 0100  0100 00 0000000000000000 0000 00"),
                     chunk(2040, "0600'shapes' 02 00 0100  0100 00 01 0000 0400 00"), kTriangle}));
    EXPECT_EQ(data->meshes.at("shapes").at(0).buffers.indexCount, 3u);
}

TEST_F(Importing, MalformedPayloadsAreRejected) {
    const auto claimOf = [](const std::string& file) {
        return [file = readFile(fixturePath(file))](char id) {
            return tileChunk(2110,
                             id + fromListing("01 00000000 00") + tileChunk(0, file).substr(2));
        };
    };
    const auto claim = claimOf("image/claims-2048.jpg");
    std::vector<std::string> claims = {kRasterHeader};
    for (char id = 1; id <= 22; ++id) {
        claims.push_back(claim(id));
    }
    const std::string meshOfNoDimension = "0000 00 0000803f" + kZeroVector + kZeroVector +
                                          "00 0100 0100" + kZeroVector + kZeroVector +
                                          "0100 0000 0000 0000 000000 00";
    const struct {
        std::string payload;
        const char* error;
    } cases[] = {
        {"VY", "buffer overflow"},
        {tilePayload(10, 2, {chunk(2010, "0000 03 00 0000")}), "two dimensions"},
        {tilePayload(20, 2, {chunk(2210, "0000 01 00 0000")}), "two dimensions"},
        {tilePayload(10, 2, {chunk(2040, "0000 02 00 0100 0100 02 ffff 0100 00 00")}), "16 bits"},
        {tilePayload(10, 2, {chunk(2050, "0000 05 00 00 0000")}), "one to four"},
        {tilePayload(10, 2, {chunk(2050, "0000 00 01 00 0000")}), "one to four"},
        {tilePayload(20, 2, {chunk(2220, meshOfNoDimension)}), "without coordinates"},
        // A body that would run into the next, and lengths that would wrap or allocate.
        {tilePayload(10, 2, {chunk(2040, "0000 02 00 0100"), kTriangle}), "buffer overflow"},
        {tilePayload(10, 2, {fromListing("0000 faffffff"), kTriangle}), "buffer overflow"},
        {tilePayload(30, 2, {kRasterHeader, chunk(2110, "01 01 00000000 00 ffffffff 89'PNG'")}),
         "buffer overflow"},
        {tilePayload(30, 2, {}) + kRasterHeader, "raster header"},
        // A texture longer than a tile's picture may be.
        {tilePayload(30, 2, {kRasterHeader, claimOf("image/claims-8192.jpg")(1)}),
         "a raster mesh's texture of 8192 x 8192 is longer than the 2048 a side that it may be"},
        // Textures that each claim 2048 x 2048 in RGB: 22 pass what one payload may decode.
        {tilePayload(30, 2, claims),
         "the images of a payload take 276824064 bytes or more, past the 268435456"},
    };
    for (const auto& c : cases) {
        EXPECT_THAT([&] { map.import(c.payload); },
                    ThrowsMessage<std::exception>(HasSubstr(c.error)));
    }
}

TEST_F(Importing, LabelsPastWhatOnePayloadMayTakeAreLeftOutAndTheRestOfItIsKept) {
    // Large letters, so that each label draws images of tens of kilobytes.
    style::LabelStyleData look;
    look.text.formats = {{.size = 100}};
    for (const char* name : {"tall", "taller"}) {
        const auto styles = factory::LabelStyleFactory::CreateStyles(name);
        styles->addStyle(1, factory::LabelStyleFactory::CreateStyle(look));
        map.view().getGeometryManager()->getLabelStyleManager()->getStylesSet(kLayerId)->addStyles(
            styles);
    }
    const auto bytesOf = [](const image::ImageData& image) {
        return std::uint64_t{image.getWidth()} * image.getHeight() * 4;
    };
    const auto compactBytesOf = [](const image::ImageData& image) {
        return std::uint64_t{image::CompactImage::Make(image)->getByteLength()};
    };
    const std::string text = "WWWW";
    const auto point = builder::PointLabelBuilder::MakeLabelStyle(
        map.view(), {}, {.lines = {{text}}}, look, /*premultiplied=*/true);
    const auto strips = builder::PolylineLabelBuilder::MakeLabelStyle(map.view(), {text}, look);
    const std::string claim = readFile(fixturePath("image/claims-2048.jpg"));

    const struct {
        const char* kind;
        std::vector<service::payload::Point> points;
        /// What painting its images takes, and what it keeps of them: a name keeps its strips
        /// compact.
        std::uint64_t drawnEach;
        std::uint64_t imageBytesEach;
        /// What each keeps besides: a point of a short text nothing; a name of four glyphs along a
        /// line of two points, in the label and in its stand-in, the line's points (two of 40
        /// bytes: a block of 96, with a word and rounded up to 16), its row's and its column's
        /// cells (room for five of 28: 160 each) and its glyphs' places (four of 40: 176).
        std::uint64_t keptEach;
        bool hasTexture;  ///< Whose 2048 x 2048 in RGB counts among the payload's images.
    } cases[] = {
        {"points", {{0, 0}}, bytesOf(*point.iconImage), bytesOf(*point.iconImage), 0, false},
        {"names along lines",
         {{-50, 0}, {50, 0}},
         bytesOf(*strips.image) + bytesOf(*strips.vImage),
         compactBytesOf(*strips.image) + compactBytesOf(*strips.vImage),
         2 * (96 + 160 + 160 + 176),
         false},
        {"points after a texture",
         {{0, 0}},
         bytesOf(*point.iconImage),
         bytesOf(*point.iconImage),
         0,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::uint64_t each = c.imageBytesEach + c.keptEach + serialization::kLabelRecordBytes;
        // The last that fits has room to paint its images too.
        const std::uint64_t fit = (serialization::kMaxPayloadLabelBytes -
                                   (c.drawnEach + c.keptEach + serialization::kLabelRecordBytes)) /
                                      each +
                                  1;
        ASSERT_GE(fit, 2u);
        // The labels of two chunks, the first of which holds one; 5 more than fit. None has a
        // score, so the earliest are placed last, and those are left out, whichever chunk they
        // came in.
        service::payload::TileWriter tile(service::payload::Placement{});
        if (c.hasTexture) {
            tile.addTexture(1, claim);
        }
        const service::payload::TileLabel label{.lines = {text}, .points = c.points};
        tile.addLabels("tall", {label});
        tile.addLabels("taller", std::vector(fit + 4, label));

        test::LogCapture log;
        const auto kept = import <RasterMeshShapeData>(tile.finish());
        EXPECT_THAT(kept->labels.at("tall")->labels, IsEmpty());
        EXPECT_THAT(kept->labels.at("taller")->labels, SizeIs(fit));
        EXPECT_EQ(kept->labels.at("tall")->bytes + kept->labels.at("taller")->bytes, fit * each);
        EXPECT_EQ(kept->textures.size(), c.hasTexture ? 1u : 0u);
        EXPECT_EQ(log.count("the labels of a tile may take 2097152 bytes: 5 labels are left out, "
                            "and the " +
                            std::to_string(fit) + " kept take " + std::to_string(fit * each)),
                  1u);
    }
}

TEST_F(Importing, WhereTheRoomCannotHoldAllOfATilesLabelsTheyAreLaidOutAndNoneIsDrawn) {
    // Two labels of 5 lines of large letters beside an icon, each drawing some hundreds of
    // kilobytes.
    style::LabelStyleData look;
    look.icon.image = solidImage(16, 16, kBlue);
    look.text.formats = {{.size = 100}};
    look.text.layouts = {style::LayoutType::Bottom};
    const auto styles = factory::LabelStyleFactory::CreateStyles("tall");
    styles->addStyle(1, factory::LabelStyleFactory::CreateStyle(look));
    map.view().getGeometryManager()->getLabelStyleManager()->getStylesSet(kLayerId)->addStyles(
        styles);
    const std::vector<std::string> lines(5, "WWWW");
    std::vector<label::TextLine> textLines;
    for (const std::string& line : lines) {
        textLines.push_back({line});
    }
    const std::uint64_t images =
        builder::PointLabelBuilder::MeasureImages(map.view(), {.lines = textLines}, look);
    ASSERT_GT(images, 100'000u);
    ASSERT_LT(images, serialization::kMaxPayloadLabelBytes / 3) << "both fit a payload";
    service::payload::TileWriter tile(service::payload::Placement{});
    tile.addLabels("tall",
                   std::vector(2, service::payload::TileLabel{.lines = lines, .points = {{0, 0}}}));
    const std::string payload = tile.finish();

    const auto read = import <RasterMeshShapeData>(payload);
    ASSERT_THAT(read->labels.at("tall")->labels, SizeIs(2));
    const std::uint64_t whole = read->labels.at("tall")->bytes;
    EXPECT_GT(whole, 2 * (images + serialization::kLabelRecordBytes)) << "and their lines";

    // Where the room holds one of them but not both, their texts are laid out, and neither is
    // drawn: the tile lacks what their images and records take, as laid out.
    const std::uint64_t both = 2 * (images + serialization::kLabelRecordBytes);
    ASSERT_GT(both - 1, whole / 2);
    auto& memory = image::LabelMemory::process();
    const std::uint64_t before = memory.held();
    test::LogCapture log;
    auto others = std::optional(memory.hold(memory.budget() - before - (both - 1)));
    const auto part = import <RasterMeshShapeData>(payload);
    others.reset();
    EXPECT_THAT(part->labels, IsEmpty());
    EXPECT_EQ(part->getLabelShortfall(), both);
    EXPECT_EQ(log.count("2 labels of tile"), 1u);
    EXPECT_EQ(log.count(", of " + std::to_string(both) + " bytes, are left out"), 1u);
    EXPECT_EQ(memory.held(), before);
}

TEST_F(Importing, ALabelTakesFromTheBudgetOnlyWhatIsDrawnForIt) {
    // What the look of each kind of label holds, and what of it is its own.
    style::LabelStyleData icon;
    icon.icon.image = solidImage(256, 256, kBlue);
    style::LabelStyleData iconAndText = icon;
    iconAndText.text.formats = {{.size = 40}};
    iconAndText.text.layouts = {style::LayoutType::Bottom};
    style::LabelStyleData text;
    text.text.formats = {{.size = 40}};
    const style::LabelStyleData nothing;

    const auto bytesOf = [](const std::shared_ptr<image::ImageData>& image) {
        return std::uint64_t{image->getWidth()} * image->getHeight() * 4;
    };
    // The images of the kept label that are its own, if it has any.
    enum class Own { Nothing, Icon, TextLines };
    const auto ownBytes = [&](const label::Labels& labels, Own own) {
        const auto label = std::dynamic_pointer_cast<label::IPointLabel>(labels.labels.at(0));
        std::uint64_t bytes = own == Own::Icon ? bytesOf(label->getIcon()->getImage()) : 0;
        for (const auto& line : label->getText()->getImages()) {
            bytes += own == Own::TextLines ? bytesOf(line) : 0;
        }
        return bytes;
    };
    const std::vector<label::TextLine> threeLines = {{"Market"}, {"Street"}, {"WWW"}};

    const struct {
        const char* kind;
        const style::LabelStyleData& style;
        std::vector<label::TextLine> lines;
        Own own;
        bool kept;
    } points[] = {
        {"the style's icon, and no text", icon, threeLines, Own::Nothing, true},
        {"the style's icon, and lines too tall for an atlas", iconAndText,
         std::vector<label::TextLine>(40, {"W"}), Own::Nothing, true},
        {"the placeholder", nothing, {}, Own::Nothing, true},
        {"lines beside the style's icon", iconAndText, threeLines, Own::TextLines, true},
        {"lines as the icon", text, threeLines, Own::Icon, true},
        {"a text that is not UTF-8", text, {{"\xff"}}, Own::Nothing, false},
    };
    for (const auto& c : points) {
        SCOPED_TRACE(c.kind);
        label::PointLabelData data;
        data.text.lines = c.lines;
        image::BitmapBudget budget(image::kMaxBitmapBytes);
        const auto labels = factory::LabelFactory::CreateLabels();
        EXPECT_TRUE(appendLabel(*labels, map.view(), data, c.style, /*isDecal=*/false, budget));
        ASSERT_THAT(labels->labels, SizeIs(c.kept ? 1 : 0));
        if (c.kept) {
            EXPECT_EQ(budget.taken(), ownBytes(*labels, c.own));
        }
        if (c.own != Own::Nothing) {
            EXPECT_GT(budget.taken(), 10000u);
        }
    }

    // A name is drawn as a row and a column, the style's icon copied into both, and keeps them
    // compact; a line that never stacks its glyphs keeps only the row. With nothing to show it has
    // the placeholder.
    const auto compactBytesOf = [](const std::shared_ptr<image::ImageData>& image) {
        return std::uint64_t{image::CompactImage::Make(*image)->getByteLength()};
    };
    const std::vector<math::Vector4d> straight = {{-50, 0, 0, 0}, {50, 0, 0, 0}};
    const std::vector<math::Vector4d> bent = {{-50, 0, 0, 0}, {0, 0, 0, 0}, {0, 50, 0, 0}};
    enum class Kept { Nothing, Row, Both };
    const struct {
        const char* kind;
        const style::LabelStyleData& style;
        std::string name;
        const std::vector<math::Vector4d>& line;
        Kept kept;
    } names[] = {
        {"a name", text, "Market Street", straight, Kept::Both},
        {"a name along a line that bends", text, "Market Street", bent, Kept::Row},
        {"the style's icon, and no text", icon, "Market Street", straight, Kept::Both},
        {"the placeholder", nothing, "Market Street", straight, Kept::Nothing},
        {"a name too long for an atlas", text, std::string(400, 'W'), straight, Kept::Nothing},
    };
    for (const auto& c : names) {
        SCOPED_TRACE(c.kind);
        const label::PolylineLabelData data{{}, c.name, c.line};
        const auto strips =
            builder::PolylineLabelBuilder::MakeLabelStyle(map.view(), {c.name}, c.style);
        image::BitmapBudget budget(image::kMaxBitmapBytes);
        const auto labels = factory::LabelFactory::CreateLabels();
        EXPECT_TRUE(appendLabel(*labels, map.view(), data, c.style, budget));
        EXPECT_THAT(labels->labels, SizeIs(1));
        const std::uint64_t row = c.kept == Kept::Nothing ? 0 : compactBytesOf(strips.image);
        const std::uint64_t column = c.kept == Kept::Both ? compactBytesOf(strips.vImage) : 0;
        EXPECT_EQ(budget.taken(), row + column);
        if (c.kept != Kept::Nothing) {
            EXPECT_LT(budget.taken(), bytesOf(strips.image) + bytesOf(strips.vImage));
        }
    }
}

TEST_F(Importing, AnImportNeedsNeitherTheTerrainNorTheStyleManager) {
    const auto importer =
        factory::SerializationFactory::CreateVyrImporter(map.view(), ReadingView::kTile, kLayerId);
    const math::Vector3d center = map.toWorld(0, 0);
    const auto& styleManager = map.view().getGeometryManager()->getStyleManager();
    const auto styles = styleManager->getStylesSet(kLayerId);
    styleManager->removeStylesSet(kLayerId);
    map.scene().removeAllLayer();

    const auto run = [&] {
        importer->import(ByteArray::CopyOf(tilePayload(10, 2, {kTriangle})), nullptr);
        return std::static_pointer_cast<VectorShapeData>(importer->getShapeData());
    };
    EXPECT_EQ(run()->meshes.at("shapes").at(0).styles, styles->getStyles("shapes"));

    styles->release(&map.gl().device());
    EXPECT_THAT(run()->meshes, IsEmpty());
    EXPECT_EQ(run()->getPosition(), center);
}

TEST_F(Importing, AMeshWithoutEntitiesIsBoundedByItsTile) {
    const auto data = import <VectorShapeData>(tilePayload(10, 2, {kTriangle}));
    const auto boundOf = [&] {
        return toShape(*data, map.view())->getMeshes().at(0)->getChunks().at(0)->getBound();
    };
    EXPECT_THAT(boundOf()->getMin(), IsNear(-100, -100, 0, 1e-9));
    EXPECT_THAT(boundOf()->getMax(), IsNear(100, 100, 1, 1e-9));

    data->setScale({});  // As the data of a host's shape is.
    EXPECT_THAT(boundOf()->getMax().x, AllOf(Gt(1e30), Lt(1e300)));
}

TEST_F(Importing, TilesShareTheBuffersOfTheirMeshesWhileTheirRangesStayInside) {
    const auto data = import <VectorShapeData>(tilePayload(10, 2, {kTriangle}));
    const auto meshOf = [](const std::shared_ptr<scene::IShape>& shape) -> scene::IMesh& {
        return *shape->getMeshes().at(0);
    };
    auto first = toShape(*data, map.view());
    const auto second = toShape(*data, map.view());
    EXPECT_EQ(meshOf(first).getIndices(), meshOf(second).getIndices());
    EXPECT_EQ(meshOf(second).getRenderables().at(0)->getIndexOffset(), 3u);
    EXPECT_EQ(meshOf(second).getFirstIndex(), 3u);
    EXPECT_EQ(meshOf(second).getChunks().at(0)->getIndexOffset(), 3u) << "as its renderable";

    first.reset();
    const auto third = toShape(*data, map.view());
    EXPECT_EQ(meshOf(third).getRenderables().at(0)->getIndexOffset(), 0u) << "the space given back";

    // A range that reaches past the mesh's own indices must not draw another mesh's.
    data->meshes.at("shapes").at(0).buffers.renderables.at(0).indexCount += 3;
    const auto reaching = toShape(*data, map.view());
    EXPECT_NE(meshOf(reaching).getIndices(), meshOf(second).getIndices());
    EXPECT_EQ(meshOf(reaching).getRenderables().at(0)->getIndexOffset(), 0u);
    EXPECT_EQ(meshOf(reaching).getFirstIndex(), 0u);
}

/// What each mesh of `shape` draws and picks, its ranges counted from the mesh's first index.
std::vector<std::string> partsOf(const scene::IShape& shape) {
    std::vector<std::string> parts;
    for (const auto& mesh : shape.getMeshes()) {
        const std::uint32_t first = mesh->getFirstIndex();
        std::ostringstream part;
        part << mesh->getName() << " indices " << mesh->getIndices().get() << " model "
             << (mesh->getPhysicsModel() != nullptr);
        for (const auto& renderable : mesh->getRenderables()) {
            part << " | draws " << static_cast<int>(renderable->getPrimitiveType()) << " "
                 << renderable->getIndexOffset() - first << "+" << renderable->getIndexLength()
                 << " texture "
                 << renderable->getMaterial()
                        ->getTexture(graphics::texture::TextureLayer::Diffuse)
                        .get();
        }
        for (const auto& chunk : mesh->getChunks()) {
            const auto& bound = *chunk->getBound();
            part << " | picks '" << chunk->getId() << "' " << chunk->getIndexOffset() - first << "+"
                 << chunk->getIndexLength() << " " << bound.getMin().x << "," << bound.getMin().y
                 << " " << bound.getMax().x << "," << bound.getMax().y;
        }
        parts.push_back(part.str());
    }
    return parts;
}

TEST_F(Importing, MeshesMadeAheadOnAnotherThreadDrawAndPickAsThoseMadeAtOnce) {
    for (const std::string& payload :
         {makeVectorSample(Coordinates::Int16), makeBuildingSample(Coordinates::Int16)}) {
        const auto data = import <TileShapeData>(payload);
        const auto atOnce = toShape(*data, map.view());
        const double tileSize =
            getTileSystem(map.view()).getTileInfoPerLevel(data->tile.level)->tileSize;
        std::thread([&] { data->prepareMeshes(tileSize); }).join();

        const auto ahead = toShape(*data, map.view());
        ASSERT_THAT(partsOf(*atOnce), Not(IsEmpty()));
        EXPECT_EQ(partsOf(*ahead), partsOf(*atOnce));
        // Placed after those of the first shape, so its ranges had to move with the indices.
        EXPECT_GT(ahead->getMeshes().at(0)->getFirstIndex(), 0u);

        // Those made ahead go to one shape only.
        const auto again = toShape(*data, map.view());
        EXPECT_NE(again->getMeshes().at(0), ahead->getMeshes().at(0));
        EXPECT_EQ(partsOf(*again), partsOf(*atOnce));
    }
}

}  // namespace
}  // namespace orvex::geometry::serialization::vyr
