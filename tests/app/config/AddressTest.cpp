/*
 * Checks the addresses that the application builds for tiles, labels and the view request. Most
 * tests pass a raw address through MakeUriData() or a URI class and compare the full result,
 * including where the first placeholder starts. The view request is compared with a cipher that
 * the test makes itself from the same plain text.
 */
#include <gmock/gmock.h>

#include "app/AppInfo.h"
#include "app/config/ViewInfo.h"
#include "app/config/uri/TileUri.h"
#include "base/LibName.h"
#include "base/toolkit/BlowFish.h"
#include "content/asset/AssetManager.h"
#include "support/base/ManualClock.h"

namespace orvex::app::config {
namespace {

using testing::ElementsAre;
using uri::UriData;

TEST(TileUri, FourServersEachGetATemplateWhosePlaceholdersAreAllFound) {
    uri::TileUri tiles;
    tiles.setData(UriData::MakeUriData("http://old/[z]"));
    // Replaces the first address entirely. The |4| becomes the numbers 1 to 4, one template each,
    // and http becomes https.
    tiles.setData(UriData::MakeUriData("http://m|4|.test/[z]/[y]"));

    const auto& data = *tiles.getTileUriFuncData();
    EXPECT_THAT(data.templates, ElementsAre("https://m1.test/[z]/[y]", "https://m2.test/[z]/[y]",
                                            "https://m3.test/[z]/[y]", "https://m4.test/[z]/[y]"));
    EXPECT_EQ(data.searchStart, 16);

    // A second URI class fed with the same data has to come to the same templates and the same
    // start.
    uri::RequestUri requests;
    requests.setData(tiles.getData());
    EXPECT_EQ(requests.getRequestUriFuncData()->templates, data.templates);
    EXPECT_EQ(requests.getRequestUriFuncData()->placeholderStart, 16u);
}

TEST(TileUri, TheSuffixContinuesTheTemplatesQuery) {
    const struct {
        const char *address, *appInfo, *shapeSuffix, *labelSuffix;
    } cases[] = {
        {"https://h/[z]", "", "", "?&h=false&language=ko"},
        {"https://h/[z]", "a=1", "?a=1", "?&h=false&language=ko&a=1"},
        {"https://h/[z]?v=2", "a=1", "&a=1", "&h=false&language=ko&a=1"},
    };
    for (const auto& c : cases) {
        // Takes a temporary, so one helper serves both classes. The suffix opens with "?" when the
        // address has no query and with "&" when it has one. A label's own parameters come before
        // the application's.
        const auto suffixOf = [&](uri::ITileUri&& tiles) {
            tiles.setAppInfo(c.appInfo);
            tiles.setData(UriData::MakeUriData(c.address));
            return tiles.getTileUriFuncData()->suffix;
        };
        EXPECT_EQ(suffixOf(uri::TileUri()), c.shapeSuffix);
        EXPECT_EQ(suffixOf(uri::LabelTileUri()), c.labelSuffix);
    }
}

TEST(TileUri, OnlyAnAddressWithoutAnySecurePartIsMadeSecure) {
    const struct {
        const char *address, *expected;
        std::uint32_t placeholderStart;
    } cases[] = {
        {"http://h/[z]?next=http://g", "https://h/[z]?next=https://g", 10},
        {"http://h/[z]?next=https://g", "http://h/[z]?next=https://g", 9},
        {"https://h/x", "https://h/x", 0xFFFFFFFF},
        {"", "", 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        const UriData data = UriData::MakeUriData(c.address);
        EXPECT_EQ(data.uri, c.expected) << c.address;
        EXPECT_EQ(data.placeholderStart, c.placeholderStart) << c.address;
    }
}

TEST(LabelScale, GoesBeforeTheFilesExtensionAndNowhereElse) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://a.test/s/label.json", "https://a.test/s/label@2x.json"},
        {"https://a.test/label.json?v=1.2", "https://a.test/label@2x.json?v=1.2"},
        {"https://a.test/v1.0/label", "https://a.test/v1.0/label"},
        {"https://a.test", "https://a.test"},
        {"https://a.test?to=/x.y", "https://a.test?to=/x.y"},
    };
    // A dot counts only in the last part of the path: those in a host, a folder such as v1.0 or a
    // query are passed over.
    for (const auto& [address, expected] : cases) {
        EXPECT_EQ(uri::InsertBeforeExtension(address, "@2x"), expected);
    }
}

TEST(ViewRequest, NamesTheApplicationOnlyInCipher) {
    const test::ManualClock clock;  // 2024-01-01 00:00 UTC
    AppInfo app{.appName = "host", .appKey = "secret", .sdkVersion = "1.2"};
    app.systemInfo = {.osType = OsType::Ios, .deviceName = "box", .osVersion = "os:6.1"};
    app.assetManager = std::make_shared<content::asset::AssetManager>();
    app.assetManager->setServiceSettings(
        {.viewPrefix = "https://live/", .developmentViewPrefix = "https://dev/"});

    // The cipher carries the time in whole days and the address in seconds: 1704067200 / 86400 =
    // 19723.
    const std::string cipher = base::toolkit::BlowFish::Encode(
        "id=host&key=secret&os=ios-os:6.1&sdk=1.2&device=box&time=19723", base::LibName);
    EXPECT_EQ(MapViewInfo({.service = true}, app).getUri().text,
              "https://live/orvexmap/map?app_info=" + cipher + "&t=1704067200");
    // Without the service flag the address starts with the development prefix.
    EXPECT_THAT(MapViewInfo({}, app).getUri().text, testing::StartsWith("https://dev/"));
}

}  // namespace
}  // namespace orvex::app::config
