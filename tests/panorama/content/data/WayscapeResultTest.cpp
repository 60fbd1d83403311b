/*
 * Checks how panorama records are filled from JSON: which kinds of value a field accepts, how
 * dates and positions are converted, how past panoramas are ordered, and where lists and texts are
 * bounded. The cases mostly go through read(), which parses a literal and fills a new record from
 * it. A further read adds to the lists that a record already holds, so the tests of repeated reads
 * keep one record and update it again. The tests of the bounds also capture the log, where the
 * dropped entries are counted.
 */
#include "panorama/content/data/WayscapeResult.h"

#include <gmock/gmock.h>

#include "content/Json.h"
#include "support/base/LogCapture.h"

namespace orvex::content::data {
namespace {

using testing::ElementsAre;

// The text has to be valid JSON, as the result is unwrapped without asking whether there is one.
Json::Value parse(const std::string& text) {
    return content::parseJson(text).value();
}

// Makes a new record at each call, so nothing that one case read can show up in the next.
std::shared_ptr<WayscapeResult> read(const std::string& text) {
    auto result = std::make_shared<WayscapeResult>();
    result->updateWithJsonValue(parse(text));
    return result;
}

TEST(WayscapeResult, ReadsEveryFieldWithItsSpotsAndItsPastsNewestFirst) {
    // Numbers and texts are mixed on purpose: wtmx is a text and wtmy a number, and the spot has
    // them the other way round. The member named unknown must not disturb the rest.
    const auto result = read(R"({
        "id": 42, "wtmx": "200000", "wtmy": 500000, "angle": 12.5, "img_path": "/2021/07/P42",
        "addr": "Jung-gu", "st_name": "Main road", "area_type": "1", "shot_tool": 102,
        "shot_date": "2021-07-15 10:20:30",
        "spot": [{"id": "43", "st_name": "Main road", "wtmx": 200010, "wtmy": "500000", "pan": 90}],
        "past": [{"id": "1", "shot_date": "2018-01-03"}, {"id": "2", "shot_date": "2020-11-30"},
                 {"id": "3", "shot_date": "2019-06-01", "img_path": "/2019/06/P3"}],
        "unknown": [1, 2]
    })");
    EXPECT_EQ(result->getPanoId(), "42");
    EXPECT_EQ(result->getShotTool(), "102");
    EXPECT_EQ(result->getDate(), "2021.07");
    EXPECT_EQ(result->getAddress(), "Jung-gu");
    EXPECT_EQ(result->getStreetName(), "Main road");
    EXPECT_EQ(result->getAreaType(), "1");
    EXPECT_EQ(result->getImagePath(), "/2021/07/P42");
    EXPECT_EQ(result->getAngle(), 12.5);
    // The grid's origin is 127 E, 38 N; echo 127 38 | cs2cs +proj=longlat +to EPSG:3857
    EXPECT_NEAR(result->getPosition().x, 14137575.33, 0.01);
    // The x above is 127 degrees times about 111319.49 metres a degree. The y grows faster than
    // the latitude in EPSG:3857, so 38 degrees give more than the 4230140 of a plain product.
    EXPECT_NEAR(result->getPosition().y, 4579425.81, 0.01);
    EXPECT_EQ(result->getPosition().z, 0);

    ASSERT_EQ(result->getSpots().size(), 1u);
    const WayscapeSpot& spot = *result->getSpots()[0];
    EXPECT_EQ(spot.getPanoId(), "43");
    EXPECT_EQ(spot.getStreetName(), "Main road");
    EXPECT_EQ(spot.getAngle(), 90);
    // The spot lies 10 grid metres further east, 200010 against 200000. Just the direction is
    // checked, as the projection stretches the distance.
    EXPECT_GT(spot.getPosition().x, result->getPosition().x);

    std::vector<std::string> ids, dates;
    for (const auto& past : result->getPastStreets()) {
        ids.push_back(past->getPanoId());
        dates.push_back(past->getDate());
    }
    // The dates 2018-01, 2020-11 and 2019-06 of ids 1, 2 and 3 sort to 2, 3, 1, which differs from
    // both the input order and its reverse.
    EXPECT_THAT(ids, ElementsAre("2", "3", "1"));
    EXPECT_THAT(dates, ElementsAre("2020.11", "2019.06", "2018.01"));
    EXPECT_EQ(result->getPastStreets()[1]->getImagePath(), "/2019/06/P3");
}

TEST(WayscapeResult, AnyNumberGivenForATextIsTheNumberAsWritten) {
    // The way a number is written counts, not just its value: 12.0 keeps its fraction, and 0.1
    // gains no further digits. The date 2021.07 has two parts once taken as a text, so it comes
    // out unchanged.
    const auto result = read(R"({"id": 0.1, "addr": 1e21, "st_name": 12.0, "area_type": -3,
                                 "shot_date": 2021.07, "shot_tool": true})");
    EXPECT_EQ(result->getPanoId(), "0.1");
    EXPECT_EQ(result->getAddress(), "1e+21");
    EXPECT_EQ(result->getStreetName(), "12.0");
    EXPECT_EQ(result->getAreaType(), "-3");
    EXPECT_EQ(result->getDate(), "2021.07");
    EXPECT_EQ(result->getShotTool(), "true");
}

TEST(WayscapeResult, NumbersAreReadFromTheTextThatBeginsThem) {
    // The value is spliced into the document as raw JSON, so the cases that stand for a text carry
    // their own escaped quotes.
    const struct {
        const char* value;
        double x;
    } cases[] = {{"1500.5", 1500.5},
                 {"\"1500.5\"", 1500.5},
                 {"\" 7.5m\"", 7.5},
                 {"\"abc\"", 0},
                 {"true", 0},
                 {"\"1e999\"", 0},
                 {"\"nan\"", 0},
                 {"{}", 0},
                 {"[3]", 0},
                 {"null", 0},
                 // Decimal only: a hexadecimal text is its leading 0.
                 {"\"0x10\"", 0},
                 {"\" -0X1p3\"", 0},
                 {"\"\\t+12.5e1x\"", 125},
                 {"\"+-3\"", 0}};
    // Leading white space and one sign are accepted, then the longest decimal number counts and
    // the rest is ignored: a tab and +12.5e1x give 12.5e1, which is 125. A second sign leaves no
    // number, and 1e999 overflows to 0 rather than to infinity.
    for (const auto& c : cases) {
        const auto result = read(std::string(R"({"wtmx": )") + c.value + "}");
        EXPECT_EQ(result->getPhotoX(), c.x) << c.value;
    }
    // Without a place the record still has a position: that of the grid's origin, made of 0s.
    EXPECT_NEAR(read("{}")->getPosition().x, read(R"({"wtmx": 0, "wtmy": 0})")->getPosition().x,
                1e-6);
}

TEST(WayscapeResult, MembersOfTheWrongKindCountAsMissing) {
    // Objects and arrays stand where a text belongs, and an object and a text where a list
    // belongs. Each must leave its field empty without spoiling the read.
    const auto result = read(R"({"id": {"a": 1}, "img_path": [], "shot_date": {},
                                 "spot": {"id": "1"}, "past": "none", "addr": null})");
    EXPECT_EQ(result->getPanoId(), "");
    EXPECT_EQ(result->getImagePath(), "");
    EXPECT_EQ(result->getDate(), "");
    EXPECT_TRUE(result->getSpots().empty());
    EXPECT_TRUE(result->getPastStreets().empty());

    // Here the document itself is of the wrong kind. A new record must come through the call with
    // its fields still empty.
    auto spotless = std::make_shared<WayscapeResult>();
    spotless->updateWithJsonValue(Json::Value("not an object"));
    EXPECT_EQ(spotless->getPanoId(), "");
}

TEST(WayscapeResult, ADateOfFewerThanTwoPartsStaysAsItIs) {
    // The first two parts that are not empty make the date. In "--2019 -05-" the separators around
    // 2019 and 05 yield empty parts, which are skipped, while " - " has no part at all and is
    // given back untouched.
    const std::pair<const char*, const char*> cases[] = {{"2021-07-15 10:20:30", "2021.07"},
                                                         {"2019.05.02", "2019.05"},
                                                         {"--2019 -05-", "2019.05"},
                                                         {"2021", "2021"},
                                                         {"", ""},
                                                         {" - ", " - "}};
    for (const auto& [raw, shown] : cases) {
        EXPECT_EQ(read(std::string(R"({"shot_date": ")") + raw + "\"}")->getDate(), shown) << raw;
    }
}

TEST(WayscapeResult, ASecondReadAddsItsSpotsToTheFirst) {
    auto result = std::make_shared<WayscapeResult>();
    const Json::Value record = parse(R"({"spot": [{"id": "1"}], "past": [{"id": "9"}]})");
    result->updateWithJsonValue(record);
    // The same ids come again, and they are not merged: each list ends up with its entry twice.
    result->updateWithJsonValue(record);
    EXPECT_EQ(result->getSpots().size(), 2u);
    EXPECT_EQ(result->getPastStreets().size(), 2u);
}

TEST(WayscapeResult, LinksToNoMoreNeighboursThanArrowsCanPointTo) {
    std::string spots;
    // Makes 11 neighbours with the ids 0 to 10, three more than the bound of 8.
    for (std::size_t i = 0; i < WayscapeResult::kMaxSpots + 3; ++i) {
        spots += (i == 0 ? "" : ",") + std::string(R"({"id": ")") + std::to_string(i) + "\"}";
    }
    // The capture has to exist before the first read, whose line is counted below.
    test::LogCapture log;
    auto result = read(R"({"id": "42", "spot": [)" + spots + "]}");
    // The list is already full, so this neighbour is dropped. The document has no id, yet the line
    // below still names 42, so the id of the first read stays.
    result->updateWithJsonValue(parse(R"({"spot": [{"id": "99"}]})"));
    ASSERT_EQ(result->getSpots().size(), WayscapeResult::kMaxSpots);
    // Ids 0 to 7 were kept in their order, and the later 99 pushed none of them out.
    EXPECT_EQ(result->getSpots().back()->getPanoId(), "7");
    EXPECT_EQ(log.count("the panorama 42 links to 3 neighbours past the 8"), 1u);
    EXPECT_EQ(log.count("the panorama 42 links to 1 neighbours past the 8"), 1u);
}

TEST(WayscapeResult, KeepsTheNewestPastsAndNoAddressOrStreetNameLongerThanItsBound) {
    // Years from 1000 on, in an order of their own: the newest are the last ids.
    constexpr std::size_t kPasts = 2500;
    Json::Value record = parse(R"({"id": "42"})");
    for (std::size_t i = 0; i < kPasts; ++i) {
        // 7919 shares no factor with 2500, so the products modulo 2500 reach each id exactly once,
        // in a scattered order: 0, 419, 838 and so on.
        const std::size_t id = i * 7919 % kPasts;
        Json::Value& past = record["past"].append(Json::Value(Json::objectValue));
        past["id"] = std::to_string(id);
        // The years run from 1000 to 3499, so they all have four digits and sort alike as texts
        // and as dates.
        past["shot_date"] = std::to_string(1000 + id) + "-01-01";
    }
    record["addr"] = std::string(WayscapeResult::kMaxAddressBytes + 1, 'a');
    record["st_name"] = std::string(WayscapeResult::kMaxStreetNameBytes + 1, 's');
    // Exactly at the bound, so this name must be kept; the next spot's name is one byte longer and
    // must go.
    record["spot"].append(Json::Value(Json::objectValue))["st_name"] =
        std::string(WayscapeResult::kMaxStreetNameBytes, 'k');
    record["spot"].append(Json::Value(Json::objectValue))["st_name"] =
        std::string(WayscapeResult::kMaxStreetNameBytes + 1, 'd');

    test::LogCapture log;
    WayscapeResult result;
    result.updateWithJsonValue(record);
    const auto& pasts = result.getPastStreets();
    ASSERT_EQ(pasts.size(), WayscapeResult::kMaxPasts);
    for (std::size_t i = 0; i < pasts.size(); ++i) {
        // The 64 kept run from id 2499 down to 2436, with the years 3499 down to 3436.
        EXPECT_EQ(pasts[i]->getPanoId(), std::to_string(kPasts - 1 - i));
        EXPECT_EQ(pasts[i]->getDate(), std::to_string(1000 + kPasts - 1 - i) + ".01");
    }
    EXPECT_EQ(log.count("the panorama 42 has 2436 older panoramas past the 64"), 1u);

    EXPECT_EQ(result.getAddress(), "");
    EXPECT_EQ(result.getStreetName(), "");
    ASSERT_EQ(result.getSpots().size(), 2u);
    EXPECT_EQ(result.getSpots()[0]->getStreetName().size(), WayscapeResult::kMaxStreetNameBytes);
    EXPECT_EQ(result.getSpots()[1]->getStreetName(), "");
    // The three are the address, the record's own street name and that of the second spot. They
    // share one line, and the dropped pasts have the other.
    EXPECT_EQ(log.count("the panorama 42 has 3 addresses or street names longer"), 1u);
    EXPECT_EQ(log.lines().size(), 2u);

    // A second read finds no room left for pasts.
    result.updateWithJsonValue(parse(R"({"past": [{"id": "1", "shot_date": "3000-01-01"}]})"));
    // The year 3000 is older than the oldest one kept, 3436, so the full list stays as it was.
    EXPECT_EQ(result.getPastStreets().size(), WayscapeResult::kMaxPasts);
    EXPECT_EQ(log.count("the panorama 42 has 1 older panoramas past the 64"), 1u);
}

TEST(WayscapeRangeSearchResult, KeepsTheOrderOfTheList) {
    WayscapeRangeSearchResult search;
    search.updateWithJsonValue(parse(R"({"cnt": 3, "streetList": [
        {"id": "7", "spot": [{"id": "8"}]}, {"id": "5"}, {"id": "6", "past": [{"id": "1"}]}]})"));
    ASSERT_EQ(search.getCount(), 3);
    EXPECT_EQ(search.getResult(0)->getPanoId(), "7");
    // The records in the list are read in full, with their own spots and pasts.
    EXPECT_EQ(search.getResult(0)->getSpots().size(), 1u);
    EXPECT_EQ(search.getResult(1)->getPanoId(), "5");
    EXPECT_EQ(search.getResult(2)->getPastStreets().size(), 1u);
}

TEST(WayscapeRangeSearchResult, KeepsTheFirstPanoramasThatItMayWithOneLineForTheRest) {
    // Each listed panorama as small as it can be and with every past that it may keep.
    constexpr std::size_t kListed = 5000;
    Json::Value past(Json::objectValue);
    past["shot_date"] = "2020-01-01";
    Json::Value pasts(Json::arrayValue);
    for (std::size_t i = 0; i < WayscapeResult::kMaxPasts; ++i) {
        // Exactly as many pasts as a record may keep, so that none is dropped and no line about
        // them is logged.
        pasts.append(past);
    }
    Json::Value streetView = parse(R"({"cnt": 5000})");
    for (std::size_t i = 0; i < kListed; ++i) {
        Json::Value& listed = streetView["streetList"].append(Json::Value(Json::objectValue));
        listed["id"] = std::to_string(i);
        listed["past"] = pasts;
    }

    test::LogCapture log;
    WayscapeRangeSearchResult search;
    search.updateWithJsonValue(streetView);
    // The count is a signed 32-bit number while the bound is a std::size_t, hence the cast.
    ASSERT_EQ(search.getCount(), static_cast<std::int32_t>(WayscapeRangeSearchResult::kMaxResults));
    for (std::int32_t i = 0; i < search.getCount(); ++i) {
        EXPECT_EQ(search.getResult(i)->getPanoId(), std::to_string(i));
        EXPECT_EQ(search.getResult(i)->getPastStreets().size(), WayscapeResult::kMaxPasts);
    }
    // 5000 listed less the 16 kept.
    EXPECT_EQ(log.count("a panorama search lists 4984 panoramas past the 16"), 1u);
    EXPECT_EQ(log.lines().size(), 1u);

    // A second read finds no room left.
    search.updateWithJsonValue(parse(R"({"streetList": [{"id": "x"}]})"));
    // The bound holds for the record as a whole, not for one read.
    EXPECT_EQ(search.getCount(), static_cast<std::int32_t>(WayscapeRangeSearchResult::kMaxResults));
    EXPECT_EQ(log.count("a panorama search lists 1 panoramas past the 16"), 1u);
}

}  // namespace
}  // namespace orvex::content::data
