#include "service/data/GeoJson.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <iterator>
#include <set>

#include "service/data/DenseCity.h"
#include "service/data/SampleTown.h"

namespace orvex::service {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

std::string collection(const std::string& properties, const std::string& type,
                       const std::string& coordinates) {
    return R"({"features": [{"properties": )" + properties + R"(, "geometry": {"type": ")" + type +
           R"(", "coordinates": )" + coordinates + "}}]}";
}

TEST(GeoJson, AMultiPolygonGivesAClosedFeatureForEachPart) {
    const GeoJsonData data =
        parseGeoJson(collection(R"({"kind": "building", "height": 12})", "MultiPolygon",
                                "[[[[0,0],[1,0],[1,1]]], [[[2,0],[3,0],[3,1],[2,0]]]]"));
    ASSERT_EQ(data.features.size(), 2u);
    for (const Feature& feature : data.features) {
        EXPECT_EQ(feature.kind, Kind::Building);
        EXPECT_EQ(feature.height, 12);
        EXPECT_EQ(feature.paths.at(0).size(), 4u);
    }
}

TEST(GeoJson, BadFeaturesAreSkippedAndCounted) {
    const std::string cases[] = {
        collection(R"({"kind": "volcano"})", "Point", "[0,0]"),
        collection(R"({"kind": "road"})", "Point", "[0,0]"),
        collection(R"({"kind": "road"})", "LineString", "[[0,0]]"),
        collection(R"({"kind": "poi"})", "Point", "[0,1e99]"),
        collection(R"({"kind": "poi", "name": {}})", "Point", "[0,0]"),
        collection(R"({"kind": "park"})", "Polygon", "[]"),
        collection("[]", "Point", R"("here")"),
        R"({"features": [7]})",
    };
    for (const std::string& text : cases) {
        const GeoJsonData data = parseGeoJson(text);
        EXPECT_EQ(data.skipped, 1u) << text;
        EXPECT_TRUE(data.features.empty()) << text;
    }
}

TEST(GeoJson, WhatIsNoCollectionIsRefusedWithAReason) {
    const std::pair<std::string, const char*> cases[] = {{"{\"features\": [", "not JSON: Line 1"},
                                                         {std::string(5000, '['), "not JSON"},
                                                         {"[]", "FeatureCollection"}};
    for (const auto& c : cases) {
        EXPECT_THAT([&] { parseGeoJson(c.first); },
                    ThrowsMessage<std::runtime_error>(HasSubstr(c.second)));
    }
    EXPECT_THAT([] { readGeoJson("/no/such.geojson"); },
                ThrowsMessage<std::runtime_error>(HasSubstr("/no/such.geojson: No such file")));
}

TEST(GeoJson, WhatIsWrittenReadsBackAsTheFeaturesThatItWasWrittenFrom) {
    for (const std::vector<Feature>& features : {makeSampleTown(), makeDenseCity(2)}) {
        std::vector<Feature> expected;
        std::ranges::copy_if(features, std::back_inserter(expected),
                             [](const Feature& feature) { return feature.kind != Kind::Ground; });
        const GeoJsonData data = parseGeoJson(writeGeoJson(features));
        EXPECT_EQ(data.skipped, 0u);
        ASSERT_EQ(data.features.size(), expected.size());
        std::set<Kind> kinds;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const Feature& read = data.features[i];
            const Feature& written = expected[i];
            kinds.insert(written.kind);
            EXPECT_EQ(read.kind, written.kind) << i;
            EXPECT_EQ(read.name, written.name) << i;
            EXPECT_EQ(read.englishName, written.englishName) << i;
            EXPECT_EQ(read.poiClass, written.poiClass) << i;
            if (written.kind == Kind::Building) {
                EXPECT_DOUBLE_EQ(read.height, written.height) << i;
            }
            ASSERT_EQ(read.paths.size(), written.paths.size()) << i;
            for (std::size_t path = 0; path < written.paths.size(); ++path) {
                ASSERT_EQ(read.paths[path].size(), written.paths[path].size()) << i;
                for (std::size_t point = 0; point < written.paths[path].size(); ++point) {
                    EXPECT_NEAR(read.paths[path][point].x, written.paths[path][point].x, 1e-6);
                    EXPECT_NEAR(read.paths[path][point].y, written.paths[path][point].y, 1e-6);
                }
            }
        }
        // Areas, lines and points, named in more than one script.
        EXPECT_GE(kinds.size(), 4u);
    }
}

}  // namespace
}  // namespace orvex::service
