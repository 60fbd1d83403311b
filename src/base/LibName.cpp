/*
 * Defines the build's key once; the included extern declaration gives it external linkage.
 */
#include "base/LibName.h"

namespace orvex::base {

constexpr std::string_view LibName = ORVEX_LIB_NAME;
static_assert(LibName.size() == 8, "ORVEX_LIB_NAME has eight characters");

}  // namespace orvex::base
