#include "content/reader/map/MapReaderFactory.h"
#include "geometry/IGeometryManager.h"
#include "geometry/builder/PointLabelBuilder.h"
#include "geometry/label/IIcon.h"
#include "geometry/label/ILabel.h"
#include "geometry/label/ILabelsContainer.h"
#include "geometry/label/IText.h"
#include "geometry/label/badge/IBadge.h"
#include "geometry/style/ILabelStyleManager.h"
#include "geometry/style/LabelStyleFactory.h"
#include "image/BitmapBudget.h"
#include "image/ImageData.h"
#include "support/base/LogCapture.h"
#include "support/image/Texels.h"
#include "support/math/Matchers.h"
#include "support/readers/ReadingView.h"

namespace orvex::content {
namespace {

using namespace testing;
using namespace orvex::test;
using namespace geometry::label;

class LabelDocument : public Test {
protected:
    std::shared_ptr<Labels> read(const std::string& document) {
        const auto shape = map.read(*reader, document);
        EXPECT_NE(shape, reader->getNullData());
        return dynamic_cast<ILabelsContainer&>(*shape).getLabels();
    }

    /// `labels` is what stands in the list of one group of points.
    std::vector<std::shared_ptr<ILabel>> readGroup(const std::string& labels) {
        return read(R"([{"category": "names", "groups": [)"
                    R"({"idType": "BUS", "labelType": "point", "labels": [)" +
                    labels + "]}]}]")
            ->labels;
    }

    ReadingView map{{.size = 64}};
    ReadingView::Reader reader =
        map.add(factory::ReaderFactory::CreatePoiTypeReaderToShape(&map.view(), "ignored"));
};

TEST_F(LabelDocument, EachCategoryGetsTheRangeOfItsPoints) {
    const auto labels = read(R"([  // Comments are allowed.
        {"category": "a", "groups": [{"labelType": "point", "labels": [{}, {}]},
                                     {"labelType": "point", "labels": [{}]}]},
        {"category": "b", "groups": [{"labelType": "Point", "labels": [{}]},
                                     {"labelType": "polyline", "labels": [{}]}]},
        {"category": "c", "groups": [{"labelType": "point", "labels": [{}, {}]}]}])");
    EXPECT_EQ(reader->getContentType(), "label");
    EXPECT_THAT(labels->ranges,
                ElementsAre(FieldsAre("a", 0, 3), FieldsAre("b", 3, 0), FieldsAre("c", 3, 2)));
}

TEST_F(LabelDocument, ALabelTakesItsPlaceAndIdentity) {
    const auto labels = readGroup(R"(
        {"id": "7", "sid": "1", "score": 9007199254740993, "x": 127, "y": 38, "z": 12, "w": 3},
        {"score": 2.9}, {"score": 1e300}, {"score": 0}, {})");
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_THAT(labels[0]->getPosition(), IsNear(14137575.3307, 4579425.8129, 1e-3));
    EXPECT_EQ(labels[0]->getHeight(), 12);
    EXPECT_EQ(labels[0]->getTerrainHeight(), 3);
    EXPECT_FALSE(labels[0]->getIcon()->getDecal());
    EXPECT_THAT(labels[0]->getData(),
                FieldsAre(1, "", "7", "", "bus", 9007199254740993, true, true));
    EXPECT_EQ(labels[1]->getData().score, 2);
    EXPECT_EQ(labels[2]->getData().score, INT64_MAX);
    EXPECT_GT(labels[3]->getData().score, 0);
    EXPECT_EQ(labels[4]->getData().score, labels[3]->getData().score + 1);
}

TEST_F(LabelDocument, AnEmptyNameAddsNoLineAndSurplusOffsetsAreIgnored) {
    const auto labels =
        readGroup(R"({"sid": "2", "dpNames": ["A", "", "B"], "dpNameStyleOffsets": [1, -1, 0]})");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->getData().name, "A  B");
    EXPECT_EQ(labels[0]->getText()->getImages().size(), 2u);
}

TEST_F(LabelDocument, ATransformTurnsTheLabelItsMoveAndItsStylesOffset) {
    const double offset = 10 * map.tileSystem().getTileInfoPerLevel(15)->unitsPerPixel;
    const auto labels = readGroup(R"(
        {"sid": "2"},
        {"sid": "2", "transform": {"rotation": 270, "translate": [5, 2]}},
        {"sid": "2", "transform": {"translate": [5, 2, 1]}},
        {"sid": "2", "transform": {"translate": ["5", 2]}})");
    EXPECT_THAT(labels.at(0)->getPosition(), IsNear(offset, 0, 1e-3));
    EXPECT_THAT(labels.at(1)->getPosition(), IsNear(2, -5 - offset, 1e-3));
    EXPECT_THAT(labels.at(2)->getPosition(), IsNear(offset, 0, 1e-3));
    EXPECT_THAT(labels.at(3)->getPosition(), IsNear(offset, 0, 1e-3)) << "moved by numbers only";

    EXPECT_TRUE(labels[2]->getIcon()->getDecal());
    const TransformData& transform = labels[1]->getText()->getTransformData();
    EXPECT_THAT(transform.info, FieldsAre(TransformType::R, OrientationMethod::Upright));
    EXPECT_THAT(transform.rotation * math::Vector2f(1, 0), IsNear(0, 1, 1e-6));
}

TEST_F(LabelDocument, BadgesComeFromTheStyleAndGrowWithTheirText) {
    const auto labels = readGroup(R"({"sid": "2", "badges": [{"id": "unknown"}, {"id": "exit"}]},
                                     {"sid": "2", "badges": [{"id": "exit", "text": "12"}]})");
    const auto& plain = labels.at(0)->getIcon()->getDecorations();
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0]->getZOrder(), 7);
    EXPECT_EQ(plain[0]->getImage()->getWidth(), 4u);
    EXPECT_GT(labels.at(1)->getIcon()->getDecorations().at(0)->getImage()->getWidth(), 10u);
}

TEST_F(LabelDocument, BadgesThatTogetherTakeMoreThanTheLargestBitmapEmptyTheTile) {
    // A badge with a text is drawn on a copy of its style's picture, here 2048 x 2048 in RGBA,
    // 16 MiB: sixteen take the 268,435,456 bytes of the largest bitmap, and one more passes them.
    geometry::style::LabelStyleData style;
    style.text.formats.resize(1);
    style.icon.badges["wide"] = {solidImage(2048, 2048, kBlue), {}, 0, style.text.formats};
    const auto styles = geometry::factory::LabelStyleFactory::CreateStyles("wide");
    styles->addStyle(1, geometry::factory::LabelStyleFactory::CreateStyle(style));
    map.view().getGeometryManager()->getLabelStyleManager()->getStylesSet(kLayerId)->addStyles(
        styles);

    const auto document = [](int badges) {
        std::string list = R"({"id": "wide", "text": "1"})";
        for (int i = 1; i < badges; ++i) {
            list += R"(, {"id": "wide", "text": "1"})";
        }
        return R"([{"category": "wide", "groups": [{"labelType": "point", "labels": [)"
               R"({"sid": "1", "badges": [)" +
               list + "]}]}]}]";
    };
    EXPECT_THAT(read(document(2))->labels.at(0)->getIcon()->getDecorations(), Not(IsEmpty()));

    LogCapture log;
    EXPECT_THAT(read(document(17))->labels, IsEmpty());
    EXPECT_THAT(log.lines(), ElementsAre("[E][ZelCore] the badges of a label document take "
                                         "285212672 bytes or more, past the 268435456 that one "
                                         "may take"));
}

TEST_F(LabelDocument, TextsThatTogetherTakeMoreThanTheLargestBitmapEmptyTheTile) {
    // Three long lines in large letters beside an icon: each is drawn as an image of its own, up
    // to 512 pixels wide, so one label takes hundreds of kilobytes.
    geometry::style::LabelStyleData style;
    style.icon.image = solidImage(8, 8, kBlue);
    style.text.formats = {{.size = 200}};
    style.text.layouts = {geometry::style::LayoutType::Bottom};
    const auto styles = geometry::factory::LabelStyleFactory::CreateStyles("tall");
    styles->addStyle(1, geometry::factory::LabelStyleFactory::CreateStyle(style));
    map.view().getGeometryManager()->getLabelStyleManager()->getStylesSet(kLayerId)->addStyles(
        styles);

    const std::vector<TextLine> lines(3, {"WWWWWWWWWW"});
    std::uint64_t perLabel = 0;
    for (const auto& line : geometry::builder::PointLabelBuilder::MakeLabelStyle(
                                map.view(), {}, {.lines = lines}, style)
                                .textLines) {
        perLabel += std::uint64_t{line.image->getWidth()} * line.image->getHeight() * 4;
    }
    ASSERT_GT(perLabel, 100000u);
    const std::uint64_t passing = image::kMaxBitmapBytes / perLabel + 1;

    const auto document = [](std::uint64_t count) {
        std::string list = R"({"sid": "1", "dpNames": ["WWWWWWWWWW", "WWWWWWWWWW", "WWWWWWWWWW"]})";
        std::string labels = list;
        for (std::uint64_t i = 1; i < count; ++i) {
            labels += ", " + list;
        }
        // Spread over two categories, which share one budget.
        return R"([{"category": "tall", "groups": [{"labelType": "point", "labels": [)" + list +
               R"(]}]}, {"category": "tall", "groups": [{"labelType": "point", "labels": [)" +
               labels + "]}]}]";
    };
    EXPECT_THAT(read(document(1))->labels, SizeIs(2));

    LogCapture log;
    EXPECT_THAT(read(document(passing - 1))->labels, IsEmpty());
    EXPECT_THAT(log.lines(), ElementsAre("[E][ZelCore] the texts of a label document take " +
                                         std::to_string(passing * perLabel) +
                                         " bytes or more, past the 268435456 that one may take"));
}

TEST_F(LabelDocument, ABadTextOrPlaceCostsNoOtherLabel) {
    const auto labels = readGroup(
        "{\"dpNames\": [\"\xff\"]}, {\"y\": 135},"
        "{\"id\": \"kept\", \"sid\": \"2\", \"badges\": [{\"id\": \"exit\", \"text\": \"\xff\"}]}");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->getData().id, "kept");
    EXPECT_THAT(labels[0]->getIcon()->getDecorations(), IsEmpty());
}

TEST_F(LabelDocument, AMemberOfTheWrongKindEmptiesTheTile) {
    for (const char* label : {R"({"x": "east"})", R"({"dpNames": "A"})", "7"}) {
        EXPECT_THAT(readGroup(std::string("{}, ") + label), IsEmpty()) << label;
    }
}

TEST_F(LabelDocument, WhatIsNoDocumentGivesTheNullData) {
    for (const std::string& body : {"[]" + std::string(47, ' '), "null" + std::string(50, ' '),
                                    "<html>" + std::string(50, ' '), std::string(5000, '[')}) {
        EXPECT_EQ(map.read(*reader, body), reader->getNullData()) << body.substr(0, 6);
    }
    EXPECT_THAT(read("[]" + std::string(48, ' '))->labels, IsEmpty());
}

}  // namespace
}  // namespace orvex::content
