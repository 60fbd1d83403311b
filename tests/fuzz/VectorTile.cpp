// The tile geometry payload, imported on this thread as the reader's workers import it. Bad bytes
// surface as exceptions, which the reader catches.

#include "Fuzz.h"
#include "Reading.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        orvex::fuzz::readingView().import(orvex::fuzz::textOf(data, size));
    } catch (const std::exception&) {
    }
    return 0;
}
