// The view document that the map service sends for each new panorama view.

#include "Documents.h"
#include "Fuzz.h"
#include "app/config/reader/JsonTypeReaderToPanoramaViewResult.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static orvex::content::reader::JsonTypeReaderToPanoramaViewResult reader(
        orvex::fuzz::bareView().view.get(), "panorama_view");
    orvex::fuzz::readNow(reader, orvex::fuzz::textOf(data, size));
    return 0;
}
