// A panorama's depth map: the picture as the depth map manager takes it, with its texture, and
// lookups in every direction. An input that is no picture is taken as pixels: its first two bytes
// give the width and the height, less one, and the rest are RGB rows.

#include <limits>
#include <numbers>

#include "Documents.h"
#include "Fuzz.h"
#include "content/Bitmaps.h"
#include "image/ImageData.h"
#include "panorama/app/api/DepthMapManager.h"
#include "panorama/content/data/DepthMap.h"

namespace {

using orvex::image::ImageData;

std::shared_ptr<ImageData> pixelsOf(std::string_view bytes) {
    if (bytes.size() < 2) {
        return nullptr;
    }
    const std::uint32_t width = static_cast<std::uint8_t>(bytes[0]) + 1u;
    const std::uint32_t height = static_cast<std::uint8_t>(bytes[1]) + 1u;
    auto image = std::make_shared<ImageData>(width, height, orvex::image::PixelFormat::RGB);
    std::fill_n(image->getBuffer(), image->getLength(), 0);
    std::copy_n(bytes.begin() + 2, std::min<std::size_t>(bytes.size() - 2, image->getLength()),
                image->getBuffer());
    return image;
}

std::shared_ptr<ImageData> imageOf(std::string_view bytes) {
    const auto encoded = orvex::base::container::ByteArray::CopyOf(bytes);
    if (const auto header = orvex::content::readImageHeader(*encoded)) {
        return orvex::content::decodeBitmap(*encoded, *header);
    }
    return pixelsOf(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex;
    static const auto manager = [] {
        fuzz::EngineWithView& made = fuzz::bareView();
        return made.engine.addManager<app::api::DepthMapManager>(*made.view);
    }();
    const auto image = imageOf(fuzz::textOf(data, size));
    if (!image) {
        return 0;
    }
    manager->addDepthMap(image, "fuzz");
    const auto map = manager->getDepthMap("fuzz");
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    content::data::DepthInfo info;
    for (const float u : {0.0f, 0.25f, 0.5f, 0.999f, 1.0f, -0.5f, 2.0f, kNaN}) {
        for (const float v : {0.0f, 0.5f, 1.0f, -1.0f, kNaN}) {
            map->getDepthInfo(&info, u, v);
        }
    }
    constexpr double kPi = std::numbers::pi;
    for (const double north : {0.0, 1.0, -7.0, 1e300}) {
        for (const double pan : {0.0, kPi / 3, -kPi, 2 * kPi, 1e20}) {
            for (const double tilt : {0.0, kPi / 2, -kPi / 2, 1.0, -3.0}) {
                map->getDepthInfo(north, &info, {pan, tilt});
            }
        }
    }
    return 0;
}
