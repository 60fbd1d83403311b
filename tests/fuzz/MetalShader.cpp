// A shader source of the Metal device, as an effect document names it in the bundle: its header of
// vertex members and per-view parameters read, both stages compiled, linked into a pipeline, and
// the pipeline's arguments reflected.

#include <memory>
#include <string>

#include "Fuzz.h"
#include "graphics/metal/MetalPipeline.h"
#include "platform/metal/Metal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex;
    static const platform::metal::DevicePtr device = platform::metal::Device::Create();
    const auto library = std::make_shared<graphics::effect::MetalShaderLibrary>(
        device, std::string(fuzz::textOf(data, size)), true);
    if (!library->getLibrary()) {
        return 0;
    }
    graphics::effect::MetalPipeline pipeline(device, library);
    pipeline.makePipeline();
    pipeline.getVertexStride();
    return 0;
}
