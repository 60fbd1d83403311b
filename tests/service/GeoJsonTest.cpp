#include "service/data/GeoJson.h"

#include <gmock/gmock.h>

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

}  // namespace
}  // namespace orvex::service
