#include "support/Paths.h"

namespace orvex::test {

std::string fixturePath(const std::string& name) {
    return ORVEX_SOURCE_DIR "/tests/fixtures/" + name;
}

std::string bundlePath() {
    return ORVEX_BINARY_DIR "/share/orvex/bundle/assets";
}

std::string programPath(const std::string& name) {
    return ORVEX_BINARY_DIR "/bin/" + name;
}

}  // namespace orvex::test
