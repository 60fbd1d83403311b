#pragma once

#include <string>

namespace orvex::test {

/// A data file below tests/fixtures/.
std::string fixturePath(const std::string& name);

/// The assets of the built resource bundle: the folder that holds "svc/". No trailing slash.
std::string bundlePath();

/// A built program, such as "orvex-viewer".
std::string programPath(const std::string& name);

}  // namespace orvex::test
