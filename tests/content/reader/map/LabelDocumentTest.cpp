#include "content/reader/map/JsonTypeReaderToLabelsShape.h"
#include "content/reader/map/MapReaderFactory.h"
#include "geometry/IGeometryManager.h"
#include "geometry/builder/PointLabelBuilder.h"
#include "geometry/label/IIcon.h"
#include "geometry/label/ILabel.h"
#include "geometry/label/ILabelsContainer.h"
#include "geometry/label/IText.h"
#include "geometry/label/badge/IBadge.h"
#include "geometry/serialization/SearializationUtils.h"
#include "geometry/style/ILabelStyleManager.h"
#include "geometry/style/LabelStyleFactory.h"
#include "image/BitmapBudget.h"
#include "image/ImageData.h"
#include "image/LabelMemory.h"
#include "scene/node/shape/IShape.h"
#include "support/base/LogCapture.h"
#include "support/content/Loading.h"
#include "support/image/Texels.h"
#include "support/math/Matchers.h"
#include "support/readers/CountedRequest.h"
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

TEST_F(LabelDocument, AnEmptyNameAddsNoLineAndOffsetsPastTheLinesEmptyTheTile) {
    const auto labels =
        readGroup(R"({"sid": "2", "dpNames": ["A", "", "B"], "dpNameStyleOffsets": [1, 0]},
                     {"sid": "2", "dpNames": ["C", "D"], "dpNameStyleOffsets": [1]})");
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->getData().name, "A  B");
    EXPECT_EQ(labels[0]->getText()->getImages().size(), 2u);
    EXPECT_EQ(labels[1]->getText()->getImages().size(), 2u);

    // One offset for each name, the empty one too, is one more than the lines.
    EXPECT_THAT(readGroup(R"({"sid": "2", "dpNames": ["C"]},
                             {"sid": "2", "dpNames": ["A", "", "B"],
                              "dpNameStyleOffsets": [1, -1, 0]})"),
                IsEmpty());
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

TEST_F(LabelDocument, ANameIsCutToWhatALabelCanDrawBeforeItIsKept) {
    // Latin of one byte a letter, and Hangul of three; a badge's text likewise.
    std::string hangul;
    for (std::size_t i = 0; i < 3 * kMaxDrawnCharacters; ++i) {
        hangul += "\xEA\xB0\x80";
    }
    const std::string latin(100'000, 'W');
    const auto labels = readGroup(R"({"sid": "2", "dpNames": [")" + latin + R"(", ")" + hangul +
                                  R"("], "badges": [{"id": "exit", "text": ")" + latin + R"("}]})");
    ASSERT_EQ(labels.size(), 1u);
    const std::string& name = labels[0]->getData().name;
    EXPECT_EQ(name.size(), kMaxDrawnCharacters + 1 + 3 * kMaxDrawnCharacters);
    EXPECT_EQ(name.substr(0, kMaxDrawnCharacters + 1), std::string(kMaxDrawnCharacters, 'W') + " ");
    EXPECT_EQ(name.substr(kMaxDrawnCharacters + 1), hangul.substr(0, 3 * kMaxDrawnCharacters));
    EXPECT_EQ(labels[0]->getText()->getImages().size(), 2u);
}

TEST_F(LabelDocument, AGroupsIdTypeIsKeptOnceForAllItsLabelsAndCountedOnce) {
    constexpr std::size_t kLabels = 100;
    const std::string idType(65'536, 'b');
    std::string list = "{}";
    for (std::size_t i = 1; i < kLabels; ++i) {
        list += ", {}";
    }
    const auto labels = read(R"([{"category": "names", "groups": [{"idType": ")" + idType +
                             R"(", "labelType": "point", "labels": [)" + list + "]}]}]");
    ASSERT_THAT(labels->labels, SizeIs(kLabels));
    for (const auto& label : labels->labels) {
        EXPECT_EQ(label->getData().layerName, idType);
        EXPECT_TRUE(label->getData().layerName.sharesWith(labels->labels[0]->getData().layerName));
    }
    // Each label's record, and the id type once, with no more than a block's overhead.
    const std::uint64_t records = kLabels * geometry::serialization::kLabelRecordBytes;
    EXPECT_GE(labels->bytes, records + idType.size());
    EXPECT_LT(labels->bytes, records + idType.size() + 256);
}

TEST_F(LabelDocument, ADocumentLongerThanOneMayBeIsRefusedUnread) {
    const std::string document =
        R"([{"category": "names", "groups": [{"labelType": "point", "labels": [{}]}]}])";
    const std::uint32_t most = reader::JsonTypeReaderToLabelsShape::kMaxDocumentBytes;
    // A compressed one is inflated no further (`LoadingOption::longestBody`).
    EXPECT_EQ(reader->getLongestBody(), most);
    const std::string atTheBound = document + std::string(most - document.size(), ' ');
    EXPECT_THAT(read(atTheBound)->labels, SizeIs(1));

    LogCapture log;
    EXPECT_EQ(map.read(*reader, atTheBound + " "), reader->getNullData());
    EXPECT_THAT(log.lines(),
                ElementsAre(HasSubstr("is 262145 bytes long, past the 262144 that one may be; "
                                      "it is not read")));
}

/// The labels of one budget's tests, in categories of their own.
class LabelDocumentImages : public LabelDocument {
protected:
    LabelDocumentImages() {
        // A badge with a text is drawn on a copy of its style's picture, here 2048 x 2048 in RGBA,
        // 16 MiB.
        geometry::style::LabelStyleData wide;
        wide.text.formats.resize(1);
        wide.icon.badges["wide"] = {solidImage(2048, 2048, kBlue), {}, 0, wide.text.formats};
        addStyle("wide", wide);

        // Three long lines in large letters beside an icon: each is drawn as an image of its own,
        // up to 512 pixels wide, so one label takes hundreds of kilobytes.
        geometry::style::LabelStyleData tall;
        tall.icon.image = solidImage(8, 8, kBlue);
        tall.text.formats = {{.size = 200}};
        tall.text.layouts = {geometry::style::LayoutType::Bottom};
        addStyle("tall", tall);
        for (const auto& line :
             geometry::builder::PointLabelBuilder::MakeLabelStyle(
                 map.view(), {}, {.lines = std::vector<TextLine>(3, {kLine})}, tall)
                 .textLines) {
            textBytes += std::uint64_t{line.image->getWidth()} * line.image->getHeight() * 4;
        }
    }

    /// One label of `count` badges with a text.
    static std::string wideLabels(std::uint64_t count) {
        std::string list = R"({"id": "wide", "text": "1"})";
        for (std::uint64_t i = 1; i < count; ++i) {
            list += R"(, {"id": "wide", "text": "1"})";
        }
        return R"({"sid": "1", "badges": [)" + list + "]}";
    }

    /// `count` labels of three lines.
    static std::string tallLabels(std::uint64_t count) {
        const std::string label = R"({"sid": "1", "dpNames": [")" + kLine + R"(", ")" + kLine +
                                  R"(", ")" + kLine + "\"]}";
        std::string list = label;
        for (std::uint64_t i = 1; i < count; ++i) {
            list += ", " + label;
        }
        return list;
    }

    /// A category of the style `name` that holds `labels`.
    static std::string category(const std::string& name, const std::string& labels) {
        return R"({"category": ")" + name + R"(", "groups": [{"labelType": "point", "labels": [)" +
               labels + "]}]}";
    }

    static std::string pastTheAllowance(std::uint64_t leftOut, std::uint64_t kept,
                                        std::uint64_t bytes) {
        return "[E][ZelCore] the labels of a label document may take 2097152 bytes: " +
               std::to_string(leftOut) + " labels are left out, and the " + std::to_string(kept) +
               " kept take " + std::to_string(bytes);
    }

    inline static const std::string kLine = "WWWWWWWWWW";
    /// What a label of "tall" keeps besides its images and its record: its name of 32 letters,
    /// which the label and the stand-in of its exit copy, a block of 48 bytes each (33 and a word,
    /// rounded up to 16), and its look's three lines, a block of 80 (three of 24, and a word).
    static constexpr std::uint64_t kTallKept = 2 * 48 + 80;
    /// What the three lines of a label of "tall" take.
    std::uint64_t textBytes = 0;

private:
    void addStyle(const std::string& name, const geometry::style::LabelStyleData& data) {
        const auto styles = geometry::factory::LabelStyleFactory::CreateStyles(name);
        styles->addStyle(1, geometry::factory::LabelStyleFactory::CreateStyle(data));
        map.view().getGeometryManager()->getLabelStyleManager()->getStylesSet(kLayerId)->addStyles(
            styles);
    }
};

TEST_F(LabelDocumentImages, LabelsPastWhatAPayloadsLabelsMayTakeAreLeftOutAndTheRestKept) {
    // Each label of three lines takes some 660 kB, so that three fit in 2 MiB; spread over two
    // categories, which share one allowance.
    const std::uint64_t each = textBytes + geometry::serialization::kLabelRecordBytes + kTallKept;
    const std::uint64_t fit = geometry::serialization::kMaxPayloadLabelBytes / each;
    ASSERT_GE(fit, 2u);
    ASSERT_LT(fit, 40u);
    const std::string document =
        "[" + category("tall", tallLabels(1)) + ", " + category("tall", tallLabels(fit + 40)) + "]";

    auto& memory = image::LabelMemory::process();
    const std::uint64_t before = memory.held();
    {
        LogCapture log;
        const auto shape = map.read(*reader, document);
        const auto labels = dynamic_cast<ILabelsContainer&>(*shape).getLabels();
        EXPECT_THAT(labels->labels, SizeIs(fit));
        EXPECT_THAT(labels->ranges,
                    ElementsAre(FieldsAre("tall", 0, 1), FieldsAre("tall", 1, fit - 1)));
        EXPECT_EQ(labels->bytes, fit * each);
        EXPECT_EQ(memory.held() - before, fit * each) << "held while the labels live";
        EXPECT_TRUE(shape->getShortfall().isWhole());
        EXPECT_THAT(log.lines(), ElementsAre(pastTheAllowance(41, fit, fit * each)));
    }
    EXPECT_EQ(memory.held(), before) << "given back with the labels";
}

TEST_F(LabelDocumentImages, LabelsPastWhatAPayloadsLabelsMayTakeAreThoseOfTheLowestScores) {
    // Of tall labels past what fits, the seven that come last score highest: in one group, in a
    // group after it, or in a category after it, which is a policy of its own.
    const std::uint64_t each = textBytes + geometry::serialization::kLabelRecordBytes + kTallKept;
    const std::uint64_t fit = geometry::serialization::kMaxPayloadLabelBytes / each;
    ASSERT_GE(fit, 3u);
    const std::string label = R"({"sid": "1", "dpNames": [")" + kLine + R"(", ")" + kLine +
                              R"(", ")" + kLine + R"("], "score": )";
    const std::uint64_t count = fit + 10;
    const auto labelsOf = [&](std::uint64_t from, std::uint64_t to) {
        std::string list;
        for (std::uint64_t i = from; i < to; ++i) {
            list += (i == from ? "" : ", ") + label +
                    std::to_string(i + 7 >= count ? 1000 + i : 1) + "}";
        }
        return list;
    };
    const auto group = [](const std::string& labels) {
        return R"({"labelType": "point", "labels": [)" + labels + "]}";
    };
    const std::uint64_t low = count - 7;
    const struct {
        const char* layout;
        std::string document;
    } layouts[] = {
        {"one group", "[" + category("tall", labelsOf(0, count)) + "]"},
        {"a group after", R"([{"category": "tall", "groups": [)" + group(labelsOf(0, low)) + ", " +
                              group(labelsOf(low, count)) + "]}]"},
        {"a category after", "[" + category("tall", labelsOf(0, low)) + ", " +
                                 category("tall", labelsOf(low, count)) + "]"},
    };
    for (const auto& l : layouts) {
        LogCapture log;
        const auto shape = map.read(*reader, l.document);
        const auto labels = dynamic_cast<ILabelsContainer&>(*shape).getLabels();
        ASSERT_THAT(labels->labels, SizeIs(fit)) << l.layout;
        std::vector<std::int64_t> scores;
        for (const auto& kept : labels->labels) {
            scores.push_back(kept->getData().score);
        }
        EXPECT_THAT(scores, testing::IsSupersetOf({std::int64_t(1000 + count - 1),
                                                   std::int64_t(1000 + count - 2),
                                                   std::int64_t(1000 + count - 3)}))
            << l.layout;
    }
}

TEST_F(LabelDocumentImages, ALabelWhoseBadgesPassWhatIsLeftCostsItselfAndThoseAfterIt) {
    // A badge with a text takes 16 MiB, past all that a document's labels may take: the label of
    // two is left out, and so is the one after it; the one before stays.
    const std::string document = "[" + category("tall", tallLabels(1)) + ", " +
                                 category("wide", wideLabels(2)) + ", " +
                                 category("tall", tallLabels(1)) + "]";
    const std::uint64_t each = textBytes + geometry::serialization::kLabelRecordBytes + kTallKept;
    LogCapture log;
    const auto labels = read(document);
    EXPECT_THAT(labels->labels, SizeIs(1));
    EXPECT_THAT(labels->ranges, ElementsAre(FieldsAre("tall", 0, 1), FieldsAre("wide", 1, 0),
                                            FieldsAre("tall", 1, 0)));
    EXPECT_THAT(log.lines(), ElementsAre(pastTheAllowance(2, 1, each)));

    // However many badges a label has, it is refused at the first that passes, and no more are
    // drawn: the largest bitmap's worth of them no longer empties the tile.
    EXPECT_THAT(
        read("[" + category("tall", tallLabels(1)) + ", " + category("wide", wideLabels(17)) + "]")
            ->labels,
        SizeIs(1));
}

TEST_F(LabelDocumentImages, WhereTheLabelsOfTheProcessHaveNoRoomTheTileLacksThemAndIsWholeAgain) {
    const std::uint64_t each = textBytes + geometry::serialization::kLabelRecordBytes + kTallKept;
    const std::string document = "[" + category("tall", tallLabels(3)) + "]";
    auto& memory = image::LabelMemory::process();
    const std::uint64_t before = memory.held();

    // Room for a label and a half: the second finds none while the document is read, so that the
    // third is not built, and the tile says that it lacks the room of the three, and leaves them
    // out: the second as the first, and the third, not built, as the second.
    {
        LogCapture log;
        auto others = std::optional(memory.hold(memory.budget() - before - each * 3 / 2));
        const auto shape = map.read(*reader, document);
        others.reset();
        EXPECT_THAT(dynamic_cast<ILabelsContainer&>(*shape).getLabels()->labels, IsEmpty());
        EXPECT_EQ(shape->getShortfall().labelBytes, 3 * each);
        EXPECT_EQ(log.count("3 labels of tile 15/12690/27941, of " + std::to_string(3 * each) +
                            " bytes, are left out: the labels of the process hold"),
                  1u);
        EXPECT_EQ(log.count("the labels of a label document may take"), 0u);
        EXPECT_EQ(memory.held(), before);
    }

    // With room again, the tile has them all.
    const auto shape = map.read(*reader, document);
    EXPECT_THAT(dynamic_cast<ILabelsContainer&>(*shape).getLabels()->labels, SizeIs(3));
    EXPECT_TRUE(shape->getShortfall().isWhole());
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

TEST_F(LabelDocument, TheLabelsOnAWorkerStopOnceTheRequestIsCancelled) {
    std::string labels = "{}";
    for (int i = 1; i < 50; ++i) {
        labels += ", {}";
    }
    const std::string document = R"([{"category": "names", "groups": [)"
                                 R"({"labelType": "point", "labels": [)" +
                                 labels + "]}]}]";
    const auto readFor = [&](const std::shared_ptr<CountedRequest>& request) {
        std::shared_ptr<IObject> answer;
        reader->setOption(std::make_shared<LoadingOption>(
            LoadingOption{.tileKey = ReadingView::kTile, .layerId = kLayerId}));
        reader->read(ByteArray::CopyOf(document), request,
                     [&](const auto& result) { answer = result; });
        EXPECT_TRUE(pumpUntil(map.content(), [&] { return answer != nullptr; }));
        return answer;
    };
    const auto whole = std::make_shared<CountedRequest>();
    EXPECT_NE(readFor(whole), reader->getNullData());
    EXPECT_GE(whole->asked(), 50);

    // Asked on the worker, then before each of the first two labels.
    const auto cancelled = std::make_shared<CountedRequest>(3);
    EXPECT_EQ(readFor(cancelled), reader->getNullData());
    EXPECT_LE(cancelled->asked(), 4);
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
