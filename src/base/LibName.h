#pragma once

#include <string_view>

namespace orvex::base {

/// The key under which the application's details go to the map service. Eight characters, chosen
/// by the build setting ORVEX_LIB_NAME; the service must know the same.
extern const std::string_view LibName;

}  // namespace orvex::base
