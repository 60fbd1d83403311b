// An image that the host hands over as encoded bytes: made into the public image, encoded again
// as the bridge needs it, and converted into the engine's bitmaps, packed and not.

#include <orvex/platform/Image.h>

#include "Fuzz.h"
#include "bridge/ImageConversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex;
    const platform::Image::Bytes bytes(data, size);
    for (const bool pack : {false, true}) {
        bridge::convertNSDataToImageData(bytes, pack);
    }
    if (const platform::ImagePtr image = platform::Image::FromData(bytes)) {
        image->pixels();
        image->assetId([](platform::Image::Bytes png) { return std::to_string(png.size()); });
        bridge::convertBitmapObjectToImageData(image, true);
    }
    return 0;
}
