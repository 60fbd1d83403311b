#include "content/asset/AssetManager.h"

#include <gtest/gtest.h>

#include "support/base/LogCapture.h"
#include "support/base/TempDirectory.h"
#include "support/content/Assets.h"

namespace orvex::content::asset {
namespace {

using base::container::ByteArray;
using image::ImageData;
using image::PixelFormat;

bool givesOnlyNullData(AssetManager& assets, const std::string& name) {
    return assets.isNullData(assets.getStringResource(name, true)) &&
           assets.isNullData(assets.getBinaryResource(name, true)) &&
           assets.isNullData(assets.getImageDataResource(name, true)) &&
           assets.isNullData(assets.getImageDataResource(name, false));
}

TEST(AssetManager, NamesCannotLeaveTheBundle) {
    const test::TempDirectory root;
    // Two dots within a name are allowed, so a plain search for ".." would refuse too much.
    root.write("svc/a..b", "inside");
    // Both "svc/../x" and "/x" would lead to this file if joined to the root, so null data for
    // them is a refusal and not a missing file.
    root.write("x", "outside");
    const auto assets = test::makeMemoryAssets();
    assets->setRootPath(root.path() + "/");
    EXPECT_EQ(*assets->getStringResource("svc/a..b", false), "inside");

    for (const char* name : {"svc/missing", "svc/../x", "/x"}) {
        test::LogCapture log;
        EXPECT_TRUE(givesOnlyNullData(*assets, name)) << name;
        // Four lookups leave two lines of each kind, the same for a missing file as for a refused
        // name.
        EXPECT_EQ(log.count("invalid asset chunk: "), 2u);
        EXPECT_EQ(log.count("invalid asset path: "), 2u);
    }
}

TEST(AssetManager, ExternalNamesComeOnlyFromTheHost) {
    const auto assets = test::makeMemoryAssets({{"x/api://a", "a file"}});
    EXPECT_TRUE(givesOnlyNullData(*assets, "x/api://a"));

    const auto bytes = ByteArray::CopyOf("first");
    bytes->setPosition(3);
    EXPECT_TRUE(assets->addBinaryResource("api://a", bytes));
    EXPECT_FALSE(assets->addBinaryResource("api://a", ByteArray::CopyOf("second")));
    // The same object comes back, not a copy, and its cursor, left at 3 above, is at the start
    // again.
    EXPECT_EQ(assets->getBinaryResource("api://a", false), bytes);
    EXPECT_EQ(bytes->getPosition(), 0u);
}

TEST(AssetManager, KeepsWhatItIsAskedToUntilItIsReleased) {
    const auto assets = test::makeMemoryAssets({{"svc/fonts/TwemojiMozilla.ttf", "emoji"}});
    // Number 2 and this name lead to the same asset.
    const std::string& name = AssetManager::RESOURCE_MAPPING_TABLE.at(2);
    EXPECT_EQ(assets->getBinaryResource(2, false)->asText(), "emoji");
    // The lookup above passed false, so nothing was kept.
    EXPECT_FALSE(assets->hasBinaryResource(name));
    const auto kept = assets->getStringResource(2, true);
    // Compares pointers: the kept object is served even to a caller that does not ask to keep it.
    EXPECT_EQ(assets->getStringResource(name, false), kept);
    EXPECT_TRUE(assets->isNullData(assets->getBinaryResource(3, true)));

    assets->release();
    // After the release even the asset that the store had served before is gone, by name as well.
    EXPECT_TRUE(givesOnlyNullData(*assets, name));
}

TEST(AssetManager, OffersColourImagesInTwoVariants) {
    const std::string rgba = test::makePng(64, 64, PixelFormat::RGBA, 0xFF8844FF);
    const auto assets = test::makeMemoryAssets({
        {"rgba", rgba},
        {"rgb", test::makePng(2, 2, PixelFormat::RGB, 0xFFFFFFFF)},
        {"gray", test::makePng(2, 2, PixelFormat::Gray, 0xFFFFFFFF)},
        {"cut", rgba.substr(0, rgba.size() / 2)},
        {"text", "this is no image"},
    });
    const auto formatOf = [&](const char* name, bool packed) {
        const auto bitmap = assets->getImageDataResource(name, packed);
        return assets->isNullData(bitmap) ? PixelFormat::None : bitmap->getPixelFormat();
    };
    const struct {
        const char* name;
        PixelFormat decoded, packed;
    } cases[] = {
        {"rgba", PixelFormat::RGBA, PixelFormat::RGBA4444},
        {"rgb", PixelFormat::RGB, PixelFormat::RGB565},
        {"gray", PixelFormat::Gray, PixelFormat::None},
        {"cut", PixelFormat::None, PixelFormat::None},
        {"text", PixelFormat::None, PixelFormat::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatOf(c.name, false), c.decoded) << c.name;
        // This answers for the packed form alone: it is false for "gray", which decodes but has no
        // packed form.
        EXPECT_EQ(assets->hasImageDataResource(c.name, {}), c.packed != PixelFormat::None);
        EXPECT_EQ(formatOf(c.name, true), c.packed) << c.name;
    }

    const std::uint8_t* pixel = assets->getImageDataResource("rgba", true)->getBuffer();
    // Each channel keeps its upper four bits, so FF 88 44 FF becomes F84F, stored with the low
    // byte 4F first.
    EXPECT_EQ(pixel[0] | pixel[1] << 8, 0xF84F);
}

TEST(AssetManager, ReplacingAnImageReplacesBothVariants) {
    AssetManager assets;
    const auto small = std::make_shared<ImageData>(1, 1, PixelFormat::RGBA);
    const auto large = std::make_shared<ImageData>(2, 2, PixelFormat::RGBA);
    small->fillColor({});
    large->fillColor({});

    EXPECT_TRUE(assets.addImageDataResource("api://pin", small));
    // With false as the last argument a taken name is left as it is.
    EXPECT_FALSE(assets.addImageDataResource("api://pin", large, {}, false));
    EXPECT_EQ(assets.getImageDataResource("api://pin", true)->getWidth(), 1u);
    EXPECT_TRUE(assets.addImageDataResource("api://pin", large));
    // A packed form left over from `small` would still be 1 wide.
    EXPECT_EQ(assets.getImageDataResource("api://pin", true)->getWidth(), 2u);

    // Null and an image that is already packed are both refused, and neither refusal disturbs the
    // image in place.
    EXPECT_FALSE(assets.addImageDataResource("api://pin", nullptr));
    EXPECT_FALSE(assets.addImageDataResource(
        "api://pin", std::make_shared<ImageData>(1, 1, PixelFormat::RGB565)));
    EXPECT_EQ(assets.getImageDataResource("api://pin", false), large);
}

TEST(AssetManager, PathsEndWithOneSlashUnlessEmpty) {
    AssetManager assets;
    assets.setRootPath("/root");
    assets.setDocumentDirectoryPath("/documents/");
    // Empty must stay empty, since a slash added to it would name the root of the file system.
    assets.setCacheDirectoryPath("");
    EXPECT_EQ(assets.getRootPath(), "/root/");
    EXPECT_EQ(assets.getDocumentDirectoryPath(), "/documents/");
    EXPECT_EQ(assets.getCacheDirectoryPath(), "");
}

}  // namespace
}  // namespace orvex::content::asset
