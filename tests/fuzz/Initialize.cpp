// What every fuzz target does once, before its first input: it silences the framework's log, which
// would otherwise write a line for nearly every input. ORVEX_FUZZ_LOG keeps it, to follow a
// finding.

#include <cstdlib>

#include "Fuzz.h"
#include "common/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::getenv("ORVEX_FUZZ_LOG")) {
        orvex::common::setLogSink([](orvex::common::LogType, std::string_view) {});
    }
    return 0;
}
