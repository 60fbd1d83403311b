// The 3D model payload through both of its readers: imported, built, picked and drawn.

#include "Fuzz.h"
#include "Reading.h"
#include "content/reader/map/MapReaderFactory.h"
#include "support/image/Texels.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex;
    view::IRenderView* const view = &fuzz::readingView().view();
    // Models that all wear one texture, and models that bring their own.
    static const auto shared =
        fuzz::readingView().add(content::factory::MapReaderFactory::CreateQsbTypeReaderToShape(
            view, test::solidImage(1, 1, test::kRed), "m"));
    static const auto own = fuzz::readingView().add(
        content::factory::ReaderFactory::CreateQsmTypeReaderToShape(view, "own"));
    fuzz::readPickAndDraw(shared, fuzz::textOf(data, size), "textured_mesh");
    fuzz::readPickAndDraw(own, fuzz::textOf(data, size), "textured_mesh");
    return 0;
}
