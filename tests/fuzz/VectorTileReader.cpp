// The tile geometry payload through its reader: imported, built into meshes and labels, picked and
// drawn.

#include "Fuzz.h"
#include "Reading.h"
#include "content/reader/map/MapReaderFactory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex;
    static const auto reader =
        fuzz::readingView().add(content::factory::ReaderFactory::CreateVyrTypeReaderToShape(
            &fuzz::readingView().view(), "tiles"));
    fuzz::readPickAndDraw(reader, fuzz::textOf(data, size), "vector");
    return 0;
}
