/*
 * Hands input and output over in files of a temporary directory, which goes on return or throw.
 */
#include "support/base/RunTool.h"

#include <cstdlib>
#include <stdexcept>

#include "support/base/TempDirectory.h"

namespace orvex::test {

std::string runTool(const std::string& command, std::string_view input) {
    const TempDirectory directory;
    const std::string in = directory.write("in", input);
    const std::string out = directory.path("out");
    // The parentheses put all of a command such as `a | b` under both redirections.
    if (std::system(("(" + command + ") < '" + in + "' > '" + out + "'").c_str()) != 0) {
        throw std::runtime_error("failed: " + command);
    }
    return readFile(out);
}

}  // namespace orvex::test
