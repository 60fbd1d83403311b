// The view document that the map service sends for each new map view, with the bundle's terrain and
// technique documents that it names.

#include "Documents.h"
#include "Fuzz.h"
#include "app/config/reader/JsonTypeReaderToViewResult.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static orvex::content::reader::JsonTypeReaderToViewResult reader(
        orvex::fuzz::bareView().view.get(), "view");
    orvex::fuzz::readNow(reader, orvex::fuzz::textOf(data, size));
    return 0;
}
