// The panorama service's answer to a request for one panorama.

#include "Documents.h"
#include "Fuzz.h"
#include "panorama/content/reader/WayscapeDocumentTypeReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static orvex::content::reader::WayscapeDocumentTypeReader reader(nullptr);
    orvex::fuzz::readNow(reader, orvex::fuzz::textOf(data, size));
    return 0;
}
