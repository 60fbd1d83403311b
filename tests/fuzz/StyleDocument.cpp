// A style document, as a layer downloads it: its fonts, its categories and every style record.

#include "Documents.h"
#include "Fuzz.h"
#include "app/config/reader/JsonTypeReaderToStyleResult.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orvex::content::reader::JsonTypeReaderToStyleResult;
    static JsonTypeReaderToStyleResult reader(orvex::fuzz::bareView().view.get(), "style",
                                              orvex::app::DeviceType::Default);
    static JsonTypeReaderToStyleResult watch(orvex::fuzz::bareView().view.get(), "watch_style",
                                             orvex::app::DeviceType::Watch);
    orvex::fuzz::readNow(reader, orvex::fuzz::textOf(data, size));
    orvex::fuzz::readNow(watch, orvex::fuzz::textOf(data, size));
    return 0;
}
