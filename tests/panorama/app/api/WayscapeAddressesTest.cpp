/*
 * Checks how the request and search functions turn an id, a point, a radius and a page size into
 * an address. Both makers take a shared list of templates and return a function that extends the
 * first template at each call, or gives the placeholder while the list is empty.
 */
#include "panorama/app/api/WayscapeAddresses.h"

#include <gmock/gmock.h>

#include <limits>

namespace orvex::app::api {
namespace {

const std::string kBase = "https://panoramas.test/info/";

WayscapeTemplates templates(std::vector<std::string> list) {
    return std::make_shared<const std::vector<std::string>>(std::move(list));
}

// Coordinates are cut towards zero, so -20.7 gives -20 and -0.9 gives 0; values beyond a 32-bit
// int stop at its limits, and NaN gives 0. Reserved characters in an id, and the dots of "..", are
// percent-encoded so that the id stays one path segment. The page size of 9 does not appear.
TEST(WayscapeAddresses, ARequestNamesTheIdAndTheTruncatedPoint) {
    const auto request = MakeWayscapeRequestUriFunc(templates({kBase}));
    const double huge = 1e300;
    const struct {
        std::string id;
        math::Vector2d point;
        std::string query;
    } cases[] = {
        {"42", {1500.9, -20.7}, "42?PX=1500&PY=-20&RAD=100&INPUT=wtm&SERVICE=app"},
        {"7", {0.4, 0.6}, "7?PX=0&PY=0&RAD=100&INPUT=wtm&SERVICE=app"},
        {"7", {-0.9, -1.9}, "7?PX=0&PY=-1&RAD=100&INPUT=wtm&SERVICE=app"},
        {"7", {huge, -huge}, "7?PX=2147483647&PY=-2147483648&RAD=100&INPUT=wtm&SERVICE=app"},
        {"7", {std::nan(""), 3}, "7?PX=0&PY=3&RAD=100&INPUT=wtm&SERVICE=app"},
        {"a/b?c#d", {1, 2}, "a%2Fb%3Fc%23d?PX=1&PY=2&RAD=100&INPUT=wtm&SERVICE=app"},
        {"..", {1, 2}, "%2E%2E?PX=1&PY=2&RAD=100&INPUT=wtm&SERVICE=app"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(request(c.id, c.point, 100, 9).text, kBase + c.query) << c.id;
    }
}

TEST(WayscapeAddresses, ASearchIgnoresTheIdAndSendsThePageSize) {
    const auto search = MakeWayscapeSearchUriFunc(templates({"https://p.test/search/"}));
    const std::string expected =
        "https://p.test/search/?&PX=1500&PY=-20&RAD=400&PAGE_SIZE=1&INPUT=wtm&SERVICE=app";
    for (const char* id : {"", "0", "42"}) {
        EXPECT_EQ(search(id, {1500.9, -20.7}, 400, 1).text, expected) << id;
    }
}

TEST(WayscapeAddresses, TakesTheFirstTemplateAsTheHolderHasItThen) {
    // Both functions share this vector with the test, so filling it later changes their answers
    // without making them again.
    auto list = std::make_shared<std::vector<std::string>>();
    const auto request = MakeWayscapeRequestUriFunc(list);
    const auto search = MakeWayscapeSearchUriFunc(list);
    EXPECT_EQ(request("1", {}, 1, 1).text, PlaceholderWayscapeUri().text);
    EXPECT_EQ(search("1", {}, 1, 1).text, PlaceholderWayscapeUri().text);
    EXPECT_THAT(PlaceholderWayscapeUri().text, testing::EndsWith("/0/0/0.jpg"));

    *list = {"https://one.test/", "https://two.test/", "https://three.test/"};
    EXPECT_THAT(request("1", {}, 1, 1).text, testing::StartsWith("https://one.test/1?"));
    EXPECT_THAT(search("1", {}, 1, 1).text, testing::StartsWith("https://one.test/?&PX="));
}

}  // namespace
}  // namespace orvex::app::api
