/*
 * Checks that the textures drawn from palettes and label atlases are counted by MadeTextureMemory
 * and leave the count of PictureMemory alone. Both cases go through one loop that reads the two
 * process-wide counters, makes a texture and compares the growth with the size of its texels at
 * four bytes each.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "geometry/label/LabelVertexData.h"
#include "geometry/label/shape/LabelAtlas.h"
#include "geometry/style/IStyles.h"
#include "geometry/style/StyleData.h"
#include "geometry/style/StyleFactory.h"
#include "graphics/texture/ITexture.h"
#include "graphics/texture/MadeTextureMemory.h"
#include "image/ImageData.h"
#include "image/PictureMemory.h"
#include "support/gles/HeadlessDevice.h"

namespace orvex::geometry::style {
namespace {

using factory::StyleFactory;
using graphics::texture::ITexture;

TEST(MadeTextures, PalettesAndThePagesOfTheLabelsAtlasAreHeldApartFromThePictures) {
    test::HeadlessDevice gl;
    graphics::device::IGraphicsDevice& device = gl.device();

    // A palette of one line style, and the pages where labels' texts and icons are drawn.
    const auto palette = StyleFactory::CreatePalleteStyles("roads");
    palette->addStyle(0, StyleFactory::CreatePalleteStyle({.size = 4}));
    palette->build();
    label::LabelAtlas atlas(device);
    const auto content = std::make_shared<int>();

    // Widening the width to 64 bits first keeps the whole product from being worked out in 32.
    const auto bytesOf = [](const image::ImageData& image) {
        return std::uint64_t{image.getWidth()} * image.getHeight() * 4;
    };
    const struct {
        const char* kind;
        std::function<std::shared_ptr<ITexture>()> make;
        std::uint64_t bytes;
    } cases[] = {
        {"a palette", [&] { return palette->getTexture(&device); }, bytesOf(*palette->getImage())},
        {"a page of labels",
         [&] {
             // The entry is added inside a frame and uploaded before page 0 is asked for.
             atlas.beginFrame();
             atlas.add({content.get()}, content, {20, 10}, [](auto...) {});
             atlas.upload();
             return atlas.getTexture(0);
         },
         std::uint64_t{label::kAtlasSize} * label::kAtlasSize * 4},
    };
    auto& pictures = image::PictureMemory::process();
    auto& made = graphics::texture::MadeTextureMemory::process();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Both counters are read again in each round, so whatever an earlier case still holds
        // cancels out of the differences.
        const std::uint64_t picturesBefore = pictures.held();
        const std::uint64_t madeBefore = made.held();
        const std::shared_ptr<ITexture> texture = c.make();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(pictures.held(), picturesBefore) << "no room of the pictures is taken";
        EXPECT_EQ(made.held() - madeBefore, c.bytes);
    }
    // The device was declared first and is destroyed last, so it still exists when the palette
    // lets its texture go.
    palette->removeTexture(&device);
}

}  // namespace
}  // namespace orvex::geometry::style
