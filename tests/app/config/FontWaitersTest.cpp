/*
 * Counts how often waiting for a font ends in a callback, with fonts downloaded from a test
 * server. The waiters reach the font manager through a function and raise the fixture's counter
 * when a font arrives. Each test asks for fonts, updates them until they no longer listen for
 * updates, then checks the counter.
 */
#include "app/config/FontWaiters.h"

#include <gmock/gmock.h>

#include "support/Paths.h"
#include "support/base/TempDirectory.h"
#include "support/base/WaitUntil.h"
#include "support/content/TestServer.h"
#include "support/map/TestFonts.h"

namespace orvex::app::config {
namespace {

class FontWaiting : public testing::Test {
protected:
    std::shared_ptr<content::asset::AssetManager> makeAssets() const {
        return server.bundleAssetsWithFonts();
    }

    [[nodiscard]] bool finishDownloads() {
        return test::waitUntil([this] {
            fonts.update();
            return !fonts.listensToUpdates();
        });
    }

    // The order matters: the fonts take their assets from the server, so it is built first and
    // destroyed last.
    test::TestServer server;
    test::TestFonts fonts{makeAssets()};
    int arrivals = 0;
    FontWaiters waiters{[this]() -> geometry::font::IFontManager& { return *fonts.manager; },
                        [this] { ++arrivals; }};
};

TEST_F(FontWaiting, OneDownloadIsOneArrivalHoweverManyStylesNameTheFont) {
    server.serve("/font/", test::readFile(test::bundlePath() + "/svc/fonts/TwemojiMozilla.ttf"));
    for (int style = 0; style < 5; ++style) {
        waiters.load("Old Town");
    }
    waiters.load("Other Town");
    ASSERT_TRUE(finishDownloads());
    // Six loads of two names: 2 arrivals, not 6.
    EXPECT_EQ(arrivals, 2);

    // Loaded now, so nothing is waited for.
    waiters.load("Old Town");
    ASSERT_TRUE(finishDownloads());
    EXPECT_EQ(arrivals, 2);
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(FontWaiting, ACancelledWaitHasNoArrival) {
    waiters.load("Old Town");
    waiters.load("Old Town");
    waiters.cancelAll();
    ASSERT_TRUE(finishDownloads());
    EXPECT_EQ(arrivals, 0);
}

}  // namespace
}  // namespace orvex::app::config
