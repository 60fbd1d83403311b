// A label document, as label layers download it: read into labels, laid out and drawn.

#include "Fuzz.h"
#include "Reading.h"
#include "content/reader/map/MapReaderFactory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex;
    static const auto reader = fuzz::readingView().add(
        content::factory::ReaderFactory::CreatePoiTypeReaderToShape(&fuzz::readingView().view()));
    fuzz::readPickAndDraw(reader, fuzz::textOf(data, size), "vector");
    return 0;
}
