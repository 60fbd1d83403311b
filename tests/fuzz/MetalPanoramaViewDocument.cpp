// The view document that the map service sends for each new panorama view, as the Metal device
// reads it: its technique becomes Metal render passes with a pipeline for each draw pass.

#include "Fuzz.h"
#include "Metal.h"
#include "app/config/reader/JsonTypeReaderToPanoramaViewResult.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orvex::content::reader::JsonTypeReaderToMetalPanoramaViewResult;
    orvex::fuzz::readOnMetal<JsonTypeReaderToMetalPanoramaViewResult>("panorama_view", data, size);
    return 0;
}
