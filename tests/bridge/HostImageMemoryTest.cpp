#include <gmock/gmock.h>

#include <functional>

#include "app/api/ExternalResourceManager.h"
#include "bridge/ImageConversion.h"
#include "bridge/MapAppModule.h"
#include "image/ImageData.h"
#include "support/Paths.h"
#define ORVEX_REPLACES_OPERATOR_NEW
#include "support/base/FailingAllocation.h"
#include "support/base/LogCapture.h"
#include "support/content/Assets.h"
#include "support/engine/TestEngine.h"

namespace orvex::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

/// More than any sweep below takes.
constexpr std::size_t kCalls = 256;

Bytes bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

/// Has each allocation of `call` fail in turn, until one run makes none fail. Each run must give
/// what `isWhole` takes, or nothing with one error line; none may throw. Returns the points.
long sweep(const std::string& name, const std::function<bool()>& call) {
    LogCapture log;
    long points = 0;
    for (bool failed = true; failed; ++points) {
        log.clear();
        bool isWhole = false;
        {
            const FailingAllocation failing(points);
            EXPECT_NO_THROW(isWhole = call()) << name << " " << points;
            failed = failing.hasFailed();
        }
        const auto errors = std::ranges::count_if(
            log.lines(), [](const std::string& line) { return line.starts_with("[E]"); });
        if (isWhole) {
            EXPECT_EQ(errors, 0) << name << " " << points;
        } else {
            EXPECT_TRUE(failed) << name << " " << points;
            EXPECT_EQ(errors, 1) << name << " " << points;
        }
    }
    return points;
}

TEST(HostImages, AnImageThatMemoryRunsOutForIsNoImageAndThrowsNothingIntoTheHost) {
    // A host's image is read, made, encoded and converted on the host's thread; each allocation
    // of that fails in turn.
    const Bytes png = bytesOf(makePng(5, 3, image::PixelFormat::RGBA, 0x80402010));
    const Bytes jpeg = bytesOf(readFile(fixturePath("image/gray.jpg")));
    const Bytes webp = bytesOf(readFile(fixturePath("image/alpha.webp")));
    const auto ofSize = [](const platform::ImagePtr& image, std::uint32_t width) {
        return image && image->width() == width;
    };
    const auto expectedWidth = [](const Bytes& encoded) {
        const auto image = platform::Image::FromData(encoded);
        return image ? image->width() : 0;
    };
    for (const auto& [name, encoded] : {std::pair{"png", png}, {"jpeg", jpeg}, {"webp", webp}}) {
        const std::uint32_t width = expectedWidth(encoded);
        ASSERT_GT(width, 0u) << name;
        EXPECT_GT(sweep(name, [&] { return ofSize(platform::Image::FromData(encoded), width); }), 1)
            << name;
    }
    // The host's pixels are its own, made before each call.
    std::vector<Bytes> pixels(kCalls, Bytes{1, 2, 3, 4, 5, 6, 7, 8});
    std::size_t next = 0;
    sweep("pixels", [&] {
        return ofSize(platform::Image::FromPixels(2, 1, std::move(pixels.at(next++))), 2);
    });
}

TEST(HostImages, AnEncodingThatMemoryRunsOutForWhileTheBridgeDecodesItIsNoImage) {
    const Bytes png = bytesOf(makePng(5, 3, image::PixelFormat::RGBA, 0x80402010));
    for (const bool pack : {false, true}) {
        sweep(pack ? "packed" : "unpacked", [&] {
            const auto bitmap = bridge::convertNSDataToImageData(png, pack);
            return bitmap && bitmap->getWidth() == 5;
        });
    }
}

TEST(HostImages, AnImageThatMemoryRunsOutForWhileAViewTakesItIsNoImageForThatCallAlone) {
    TestEngine engine;
    engine.addManager<app::api::ExternalResourceManager>(*engine.addBareView("a"));
    const bridge::MapAppModule module(engine.shared());
    // Made from pixels, the image is encoded on first use, and that encoding is tried again by
    // the call after one that memory ran out for.
    // An image of its own each time, which the view has not kept yet.
    std::vector<platform::ImagePtr> images;
    for (std::size_t red = 0; red < kCalls; ++red) {
        images.push_back(platform::Image::FromPixels(1, 1, {std::uint8_t(red), 0, 0, 255}));
    }
    std::size_t next = 0;
    sweep("view", [&] {
        const std::size_t red = next++;
        const auto bitmap = module.getImageData(images.at(red), "a");
        return bitmap && bitmap->getBuffer()[0] == red;
    });
    const auto image = platform::Image::FromPixels(1, 1, {7, 0, 0, 255});
    {
        const FailingAllocation failing(0);
        EXPECT_TRUE(image->pngData().empty());
    }
    const auto bitmap = module.getImageData(image, "a");
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->getBuffer()[0], 7);
}

}  // namespace
}  // namespace orvex::test
