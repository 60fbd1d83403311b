#pragma once

#include <string>
#include <system_error>

namespace orvex::platform {

/// Marks an existing directory as a cache, which backup tools then pass over.
std::error_code ExcludeFromBackup(const std::string& directory);

}  // namespace orvex::platform
