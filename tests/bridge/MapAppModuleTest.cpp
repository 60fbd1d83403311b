/*
 * Follows a host image on its way into the engine: its id from the encoded bytes, its decoding to
 * a pixel format and its bitmap kept per view. An image that cannot be used gives null, with no
 * exception. The last test covers the resizing of a view, which scales the host's rectangle to
 * pixels and takes effect in the next frame.
 */
#include "bridge/MapAppModule.h"

#include "app/api/ExternalResourceManager.h"
#include "image/ImageData.h"
#include "support/Paths.h"
#include "support/base/LogCapture.h"
#include "support/base/Throws.h"
#include "support/content/Assets.h"
#include "support/engine/TestEngine.h"

namespace orvex::test {
namespace {

using bridge::MapAppModule;
using image::PixelFormat;
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// Makes a new image object on each call, so a bitmap found again for it was matched by content,
// not by pointer.
platform::ImagePtr redPixel(std::uint8_t red) {
    return platform::Image::FromPixels(1, 1, {red, 0, 0, 255});
}

TEST(AssetId, IsTheDigestOfTheChecksumsOfTheWholeChunks) {
    // From md5sum: of nothing, of 04 03 02 01, and of that followed by 0d 0c 0b 0a.
    const std::string noChunk = "d41d8cd98f00b204e9800998ecf8427e";
    const std::string oneChunk = "c73cabeb6558aba030bba9ca49dcdd75";
    const std::string twoChunks = "655d1f853b4929c38606127854c60697";
    // After 8 signature bytes, each chunk has a 4-byte length with the high byte first, a 4-byte
    // type, the data and a 4-byte checksum. The first ends at 8 + 4 + 4 + 2 + 4 = 22 and the
    // second at 34. Checksums enter the digest with their bytes reversed.
    Bytes png = {0, 0, 0, 0, 0,   0,   0,   0,                         // signature
                 0, 0, 0, 2, 'a', 'b', 'c', 'd', 9,  9,  1,  2, 3, 4,  // 2 bytes of data
                 0, 0, 0, 0, 'e', 'f', 'g', 'h', 10, 11, 12, 13};      // none
    EXPECT_EQ(MapAppModule::getPNGDataAssetId(png), "api://" + twoChunks);
    // Cuts the data at each length. Below 22 bytes no chunk is whole, and from 22 to 33 only the
    // first is; a part of a chunk adds nothing.
    for (std::size_t size = 0; size < png.size(); ++size) {
        EXPECT_EQ(MapAppModule::createMD5(Bytes(png.begin(), png.begin() + size)),
                  size < 22 ? noChunk : oneChunk)
            << size;
    }

    // In 32 bits, this length would bring the walk back to where it is.
    std::ranges::copy(Bytes{0xFF, 0xFF, 0xFF, 0xF4}, png.begin() + 22);
    EXPECT_EQ(MapAppModule::createMD5(png), oneChunk);
    EXPECT_EQ(MapAppModule::getAssetId(nullptr), std::nullopt);
}

TEST(ImageConversion, GivesFormatsThatTheEngineDraws) {
    const struct {
        PixelFormat given;
        bool pack;
        PixelFormat expected;
    } cases[] = {
        {PixelFormat::RGBA, false, PixelFormat::RGBA},
        {PixelFormat::RGBA, true, PixelFormat::RGBA4444},
        {PixelFormat::RGB, true, PixelFormat::RGB565},
        {PixelFormat::GrayAlpha, false, PixelFormat::RGBA},
        {PixelFormat::Gray, true, PixelFormat::Gray},
    };
    const Bytes grayAlpha = bytesOf(readFile(fixturePath("gray-alpha.png")));
    // Packing takes RGBA and RGB down to 16 bits a pixel, while Gray stays as it is. GrayAlpha is
    // widened to RGBA even without packing.
    for (const auto& c : cases) {
        const Bytes png = c.given == PixelFormat::GrayAlpha
                              ? grayAlpha
                              : bytesOf(makePng(3, 2, c.given, 0x808080FF));
        const auto bitmap = bridge::convertNSDataToImageData(png, c.pack);
        ASSERT_TRUE(bitmap) << int(c.given);
        EXPECT_EQ(bitmap->getPixelFormat(), c.expected) << int(c.given);
    }
    EXPECT_THAT([] { bridge::GetPackablePixelFormat(PixelFormat::None); },
                ThrowsText<std::logic_error>("unsupported pixel format"));
}

TEST(ImageConversion, GivesNothingForDamagedBytes) {
    const std::string png = makePng(64, 64, PixelFormat::RGBA, 0x112233FF);
    // Nothing at all, bytes of no image format, and a real PNG that breaks off halfway; the last
    // starts well and fails only during decoding.
    for (const std::string& bad :
         {std::string(), std::string("no image"), png.substr(0, png.size() / 2)}) {
        EXPECT_EQ(bridge::convertNSDataToImageData(bytesOf(bad), false), nullptr) << bad.size();
    }
}

TEST(ImageConversion, TakesAHostImageWithASideOfMoreThan8192PixelsAsNoImage) {
    const auto image = [](std::uint32_t width, std::uint32_t height) {
        return platform::Image::FromPixels(width, height, Bytes(4u * width * height, 0x80));
    };
    const LogCapture log;
    // The limit is for a side, not the area: 8193 x 1 is refused although it has few pixels, and
    // 8192 is still accepted below.
    EXPECT_EQ(bridge::convertBitmapObjectToImageData(image(8193, 1), false), nullptr);
    EXPECT_THAT(log.lines(),
                testing::ElementsAre("[E][ZelCore] an image of 8193 x 1 is too large"));
    const auto widest = bridge::convertBitmapObjectToImageData(image(1, 8192), false);
    ASSERT_TRUE(widest);
    EXPECT_EQ(widest->getHeight(), 8192u);
}

TEST(MapAppModule, ConvertsAnImageOnceForEachView) {
    TestEngine engine;
    for (const char* name : {"a", "b"}) {
        engine.addManager<app::api::ExternalResourceManager>(*engine.addBareView(name));
    }
    const MapAppModule module(engine.shared());

    const auto bitmap = module.getImageData(redPixel(200), "a");
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->getBuffer()[0], 200);
    // Equal content in the same view finds the bitmap already made. Other content or another view
    // gets its own, and a name without a view gets null.
    EXPECT_EQ(module.getImageData(redPixel(200), "a"), bitmap);
    EXPECT_NE(module.getImageData(redPixel(201), "a"), bitmap);
    EXPECT_NE(module.getImageData(redPixel(200), "b"), bitmap);
    EXPECT_EQ(module.getImageData(redPixel(200), "unknown"), nullptr);

    const LogCapture log;
    // A null image is no failure here: it gives a bitmap 1 pixel wide and a line in the log.
    EXPECT_EQ(module.getImageData(nullptr, "a")->getWidth(), 1u);
    EXPECT_TRUE(log.contains("Image is nil"));
}

TEST(MapAppModule, ResizesAViewToWholePixelsInTheNextFrame) {
    using base::toolkit::RectangleI;
    TestEngine engine({.screenScale = 3});
    const auto view = engine.addBareView();
    const auto module = std::make_shared<MapAppModule>(engine.shared());
    module->onControllerInitialized();

    module->resizeSubView("map", {10.7, 0, 100, 0.2});
    // The resize waits for the frame, so the view still has its first rectangle.
    EXPECT_EQ(view->getViewport().getRectangle(), RectangleI(0, 0, 800, 600));
    engine.frame();
    // At a scale of 3, 10.7 becomes 32.1 and then 32, and 100 becomes 300. The height of 0.2
    // becomes 0.6 and ends as 1, so the view does not vanish.
    EXPECT_EQ(view->getViewport().getRectangle(), RectangleI(32, 0, 300, 1));
}

}  // namespace
}  // namespace orvex::test
