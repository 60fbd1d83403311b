// The view document that the map service sends for each new map view, as the Metal device reads
// it: the bundle's terrain and technique documents that it names, the technique as Metal render
// passes with a pipeline for each draw pass and clear.

#include "Fuzz.h"
#include "Metal.h"
#include "app/config/reader/JsonTypeReaderToViewResult.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orvex::content::reader::JsonTypeReaderToMetalMapViewResult;
    orvex::fuzz::readOnMetal<JsonTypeReaderToMetalMapViewResult>("view", data, size);
    return 0;
}
