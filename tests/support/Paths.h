#pragma once

#include <string>

namespace orvex::test {

/// A data file below tests/fixtures/.
std::string fixturePath(const std::string& name);

/// The built resource bundle, which holds "svc/". No trailing slash.
std::string bundlePath();

/// A built program, such as "orvex-viewer".
std::string programPath(const std::string& name);

}  // namespace orvex::test
