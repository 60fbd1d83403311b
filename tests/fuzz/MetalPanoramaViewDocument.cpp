// The view document that the map service sends for each new panorama view, as the Metal device
// reads it: its technique becomes Metal render passes with a pipeline for each draw pass.

#include "Documents.h"
#include "Fuzz.h"
#include "app/config/reader/JsonTypeReaderToPanoramaViewResult.h"

namespace {

struct MetalView {
    orvex::test::TestEngine engine{
        {.width = 32, .height = 32, .device = orvex::test::TestDevice::Metal}};
    std::shared_ptr<orvex::view::IRenderView> view = engine.addBareView();
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto* const made = new MetalView;
    static orvex::content::reader::JsonTypeReaderToMetalPanoramaViewResult reader(made->view.get(),
                                                                                  "panorama_view");
    orvex::fuzz::readNow(reader, orvex::fuzz::textOf(data, size));
    return 0;
}
